#pragma once
// The skin chooser tells the main window about a new background through a small observer: one
// process-wide observer of SkinChangedParam hands every change to its receivers, in the order
// they were added. A receiver remembers the observers it joined and leaves them when it goes.

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace t47 {

/// A background: a colour (colour flag set) or a picture of the skin, or a file.
struct SkinChangedParam
{
    bool colorFlag = false;
    uint32_t bkcolor = 0; ///< ARGB
    QString bgimage;
    bool operator==(const SkinChangedParam&) const = default;
};

template <class Param> class ObserverImpl;

template <class Param> class ReceiverImpl
{
  public:
    ReceiverImpl() = default;
    ReceiverImpl(const ReceiverImpl&) = delete;
    ReceiverImpl& operator=(const ReceiverImpl&) = delete;
    virtual ~ReceiverImpl()
    {
        // Copy first: each observer's RemoveReceiver edits our list.
        const std::vector<ObserverImpl<Param>*> observers = observers_;
        for (ObserverImpl<Param>* observer : observers)
            observer->RemoveReceiver(this);
    }

    virtual void Receive(Param param) = 0;

    void AddObserver(ObserverImpl<Param>* observer)
    {
        if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
            observers_.push_back(observer);
    }
    void RemoveObserver(ObserverImpl<Param>* observer) { std::erase(observers_, observer); }

  private:
    std::vector<ObserverImpl<Param>*> observers_;
};

template <class Param> class ObserverImpl
{
  public:
    ObserverImpl() = default;
    ObserverImpl(const ObserverImpl&) = delete;
    ObserverImpl& operator=(const ObserverImpl&) = delete;
    ~ObserverImpl()
    {
        for (ReceiverImpl<Param>* receiver : receivers_)
            receiver->RemoveObserver(this);
    }

    void AddReceiver(ReceiverImpl<Param>* receiver)
    {
        if (receiver == nullptr || Contains(receiver))
            return;
        receivers_.push_back(receiver);
        receiver->AddObserver(this);
    }
    void RemoveReceiver(ReceiverImpl<Param>* receiver)
    {
        if (!Contains(receiver))
            return;
        std::erase(receivers_, receiver);
        receiver->RemoveObserver(this);
    }
    /// Hands a copy of `param` to every receiver, in the order they were added.
    void Broadcast(const Param& param)
    {
        // A receiver may leave while it handles the change: walk a copy.
        const std::vector<ReceiverImpl<Param>*> receivers = receivers_;
        for (ReceiverImpl<Param>* receiver : receivers)
            if (Contains(receiver))
                receiver->Receive(param);
    }
    size_t ReceiverCount() const { return receivers_.size(); }

  private:
    bool Contains(const ReceiverImpl<Param>* receiver) const
    {
        return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
    }

    std::vector<ReceiverImpl<Param>*> receivers_;
};

/// The process-wide skin observer.
ObserverImpl<SkinChangedParam>& SkinObserver();

} // namespace t47

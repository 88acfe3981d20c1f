#include "ui/QtDispatcher.h"

#include <QMetaObject>
#include <QTimer>

namespace t47::ui {

QtDispatcher::QtDispatcher(QObject* parent) : QObject(parent)
{
    clock_.start();
}

QtDispatcher::~QtDispatcher()
{
    for (auto& [key, entry] : timers_)
        delete entry.timer;
}

void QtDispatcher::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void QtDispatcher::StartTimer(const void* owner, int id, int delayMs, std::function<void()> call)
{
    Entry& entry = timers_[{owner, id}];
    if (entry.timer == nullptr) {
        entry.timer = new QTimer;
        const Key key{owner, id};
        // Like a window timer, it repeats until stopped; handlers that want one shot stop it.
        QObject::connect(entry.timer, &QTimer::timeout, this, [this, key] {
            auto it = timers_.find(key);
            if (it == timers_.end() || !it->second.call)
                return;
            std::function<void()> handler = it->second.call;  // the handler may restart or stop it
            handler();
        });
    }
    entry.call = std::move(call);
    entry.timer->start(std::max(0, delayMs));
}

void QtDispatcher::StopTimer(const void* owner, int id)
{
    // The timer object stays for the next start: the frame clock stops and starts its timer on
    // every frame, and a timer made and deleted each time would cost more than the frame's work.
    // Only StopTimers (the owner going away) deletes them.
    auto it = timers_.find({owner, id});
    if (it == timers_.end())
        return;
    it->second.timer->stop();
    it->second.call = nullptr;
}

void QtDispatcher::StopTimers(const void* owner)
{
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first == owner) {
            it->second.timer->stop();
            it->second.timer->deleteLater();
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool QtDispatcher::TimerRunning(const void* owner, int id) const
{
    const auto it = timers_.find({owner, id});
    return it != timers_.end() && it->second.timer->isActive();
}

int64_t QtDispatcher::NowMs() const
{
    return clock_.elapsed();
}

} // namespace t47::ui

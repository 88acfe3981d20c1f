#pragma once
// The dispatcher of the running program: posted calls and one-shot timers on Qt's event loop of
// the UI thread, so that core code (discovery, devices, tab timers) reaches the UI thread without
// knowing Qt.

#include "transport/Dispatcher.h"

#include <QElapsedTimer>
#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace t47::ui {

class QtDispatcher final : public QObject, public Dispatcher {
public:
    explicit QtDispatcher(QObject* parent = nullptr);
    ~QtDispatcher() override;

    /// From any thread; runs on the thread that owns this object (the UI thread).
    void Post(std::function<void()> call) override;
    /// These four belong to the UI thread.
    void StartTimer(const void* owner, int id, int delayMs, std::function<void()> call) override;
    void StopTimer(const void* owner, int id) override;
    void StopTimers(const void* owner) override;
    bool TimerRunning(const void* owner, int id) const override;
    int64_t NowMs() const override;

private:
    using Key = std::pair<const void*, int>;
    struct Entry {
        QTimer* timer = nullptr;
        std::function<void()> call;
    };

    std::map<Key, Entry> timers_;
    QElapsedTimer clock_;
};

} // namespace t47::ui

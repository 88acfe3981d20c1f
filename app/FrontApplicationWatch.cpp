/*
 * Tracks the application in front for profile switching by pumping a focus watcher whenever its
 * descriptor turns readable. The constructor takes the watcher's support state and front
 * application. Pump then compares each new state with support_ and front_ and calls the callback
 * only when the support changed or another application came to the front. This process's own
 * windows leave front_ as it was unless the support changed too. Without a watcher or a descriptor
 * no notifier is made.
 */
#include "app/FrontApplicationWatch.h"

#include <QSocketNotifier>

#include <unistd.h>

#include <algorithm>

namespace t47 {

FrontApplicationWatch::FrontApplicationWatch(focus::FocusWatcher* watcher, std::function<void()> changed,
                                             QObject* parent)
    : QObject(parent), watcher_(watcher), changed_(std::move(changed))
{
    if (watcher_ == nullptr)
        return;
    support_ = watcher_->Support();
    // With our own process in front at start, front_ stays the empty default.
    if (!Ours(watcher_->Front()))
        front_ = watcher_->Front();
    WatchDescriptor();
}

void FrontApplicationWatch::WatchDescriptor()
{
    const int fd = watcher_->Descriptor();
    // A negative descriptor leaves nothing to watch; Pump then runs only when called directly, as
    // OpenApplications does.
    if (fd < 0)
        return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Pump(); });
}

focus::FocusSupport FrontApplicationWatch::Support() const
{
    return support_;
}

bool FrontApplicationWatch::Ours(const focus::FrontApplication& application) const
{
    // pid 0 is an unknown process and never counts as ours.
    return application.pid != 0 && application.pid == static_cast<int>(getpid());
}

void FrontApplicationWatch::Pump()
{
    if (watcher_ == nullptr)
        return;
    const bool changed = watcher_->Pump();
    // A connection that broke leaves a descriptor that reads as ready for ever: stop watching it.
    if (notifier_ != nullptr && watcher_->Descriptor() < 0) {
        notifier_->setEnabled(false);
        // deleteLater rather than delete, as this can run inside the notifier's own activated
        // signal.
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (!changed)
        return;
    const focus::FocusSupport support = watcher_->Support();
    const focus::FrontApplication& front = watcher_->Front();
    const bool supportChanged = support != support_;
    support_ = support;
    if (Ours(front) && !supportChanged)
        return;
    // Our own window reaches this line only when the support changed, and front_ is then reported
    // empty.
    const focus::FrontApplication next = Ours(front) ? focus::FrontApplication{} : front;
    // SameAs decides what counts as the same application; an equal front with unchanged support
    // reports nothing.
    if (next.SameAs(front_) && !supportChanged)
        return;
    front_ = next;
    if (changed_)
        changed_();
}

std::vector<focus::FrontApplication> FrontApplicationWatch::OpenApplications()
{
    std::vector<focus::FrontApplication> open;
    if (watcher_ == nullptr)
        return open;
    for (focus::FrontApplication& application : watcher_->OpenApplications()) {
        if (Ours(application))
            continue;
        // Rows with the same window class, instance and executable collapse to the first one seen.
        const bool listed = std::any_of(open.begin(), open.end(), [&](const focus::FrontApplication& other) {
            return other.windowClass == application.windowClass && other.instance == application.instance &&
                   other.executable == application.executable;
        });
        if (!listed)
            open.push_back(std::move(application));
    }
    // Reading the list may have queued the watcher's events where the notifier does not see them.
    Pump();
    return open;
}

} // namespace t47

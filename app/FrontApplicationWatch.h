#pragma once
// The main window's side of the focus watcher: pumps it on the UI thread when its descriptor turns
// readable (no polling) and reports each change of the application in front. Our own windows
// coming to the front are no change: the user looks at the profile the devices run, and may edit
// it, without the devices switching back under them.

#include "focus/FocusWatcher.h"

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

namespace t47 {

class FrontApplicationWatch final : public QObject
{
  public:
    /// `watcher` may be nullptr (no watching) and must outlive this object.
    FrontApplicationWatch(focus::FocusWatcher* watcher, std::function<void()> changed, QObject* parent = nullptr);

    focus::FocusSupport Support() const;
    /// The application in front as far as profiles go (our own windows left out, see above).
    const focus::FrontApplication& Front() const { return front_; }
    /// Other applications with a window open, one row per application.
    std::vector<focus::FrontApplication> OpenApplications();
    /// Handles what the watcher has; the descriptor's notifier calls it.
    void Pump();

  private:
    bool Ours(const focus::FrontApplication& application) const;
    void WatchDescriptor();

    focus::FocusWatcher* watcher_;
    std::function<void()> changed_;
    QSocketNotifier* notifier_ = nullptr;
    focus::FrontApplication front_;
    focus::FocusSupport support_ = focus::FocusSupport::NoDisplay;
};

} // namespace t47

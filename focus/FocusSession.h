#pragma once
// Which watcher of the application in front fits the desktop the program runs on. X11 desktops
// name the active window to every program; Wayland desktops keep it to themselves, and their
// XWayland server names only X11 windows (when the compositor does so at all). Nothing is polled
// and nothing guessed: where the desktop does not tell, the watcher says so.

#include "focus/FocusWatcher.h"

#include <memory>
#include <string>

namespace t47::focus {

/// What the environment says about the desktop.
struct SessionEnvironment
{
    std::string sessionType;    ///< XDG_SESSION_TYPE
    std::string waylandDisplay; ///< WAYLAND_DISPLAY
    std::string display;        ///< DISPLAY

    static SessionEnvironment FromProcess();
    bool Wayland() const { return sessionType == "wayland" || !waylandDisplay.empty(); }
};

/// The watcher for the desktop: the X server's (X11 or XWayland) when there is a display, else one
/// that reports the reason it cannot tell.
std::unique_ptr<FocusWatcher> OpenFocusWatcher(const SessionEnvironment& environment);

/// A watcher that never sees an application in front, for a desktop that does not tell.
class NoFocusWatcher final : public FocusWatcher
{
  public:
    explicit NoFocusWatcher(FocusSupport reason) : reason_(reason) {}
    FocusSupport Support() const override { return reason_; }
    int Descriptor() const override { return -1; }
    bool Pump() override { return false; }
    const FrontApplication& Front() const override { return none_; }
    std::vector<FrontApplication> OpenApplications() override { return {}; }

  private:
    FocusSupport reason_;
    FrontApplication none_;
};

} // namespace t47::focus

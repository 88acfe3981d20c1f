#pragma once
// Tells which application is in front, without polling: the owner waits on Descriptor() and calls
// Pump() when it is readable. Tests feed the main window a watcher of their own through this
// interface.

#include "focus/FrontApplication.h"

#include <vector>

namespace t47::focus {

/// How much of the desktop's focus the watcher sees.
enum class FocusSupport {
    Full,             ///< an X11 desktop whose window manager names the active window
    X11ApplicationsOnly, ///< a Wayland desktop through XWayland: X11 applications only; a Wayland
                         ///< application in front reads as no application
    NoWindowManager,  ///< an X server whose window manager does not name the active window (yet)
    Wayland,          ///< a Wayland desktop that tells no program which application is in front
    NoDisplay,        ///< no display to ask, or the connection to it was lost
};

/// True when the watcher reports the application in front (for all or some applications).
inline bool Follows(FocusSupport support)
{
    return support == FocusSupport::Full || support == FocusSupport::X11ApplicationsOnly;
}

class FocusWatcher
{
  public:
    virtual ~FocusWatcher() = default;

    virtual FocusSupport Support() const = 0;
    /// A descriptor that turns readable when Pump() has something to handle; -1 when none.
    virtual int Descriptor() const = 0;
    /// Handles what arrived. True when the application in front or the support changed.
    virtual bool Pump() = 0;
    /// The application in front now (Empty() when none or when the watcher cannot tell).
    virtual const FrontApplication& Front() const = 0;
    /// The applications with a window on the desktop, in the window manager's order.
    virtual std::vector<FrontApplication> OpenApplications() = 0;
};

} // namespace t47::focus

#pragma once
// The active window of an X server, on a connection of its own: the window manager names it in
// the root window's _NET_ACTIVE_WINDOW, and every change arrives as a PropertyNotify on the root.
// The application is the window's WM_CLASS and, through _NET_WM_PID, the program file of its
// process (/proc/<pid>/exe) when the process runs on this machine.
//
// A window manager that starts after us (log-in) announces _NET_ACTIVE_WINDOW in _NET_SUPPORTED
// later: that property is watched too. Under Wayland the X server is XWayland, whose window
// manager (the compositor) names only X11 windows.

#include "focus/FocusWatcher.h"

#include <cstdint>

struct xcb_connection_t;

namespace t47::focus {

class X11FocusWatcher final : public FocusWatcher
{
  public:
    /// Connects to `display` (the environment's DISPLAY when nullptr). `waylandSession`: the
    /// server is XWayland beside a Wayland desktop.
    explicit X11FocusWatcher(const char* display = nullptr, bool waylandSession = false);
    ~X11FocusWatcher() override;
    X11FocusWatcher(const X11FocusWatcher&) = delete;
    X11FocusWatcher& operator=(const X11FocusWatcher&) = delete;

    bool Connected() const { return connection_ != nullptr; }

    FocusSupport Support() const override;
    int Descriptor() const override;
    bool Pump() override;
    const FrontApplication& Front() const override { return front_; }
    std::vector<FrontApplication> OpenApplications() override;

  private:
    struct Atoms
    {
        uint32_t activeWindow = 0;
        uint32_t supported = 0;
        uint32_t clientList = 0;
        uint32_t wmPid = 0;
        uint32_t wmName = 0;
        uint32_t utf8String = 0;
    };

    void InternAtoms();
    /// Reads whether the window manager names the active window.
    void ReadSupported();
    /// Reads the active window and describes its application.
    void ReadFront();
    FrontApplication Describe(uint32_t window) const;
    /// The connection broke (the server went away): everything is forgotten.
    void Disconnect();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    Atoms atoms_;
    bool waylandSession_ = false;
    bool managerNamesActive_ = false;
    FrontApplication front_;
};

} // namespace t47::focus

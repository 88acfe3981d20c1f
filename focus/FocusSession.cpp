/*
 * Reads the session variables from the process environment and opens an X11 focus watcher on
 * DISPLAY. When that is impossible it falls back to a watcher that reports why focus cannot be
 * followed.
 */
#include "focus/FocusSession.h"

#include "focus/X11FocusWatcher.h"

#include <cstdlib>

namespace t47::focus {
namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads as empty, the same as one set to "".
    return value != nullptr ? value : "";
}

} // namespace

SessionEnvironment SessionEnvironment::FromProcess()
{
    return {Variable("XDG_SESSION_TYPE"), Variable("WAYLAND_DISPLAY"), Variable("DISPLAY")};
}

std::unique_ptr<FocusWatcher> OpenFocusWatcher(const SessionEnvironment& environment)
{
    const bool wayland = environment.Wayland();
    // Without DISPLAY no X11 connection is tried. The reason given is Wayland when the session
    // says so, otherwise no display.
    if (environment.display.empty())
        return std::make_unique<NoFocusWatcher>(wayland ? FocusSupport::Wayland : FocusSupport::NoDisplay);
    auto x11 = std::make_unique<X11FocusWatcher>(environment.display.c_str(), wayland);
    // A failed connection gives the same fallback as a missing DISPLAY.
    if (!x11->Connected())
        return std::make_unique<NoFocusWatcher>(wayland ? FocusSupport::Wayland : FocusSupport::NoDisplay);
    return x11;
}

} // namespace t47::focus

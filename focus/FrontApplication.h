#pragma once
// The application a desktop window belongs to, as far as the desktop tells it: the window's class
// (both parts of WM_CLASS), the program file of its process and its title for people.

#include <cstdint>
#include <string>

namespace t47::focus {

struct FrontApplication
{
    uint32_t window = 0;        ///< the X window; 0 when no window is in front
    std::string instance;       ///< WM_CLASS, first part ("navigator")
    std::string windowClass;    ///< WM_CLASS, second part ("firefox")
    std::string executable;     ///< the process's program file; empty when it cannot be known
    int pid = 0;                ///< the process on this machine; 0 when unknown
    std::string title;          ///< the window's title

    bool Empty() const { return window == 0; }
    /// Same window and same application (a new title alone is no change of application).
    bool SameAs(const FrontApplication& other) const
    {
        return window == other.window && instance == other.instance && windowClass == other.windowClass &&
               executable == other.executable && pid == other.pid;
    }
};

} // namespace t47::focus

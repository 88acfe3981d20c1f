#pragma once
// X clients for the tests of the application in front, on a test's own Xvfb: applications that are
// programs of their own (t47_focus_client, so that each has its own process and program file), and
// a stand-in for the window manager, which names the active window on the root window as every
// EWMH window manager does. No window manager runs under the test server; xdotool's activation
// needs one, so the stand-in does its part.

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace t47::test {

inline std::filesystem::path FocusClientProgram()
{
    return std::filesystem::path(T47_BIN_DIR) / "t47_focus_client";
}

/// One application window in a process of its own, started from `program` (a copy of
/// FocusClientProgram() under another name gives another program file).
class TestApplication
{
  public:
    TestApplication(const std::string& display, const std::filesystem::path& program, const std::string& instance,
                    const std::string& windowClass, const std::string& title)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            execl(program.c_str(), program.c_str(), display.c_str(), instance.c_str(), windowClass.c_str(),
                  title.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        FILE* output = fdopen(out[0], "r");
        unsigned window = 0;
        if (output != nullptr && std::fscanf(output, "%u", &window) == 1)
            window_ = window;
        if (output != nullptr)
            std::fclose(output);
    }
    ~TestApplication()
    {
        if (input_ >= 0)
            close(input_); // the application ends when its input closes
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    uint32_t Window() const { return window_; }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    uint32_t window_ = 0;
};

/// Sets the root window's EWMH properties as a window manager does.
class StandInWindowManager
{
  public:
    explicit StandInWindowManager(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        active_ = Atom("_NET_ACTIVE_WINDOW");
        supported_ = Atom("_NET_SUPPORTED");
        clients_ = Atom("_NET_CLIENT_LIST");
    }
    ~StandInWindowManager() { xcb_disconnect(c_); }
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

    bool Connected() const { return root_ != 0; }

    /// _NET_SUPPORTED names the active window and the client list.
    void Announce()
    {
        const uint32_t atoms[] = {active_, clients_};
        Set(supported_, XCB_ATOM_ATOM, atoms, 2);
    }
    void SetClients(const std::vector<uint32_t>& windows)
    {
        Set(clients_, XCB_ATOM_WINDOW, windows.data(), static_cast<uint32_t>(windows.size()));
    }
    /// Names `window` active (0: none), as a window manager does when it gives the focus.
    void Activate(uint32_t window) { Set(active_, XCB_ATOM_WINDOW, &window, 1); }

  private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }
    void Set(xcb_atom_t property, xcb_atom_t type, const uint32_t* values, uint32_t count)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, property, type, 32, count, values);
        // A round trip: the server has made the change (and sent its notification) on return.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t active_ = 0;
    xcb_atom_t supported_ = 0;
    xcb_atom_t clients_ = 0;
};

} // namespace t47::test

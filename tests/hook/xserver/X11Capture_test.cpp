// The global grab on a real X server: an Xvfb the test starts, keys and buttons typed with xdotool,
// captured events recorded into macro rows, other programs kept from the input, the lock keys
// still toggling.

#include "hook/InputCapture.h"
#include "hook/MacroRecorder.h"
#include "hook/X11GrabBackend.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace t47::hook {
namespace {

using test::HaveProgram;
using test::XvfbServer;

/// Collects what a capture sends and records the macro messages.
class RecordingTarget : public HookTarget
{
public:
    // Every message id is kept in arrival order. For a single-key message lParam points at a
    // KeyHookRecord, read only during this call, and the stored value is its scan code with 0x100
    // added when the extended flag is set. For example, 0x1D with the flag becomes 0x11D, and Q
    // without it stays 0x10. Keyboard and mouse macro messages pass their record and wParam to the
    // recorder in append mode.
    void OnHookMessage(unsigned message, intptr_t wParam, intptr_t lParam) override
    {
        messages.push_back(message);
        if (message == WM_HOOK_KEY_SINGLEKEY_MSG) {
            const auto* r = reinterpret_cast<const KeyHookRecord*>(lParam);
            singleKeys.push_back(r->scanCode | ((r->flags & kKeyFlagExtended) ? 0x100 : 0));
        } else if (message == WM_HOOK_KEY_KBMACRO_MSG) {
            recorder.OnKeyHookEvent(kModeAppend, wParam, *reinterpret_cast<const KeyHookRecord*>(lParam));
        } else if (message == WM_HOOK_KEY_MSMACRO_MSG) {
            recorder.OnMouseHookEvent(kModeAppend, wParam, *reinterpret_cast<const MouseHookRecord*>(lParam));
        }
    }
    // Lets a test count how many messages of one kind arrived, as the restart test does for
    // single-key messages.
    std::vector<unsigned> messages;
    std::vector<uint32_t> singleKeys;
    MacroRecorder recorder;
};

// One Xvfb server is shared by every test in the suite, while each test gets its own capture and
// target.
class X11CaptureTest : public ::testing::Test
{
protected:
    // If either program is missing, server_ stays null and SetUp skips every test. DISPLAY is
    // pointed at the test server because the xdotool runs started through std::system inherit the
    // environment, so they type into Xvfb instead of the desktop.
    static void SetUpTestSuite()
    {
        if (!HaveProgram("Xvfb") || !HaveProgram("xdotool"))
            return;
        server_ = std::make_unique<XvfbServer>();
        // An empty display name means the server did not come up. DISPLAY is then left alone and
        // SetUp skips.
        if (!server_->Display().empty())
            setenv("DISPLAY", server_->Display().c_str(), 1);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        if (!server_ || server_->Display().empty())
            GTEST_SKIP() << "Xvfb or xdotool missing";
        // A loaded machine may need a moment between the display's number and its first client.
        auto backend = std::make_unique<X11GrabBackend>(server_->Display().c_str());
        // Up to 100 attempts 50 ms apart, about five seconds in all. Each attempt builds a new
        // backend because a failed one is not reused.
        for (int attempt = 0; attempt < 100 && !backend->Connected(); ++attempt) {
            usleep(50000);
            backend = std::make_unique<X11GrabBackend>(server_->Display().c_str());
        }
        // An X server that never takes a client is the machine's trouble, not the capture's.
        if (!backend->Connected())
            GTEST_SKIP() << "the test's X server did not accept a connection";
        // The capture takes ownership of the connected backend for the rest of the test.
        capture = std::make_unique<InputCapture>(std::move(backend));
    }

    /// Runs xdotool while the capture is pumped, then pumps what is left.
    void Type(const std::string& arguments)
    {
        // xdotool runs on another thread so this thread can keep pumping the capture every 5 ms
        // while it types. Events such as those around a 0.3 s sleep are then read close to when
        // they happen, which the measured-delay test depends on.
        auto done = std::async(std::launch::async,
                               [arguments] { return std::system(("xdotool " + arguments).c_str()); });
        while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            PumpFor(5);
        // ASSERT inside a void helper only returns from Type. The calling test goes on, but it is
        // already marked failed.
        ASSERT_EQ(done.get(), 0) << arguments;
        // The server has handled xdotool's requests; a round trip of our own brings their events.
        PumpFor(100);
    }
    // Waits up to the given time for the connection's descriptor to become readable, then pumps
    // either way. A timeout still drains whatever is already queued.
    void PumpFor(int milliseconds)
    {
        pollfd p{capture->Descriptor(), POLLIN, 0};
        poll(&p, 1, milliseconds);
        capture->Pump();
    }

    static std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<InputCapture> capture;
    RecordingTarget target;
};
std::unique_ptr<XvfbServer> X11CaptureTest::server_;

/// A second client: a focused window that counts the keys it gets, and the lock state.
class OtherProgram
{
public:
    // Makes a 200×200 window that selects only key presses, maps it and focuses it. The
    // get-input-focus round trip makes sure the server has handled those requests. The final
    // KeysReceived throws away anything already queued, so later counts start at zero.
    explicit OtherProgram(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(c_, window_);
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        KeysReceived();
    }
    ~OtherProgram() { xcb_disconnect(c_); }

    // The round trip first makes sure events caused by earlier requests, such as xdotool's typing,
    // are queued before polling. Masking with 0x7F drops the X protocol bit that marks events sent
    // through SendEvent, so those still count as key presses.
    int KeysReceived()
    {
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        int keys = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            keys += (e->response_type & 0x7F) == XCB_KEY_PRESS;
            free(e);
        }
        return keys;
    }
    // Reads the Lock bit from the modifier mask that QueryPointer on the root window reports. A
    // missing reply counts as not locked.
    bool CapsLocked()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, screen->root), nullptr);
        const bool locked = r && (r->mask & XCB_MOD_MASK_LOCK);
        free(r);
        return locked;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
};

// Start returns 1 when the grab succeeds. The first row's button 0x04 is the USB HID usage of A.
TEST_F(X11CaptureTest, PressPauseReleaseRecordsTwoRowsWithTheMeasuredDelay)
{
    ASSERT_EQ(capture->Start(kModeAppend, &target, true, true), 1);
    target.recorder.Start(DelayMode::Measured);
    Type("keydown a sleep 0.3 keyup a");
    capture->Stop();
    const auto& rows = target.recorder.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, "down");
    EXPECT_EQ(rows[0].button, 0x04);
    EXPECT_EQ(rows[1].action, "up");
    // The pause as measured when the events arrived: never shorter, a loaded machine may stretch it.
    EXPECT_GE(std::stoi(rows[0].delay), 290);
    EXPECT_LT(std::stoi(rows[0].delay), 5000);
    // The last row's delay is "0" because no event follows it.
    EXPECT_EQ(rows[1].delay, "0");
}

// Each case gets a fresh target and a new Start, so rows from the first case don't carry over.
// Constant mode writes "50" and None writes "0" into both rows, whatever the real 0.3 s pause was.
TEST_F(X11CaptureTest, PressPauseReleaseWithTheConstantDelayOrNoDelays)
{
    struct Case { DelayMode mode; const char* both; };
    for (const Case c : {Case{DelayMode::Constant, "50"}, Case{DelayMode::None, "0"}}) {
        RecordingTarget fresh;
        ASSERT_EQ(capture->Start(kModeAppend, &fresh, true, true), 1);
        fresh.recorder.Start(c.mode);
        Type("keydown a sleep 0.3 keyup a");
        capture->Stop();
        const auto& rows = fresh.recorder.Rows();
        ASSERT_EQ(rows.size(), 2u) << c.both;
        EXPECT_EQ(rows[0].delay, c.both);
        EXPECT_EQ(rows[1].delay, c.both);
    }
}

// The 1.5 s hold is long enough for key repeat. The test still demands exactly two rows: one down
// and one up.
TEST_F(X11CaptureTest, HeldKeyGivesOnePressAndOneRelease)
{
    ASSERT_EQ(capture->Start(kModeAppend, &target, true, true), 1);
    target.recorder.Start(DelayMode::None);
    Type("keydown b sleep 1.5 keyup b");
    capture->Stop();
    ASSERT_EQ(target.recorder.Rows().size(), 2u);
    EXPECT_EQ(target.recorder.Rows()[0].action, "down");
    EXPECT_EQ(target.recorder.Rows()[1].action, "up");
}

// The stop-button rectangle covers 0..50 on both axes. A click at 20,20 falls inside it and adds
// nothing. Clicks 3 and 9 at 300,300 fall outside and give down/up pairs for each, four rows in
// all, with 0x02 for button 3.
TEST_F(X11CaptureTest, ClickOnTheStopButtonIsNotRecordedOtherButtonsAre)
{
    target.recorder.SetStopButton({0, 0, 50, 50});
    ASSERT_EQ(capture->Start(kModeAppend, &target, true, true), 1);
    target.recorder.Start(DelayMode::None);
    Type("mousemove 20 20 click 1");
    EXPECT_TRUE(target.recorder.Rows().empty());
    Type("mousemove 300 300 click 3 click 9");
    capture->Stop();
    const auto& rows = target.recorder.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].button, 0x02);
    EXPECT_EQ(rows[2].button, 0x10); // forward
    EXPECT_EQ(rows[3].action, "up");
}

// Before the capture starts, the other window gets the x press, which proves it has focus. During
// the capture Q (0x10) and Caps Lock (0x3A) reach only the target, yet the server's lock state
// still flips.
TEST_F(X11CaptureTest, KeysReachNoOtherProgramWhileCapturingButCapsLockToggles)
{
    OtherProgram other(server_->Display());
    Type("key x");
    EXPECT_EQ(other.KeysReceived(), 1);
    const bool capsBefore = other.CapsLocked();

    ASSERT_EQ(capture->Start(kModeSingleKey, &target, true, true), 1);
    Type("key q key Caps_Lock");
    EXPECT_EQ(other.KeysReceived(), 0);
    EXPECT_NE(other.CapsLocked(), capsBefore);
    // The single-key mode sends presses and releases of every key with its scan code.
    EXPECT_EQ(target.singleKeys, (std::vector<uint32_t>{0x10, 0x10, 0x3A, 0x3A}));

    EXPECT_EQ(capture->Stop(), 1);
    // A second Caps Lock press after Stop flips the lock back. It also reaches the other window,
    // so with x that window now receives 2 keys.
    Type("key Caps_Lock");
    EXPECT_EQ(other.CapsLocked(), capsBefore);
    Type("key x");
    EXPECT_EQ(other.KeysReceived(), 2); // Caps Lock and x
}

// A second Start without a Stop switches to append mode. One key press then gives exactly a down
// row and an up row and no single-key message. A second Stop returns 0, and typing after it adds
// no rows.
TEST_F(X11CaptureTest, RestartReplacesTheCaptureAndStoppingTwiceIsHarmless)
{
    ASSERT_EQ(capture->Start(kModeSingleKey, &target, true, true), 1);
    ASSERT_EQ(capture->Start(kModeAppend, &target, true, true), 1);
    EXPECT_EQ(capture->Mode(), kModeAppend);
    target.recorder.Start(DelayMode::None);
    Type("key a");
    EXPECT_EQ(target.recorder.Rows().size(), 2u);
    EXPECT_EQ(std::count(target.messages.begin(), target.messages.end(), WM_HOOK_KEY_SINGLEKEY_MSG), 0);
    EXPECT_EQ(capture->Stop(), 1);
    EXPECT_EQ(capture->Stop(), 0);
    Type("key a");
    EXPECT_EQ(target.recorder.Rows().size(), 2u);
}

} // namespace
} // namespace t47::hook

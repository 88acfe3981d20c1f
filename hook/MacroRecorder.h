#pragma once
// Turns captured keys and mouse buttons into the rows of a macro: which event a key or button is,
// where it goes in the list by capture mode, and the delays between events (measured, constant or
// none). Also the mouse event table the editor names its rows by and inserts by hand from.

#include "hook/HookMessages.h"
#include "transport/MacroEvent.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace t47::hook {

inline constexpr size_t kMaxMacroRows = 4000;
inline constexpr int kMaxDelay = 65535;
inline constexpr int kDefaultConstantDelay = 50;

enum class DelayMode { Measured = 1, Constant = 2, None = 3 };

/// One row of the mouse event table: message (0 for the moves), button bit, code, text key.
struct MouseEventRow
{
    intptr_t message;
    int button;
    int code;
    std::string_view textId;
};
extern const std::array<MouseEventRow, 14> kMouseEventTable;

/// The macro event of a key, by scan code and extended flag; none for keys outside the key table.
std::optional<MacroEvent> KeyMacroEvent(uint32_t scanCode, bool extended, bool press);
/// The macro event of a mouse message (X buttons by the high word of `mouseData`).
std::optional<MacroEvent> MouseMacroEvent(intptr_t message, uint32_t mouseData);
/// The event of a hand insertion: buttons by message and variant (X buttons: 0 forward, 1 back),
/// moves (message 0x200) by variant 0 left, 1 right, 2 up, 3 down with `distance` cut to 8 bits.
std::optional<MacroEvent> InsertedMouseEvent(intptr_t message, int variant, int distance);
/// The text key naming an event's row; empty for types without a name.
std::string_view MacroEventTextId(const MacroEvent& event);
inline bool IsMouseEvent(const MacroEvent& e) { return e.type == 1 || e.type == 4 || e.type == 5; }
inline bool IsMoveEvent(const MacroEvent& e) { return e.type == 4 || e.type == 5; }
/// Text as a delay: its leading number limited to 0–65535; "" and non-numbers give 0.
int ClampDelayText(std::string_view text);

struct ScreenRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class MacroRecorder
{
public:
    using Clock = std::function<uint32_t()>;
    explicit MacroRecorder(Clock clock = {});

    std::vector<MacroEvent>& Rows() { return rows_; }
    const std::vector<MacroEvent>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void Select(int row) { selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1; }
    void SetRows(std::vector<MacroEvent> rows);

    int ConstantDelay() const { return constantDelay_; }
    /// Stores the constant delay limited to 0–65535 and returns what was stored.
    int SetConstantDelay(long long value);
    /// The rectangle of the stop button on the screen: a left click inside it is not recorded.
    void SetStopButton(ScreenRect rect) { stopButton_ = rect; }

    void Start(DelayMode mode);
    void Stop() { recording_ = false; }
    bool Recording() const { return recording_; }

    /// The row a hook message added or changed; none when it changed nothing.
    std::optional<size_t> OnKeyHookEvent(int mode, intptr_t wParam, const KeyHookRecord& record);
    std::optional<size_t> OnMouseHookEvent(int mode, intptr_t wParam, const MouseHookRecord& record);

private:
    /// `sourceTime`: the event's time stamp from its source in milliseconds, 0 when it has none.
    std::optional<size_t> Place(int mode, const MacroEvent& event, uint32_t sourceTime = 0);
    int MeasuredDelay(uint32_t sourceTime);

    Clock clock_;
    std::vector<MacroEvent> rows_;
    int selected_ = -1;
    DelayMode delayMode_ = DelayMode::Measured;
    int constantDelay_ = kDefaultConstantDelay;
    uint32_t lastEventTime_ = 0;
    uint32_t lastSourceTime_ = 0; ///< the source's stamp of the last event; 0: none
    bool eventAdded_ = false;
    bool recording_ = false;
    ScreenRect stopButton_;
    std::map<int, uint16_t> lastKeyDown_;    ///< per mode: scan code | 0x100 when extended
    std::map<int, intptr_t> lastMouseMessage_; ///< per mode
};

} // namespace t47::hook

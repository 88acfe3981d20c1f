/*
 * Converts captured hook records into macro rows and places them in the row list. KeyMacroEvent
 * and MouseMacroEvent map scan codes and mouse messages to a MacroEvent, MacroEventTextId maps a
 * row back to its label, and kMouseEventTable ties mouse messages, button bits and row codes
 * together. MacroRecorder keeps the rows, the selected row and the delay mode: Start() resets the
 * per-recording state, the On*HookEvent methods filter repeats, and Place() inserts or replaces
 * relative to the selection and sets the delay of the row before.
 */
#include "hook/MacroRecorder.h"

#include "profiles/KeyCatalogue.h"

#include <algorithm>
#include <charconv>

namespace t47::hook {
namespace {

constexpr int kTypeMouseButton = 1;
constexpr int kTypeModifier = 9;
constexpr int kTypeKey = 10;
// Row codes keep the event type in the low 7 bits and the press in bit 0x80: 0x81 is a button
// pressed, 0x01 released.
constexpr int kCodePressBit = 0x80;
constexpr intptr_t kMoveMessage = 0x200;

// The type comes from the row's code, the button from the caller; move rows pass a distance
// instead of a button bit.
MacroEvent EventOfRow(const MouseEventRow& row, int button)
{
    MacroEvent e;
    e.button = button;
    e.type = row.code & 0x7F;
    e.action = (row.code & kCodePressBit) ? "down" : "up";
    return e;
}

uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    // Cut to 32 bits; delays are unsigned differences, so they stay right across the wrap.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// clang-format off
const std::array<MouseEventRow, 14> kMouseEventTable = {{
    {0x201, 0x01, 0x81, "mouse_key_left"},    {0x202, 0x01, 0x01, "mouse_key_left"},
    {0x204, 0x02, 0x81, "mouse_key_right"},   {0x205, 0x02, 0x01, "mouse_key_right"},
    {0x207, 0x04, 0x81, "mouse_key_middle"},  {0x208, 0x04, 0x01, "mouse_key_middle"},
    {0x20B, 0x10, 0x81, "mouse_key_forward"}, {0x20C, 0x10, 0x01, "mouse_key_forward"},
    {0x20B, 0x08, 0x81, "mouse_key_back"},    {0x20C, 0x08, 0x01, "mouse_key_back"},
    {0, 0, 0x84, "mouse_move_to_left_text"},  {0, 0, 0x04, "mouse_move_to_right_text"},
    {0, 0, 0x85, "mouse_move_to_up_text"},    {0, 0, 0x05, "mouse_move_to_down_text"},
}};
// clang-format on

std::optional<MacroEvent> KeyMacroEvent(uint32_t scanCode, bool extended, bool press)
{
    // Scan codes above one byte have no row in the key catalogue.
    if (scanCode > 0xFF)
        return std::nullopt;
    const std::optional<size_t> row = assign::FindScanCodeRow(static_cast<uint8_t>(scanCode), extended);
    if (!row)
        return std::nullopt;
    const KeyCode& code = assign::kKeyboardKeys[*row].code;
    MacroEvent e;
    e.action = press ? "down" : "up";
    // A key with a low code is an ordinary key (type 10); otherwise its high code is a modifier
    // bit (type 9).
    if (code.low != 0) {
        e.button = code.low;
        e.type = kTypeKey;
    } else {
        e.button = code.high;
        e.type = kTypeModifier;
    }
    e.delay = "0";
    return e;
}

std::optional<MacroEvent> MouseMacroEvent(intptr_t message, uint32_t mouseData)
{
    // The first six rows are left, right and middle, matched by message alone.
    for (size_t i = 0; i < 6; ++i)
        if (kMouseEventTable[i].message == message)
            return EventOfRow(kMouseEventTable[i], kMouseEventTable[i].button);
    if (message != kXDown && message != kXUp)
        return std::nullopt;
    const uint16_t xButton = static_cast<uint16_t>(mouseData >> 16);
    // Rows 6 and 7 are forward, 8 and 9 back; 0 cannot be an X-button row, so it marks an unknown
    // button.
    const size_t first = xButton == kXButtonForward ? 6 : xButton == kXButtonBack ? 8 : 0;
    if (first == 0)
        return std::nullopt;
    // kXUp with back in the high word picks row 9: button 0x08, type 1, "up".
    const MouseEventRow& row = kMouseEventTable[first + (message == kXUp ? 1 : 0)];
    return EventOfRow(row, row.button);
}

std::optional<MacroEvent> InsertedMouseEvent(intptr_t message, int variant, int distance)
{
    if (message == kMoveMessage) {
        if (variant < 0 || variant > 3)
            return std::nullopt;
        // Variants 0 to 3 pick the left, right, up and down move rows; the distance is kept to one
        // byte, so 300 becomes 44.
        return EventOfRow(kMouseEventTable[10 + static_cast<size_t>(variant)], distance & 0xFF);
    }
    if (message == kXDown || message == kXUp)
        return MouseMacroEvent(message, static_cast<uint32_t>(variant == 0 ? kXButtonForward : kXButtonBack) << 16);
    return MouseMacroEvent(message, 0);
}

std::string_view MacroEventTextId(const MacroEvent& event)
{
    switch (event.type) {
    case kTypeKey:
        // Ordinary keys sit after the modifier rows, and only plain keyboard codes with no high
        // part match.
        for (size_t row = assign::kModifierCount; row < assign::kKeyboardKeys.size(); ++row) {
            const KeyCode& code = assign::kKeyboardKeys[row].code;
            if (code.type == assign::type::kKeyboard && code.high == 0 && code.low == event.button)
                return assign::kKeyboardKeys[row].textId;
        }
        return {};
    case kTypeModifier:
        for (size_t row = 0; row < assign::kModifierCount; ++row) {
            const KeyCode& code = assign::kKeyboardKeys[row].code;
            if (code.high == event.button && code.low == 0)
                return assign::kKeyboardKeys[row].textId;
        }
        return {};
    case kTypeMouseButton:
        // The first row with a message and the same button bit gives the label, which is the same
        // for press and release.
        for (const MouseEventRow& row : kMouseEventTable)
            if (row.message != 0 && row.button == event.button)
                return row.textId;
        return {};
    case 4:
    case 5: {
        // Moves store their direction in the press bit, so it is added back before matching: type
        // 4 pressed gives 0x84, the left move.
        const int code = event.type + (event.action == "down" ? kCodePressBit : 0);
        for (size_t i = 10; i < kMouseEventTable.size(); ++i)
            if (kMouseEventTable[i].code == code)
                return kMouseEventTable[i].textId;
        return {};
    }
    default:
        return {};
    }
}

int ClampDelayText(std::string_view text)
{
    // Only the leading digits count: "250ms" gives 250, and text without a leading digit gives 0.
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0)
        return 0;
    // Anything longer than the limit's digits is above it.
    if (digits > 5)
        return kMaxDelay;
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    return std::min(value, kMaxDelay);
}

// Without a clock, the steady clock in milliseconds is used.
MacroRecorder::MacroRecorder(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

void MacroRecorder::SetRows(std::vector<MacroEvent> rows)
{
    rows_ = std::move(rows);
    // Row indices from before no longer fit the new list, so nothing is selected.
    selected_ = -1;
}

int MacroRecorder::SetConstantDelay(long long value)
{
    // Out-of-range values are clamped rather than refused: -5 stores 0.
    constantDelay_ = static_cast<int>(std::clamp<long long>(value, 0, kMaxDelay));
    return constantDelay_;
}

void MacroRecorder::Start(DelayMode mode)
{
    delayMode_ = mode;
    // The first measured delay counts from here; source time 0 means no stamp yet.
    lastEventTime_ = clock_();
    lastSourceTime_ = 0;
    // A key or button left down in an earlier recording must not swallow this one's first press.
    lastKeyDown_.clear();
    lastMouseMessage_.clear();
    recording_ = true;
}

std::optional<size_t> MacroRecorder::OnKeyHookEvent(int mode, intptr_t wParam, const KeyHookRecord& record)
{
    if (!IsMacroMode(mode))
        return std::nullopt;
    const bool press = IsKeyPress(wParam);
    const bool extended = (record.flags & kKeyFlagExtended) != 0;
    // Extended keys are set apart by bit 0x100: right Ctrl (0x1D, extended) becomes 0x11D, left
    // Ctrl 0x1D.
    const uint16_t key = static_cast<uint16_t>((extended ? 0x100 : 0) | (record.scanCode & 0xFF));
    const auto last = lastKeyDown_.find(mode);
    if (press) {
        // A press of the key already held down in this mode is auto-repeat and records nothing.
        if (last != lastKeyDown_.end() && last->second == key)
            return std::nullopt; // auto-repeat
        lastKeyDown_[mode] = key;
    } else if (last != lastKeyDown_.end() && last->second == key) {
        lastKeyDown_.erase(last);
    }
    const std::optional<MacroEvent> event = KeyMacroEvent(record.scanCode, extended, press);
    if (!event)
        return std::nullopt;
    return Place(mode, *event, record.time);
}

std::optional<size_t> MacroRecorder::OnMouseHookEvent(int mode, intptr_t wParam, const MouseHookRecord& record)
{
    if (!IsMacroMode(mode))
        return std::nullopt;
    const std::optional<MacroEvent> event = MouseMacroEvent(wParam, record.mouseData);
    if (!event)
        return std::nullopt;
    const auto last = lastMouseMessage_.find(mode);
    // The same message twice in a row for a mode is dropped, such as a second left-down without an
    // up.
    if (last != lastMouseMessage_.end() && last->second == wParam)
        return std::nullopt;
    lastMouseMessage_[mode] = wParam;
    // The message is remembered before this check, so the ending click still counts as the last
    // one.
    if ((wParam == kLeftDown || wParam == kLeftUp) && stopButton_.Contains(record.x, record.y))
        return std::nullopt; // the click that ends the recording
    return Place(mode, *event);
}

int MacroRecorder::MeasuredDelay(uint32_t sourceTime)
{
    switch (delayMode_) {
    case DelayMode::Measured: {
        const uint32_t now = clock_();
        // Two events stamped by their source are as far apart as the source says: the time they
        // took to reach this thread (longer for one of them on a busy machine) does not count.
        const bool stamped = sourceTime != 0 && lastSourceTime_ != 0;
        // Source stamps 1000 and 1250 give 250, whatever the clock read; otherwise the clock's gap
        // since the last event is used.
        const uint32_t elapsed = stamped ? sourceTime - lastSourceTime_ : now - lastEventTime_;
        lastEventTime_ = now;
        lastSourceTime_ = sourceTime;
        // Long pauses are cut to kMaxDelay.
        return static_cast<int>(std::min<uint32_t>(elapsed, kMaxDelay));
    }
    case DelayMode::Constant:
        return constantDelay_;
    case DelayMode::None:
        return 0;
    }
    return 0;
}

std::optional<size_t> MacroRecorder::Place(int mode, const MacroEvent& recorded, uint32_t sourceTime)
{
    MacroEvent event = recorded;
    if (mode == kModeReplace) {
        // Replace needs a selected row and changes only its button and type; the delay, selection
        // and row count stay.
        if (selected_ < 0)
            return std::nullopt;
        MacroEvent& target = rows_[static_cast<size_t>(selected_)];
        target.button = event.button;
        target.type = event.type;
        return static_cast<size_t>(selected_);
    }
    if (rows_.size() >= kMaxMacroRows)
        return std::nullopt;
    if ((mode == kModeBefore || mode == kModeAfter) && selected_ < 0)
        return std::nullopt;

    const int d = MeasuredDelay(sourceTime);
    size_t at = rows_.size();
    int newSelection = 0;
    std::optional<size_t> previous;
    if (mode == kModeAppend) {
        at = rows_.size();
        newSelection = static_cast<int>(at);
        if (at > 0)
            previous = at - 1;
    } else if (mode == kModeBefore) {
        // The new row goes in front of the selection, which moves one place down with the row it
        // marked.
        at = static_cast<size_t>(selected_);
        newSelection = selected_ + 1;
        if (at > 0)
            previous = at - 1;
    } else {
        // After the selection; the selected row is the previous one whose delay the new event
        // closes.
        at = static_cast<size_t>(selected_) + 1;
        newSelection = static_cast<int>(at);
        previous = static_cast<size_t>(selected_);
    }
    const bool onlyRow = rows_.empty();
    // The first row of a list gets delay 0; later rows start at the constant delay in constant
    // mode, else at 0 until the next event closes them.
    event.delay = std::to_string(!onlyRow && delayMode_ == DelayMode::Constant ? constantDelay_ : 0);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), event);
    // Each row's delay is the time until the next event: the new event closes the previous row's.
    if (!onlyRow && eventAdded_ && previous)
        rows_[*previous].delay = std::to_string(d);
    eventAdded_ = true;
    selected_ = newSelection;
    return at;
}

} // namespace t47::hook

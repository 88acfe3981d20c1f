/*
 * Resolves a device kind and light mode to one row of bitmask tables, then folds that row into the
 * panel's group state. RuleFor finds the row through RulesOfKind. GroupsFor starts from the
 * caller's previous state, applies a fixed reset and then the row, so the panel passes each result
 * back in as the next previous.
 */
#include "lighting/LightPanelRules.h"

namespace t47::lightpanel {
namespace {

// Sets bit m for each listed mode, e.g. Modes({1, 2}) is 0b110 = 6; modes must be 0 to 63, because
// shifting a 64-bit value by 64 or more is undefined.
constexpr uint64_t Modes(std::initializer_list<int> modes)
{
    uint64_t bits = 0;
    for (int mode : modes)
        bits |= uint64_t{1} << mode;
    return bits;
}

// Sets every bit from first to last inclusive, e.g. ModeRange(8, 12) covers 8 to 12; it is empty
// when last is below first.
constexpr uint64_t ModeRange(int first, int last)
{
    uint64_t bits = 0;
    for (int mode = first; mode <= last; ++mode)
        bits |= uint64_t{1} << mode;
    return bits;
}

constexpr Use Y = Use::On;
constexpr Use N = Use::Off;
constexpr Use K = Use::Keep;

// Columns: multi-colour, colour, palette, brightness, speed, direction, colour layout.
constexpr ModeRule kKeyboardRules[] = {
    {Modes({1, 2}), {Y, Y, Y, Y, Y, K, K}},
    {Modes({3}), {N, N, N, Y, N, Y, N}, false, false, false, false, false, kOutsideInsideLabels},
    {Modes({4}), {Y, Y, Y, Y, Y, K, K}, false, false, false, false, false, kClockLabels},
    {Modes({5, 7}), {Y, Y, Y, Y, N, N, K}, true},
    {Modes({6, 23}), {Y, Y, Y, Y, Y, N, K}, true},
    {ModeRange(8, 12) | Modes({16, 26, 45}), {N, N, N, Y, Y, N, N}},
    {Modes({13, 14, 15, 17, 18, 20, 40, 43, 44}), {Y, Y, Y, Y, Y, N, K}},
    {Modes({19, 36}), {Y, Y, Y, Y, Y, K, K}, false, false, false, false, false, kDownUpLabels},
    {Modes({21}), {N, Y, Y, Y, N, N, K}, false, true, true},
    {Modes({27}), {N, N, N, Y, Y, N, K}},
    {Modes({28}), {N, N, N, N, N, N, K}, true},
    {Modes({29}), {Y, Y, Y, Y, N, K, K}, false, true, false, false, true},
    {Modes({30}), {N, N, N, Y, N, N, N}},
    {Modes({41}), {Y, Y, Y, Y, Y, K, K}, false, false, false, false, false, kUpDownLabels},
    {Modes({42}), {N, N, N, Y, Y, N, N}, true},
    {Modes({46}), {N, N, N, Y, Y, N, N}, false, true, false, true},
    {0, {N, N, N, N, N, N, K}}, // 0, 22, 24, 25, 31–35, 37–39 and above 46
};

// A row's trailing positional fields are, in order, sameMode, speedHidden, customShown, zoneShown,
// audioShown and labels, so a lone true only offers the same-mode option.
constexpr ModeRule kMouseRules[] = {
    {Modes({0, 5}), {Y, Y, Y, Y, Y, Y, K}},
    {Modes({1}), {N, N, N, Y, Y, N, K}, true},
    {Modes({2}), {Y, Y, Y, Y, Y, Y, K}, true},
    {Modes({3}), {N, Y, Y, Y, N, N, K}, true},
    {Modes({4}), {Y, Y, Y, Y, Y, N, K}, true},
    {Modes({6, 7}), {N, N, N, Y, Y, N, K}},
    {Modes({8}), {N, N, N, N, N, N, K}, true},
    {0, {N, N, N, N, N, N, K}},
};

// Shared by kinds 3, 4 and 7. Like every table's last row, its fallback has no mode bits, so only
// RuleFor's fallback reaches it.
constexpr ModeRule kPadRules[] = {
    {Modes({0}), {Y, Y, Y, Y, Y, Y, K}},
    {Modes({1}), {N, N, N, Y, Y, N, K}, true},
    {Modes({2, 4}), {Y, Y, Y, Y, Y, N, K}, true},
    {Modes({3}), {N, Y, Y, Y, N, N, K}, true},
    {Modes({8}), {N, N, N, N, N, N, K}, true},
    {0, {N, N, N, N, N, N, K}}, // 5, 6, 7 and the others
};

} // namespace

std::span<const ModeRule> RulesOfKind(int deviceKind)
{
    switch (deviceKind) {
    case 1:
        return kKeyboardRules;
    case 2:
        return kMouseRules;
    case 3:
    case 4:
    case 7:
        return kPadRules;
    default:
        return {};
    }
}

const ModeRule* RuleFor(int deviceKind, int mode)
{
    const std::span<const ModeRule> rules = RulesOfKind(deviceKind);
    if (rules.empty())
        return nullptr;
    // The range check keeps the shift within 64 bits, so negative or larger modes take the
    // fallback. Rows are tried in order, and the first one naming the mode wins.
    if (mode >= 0 && mode < 64) {
        for (const ModeRule& rule : rules)
            if ((rule.modes >> mode) & 1U)
                return &rule;
    }
    return &rules.back();
}

GroupState GroupsFor(int deviceKind, int mode, bool sameModeCapable, const GroupState& previous)
{
    // Starting from previous carries over the groups a row marks Keep, along with any field not
    // reset below.
    GroupState state = previous;
    state.customShown = false;
    state.sameModeShown = false;
    // Direction is re-enabled on every call, so a Keep in the direction column means enabled.
    state.enabled[kDirection] = true;
    // Only the keyboard resets its visibility flags, colour-layout group, labels and colour page;
    // mouse and pad kinds take these from previous.
    if (deviceKind == 1) {
        state.speedShown = true;
        state.zoneShown = false;
        state.audioShown = false;
        state.enabled[kColourLayout] = true;
        state.labels = kRightLeftLabels;
        state.colourPage = 0;
    }
    const ModeRule* rule = RuleFor(deviceKind, mode);
    if (rule == nullptr)
        return state;
    for (int group = 0; group < kGroupCount; ++group) {
        if (rule->use[group] != Use::Keep)
            state.enabled[group] = rule->use[group] == Use::On;
    }
    // Same-mode is recomputed on each call and needs both the row and the panel's capability.
    state.sameModeShown = rule->sameMode && sameModeCapable;
    if (rule->speedHidden)
        state.speedShown = false;
    if (rule->customShown)
        state.customShown = true;
    if (rule->zoneShown)
        state.zoneShown = true;
    // For example, keyboard mode 29 hides speed, shows audio and switches to colour page 1, while
    // its Keep direction stays enabled from the reset.
    if (rule->audioShown) {
        state.audioShown = true;
        state.colourPage = 1;
    }
    if (rule->labels.first != nullptr)
        state.labels = rule->labels;
    return state;
}

} // namespace t47::lightpanel

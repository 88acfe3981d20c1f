#pragma once
// Key capture from the window's own key events: the row of the keyboard table a Qt key press
// stands for. The key-name field uses it until keys are captured from the whole desktop; both
// lead to the same row, so the rest of capture does not care where the key came from.

#include <cstddef>
#include <optional>

class QKeyEvent;

namespace t47::assign {

/// The keyboard-table row of a key press; nothing for a key the table does not name.
std::optional<size_t> KeyboardRowOfKeyEvent(const QKeyEvent& event);

} // namespace t47::assign

#pragma once
// Handing memory back to the system. The C library keeps what the program freed for its next
// allocations, and Qt keeps a window's backing store (the window's size in pixels) for as long as
// the window exists: while the program sits hidden in the tray, both would stay counted against it.

class QWidget;

namespace t47::ui {

/// Once the event loop has finished what it is doing (several pictures may be dropped in one
/// go), returns the freed pages of the heap to the system. Does nothing where the C library
/// has no such call.
void ReturnFreedMemorySoon();

/// From now on `window` (a top-level widget) gives up its backing store whenever it leaves the
/// screen: hidden (closed to the tray), minimised, or unmapped by someone else. Its next paint
/// brings the store back at its size and repaints the whole window.
void ReleaseBackingStoreWhileHidden(QWidget* window);

} // namespace t47::ui

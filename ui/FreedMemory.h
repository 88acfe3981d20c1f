#pragma once
// Handing freed memory back to the system. The C library keeps what the program freed for its
// next allocations; after a window drops its pictures (megabytes each) that memory would stay
// counted against the program while it sits hidden.

namespace t47::ui {

/// Once the event loop has finished what it is doing (several pictures may be dropped in one
/// go), returns the freed pages of the heap to the system. Does nothing where the C library
/// has no such call.
void ReturnFreedMemorySoon();

} // namespace t47::ui

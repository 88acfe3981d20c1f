#pragma once
// Names the calling thread as top, ps and debuggers show it ("t47-light" rather than "t47").
// Linux keeps at most 15 characters; longer names are cut.

namespace t47 {

void NameThisThread(const char* name);

} // namespace t47

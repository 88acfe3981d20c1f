#pragma once
// One event of a macro or recoil file, as stored ("Action", "Button", "Type", "Delay").
// The macro files keep "Delay" as text; its 4-byte wire form is built by MacroImage.

#include <string>

namespace t47 {

struct MacroEvent {
    std::string action;  ///< "down" or "up"
    int button = 0;      ///< key or button code
    int type = 0;        ///< event type, 7 bits on the wire
    std::string delay;   ///< milliseconds as decimal text ("0070" reads as 70, "" as 0)
};

} // namespace t47

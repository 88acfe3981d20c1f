#include "sim/SimDescriptors.h"

namespace t47::sim {

std::vector<uint8_t> CommandCollectionDescriptor()
{
    return {
        0x06, 0x1C, 0xFF,        // Usage Page (vendor 0xFF1C)
        0x09, 0x92,              // Usage (0x92)
        0xA1, 0x01,              // Collection (Application)
        0x85, kCommandReportId,  //   Report ID (4)
        0x15, 0x00,              //   Logical Minimum (0)
        0x26, 0xFF, 0x00,        //   Logical Maximum (255)
        0x75, 0x08,              //   Report Size (8)
        0x95, 0x3F,              //   Report Count (63)
        0x09, 0x01,              //   Usage (1)
        0x81, 0x02,              //   Input (Data, Variable, Absolute)
        0x09, 0x02,              //   Usage (2)
        0x91, 0x02,              //   Output (Data, Variable, Absolute)
        0xC0,                    // End Collection
    };
}

std::vector<uint8_t> ConsumerCollectionDescriptor(uint8_t reportId)
{
    return {
        0x05, 0x0C,                    // Usage Page (Consumer)
        0x09, 0x01,                    // Usage (Consumer Control)
        0xA1, 0x01,                    // Collection (Application)
        0x85, reportId,                //   Report ID
        0x15, 0x00,                    //   Logical Minimum (0)
        0x27, 0xFF, 0xFF, 0x00, 0x00,  //   Logical Maximum (65535)
        0x19, 0x00,                    //   Usage Minimum (0)
        0x2A, 0xFF, 0xFF,              //   Usage Maximum (65535)
        0x75, 0x10,                    //   Report Size (16)
        0x95, 0x01,                    //   Report Count (1)
        0x81, 0x00,                    //   Input (Data, Array, Absolute)
        0xC0,                          // End Collection
    };
}

std::vector<uint8_t> JoinDescriptors(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

} // namespace t47::sim

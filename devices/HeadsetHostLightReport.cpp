/*
 * Turns thirteen preview colours into a host-light frame, each channel weighted by its alpha and
 * capped, then splits one frame into the twelve reports in sending order.
 */
#include "devices/HeadsetHostLightReport.h"

namespace t47 {

HostLightFrame MakeHostLightFrame(const std::array<LightColor, HostLightReport::kLedCount>& colours)
{
    HostLightFrame frame{};
    for (size_t led = 0; led < colours.size(); ++led) {
        const LightColor& c = colours[led];
        // Each LED uses its own colour's alpha. For example, red 200 at alpha 128 gives 200 × 128
        // ÷ 256 = 100, and 255 at alpha 255 gives 254, capped to 247.
        frame[led] = {HostLightValue(c.red, c.alpha), HostLightValue(c.green, c.alpha),
                      HostLightValue(c.blue, c.alpha)};
    }
    return frame;
}

std::array<HostLightReport, HostLightReport::kReportCount> BuildHostLightReports(const HostLightFrame& frame)
{
    using R = HostLightReport;
    std::array<R, R::kReportCount> reports{};
    size_t next = 0;
    for (size_t channel = 0; channel < 3; ++channel) {
        // One buffer per channel, refilled half by half: what the second half does not overwrite
        // (byte 10) stays from the first.
        R buffer;
        buffer.bytes[0] = R::kReportId;
        for (const uint8_t group : R::kGroups) {
            buffer.bytes[R::kGroupByte] = group;
            buffer.bytes[R::kSubCommandByte] = R::kFirstHalfCommands[channel];
            for (int led = 0; led < R::kFirstHalfLeds; ++led)
                buffer.bytes[R::kFirstValueByte + led] = frame[led][channel];
            // next runs 0 to 11: channel c and group g put their first half at 4c + 2g and their
            // second half just after it. Bytes 3 and 11–16 are never written and stay zero.
            reports[next++] = buffer;
            buffer.bytes[R::kSubCommandByte] = R::kSecondHalfCommands[channel];
            for (int led = R::kFirstHalfLeds; led < R::kLedCount; ++led)
                buffer.bytes[R::kFirstValueByte + led - R::kFirstHalfLeds] = frame[led][channel];
            reports[next++] = buffer;
        }
    }
    return reports;
}

} // namespace t47

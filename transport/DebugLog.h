#pragma once
// Diagnostics of the device road (command and response dumps, dropped light frames).
// Silent unless enabled: T47_DEBUG=1 writes to standard error, or a sink is installed.

#include <functional>
#include <string_view>

namespace t47 {

using DebugSink = std::function<void(std::string_view line)>;

/// Installs a sink that receives every diagnostic line (nullptr: back to the default).
void SetDebugSink(DebugSink sink);

/// True when diagnostics go anywhere; callers skip formatting work when false.
bool DebugEnabled();

/// Writes one diagnostic line.
void DebugWrite(std::string_view line);

} // namespace t47

/*
 * Routes diagnostic lines to an installed sink, or otherwise to standard error when T47_DEBUG asks
 * for it. One mutex guards the sink.
 */
#include "transport/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace t47 {
namespace {

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugSink& Sink()
{
    static DebugSink sink;
    return sink;
}

bool EnvironmentAsksForDebug()
{
    // Read once per process; unset, empty or "0" all mean off.
    static const bool enabled = [] {
        const char* value = std::getenv("T47_DEBUG");
        return value != nullptr && std::strcmp(value, "0") != 0 && *value != '\0';
    }();
    return enabled;
}

} // namespace

void SetDebugSink(DebugSink sink)
{
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

bool DebugEnabled()
{
    if (EnvironmentAsksForDebug())
        return true;
    std::lock_guard lock(SinkMutex());
    return static_cast<bool>(Sink());
}

void DebugWrite(std::string_view line)
{
    std::lock_guard lock(SinkMutex());
    // The sink runs with the mutex held, so it must not call SetDebugSink, DebugEnabled or
    // DebugWrite.
    if (Sink()) {
        Sink()(line);
    } else if (EnvironmentAsksForDebug()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

} // namespace t47

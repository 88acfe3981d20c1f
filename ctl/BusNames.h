#pragma once
// The names of the running program's session-bus interface, shared by the program that offers it
// and the clients (t47ctl). Failures come back as D-Bus errors whose names tell the outcomes apart;
// the error's message is the one-line reason.

#include "service/ServiceResult.h"

#include <string_view>

namespace t47::busnames {

inline constexpr const char* kService = "org.t47.Configurator";
inline constexpr const char* kPath = "/org/t47/Configurator";
inline constexpr const char* kInterface = "org.t47.Configurator";

inline constexpr const char* kErrorDeviceFailed = "org.t47.Configurator.Error.DeviceFailed";
inline constexpr const char* kErrorBadInput = "org.t47.Configurator.Error.BadInput";
inline constexpr const char* kErrorNotSupported = "org.t47.Configurator.Error.NotSupported";
inline constexpr const char* kErrorNoDevice = "org.t47.Configurator.Error.NoDevice";

constexpr const char* ErrorNameOf(service::Outcome outcome)
{
    switch (outcome) {
    case service::Outcome::BadInput:
        return kErrorBadInput;
    case service::Outcome::NotSupported:
        return kErrorNotSupported;
    case service::Outcome::NoDevice:
        return kErrorNoDevice;
    default:
        return kErrorDeviceFailed;
    }
}

/// The outcome of an error name; an error of the bus itself (no reply, no such method) is a
/// failure of the device's way.
constexpr service::Outcome OutcomeOf(std::string_view errorName)
{
    if (errorName == kErrorBadInput)
        return service::Outcome::BadInput;
    if (errorName == kErrorNotSupported)
        return service::Outcome::NotSupported;
    if (errorName == kErrorNoDevice)
        return service::Outcome::NoDevice;
    return service::Outcome::DeviceFailed;
}

} // namespace t47::busnames

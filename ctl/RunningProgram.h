#pragma once
// The way to the running program: a Target that carries each request over the session bus to the
// program's device service. Kept behind this one function so that t47ctl builds where there is no
// session bus; there it always answers nullptr.

#include "ctl/Target.h"

#include <memory>

namespace t47::ctl {

/// The running program's service, or nullptr when no program offers it on the session bus.
std::unique_ptr<Target> ConnectToRunningProgram();

} // namespace t47::ctl

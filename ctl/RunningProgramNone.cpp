// Builds without a session-bus client: no running program can be reached.

#include "ctl/RunningProgram.h"

namespace t47::ctl {

std::unique_ptr<Target> ConnectToRunningProgram()
{
    return nullptr;
}

} // namespace t47::ctl

#pragma once
// A write to a device split in two: what the owner thread builds from the device's working copies
// (the bytes, captured in `transfer`), and the transfer itself, which touches nothing but the
// device's command channel and may therefore run on the device's strand. `finished` runs back on
// the owner thread with the transfer's result, for what the device keeps of a successful write.

#include <functional>

namespace t47 {

struct DeviceWrite
{
    /// The transfer; returns a command result (1 success) or the operation's own result code.
    /// Empty: this write is not split for the kind, and the owner thread runs `ownerWrite`.
    std::function<int()> transfer;
    /// Owner thread, after the transfer, with its result.
    std::function<void(int result)> finished;
    /// Kinds whose writes still read their working copies while they transfer: the whole write,
    /// run on the owner thread.
    std::function<int()> ownerWrite;

    /// Runs the write on the calling thread, which must be the owner thread.
    int RunHere() const
    {
        const int result = transfer ? transfer() : (ownerWrite ? ownerWrite() : 0);
        if (finished)
            finished(result);
        return result;
    }
};

} // namespace t47

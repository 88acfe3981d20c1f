#pragma once
// Read-only mode: a backend in front of the real one that lets nothing but reads reach a
// device. Command packets that read (device information, settings, key table, key-light map,
// wireless status, link query) pass, and so do the two that frame every exchange the device
// models make, reads included, and carry no data (begin and end of a transfer). Every other
// output report is withheld: a command is answered here as the firmware answers a write it
// accepted (its echo with a clear status), so the models carry on and the edit stays in the
// profile files; host lighting frames are dropped as if sent.

#include "transport/HidBackendDecorator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace t47 {

/// The command codes a read-only session sends.
bool IsReadingCommand(uint8_t commandCode);

/// The output report is a command packet whose command is one of those.
bool IsReadingReport(const uint8_t* report, size_t length);

class ReadOnlyGate final : public HidBackendDecorator {
public:
    explicit ReadOnlyGate(HidBackend& inner, bool readOnly = false);

    void SetReadOnly(bool readOnly) { state_->readOnly = readOnly; }
    bool ReadOnly() const { return state_->readOnly; }
    /// Output reports withheld since the start.
    size_t Withheld() const { return state_->withheld; }

    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;

    /// Shared with the handles, which may outlive the gate in a device's last read.
    struct State {
        std::atomic<bool> readOnly{false};
        std::atomic<size_t> withheld{0};
    };

private:
    std::shared_ptr<State> state_;
};

} // namespace t47

/*
 * Puts a pass-through layer in front of another backend and its node handles: every method
 * forwards to the wrapped object unchanged, so a subclass overrides only the calls it wants to
 * intercept and reaches the wrapped object through Inner(). The handle decorator owns its inner
 * handle, while the backend decorator only refers to its inner backend, which must outlive it.
 */
#pragma once
// A backend in front of another that passes everything through: the read-only gate and the
// packet trace override only what they look at (the handles' reads and writes).

#include "transport/HidBackend.h"

namespace t47 {

// Owns the wrapped handle, which is destroyed with the decorator. Abort is forwarded, so it still
// wakes a Read or Write blocked inside the inner handle.
class HidNodeHandleDecorator : public HidNodeHandle {
public:
    explicit HidNodeHandleDecorator(std::unique_ptr<HidNodeHandle> inner) : inner_(std::move(inner)) {}

    HidNodeInfo Info() override { return inner_->Info(); }
    std::vector<uint8_t> ReportDescriptor() override { return inner_->ReportDescriptor(); }
    int Read(uint8_t* buffer, size_t length, int timeoutMs) override { return inner_->Read(buffer, length, timeoutMs); }
    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override
    {
        return inner_->Write(buffer, length, timeoutMs);
    }
    bool SetOutputReport(const uint8_t* buffer, size_t length) override
    {
        return inner_->SetOutputReport(buffer, length);
    }
    void Abort() override { inner_->Abort(); }

protected:
    // For subclasses that override Read or Write and then call through to the wrapped handle.
    HidNodeHandle& Inner() { return *inner_; }

private:
    std::unique_ptr<HidNodeHandle> inner_;
};

class HidBackendDecorator : public HidBackend {
public:
    /// `inner` must outlive this object.
    explicit HidBackendDecorator(HidBackend& inner) : inner_(inner) {}

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override { return inner_.EnumerateNodes(nodes); }
    // Returns the inner backend's handle unwrapped; a subclass that wants its own handle decorator
    // around reads and writes must override this and wrap the result.
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override
    {
        return inner_.OpenNode(nodePath, wantRead, wantWrite, exclusive);
    }
    // Forwarded rather than left to the base default, so the inner backend's own errno (EACCES,
    // ENOENT) passes through instead of the generic EIO answer.
    int OpenError(const std::string& nodePath) override { return inner_.OpenError(nodePath); }
    bool NodePresent(const std::string& nodePath) override { return inner_.NodePresent(nodePath); }
    // Forwarded so the inner backend's replug-sensitive identity is kept instead of the base
    // fallback that answers the bare path.
    std::string NodeIdentity(const std::string& nodePath) override { return inner_.NodeIdentity(nodePath); }
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override
    {
        return inner_.NodeReportDescriptor(nodePath);
    }

protected:
    HidBackend& Inner() { return inner_; }

private:
    HidBackend& inner_;
};

} // namespace t47

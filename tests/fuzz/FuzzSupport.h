#pragma once
// What the libFuzzer targets share: a scratch folder for the readers that take a path, and a HID
// backend with one interface node whose report descriptor and answers come from the fuzzer.

#include "transport/HidBackend.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace t47::fuzz {

/// One folder for the whole run, in memory when /dev/shm exists: the writers flush every file to
/// the disk, which would otherwise decide the speed of the run. Removed when the process ends.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        std::filesystem::path base("/dev/shm");
        if (!std::filesystem::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "t47-fuzz-XXXXXX").string();
        std::filesystem::path made = ::mkdtemp(pattern.data());
        static const std::filesystem::path removeAtExit = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return made;
    }();
    return folder;
}

/// An empty subfolder of the scratch folder, emptied again on every call.
inline std::filesystem::path FreshFolder(const std::string& name)
{
    const auto folder = ScratchFolder() / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Reads answered from the fuzzer's data: each call gives the next report, or 0 (time-out) / -1.
using ReportSource = std::function<int(uint8_t* buffer, size_t length)>;
/// Sees every report written.
using ReportSink = std::function<void(const uint8_t* buffer, size_t length)>;

class FuzzNodeHandle final : public HidNodeHandle {
public:
    FuzzNodeHandle(HidNodeInfo info, std::vector<uint8_t> descriptor, ReportSource source, ReportSink sink)
        : info_(std::move(info)), descriptor_(std::move(descriptor)), source_(std::move(source)), sink_(std::move(sink))
    {
    }
    HidNodeInfo Info() override { return info_; }
    std::vector<uint8_t> ReportDescriptor() override { return descriptor_; }
    int Read(uint8_t* buffer, size_t length, int) override
    {
        return aborted_ || !source_ ? -1 : source_(buffer, length);
    }
    int Write(const uint8_t* buffer, size_t length, int) override
    {
        if (aborted_)
            return -1;
        if (sink_)
            sink_(buffer, length);
        return static_cast<int>(length);
    }
    bool SetOutputReport(const uint8_t*, size_t) override { return !aborted_; }
    void Abort() override { aborted_ = true; }

private:
    HidNodeInfo info_;
    std::vector<uint8_t> descriptor_;
    ReportSource source_;
    ReportSink sink_;
    bool aborted_ = false;
};

/// One node, "/fuzz/0", with the given descriptor; its reads come from `source`.
class FuzzHidBackend final : public HidBackend {
public:
    FuzzHidBackend(std::vector<uint8_t> descriptor, ReportSource source, ReportSink sink = nullptr)
        : descriptor_(std::move(descriptor)), source_(std::move(source)), sink_(std::move(sink))
    {
        info_.nodePath = "/fuzz/0";
        info_.vendorId = 0x320F;
        info_.productId = 0x5066;
        info_.interfaceNumber = 1;
    }
    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override
    {
        nodes = {info_};
        return true;
    }
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool, bool, bool) override
    {
        if (nodePath != info_.nodePath)
            return nullptr;
        return std::make_unique<FuzzNodeHandle>(info_, descriptor_, source_, sink_);
    }
    bool NodePresent(const std::string& nodePath) override { return nodePath == info_.nodePath; }
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override
    {
        return nodePath == info_.nodePath ? descriptor_ : std::vector<uint8_t>{};
    }

private:
    HidNodeInfo info_;
    std::vector<uint8_t> descriptor_;
    ReportSource source_;
    ReportSink sink_;
};

} // namespace t47::fuzz

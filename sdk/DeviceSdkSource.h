#pragma once
// The SDK server's view of today's device objects (CBrevantoUSBDevice and its kinds, as the
// main window holds them): the SdkDevices interface over them. Whatever changes a device runs
// on the user-interface thread through the dispatcher; per-LED frames go to the devices from a
// thread of its own, the latest frame of each device at the pace of the live preview stream.
//
// The main window tells it which devices are connected (SetDevices, on its thread) and hears
// back when a lighting program takes a device over or lets it go, and when a mode was applied.

#include "devices/CBrevantoUSBDevice.h"
#include "profiles/DefaultLightTable.h"
#include "sdk/SdkDevices.h"
#include "transport/Dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace t47::sdkdevices {

class DeviceSdkSource final : public sdk::SdkDevices
{
  public:
    /// Frames reach a device at most this often: the live preview's own pace.
    static constexpr std::chrono::microseconds kFramePeriod = LightThread::kTick * LightThread::kShortestPace;

    /// `effects` is the shipped effect table ("default_light.json").
    DeviceSdkSource(Dispatcher& ui, DefaultLightTable effects);
    ~DeviceSdkSource() override;
    DeviceSdkSource(const DeviceSdkSource&) = delete;
    DeviceSdkSource& operator=(const DeviceSdkSource&) = delete;

    /// The connected devices, in the order controllers are listed (UI thread). Devices must
    /// outlive this object or be taken out of the list first.
    void SetDevices(const std::vector<CBrevantoUSBDevice*>& devices);

    /// Called on the UI thread when a program takes a device over (its name) or lets it go (empty).
    using ControlListener = std::function<void(CBrevantoUSBDevice& device, const std::string& program)>;
    void SetControlListener(ControlListener listener) { controlListener_ = std::move(listener); }
    /// Called on the UI thread after a mode was applied to a device (the panel shows it).
    using LightListener = std::function<void(CBrevantoUSBDevice& device)>;
    void SetLightListener(LightListener listener) { lightListener_ = std::move(listener); }
    /// The program driving the device in Direct mode, empty when none.
    std::string DirectOwner(const CBrevantoUSBDevice* device) const;

    /// Frames handed to devices so far (for tests and the benchmark).
    uint64_t FramesSent() const;

    // SdkDevices
    std::vector<sdk::ControllerDescription> Controllers() override;
    bool BeginDirect(uint32_t id, const std::string& clientName) override;
    bool ShowDirect(uint32_t id, std::span<const sdk::Rgb> colours) override;
    void EndDirect(uint32_t id) override;
    bool ApplyMode(uint32_t id, const sdk::ModeDescription& mode, bool save) override;
    void SetChangeListener(std::function<void()> changed) override;

  private:
    /// What is known of one connected device; the parts that never change while it stays
    /// connected are read on the UI thread when it is listed.
    struct Entry
    {
        uint32_t id = 0;
        CBrevantoUSBDevice* device = nullptr;
        int kind = 0;
        sdk::ControllerDescription fixed; ///< identity, zones and LEDs; modes filled when asked
        std::vector<int> ledZones;        ///< the device's light zone of each LED
        std::vector<LightEffectName> effects;
        bool directOffered = false;
        // Direct mode
        std::string owner;
        bool direct = false;
        std::vector<sdk::Rgb> frame;
        bool framePending = false;
        std::chrono::steady_clock::time_point nextFrameAt{};
        /// A mode applied but not yet set on the UI thread: what the device is about to be.
        std::optional<LightSetting> pendingLight;
    };

    Entry* Find(uint32_t id);
    Entry Describe(CBrevantoUSBDevice& device, uint32_t id) const;
    void NotifyChanged();
    void PostControl(CBrevantoUSBDevice* device, std::string owner);
    void RunFrames();
    static void SendFrame(CBrevantoUSBDevice& device, const std::vector<int>& ledZones, const std::vector<sdk::Rgb>& frame);

    Dispatcher& ui_;
    DefaultLightTable effects_;
    ControlListener controlListener_;
    LightListener lightListener_;
    std::map<const CBrevantoUSBDevice*, uint32_t> ids_; // UI thread
    uint32_t nextId_ = 1;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::function<void()> changed_;
    std::condition_variable framesWaiting_;
    bool stop_ = false;
    uint64_t framesSent_ = 0;
    std::thread frameThread_;
    /// Calls posted to the UI thread run only while this object lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace t47::sdkdevices

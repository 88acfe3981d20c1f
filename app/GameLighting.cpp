#include "app/GameLighting.h"

#include "devices/CBrevantoUSBDevice.h"

#include <utility>

namespace t47 {
namespace {

constexpr int64_t kHighestMode = 0xFF;

} // namespace

GameLighting::GameLighting(Dispatcher& dispatcher, CurrentDevice currentDevice)
    : dispatcher_(dispatcher), currentDevice_(std::move(currentDevice))
{
}

GameLighting::~GameLighting()
{
    dispatcher_.StopTimers(this);
}

void GameLighting::Store(CBrevantoUSBDevice& device, uint8_t mode)
{
    LightSetting light = device.CurrentLight();
    light.mode = mode;
    device.SetLight(light);
    device.SaveProfile();
    device.SendSettings();
    device.RefreshPanel();
}

void GameLighting::OnGameMessage(int64_t wParam, int64_t lParam)
{
    CBrevantoUSBDevice* device = currentDevice_ ? currentDevice_() : nullptr;
    // A period running on another device (the user switched tabs since) ends there now: that
    // device would otherwise keep the game's mode, as only one restore is pending.
    if (RestorePending() && target_ != device)
        RestoreOwnLight();
    // A game period already running has remembered the device's own mode; remembering again
    // would take the game's mode for the device's own and it would never come back.
    const bool periodRunning = RestorePending();
    const bool known = wParam == kRememberMode || wParam == kKeepRemembered1 || wParam == kKeepRemembered2;
    if (device != nullptr && known && lParam >= 0 && lParam <= kHighestMode) {
        device->Channel().SetPreviewHold(false);
        LightSetting light = device->CurrentLight();
        if (wParam == kRememberMode && !periodRunning) {
            light.previousMode =
                (light.mode == 0 || light.mode > kHighestOwnMode) ? kFallbackOwnMode : light.mode;
            device->SetLight(light);
        }
        Store(*device, static_cast<uint8_t>(lParam));
    }
    // The restore belongs to the device the message was for, whichever tab is current by then.
    target_ = device;
    dispatcher_.StartTimer(this, kTimerId, kRestoreDelayMs, [this] { RestoreOwnLight(); });
}

void GameLighting::EndPeriodBeforeProfileChange(const CBrevantoUSBDevice& device)
{
    if (RestorePending() && target_ == &device)
        RestoreOwnLight();
}

void GameLighting::RestoreOwnLight()
{
    dispatcher_.StopTimer(this, kTimerId);
    CBrevantoUSBDevice* device = std::exchange(target_, nullptr);
    if (device == nullptr)
        return;
    device->Channel().SetPreviewHold(false);
    Store(*device, device->CurrentLight().previousMode);
}

} // namespace t47

#pragma once
// Game lighting: a game program sends "Game_Start", "Game_End", "Game_Kill" or "Game_Death" with a
// light mode, the current device shows that mode, and five seconds after the last such message
// that device's own mode comes back. Runs on the UI thread; the five seconds are a one-shot timer
// of the dispatcher.

#include "transport/Dispatcher.h"

#include <cstdint>
#include <functional>

namespace t47 {

class CBrevantoUSBDevice;

class GameLighting
{
  public:
    static constexpr int kTimerId = 1066;
    static constexpr int kRestoreDelayMs = 5000;
    /// wParam of a game message: 0 remembers the device's own mode first, 1 and 2 do not.
    static constexpr int64_t kRememberMode = 0;
    static constexpr int64_t kKeepRemembered1 = 1;
    static constexpr int64_t kKeepRemembered2 = 2;
    /// The own mode remembered when the device's mode is 0 or above this.
    static constexpr uint8_t kHighestOwnMode = 20;
    static constexpr uint8_t kFallbackOwnMode = 1;

    using CurrentDevice = std::function<CBrevantoUSBDevice*()>;

    GameLighting(Dispatcher& dispatcher, CurrentDevice currentDevice);
    ~GameLighting();
    GameLighting(const GameLighting&) = delete;
    GameLighting& operator=(const GameLighting&) = delete;

    /// A game message with its parameters (lParam: the light mode to show).
    void OnGameMessage(int64_t wParam, int64_t lParam);
    /// The end of the five seconds: the own mode of the device the last message was for comes
    /// back, even when another device is current by then.
    void RestoreOwnLight();
    bool RestorePending() const { return dispatcher_.TimerRunning(this, kTimerId); }
    /// The device is about to take another profile (a switch, a reset): a game period running on
    /// it ends now, while its profile is still the one that remembered the own mode. Restored
    /// later, the own mode of one profile would land on the other.
    void EndPeriodBeforeProfileChange(const CBrevantoUSBDevice& device);

  private:
    static void Store(CBrevantoUSBDevice& device, uint8_t mode);

    Dispatcher& dispatcher_;
    CurrentDevice currentDevice_;
    CBrevantoUSBDevice* target_ = nullptr; ///< the device of the pending restore (devices live on)
};

} // namespace t47

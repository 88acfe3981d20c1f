#pragma once
// How the main window and the light recorder find and drive each other: the recorder's name on
// the bus and of its lock file, the command codes the window sends it, and the data kinds it sends
// back. Shared by both programs.

#include <cstdint>
#include <string_view>

namespace t47::recorder {

/// The application title written twice: the recorder's bus title and lock name.
inline constexpr std::string_view kRecorderName = "T-47 Mechanical keyboardT-47 Mechanical keyboard";
inline constexpr std::string_view kLockSuffix = ".lock";
/// The recorder's program, beside the main program.
inline constexpr std::string_view kRecorderProgram = "t47-recorder";

/// Codes of the recorder command message (its wParam).
enum Command : int64_t {
    kHandOver = 0,    ///< lParam: the window (process) the data goes to
    kStartSending = 1,
    kStopSending = 2,
    kResetAnalysis = 3,
    kReleaseAudio = 4,
    kExit = 5,
};

/// Copy-data kinds the recorder sends.
inline constexpr uint32_t kSpectrumKind = 1; ///< 500 32-bit levels
inline constexpr uint32_t kValuesKind = 2;   ///< six 32-bit recorder values
/// Whether sound is captured: byte 1 when it is; byte 0 followed by the reason (UTF-8) when the
/// sound output cannot be recorded or stopped.
inline constexpr uint32_t kCaptureStateKind = 3;
inline constexpr char kCapturing = 1;
inline constexpr char kNotCapturing = 0;

} // namespace t47::recorder

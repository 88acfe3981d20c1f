// An outside lighting program against the emulated desk: the npm client "openrgb-sdk" (installed
// by scripts/install-npm-deps.sh) connects to the server over TCP, sets per-LED colours on the
// keyboard and an effect on the mouse, and the emulated devices are checked for what they got.
// Skips when node or the package is not installed.

#include "SdkDesk.h"
#include "devices/MouseSettingsBlock.h"
#include "sdk/SdkServer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace t47::sdkdevices {
namespace {

const std::filesystem::path kNpmDir = T47_NPM_DIR;
const std::filesystem::path kScript = std::filesystem::path(T47_SOURCE_DIR) / "tests" / "sdk" / "node" / "openrgb_client.js";

TEST_F(Desk, TheNpmClientDrivesTheEmulatedDevices)
{
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    if (!std::filesystem::exists(kNpmDir / "node_modules" / "openrgb-sdk" / "package.json"))
        GTEST_SKIP() << "the openrgb-sdk package is not installed (scripts/install-npm-deps.sh)";

    sdk::SdkServerOptions options;
    options.port = 0;
    sdk::SdkServer server(*source_, options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;

    std::atomic<bool> done{false};
    int status = -1;
    std::string output;
    std::thread client([&] {
        const std::string command = "NODE_PATH='" + (kNpmDir / "node_modules").string() + "' node '" +
                                    kScript.string() + "' " + std::to_string(server.Port()) + " 2>&1";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                output += buffer;
            status = ::pclose(pipe);
        }
        done = true;
    });
    // This thread is the user-interface thread: what the client changes runs here.
    EXPECT_TRUE(ui_.PumpUntil([&] { return done.load(); }, 120s));
    client.join();
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("\"keyboardMode\":\"Direct\""), std::string::npos) << output;

    // The keyboard's stream: Esc (catalogue key 0) red, F1 (key 1) green.
    const auto keyboard = keyboardSim_->Firmware();
    EXPECT_TRUE(Eventually([&] {
        const auto stream = keyboard->Memory().lightStream;
        return stream[0] == Streamed(200) && stream[1] == Streamed(10) && stream[2] == Streamed(20) &&
               stream[3] == 0 && stream[4] == Streamed(255) && stream[5] == 0;
    }));
    // The mouse, through its receiver: breathing (the shipped code 2) at brightness 2, speed 3
    // (the firmware counts speed down from 4).
    ui_.RunPending();
    const auto settings = mouseSim_->Firmware()->Memory().settings;
    EXPECT_EQ(settings[mouseblock::kLightCodeByte], 2);
    EXPECT_EQ(settings[mouseblock::kBrightnessByte], 2);
    EXPECT_EQ(settings[mouseblock::kSpeedByte], 4 - 3);
    server.Stop();
    EXPECT_FALSE(keyboard_.Channel().PreviewHold()) << "the client has gone: the keyboard's own effect";
}

} // namespace
} // namespace t47::sdkdevices

// The keyboard page's button to the system's keyboard settings: shown only where a desktop
// settings program is installed.

#include "MainWindowFixture.h"

#include <QFile>

namespace t47::test {
namespace {

// The keyboard's row in the window's device list.
constexpr int kKeyboardRow = 1;

// Makes PATH a temporary folder, with an executable gnome-control-center script in it only when
// withSettingsProgram is set. The keyboard is plugged after that.
class InputSettingsTest : public MainWindowTest
{
  protected:
    void BeforeWindow() override
    {
        // PATH is changed for the whole process, so TearDown restores it for later tests.
        savedPath = qgetenv("PATH");
        ASSERT_TRUE(programs.isValid());
        if (withSettingsProgram) {
            QFile program(programs.filePath(QStringLiteral("gnome-control-center")));
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\nexit 0\n");
            program.close();
            // The owner gets read and execute rights, so the script can run as a program.
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // PATH is only the temporary folder, so the system's own settings programs are not found.
        qputenv("PATH", programs.path().toUtf8());
        keyboard = sim::PlugKeyboard(backend);
    }

    void TearDown() override
    {
        qputenv("PATH", savedPath);
        MainWindowTest::TearDown();
    }

    // Gives true only when the button exists and is hidden. A missing button fails the test and
    // reads as not hidden.
    bool ButtonHidden()
    {
        EXPECT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
        const DevicePageRecord* record = Record(kKeyboardRow);
        QWidget* button = record != nullptr ? ui::CPaintManagerUI::FindSubControlByName(
                                                  record->page, QStringLiteral("windowdeviceset_0"))
                                            : nullptr;
        EXPECT_NE(button, nullptr);
        return button != nullptr && button->isHidden();
    }

    std::shared_ptr<sim::SimKeyboard> keyboard;
    bool withSettingsProgram = false;
    QTemporaryDir programs;
    QByteArray savedPath;
};

class InputSettingsInstalledTest : public InputSettingsTest
{
  protected:
    void BeforeWindow() override
    {
        // The flag is set before the base BeforeWindow, which writes the script.
        withSettingsProgram = true;
        InputSettingsTest::BeforeWindow();
    }
};

TEST_F(InputSettingsTest, WithoutADesktopSettingsProgramTheButtonIsHidden)
{
    EXPECT_TRUE(ButtonHidden());
}

TEST_F(InputSettingsInstalledTest, WithTheDesktopsSettingsProgramTheButtonStays)
{
    EXPECT_FALSE(ButtonHidden());
}

} // namespace
} // namespace t47::test

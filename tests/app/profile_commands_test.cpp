// The profile bar's file commands and the factory reset on a running window with a simulated
// keyboard: what reaches the profile files, and which messages the user sees.

#include "MainWindowFixture.h"

#include "app/FileDialogs.h"
#include "editors/CDeviceProfileUI.h"
#include "profiles/JsonFileIO.h"
#include "ui/LanguageText.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

namespace t47::test {
namespace {

constexpr int kKeyboardRow = 1;

class ProfileCommandsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        keyboard = sim::PlugKeyboard(backend);
        ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
        bar = Record(kKeyboardRow)->profileBar;
        ASSERT_NE(bar, nullptr);
        SetFileChooser([this](const FileDialogRequest& request) {
            lastRequest = request;
            return chosen;
        });
    }

    void TearDown() override
    {
        SetFileChooser({});
        MainWindowTest::TearDown();
    }

    void Press(const char* name)
    {
        QWidget* control = ui::CPaintManagerUI::FindSubControlByName(bar, QLatin1String(name));
        if (control == nullptr)
            control = Find(name);
        ASSERT_NE(control, nullptr) << name;
        Click(control);
    }

    QString ShownText()
    {
        if (!Pump([] { return OpenMessageBox() != nullptr; }, 5000))
            return {};
        QWidget* text = OpenMessageBox()->FindControl(QStringLiteral("MessageText"));
        return text != nullptr ? ui::GetControlText(text) : QString();
    }

    QString ShownKey()
    {
        if (!Pump([] { return OpenMessageBox() != nullptr; }, 5000))
            return {};
        QWidget* text = OpenMessageBox()->FindControl(QStringLiteral("MessageText"));
        return text != nullptr ? ui::GetControlTextKey(text) : QString();
    }

    void Answer(bool confirm)
    {
        ASSERT_NE(OpenMessageBox(), nullptr);
        OpenMessageBox()->Close(confirm ? 1 : 0);
        QCoreApplication::processEvents();
    }

    QString Write(const char* fileName, const std::string& text)
    {
        const QString path = files.filePath(QLatin1String(fileName));
        std::ofstream(path.toStdString()) << text;
        return path;
    }

    std::shared_ptr<sim::SimKeyboard> keyboard;
    CDeviceProfileUI* bar = nullptr;
    QTemporaryDir files;
    QString chosen;
    FileDialogRequest lastRequest;
};

TEST_F(ProfileCommandsTest, ImportTakesOnlyProfileFilesAndSaysWhenRefused)
{
    const size_t before = bar->List().State().items.size();
    struct Case
    {
        const char* file;
        std::string text;
    };
    const Case refused[] = {
        {"no_uuid.json", R"({"profilename":"mine","Device":[{}]})"},
        {"no_name.json", R"({"profileUUID":"20260101","Device":[{}]})"},
        {"broken.json", R"({"profilename":"mine","profileUUID":)"},
    };
    for (const Case& c : refused) {
        chosen = Write(c.file, c.text);
        Press("device_import_btn");
        EXPECT_EQ(ShownKey(), QStringLiteral("message_profile_import_invalid")) << c.file;
        CloseMessageBoxes();
        EXPECT_EQ(bar->List().State().items.size(), before) << c.file;
    }
    EXPECT_FALSE(lastRequest.save);
    EXPECT_EQ(lastRequest.filter, QStringLiteral("Profile Files(*.json)"));

    chosen = Write("good.json", R"({"profilename":"x","profileUUID":"y","Device":[{}]})");
    Press("device_import_btn");
    EXPECT_EQ(bar->List().State().items.size(), before + 1);
    EXPECT_EQ(OpenMessageBox(), nullptr);

    chosen.clear(); // a cancelled dialog does nothing
    Press("device_import_btn");
    EXPECT_EQ(bar->List().State().items.size(), before + 1);
}

TEST_F(ProfileCommandsTest, ExportWritesTheSelectedProfileUnchanged)
{
    chosen = files.filePath(QStringLiteral("out.json"));
    Press("device_export_btn");
    EXPECT_TRUE(lastRequest.save);
    const Json::Value exported = readjsonFile(chosen.toStdString());
    const Json::Value stored = readjsonFile(bar->List().GetCurrentProfilePath());
    ASSERT_TRUE(exported.isObject());
    EXPECT_EQ(exported, stored);

    chosen = files.filePath(QStringLiteral("missing-folder/out.json"));
    Press("device_export_btn");
    EXPECT_EQ(ShownKey(), QStringLiteral("message_profile_export_failed"));
}

TEST_F(ProfileCommandsTest, ResetAsksFirstAndRestoresTheFactoryProfileOnlyWhenConfirmed)
{
    const std::filesystem::path path = bar->List().GetCurrentProfilePath();
    const Json::Value original = readjsonFile(path);
    Json::Value edited = original;
    edited["Device"][0]["marker"] = 7;
    ASSERT_TRUE(writejsonFile(path, edited));

    // No layout carries "default_btn" yet; a button of that name stands in for one.
    auto* factory = new QPushButton(window.get());
    factory->setObjectName(QStringLiteral("default_btn"));
    for (const char* command : {"device_reset_btn", "default_btn"}) {
        ASSERT_TRUE(writejsonFile(path, edited));
        Press(command);
        EXPECT_EQ(ShownKey(), QStringLiteral("message_text_22")) << command;
        Answer(false);
        EXPECT_TRUE(readjsonFile(path)["Device"][0].isMember("marker")) << command << " cancelled";
        Press(command);
        ASSERT_EQ(ShownKey(), QStringLiteral("message_text_22"));
        Answer(true);
        ASSERT_TRUE(Pump([&] { return !readjsonFile(path)["Device"][0].isMember("marker"); }, 5000))
            << command << " confirmed";
        EXPECT_EQ(readjsonFile(path)["profileUUID"], original["profileUUID"]);
        CloseMessageBoxes();
    }
}

TEST_F(ProfileCommandsTest, AMacroWriteOfThreeTooManyShowsTheNumber)
{
    window->ReportMacroWrite(3);
    const QString text = ShownText();
    EXPECT_TRUE(text.contains(QLatin1Char('3'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("%d"))) << text.toStdString();
}

} // namespace
} // namespace t47::test

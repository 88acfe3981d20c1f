// The main window as a user meets it: every control shown works, in the user's language; the
// window keeps its size and look whatever the language or skin; the windows beside it fit their
// content; profile commands ask and explain.

#include "MainWindowFixture.h"

#include "app/CAboutWnd.h"
#include "app/CSetWnd.h"
#include "app/CSkinFrame.h"
#include "app/MainWndMessages.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/DeviceTabTimers.h"
#include "editors/CDeviceProfileUI.h"
#include "ui/CMenuWnd.h"
#include "ui/LanguageText.h"
#include "ui/SkinColor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <atomic>
#include <thread>

namespace t47::test {
namespace {

// Tab rows used to find device records: the mouse page is row 0 and the keyboard page row 1.
constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;

class WindowFinish : public MainWindowTest
{
  public:
    // Switches to English after the base SetUp, unless that failed fatally and the window may be
    // unusable. The text checks below compare English strings.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!HasFatalFailure())
            window->ApplyLanguage(IndexOf("en"));
    }

    // Linear search for the entry whose name matches. Returns -1 when none does, and callers pass
    // that on to ApplyLanguage as it is.
    int IndexOf(const char* name) const
    {
        const auto& entries = window->Language().Table().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    /// Plugs the device and waits until its page is current and has read its device.
    void Use(int tabRow)
    {
        // Only the keyboard row plugs a keyboard; any other row plugs a mouse.
        if (tabRow == kKeyboardRow)
            keyboard = sim::PlugKeyboard(backend);
        else
            mouse = sim::PlugMouse(backend);
        // The device must be selected and current before time advances. Advancing 50 ms past the
        // attach period lets first contact read the device, and processEvents lets the page show
        // what was read.
        ASSERT_TRUE(Pump([this, tabRow] { return TabShown(tabRow); }));
        window->SelectDeviceTab(*Record(tabRow)->device);
        ASSERT_TRUE(Pump([this, tabRow] { return window->GetCurrentDevice() == Record(tabRow)->device; }));
        dispatcher.Advance(DeviceTabTimers::kAttachPeriodMs + 50); // first contact: the device is read
        QCoreApplication::processEvents();
    }

    template <class T = QWidget> T* OnPage(int tabRow, const QString& name) const
    {
        // Finds a control by name on the row's page. The result is null when the name is absent or
        // the control is not a T.
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(Record(tabRow)->page, name));
    }

    // Returns the text key of the open box's MessageText control, or an empty string when no box
    // is open. Tests compare keys such as message_profile_last, not translated text.
    QString MessageShown() const
    {
        ui::CMsgWnd* box = OpenMessageBox();
        return box != nullptr ? ui::GetControlTextKey(box->FindControl(QStringLiteral("MessageText"))) : QString();
    }

    // Diagnostic output: prints each non-window child whose minimum size hint is wider than 500 or
    // taller than 100, indented two spaces per level, then recurses into it. Recursion stops below
    // depth 14.
    static void WidestChildren(QWidget* parent, int depth)
    {
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || depth > 14 ||
                (child->minimumSizeHint().width() <= 500 && child->minimumSizeHint().height() <= 100))
                continue;
            std::printf("%*s%s%s %s min %dx%d\n", depth * 2, "", child->isHidden() ? "(hidden) " : "", child->metaObject()->className(),
                        qPrintable(child->objectName()), child->minimumSizeHint().width(),
                        child->minimumSizeHint().height());
            WidestChildren(child, depth + 1);
        }
    }

    std::shared_ptr<sim::SimKeyboard> keyboard;
    std::shared_ptr<sim::SimMouse> mouse;
};

// Counts the checked buttons named prefix0 to prefix(count-1) and stores the index of the last
// checked one in which. Missing buttons are skipped. A result of 1 shows the choices act as one
// exclusive group.
int CheckedOf(const WindowFinish& test, int tabRow, const char* prefix, int count, int* which)
{
    int checked = 0;
    for (int i = 0; i < count; ++i) {
        auto* button = test.OnPage<QAbstractButton>(tabRow, QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
        if (button != nullptr && button->isChecked()) {
            ++checked;
            *which = i;
        }
    }
    return checked;
}

TEST_F(WindowFinish, KeyboardSettingChoicesAreOneOfEachAndTheDelayLabelFollowsInTheLanguage)
{
    ASSERT_NO_FATAL_FAILURE(Use(kKeyboardRow));
    auto* keyboardDevice = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(keyboardDevice, nullptr);
    // For each group, clicks choices 2, 1 and 3 in turn. After each click exactly one of the four
    // buttons must be checked, and it must be the one clicked.
    for (const char* prefix : {"polling_rate_option_", "repeat_delay_check_"}) {
        for (int choice : {2, 1, 3}) {
            auto* button = OnPage<QAbstractButton>(kKeyboardRow, QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(choice));
            ASSERT_NE(button, nullptr) << prefix << choice;
            button->click();
            int which = -1;
            EXPECT_EQ(CheckedOf(*this, kKeyboardRow, prefix, 4, &which), 1) << prefix << choice;
            EXPECT_EQ(which, choice) << prefix;
        }
    }
    // The last repeat-delay click was choice 3, so the device's repeatDelay must be 3.
    EXPECT_EQ(keyboardDevice->KeyboardSettings().repeatDelay, 3);
    auto* label = OnPage<QLabel>(kKeyboardRow, QStringLiteral("repeat_delay_time_label1"));
    ASSERT_NE(label, nullptr);
    // The test expects choice 3 to read 1000ms and choice 0 to read 250ms.
    EXPECT_EQ(label->text(), QStringLiteral("Repeat delay: 1000ms"));
    OnPage<QAbstractButton>(kKeyboardRow, QStringLiteral("repeat_delay_check_0"))->click();
    EXPECT_EQ(label->text(), QStringLiteral("Repeat delay: 250ms"));

    // A language switch must rewrite the label from the current choice, and switching back
    // restores the English text.
    window->ApplyLanguage(IndexOf("cn"));
    EXPECT_EQ(label->text(), QStringLiteral("重复延迟：250ms"));
    window->ApplyLanguage(IndexOf("en"));
    EXPECT_EQ(label->text(), QStringLiteral("Repeat delay: 250ms"));

    // "Default" puts the factory repeat settings back.
    OnPage<QAbstractButton>(kKeyboardRow, QStringLiteral("repeat_delay_check_2"))->click();
    // After choosing 2, reset must move repeatDelay away from 2 and still leave exactly one button
    // checked.
    Click(OnPage(kKeyboardRow, QStringLiteral("reset_repeat_btn")));
    EXPECT_NE(keyboardDevice->KeyboardSettings().repeatDelay, 2);
    int which = -1;
    EXPECT_EQ(CheckedOf(*this, kKeyboardRow, "repeat_delay_check_", 4, &which), 1);
}

/// The four devices of the demo, plugged before the window opens, the headset with its audio
/// library (so its sound panels are there too).
class WindowFinishAllDevices : public WindowFinish
{
  protected:
    // Plugged before the window exists, so the window finds all four at start. The audio library
    // is built on the headset.
    void BeforeWindow() override
    {
        keyboard = sim::PlugKeyboard(backend);
        mouse = sim::PlugMouse(backend);
        pad = sim::PlugMousePad(backend);
        headset = sim::PlugHeadset(backend);
        audio = std::make_unique<sim::SimAudioLibrary>(headset);
    }

    std::shared_ptr<sim::SimMousePad> pad;
    std::shared_ptr<sim::SimHeadset> headset;
};

TEST_F(WindowFinishAllDevices, ALanguageSwitchKeepsTheWindowsSizeAndTheBackgroundCoversIt)
{
    ASSERT_TRUE(Pump([this] { return TabShown(0) && TabShown(1) && TabShown(2) && TabShown(3); }));
    // Pages arriving may ask for more for a moment; the window settles at its planned size.
    const QSize size(kMainWidth, kMainHeight);
    // Pump is given 5000 ms here, since the window may first take other sizes while pages arrive.
    EXPECT_TRUE(Pump([this, size] { return window->size() == size; }, 5000)) << window->width() << "x" << window->height();
    // Each language is applied twice. For every row and every sub-page, the window must stay at
    // kMainWidth x kMainHeight and its minimum size hint must fit inside that. On failure
    // WidestChildren prints the widgets asking for more.
    for (const char* language : {"cn", "en", "cn", "en"}) {
        window->ApplyLanguage(IndexOf(language));
        for (int row : {0, 1, 2, 3}) {
            window->SelectDeviceTab(*Record(row)->device);
            // Every sub-page of the device (lighting, keys, macros, settings, sound…) in front.
            auto* functions = OnPage<QStackedWidget>(row, QStringLiteral("device_function_switch"));
            ASSERT_NE(functions, nullptr);
            for (int page = 0; page < functions->count(); ++page) {
                functions->setCurrentIndex(page);
                QCoreApplication::processEvents();
                const QString where = QStringLiteral("%1 row %2 page %3").arg(QLatin1String(language)).arg(row).arg(page);
                EXPECT_EQ(window->size(), size) << qPrintable(where);
                const QSize needed = window->minimumSizeHint();
                EXPECT_LE(needed.width(), kMainWidth) << qPrintable(where);
                EXPECT_LE(needed.height(), kMainHeight) << qPrintable(where);
                if (needed.width() > kMainWidth || needed.height() > kMainHeight)
                    WidestChildren(window.get(), 0);
            }
            // Puts the first sub-page back before moving to the next row.
            functions->setCurrentIndex(0);
        }
    }
    // The background picture is stretched, not tiled: a wider window shows no strip or seam.
    window->resize(kMainWidth + 300, kMainHeight);
    QCoreApplication::processEvents();
    const QImage shot = Find("root")->grab().toImage();
    const QColor left = shot.pixelColor(3, shot.height() / 2);
    const QColor right = shot.pixelColor(shot.width() - 4, shot.height() / 2);
    EXPECT_GT(left.blue() + right.blue(), 0);
    EXPECT_NEAR(left.value(), right.value(), 40) << "both edges are covered by the picture";
}

TEST_F(WindowFinish, ColourSkinsPaintTheBackgroundInTheirOwnColour)
{
    ASSERT_NO_FATAL_FAILURE(Use(kKeyboardRow));
    QTemporaryDir folder;
    // Points the skin frame at a main.ini in a temporary folder, so swatch clicks write there. It
    // is set back to empty at the end.
    CSkinFrame::SetSkinFileForTesting(folder.filePath(QStringLiteral("main.ini")).toStdString());
    CSkinFrame* frame = CSkinFrame::Open(Find("skinbtn"));
    ASSERT_NE(frame, nullptr);
    const QList<QWidget*> swatches = frame->findChildren<QWidget*>(QStringLiteral("skin_color_btn"));
    ASSERT_GE(swatches.size(), 4);
    QSet<QRgb> painted;
    QSet<QRgb> offered;
    for (QWidget* swatch : swatches) {
        frame->PaintManager().SendNotify(swatch, QStringLiteral("click"));
        QCoreApplication::processEvents();
        const QImage shot = Find("root")->grab().toImage();
        // Masking with 0xFFFFFF drops the alpha, so only the colour is compared.
        const QRgb centre = shot.pixel(8, shot.height() - 50) & 0xFFFFFF; // beside the page's panels
        painted.insert(centre);
        offered.insert(ui::ParseSkinColor(swatch->property("bkcolor").toString()).rgb() & 0xFFFFFF);
        // The swatches differ enough to be told apart at a glance.
    }
    // As many distinct painted colours as swatches means no two swatches paint the same.
    EXPECT_EQ(painted.size(), swatches.size()) << "each colour paints differently";
    // Every pair of offered colours must differ by more than 40 in the sum of their red, green and
    // blue differences.
    for (QRgb a : offered) {
        for (QRgb b : offered) {
            if (a != b) {
                EXPECT_GT(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 40);
            }
        }
    }
    frame->close();
    CSkinFrame::SetSkinFileForTesting({});
}

TEST_F(WindowFinish, TheCustomPictureDialogNamesItsFilesInTheLanguage)
{
    // QPointer becomes null if the frame deletes itself, so the close at the end is skipped then.
    QPointer<CSkinFrame> frame = CSkinFrame::Open(Find("skinbtn"));
    ASSERT_NE(frame, nullptr);
    frame->PaintManager().SendNotify(frame->FindControl(QStringLiteral("skin_Custom")), QStringLiteral("click"));
    QFileDialog* dialog = nullptr;
    // The dialog is opened by the click and not returned, so the test polls the top-level widgets
    // until a visible QFileDialog appears.
    ASSERT_TRUE(Pump([&dialog] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(top); found != nullptr && found->isVisible())
                dialog = found;
        return dialog != nullptr;
    }));
    // The filter names are in English because SetUp applied en.
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("PNG pictures (*.png)"), QStringLiteral("All files (*)")}));
    dialog->reject();
    if (frame) // it closes itself when the dialog takes the focus
        frame->close();
}

TEST_F(WindowFinish, ClickingTheSelectedSubTabKeepsItSelected)
{
    ASSERT_NO_FATAL_FAILURE(Use(kKeyboardRow));
    auto* lighting = OnPage<QAbstractButton>(kKeyboardRow, QStringLiteral("deng_Op_tab"));
    auto* keys = OnPage<QAbstractButton>(kKeyboardRow, QStringLiteral("key_Op_tab"));
    ASSERT_TRUE(lighting != nullptr && keys != nullptr);
    keys->click();
    EXPECT_TRUE(keys->isChecked());
    EXPECT_FALSE(lighting->isChecked());
    // Clicking the checked sub-tab again must not uncheck it.
    keys->click();
    EXPECT_TRUE(keys->isChecked()) << "a second click leaves the underline";
    lighting->click();
    EXPECT_TRUE(lighting->isChecked());
    EXPECT_FALSE(keys->isChecked());
}

TEST_F(WindowFinish, ControlsWithoutAFunctionAreNotShown)
{
    ASSERT_NO_FATAL_FAILURE(Use(kKeyboardRow));
    for (const char* name : {"gamemodebtn", "cloudbtn", "smarteyesbtn"})
        EXPECT_FALSE(Find(name)->isVisibleTo(window.get())) << name;
    // isHidden checks each button's own flag, so these pass even when an ancestor is not shown.
    for (const char* name : {"device_add_btn", "device_copy_btn", "device_sub_btn", "device_profile_edit_save_btn",
                             "device_import_btn", "device_export_btn", "device_reset_btn"})
        EXPECT_FALSE(OnPage(kKeyboardRow, QLatin1String(name))->isHidden()) << name << " works and is offered";

    window->OpenSettings(true);
    ASSERT_NE(window->SettingsWindow(), nullptr);
    EXPECT_FALSE(window->SettingsWindow()->FindControl(QStringLiteral("homepage_btn"))->isVisibleTo(window->SettingsWindow()));
    // The test pumps until SettingsWindow returns null before opening the About window.
    window->CloseSecondaryWindows();
    ASSERT_TRUE(Pump([this] { return window->SettingsWindow() == nullptr; }));
    window->OpenAbout();
    ASSERT_NE(window->AboutWindow(), nullptr);
    for (const char* name : {"homepage_btn", "minbtn"})
        EXPECT_FALSE(window->AboutWindow()->FindControl(QLatin1String(name))->isVisibleTo(window->AboutWindow())) << name;
}

TEST_F(WindowFinish, WithoutADeviceTheStatusAreaAndTheDeviceArrowsAreEmpty)
{
    // With no device, the power widget and both arrows must be hidden.
    ASSERT_TRUE(NoDeviceShown());
    EXPECT_FALSE(Find("device_power_switch")->isVisibleTo(window.get())) << "no power widget left behind";
    EXPECT_FALSE(Find("device_select_next")->isVisibleTo(window.get())) << "no device to step to";
    ASSERT_NO_FATAL_FAILURE(Use(kKeyboardRow));
    EXPECT_TRUE(Find("device_power_switch")->isVisibleTo(window.get()));
    // With one device the previous arrow stays hidden; with a second both arrows show.
    EXPECT_FALSE(Find("device_select_prev")->isVisibleTo(window.get())) << "one device: nowhere to step";
    ASSERT_NO_FATAL_FAILURE(Use(kMouseRow));
    EXPECT_TRUE(Find("device_select_prev")->isVisibleTo(window.get()));
    EXPECT_TRUE(Find("device_select_next")->isVisibleTo(window.get()));
    // Unplugging both devices must bring back the no-device state and hide the power widget again.
    mouse->UnplugAll();
    keyboard->UnplugAll();
    ASSERT_TRUE(Pump([this] { return NoDeviceShown(); }));
    EXPECT_FALSE(Find("device_power_switch")->isVisibleTo(window.get()));
}

TEST_F(WindowFinish, TheAboutWindowFitsItsContentAndIsModal)
{
    window->OpenAbout();
    CAboutWnd* about = window->AboutWindow();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(Pump([about] { return about->isVisible(); }));
    // The width is fixed at kAboutWidth. The height must be below 480 yet at least what the root's
    // minimum size hint needs.
    EXPECT_EQ(about->width(), kAboutWidth);
    EXPECT_LT(about->height(), 480) << "no large empty area";
    EXPECT_GE(about->height(), about->GetRoot()->minimumSizeHint().height());
    EXPECT_NE(about->windowModality(), Qt::NonModal);
    auto* version = about->FindControl<QLabel>(QStringLiteral("software_ver_label"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->text().startsWith(QStringLiteral("Software version: V"))) << version->text().toStdString();
}

TEST_F(WindowFinish, DeletingAProfileAsksFirstAndRefusalsSayWhy)
{
    ASSERT_NO_FATAL_FAILURE(Use(kKeyboardRow));
    CDeviceProfileUI* bar = Record(kKeyboardRow)->profileBar;
    ASSERT_EQ(bar->ProfileCount(), 1);
    QWidget* remove = OnPage(kKeyboardRow, QStringLiteral("device_sub_btn"));
    Click(remove);
    // With one profile, delete is refused with message_profile_last and nothing is asked.
    EXPECT_EQ(MessageShown(), QStringLiteral("message_profile_last"));
    CloseMessageBoxes();

    bar->AddProfile();
    ASSERT_EQ(bar->ProfileCount(), 2);
    Click(remove);
    ASSERT_EQ(MessageShown(), QStringLiteral("message_profile_delete"));
    // Close(0) acts as cancel, and processEvents lets any reaction run before the count is
    // checked.
    OpenMessageBox()->Close(0); // cancel
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->ProfileCount(), 2) << "cancelled: nothing deleted";
    Click(remove);
    ASSERT_NE(OpenMessageBox(), nullptr);
    qobject_cast<QAbstractButton*>(OpenMessageBox()->FindControl(QStringLiteral("confirm_btn")))->click();
    // The deletion is checked by pumping until the count drops to 1 after the confirm click.
    ASSERT_TRUE(Pump([bar] { return bar->ProfileCount() == 1; }));

    // Renaming: blank and over-long names are refused with their reason; Enter renames.
    const QString before = bar->ItemName(bar->GetSelectedIndex());
    auto* edit = OnPage<QLineEdit>(kKeyboardRow, QStringLiteral("device_profile_name_edit"));
    // Three spaces count as blank and get message_text_25; 33 characters get
    // message_profile_name_long. Either way the selected profile keeps its name.
    const struct
    {
        QString name;
        const char* message;
    } refusals[] = {{QStringLiteral("   "), "message_text_25"}, {QString(33, QLatin1Char('x')), "message_profile_name_long"}};
    for (const auto& refusal : refusals) {
        CloseMessageBoxes();
        edit->setText(refusal.name);
        Click(OnPage(kKeyboardRow, QStringLiteral("device_profile_edit_save_btn")));
        EXPECT_EQ(MessageShown(), QLatin1String(refusal.message)) << refusal.name.size();
        EXPECT_EQ(bar->ItemName(bar->GetSelectedIndex()), before);
    }
    CloseMessageBoxes();
    // 31 characters are accepted, and Enter renames without showing a message.
    const QString longest = QStringLiteral("A rather long profile name 1234"); // 31 characters
    edit->setText(longest);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(Pump([&] { return bar->ItemName(bar->GetSelectedIndex()) == longest; }));
    EXPECT_EQ(MessageShown(), QString());
    auto* combo = OnPage<QComboBox>(kKeyboardRow, QStringLiteral("device_profile_combo"));
    // The combo shows the name cut short with an ellipsis (U+2026) and keeps the full name as the
    // item's tooltip.
    EXPECT_TRUE(combo->currentText().endsWith(QChar(0x2026))) << combo->currentText().toStdString();
    EXPECT_EQ(combo->itemData(combo->currentIndex(), Qt::ToolTipRole).toString(), longest);
}

TEST_F(WindowFinish, TheMenuButtonIsNotLitAfterItsMenuCloses)
{
    auto* button = qobject_cast<QAbstractButton*>(Find("mainmenubtn"));
    ASSERT_NE(button, nullptr);
    // Sets WA_UnderMouse as a real click would. Once the menu closes the attribute must be
    // cleared, so the button is not drawn lit.
    button->setAttribute(Qt::WA_UnderMouse, true); // the pointer was on it when it was clicked
    button->click();
    QMenu* menu = nullptr;
    ASSERT_TRUE(Pump([&menu] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMenu*>(top); found != nullptr && found->isVisible())
                menu = found;
        return menu != nullptr;
    }));
    menu->close();
    EXPECT_FALSE(button->testAttribute(Qt::WA_UnderMouse));
}

TEST_F(WindowFinish, TheLightControlSwitchShowsItsState)
{
    auto* control = qobject_cast<QAbstractButton*>(Find("control_light_status"));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isCheckable());
    // The switch starts checked. A click sets LightControl to kLightControlOff, unchecks it and
    // shows "Lighting: device"; a second click checks it again.
    EXPECT_TRUE(control->isChecked());
    EXPECT_FALSE(control->toolTip().isEmpty());
    EXPECT_FALSE(control->icon().isNull());
    control->click();
    EXPECT_EQ(window->LightControl(), CMainWnd::kLightControlOff);
    EXPECT_FALSE(control->isChecked());
    EXPECT_EQ(control->text(), QStringLiteral("Lighting: device"));
    control->click();
    EXPECT_TRUE(control->isChecked());
}

TEST_F(WindowFinish, TheMouseTipBelongsToTheKeyTabAndThePictureStaysPut)
{
    ASSERT_NO_FATAL_FAILURE(Use(kMouseRow));
    QWidget* tip = OnPage(kMouseRow, QStringLiteral("device_tishi_info"));
    QWidget* picture = OnPage(kMouseRow, QStringLiteral("mouse_device_key_light"));
    auto* lighting = OnPage<QAbstractButton>(kMouseRow, QStringLiteral("deng_Op_tab"));
    auto* keys = OnPage<QAbstractButton>(kMouseRow, QStringLiteral("key_Op_tab"));
    ASSERT_TRUE(tip != nullptr && picture != nullptr && lighting != nullptr && keys != nullptr);
    // Five rounds of processEvents let the layout changes from a tab switch finish before
    // visibility and positions are read.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    lighting->click();
    settle();
    EXPECT_FALSE(tip->isVisibleTo(Record(kMouseRow)->page));
    // Position in window coordinates on the lighting tab, which must be the same on the key tab.
    const QPoint onLighting = picture->mapTo(window.get(), QPoint());
    keys->click();
    settle();
    EXPECT_TRUE(tip->isVisibleTo(Record(kMouseRow)->page));
    EXPECT_EQ(picture->mapTo(window.get(), QPoint()), onLighting);
}

TEST_F(WindowFinish, TheMouseButtonListHasTwoColumnsInTheLanguage)
{
    ASSERT_NO_FATAL_FAILURE(Use(kMouseRow));
    auto* list = OnPage<QListWidget>(kMouseRow, QStringLiteral("device_setkeyinfo_list"));
    ASSERT_NE(list, nullptr);
    // The list may still be empty here, so the test pumps until it has rows.
    ASSERT_TRUE(Pump([list] { return list->count() > 0; }));
    // Returns the texts of a row's two labels, or an empty list when the row has any other number
    // of labels. The comparison then fails instead of indexing out of range.
    const auto columns = [list](int row) {
        const QList<QLabel*> labels = list->itemWidget(list->item(row))->findChildren<QLabel*>();
        return labels.size() == 2 ? QStringList{labels[0]->text(), labels[1]->text()} : QStringList{};
    };
    EXPECT_EQ(columns(0), (QStringList{QStringLiteral("Left button"), QStringLiteral("Left button")}));
    // The x of row 0's second label; every other row's second label must start at the same x.
    const int nameRight = list->itemWidget(list->item(0))->findChildren<QLabel*>()[1]->x();
    for (int row = 1; row < list->count(); ++row)
        EXPECT_EQ(list->itemWidget(list->item(row))->findChildren<QLabel*>()[1]->x(), nameRight) << "aligned";
    window->ApplyLanguage(IndexOf("cn"));
    EXPECT_EQ(columns(0), (QStringList{QStringLiteral("左键"), QStringLiteral("左键")}));
}

TEST_F(WindowFinish, ALanguageWhoseFileCannotBeReadIsRefusedWithItsReason)
{
    // Starts in cn so that a refused switch to en can be seen.
    window->ApplyLanguage(IndexOf("cn"));
    // A skin whose English file is broken, everything else as shipped.
    QTemporaryDir data;
    const QDir skin(RepositoryDataFolder() + QStringLiteral("/skin"));
    QDir(data.path()).mkpath(QStringLiteral("skin"));
    // Links every shipped skin entry except lan_en.xml, which is replaced by truncated XML.
    // SetDataFolderOverride then makes the program read from this folder.
    for (const QString& entry : skin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("lan_en.xml"))
            QFile::link(skin.filePath(entry), data.filePath(QStringLiteral("skin/") + entry));
    QFile broken(data.filePath(QStringLiteral("skin/lan_en.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Language><Text id=\"menu_exit_text\">Exit</Te");
    broken.close();
    ui::SetDataFolderOverride(data.path());

    window->OpenSettings(true);
    auto* combo = window->SettingsWindow()->FindControl<QComboBox>(QStringLiteral("Language_combox_info"));
    ASSERT_TRUE(Pump([combo] { return combo != nullptr && combo->count() >= 2; }));
    // Choosing English in the combo must be refused. The index stays at cn, the stored id stays at
    // the value expected, and the combo returns to cn with message_language_unreadable.
    combo->setCurrentIndex(IndexOf("en"));
    EXPECT_EQ(window->GetLanguageIndex(), IndexOf("cn"));
    EXPECT_EQ(LanguageStore::ReadId(), 2052) << "the choice is not saved";
    EXPECT_EQ(combo->currentIndex(), IndexOf("cn")) << "the list shows the language in use";
    EXPECT_EQ(MessageShown(), QStringLiteral("message_language_unreadable"));
    // Points the data folder back at the repository for later tests.
    ui::SetDataFolderOverride(RepositoryDataFolder());
}

} // namespace
} // namespace t47::test

namespace t47::test {
namespace {

// Closing the program while a device floods notifications: every device thread ends before the
// tabs and their timers go, so no notification reaches a freed timer (run under ThreadSanitizer
// with T47_SANITIZE=thread to see the races this guards against).
TEST_F(MainWindowTest, ClosingWhileADeviceFloodsNotificationsEndsItsThreadsFirst)
{
    auto keyboard = sim::PlugKeyboard(backend);
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow) && TabShown(kMouseRow); }));
    std::atomic<bool> flooding{true};
    std::atomic<int> sent{0};
    // The thread sends two usages from the keyboard and one from the mouse until flooding is
    // false. sent counts only the keyboard sends that SendNotification reports as made.
    std::thread flood([&] {
        while (flooding) {
            for (uint16_t usage : {uint16_t{0x0401}, uint16_t{0x0402}})
                if (keyboard->SendNotification(usage))
                    ++sent;
            mouse->SendNotification(0x0401);
        }
    });
    // Waits until more than 20 have been sent, so the flood is running when the window goes.
    ASSERT_TRUE(Pump([&sent] { return sent > 20; }));
    window.reset(); // tabs, pages and devices go while the reports keep coming
    EXPECT_GT(sent.load(), 20);
    // The flood keeps running for 50 ms after the window has gone.
    QThread::msleep(50); // and keep coming after
    flooding = false;
    flood.join();
    // Runs the calls dispatched before the window went. They must find nothing left to reach.
    dispatcher.RunPending(); // calls posted before the close find nothing to reach
}

} // namespace
} // namespace t47::test

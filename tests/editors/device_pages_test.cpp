// Page creation for the four rows of the tab table: the page, tab and power widget built from the
// skin, the device configured and bound to its picture, the device's view calls reaching the
// page's controls, and the keyboard page generated from its layout table.

#include "EditorsTestSupport.h"

#include "KeyboardLayoutTable.h"
#include "KeyboardLayoutWriter.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeyboardPageUI.h"
#include "editors/CLightControlUI.h"
#include "editors/CMacroControlUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMousePageUI.h"
#include "editors/CShootControlUI.h"
#include "editors/PanelHosts.h"
#include "ui/SkinPaths.h"
#include "sim/SimHidBackend.h"
#include "transport/DeviceEntry.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/LanguageText.h"
#include "ui/QtDispatcher.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>

#include <array>
#include <fstream>
#include <set>
#include <sstream>

namespace t47::test {
namespace {

// Keeps every message the device sends its owner, in arrival order, with both parameters.
class CountingOwner : public DeviceOwner
{
  public:
    void SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam) override
    {
        messages.push_back({message, wParam, lParam});
    }
    struct Message
    {
        int message;
        intptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> messages;
};

// Row numbers index kDeviceTabTable and kDevicePageTable and are what BuildDevicePage takes; the
// table's four rows are 0 to 3.
constexpr int kRowMouse = 0;
constexpr int kRowKeyboard = 1;
constexpr int kRowPad = 2;
constexpr int kRowHeadset = 3;

class DevicePagesTest : public EditorsTest
{
  protected:
    // Builds the parts for one table row with the fixture's backend, dispatcher, owner and paint
    // manager, then places them in the host window. When the row builds nothing, a non-fatal
    // failure is recorded and default parts are returned, so callers ASSERT on the pointers they
    // use.
    DevicePageParts Build(int row)
    {
        DevicePageContext context;
        context.backend = &backend_;
        context.dispatcher = &dispatcher_;
        context.owner = &owner_;
        context.paintManager = host_.manager;
        std::optional<DevicePageParts> parts = BuildDevicePage(row, context);
        EXPECT_TRUE(parts.has_value()) << "row " << row;
        if (!parts)
            return {};
        // Adopt puts the tab, page and power widget into the host's three places and binds the tab
        // to the indices they received, so the tab can switch to them.
        host_.Adopt(*parts);
        return *parts;
    }

    // Looks a control up by object name anywhere under root; qobject_cast gives null both when the
    // name is missing and when the control is not a T.
    template <class T = QWidget> T* Find(QWidget* root, const char* name)
    {
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(root, QLatin1String(name)));
    }

    sim::SimHidBackend backend_;
    ui::QtDispatcher dispatcher_;
    CountingOwner owner_;
    PageHost host_;
};

// Collects the numbers from names whose text up to and including the last underscore equals
// prefix. With prefix "key_", "key_12" gives 12. "light_0_3" splits at its last underscore into
// "light_0_", so it is skipped for "light_" and the mouse's picture LEDs are not counted as zones.
// Duplicates collapse in the set, and std::stoi throws if the text after the underscore is not a
// number.
std::set<int> NumbersOf(const std::vector<std::string>& names, const std::string& prefix)
{
    std::set<int> numbers;
    for (const std::string& name : names) {
        const size_t split = name.rfind('_');
        if (split != std::string::npos && name.substr(0, split + 1) == prefix)
            numbers.insert(std::stoi(name.substr(split + 1)));
    }
    return numbers;
}

// Each case gives the row, the kind the device reports, the page's class, the object name of its
// picture panel, and how many key and light buttons the picture binds.
TEST_F(DevicePagesTest, EveryRowBuildsItsPartsAndBindsThePicture)
{
    const struct
    {
        int row;
        int kind;
        const char* pageClass;
        const char* picture;
        int keyButtons;
        int lightButtons;
    } cases[] = {
        {kRowMouse, 2, "BrevantoMouseDevice", "mouse_device_key_light", 7, 6},
        {kRowKeyboard, 1, "BrevantoKeyboardDevice", "keyboard_device_key_light", kblayout::kPictureKeyCount,
         kblayout::kPictureKeyCount},
        {kRowPad, 3, "BrevantoMousePadDevice", "mousepad_device_key_light", 0, 15},
        {kRowHeadset, 7, "BrevantoHS6533Device", "hs6533_device_key_light", 0, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageClass);
        const DevicePageParts parts = Build(c.row);
        ASSERT_NE(parts.device, nullptr);
        auto* page = qobject_cast<CDevicePageUI*>(parts.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetClass(), QLatin1String(c.pageClass));
        EXPECT_EQ(page->Device(), parts.device);
        EXPECT_EQ(parts.device->DeviceKind(), c.kind);
        EXPECT_EQ(parts.device->TableRow(), c.row);
        EXPECT_EQ(parts.device->PageView(), page->PageView());
        // The device's kind name and page layout must come from the same table row the builder
        // read.
        EXPECT_EQ(parts.device->KindName(), kDeviceTabTable[static_cast<size_t>(c.row)].kindName);
        EXPECT_EQ(parts.device->PageLayoutPath(), kDevicePageTable[static_cast<size_t>(c.row)].pageLayout);
        EXPECT_EQ(page->PicturePanel(), Find(page, c.picture));

        // The tab: the device's, hidden until the device is there, bound to the picture.
        EXPECT_EQ(parts.tab->GetTabDevice(), parts.device);
        // The device reaches its tab through the tab's timers object, so timer work the device
        // starts goes to this tab.
        EXPECT_EQ(parts.device->Tab(), parts.tab->GetTabTimers());
        EXPECT_FALSE(parts.tab->IsTabShown());
        EXPECT_EQ(parts.tab->GetTabKind(), kDeviceTabTable[static_cast<size_t>(c.row)].kindCode);
        EXPECT_EQ(parts.tab->GetTabGroup(), QLatin1String("tab_header_device"));
        EXPECT_EQ(parts.tab->GetPictureControl(), page->PicturePanel());
        EXPECT_EQ(parts.power->GetPowerKind(), c.kind);

        // Only the wireless mouse shows battery information.
        auto* powerLayout = Find(parts.power, CMpDevicePowerUI::kLayoutName);
        ASSERT_NE(powerLayout, nullptr);
        // Only kind 2, the mouse, leaves the power layout visible.
        EXPECT_EQ(!powerLayout->isHidden(), c.kind == 2);

        // The profile bar loaded the device's list and the device took the selected profile.
        ASSERT_NE(parts.profileBar, nullptr);
        // The fresh user data folder makes the default data's single profile the whole list, and
        // the device takes that profile's UUID as its profile name.
        EXPECT_EQ(parts.profileBar->List().State().items, std::vector<std::string>{"profile1"});
        EXPECT_FALSE(parts.profileBar->GetCurrentProfileUUID().empty());
        EXPECT_EQ(parts.device->ProfileName(), parts.profileBar->GetCurrentProfileUUID());

        // Every key and light button of the picture is bound, and only those.
        int keys = 0;
        int lights = 0;
        const std::vector<std::string> names = page->PageView()->PictureButtonNames();
        const std::set<int> keyNumbers = NumbersOf(names, "key_");
        const std::set<int> lightNumbers = NumbersOf(names, "light_");
        // Element i must be bound exactly when the picture has a button named key_i. The counters
        // then check the total against the case, so both an extra and a missing skin button fail.
        for (int i = 0; i < parts.device->PreviewElementCount(); ++i) {
            EXPECT_EQ(parts.device->KeyButtonBound(i), keyNumbers.count(i) == 1) << "key " << i;
            keys += parts.device->KeyButtonBound(i) ? 1 : 0;
        }
        for (int i = 0; i < parts.device->LightZoneCount(); ++i) {
            EXPECT_EQ(parts.device->LightButtonBound(i), lightNumbers.count(i) == 1) << "light " << i;
            lights += parts.device->LightButtonBound(i) ? 1 : 0;
            // Bound lights start white at full brightness.
            if (auto* button = page->PictureButton(QStringLiteral("light_%1").arg(i))) {
                EXPECT_TRUE(button->GetLightFlag());
                EXPECT_EQ(button->GetLightColor(), QColor(Qt::white));
            }
        }
        EXPECT_EQ(keys, c.keyButtons);
        EXPECT_EQ(lights, c.lightButtons);
    }
}

TEST_F(DevicePagesTest, KeyboardPictureIsTheOneItsLayoutTableGenerates)
{
    // CheckLayout returns the problems it finds in the table; an empty list means none.
    EXPECT_EQ(kblayout::CheckLayout(), std::vector<std::string>{});

    std::ifstream templateFile(T47_SOURCE_DIR "/tools/keyboard_layout/keyboarddevice.ui.in");
    std::ifstream layoutFile(T47_SOURCE_DIR "/data/skin/XML/DeviceXml/keyboarddevice.xml");
    std::ostringstream templateText;
    std::ostringstream layoutText;
    templateText << templateFile.rdbuf();
    layoutText << layoutFile.rdbuf();
    std::string error;
    // The page generated from the template must equal the checked-in keyboard page text exactly;
    // error carries the generator's reason when generation fails.
    EXPECT_EQ(kblayout::GeneratePage(templateText.str(), &error), layoutText.str())
        << "keyboarddevice.xml is out of date: run t47-keyboard-layout " << error;

    // Each key of the table is a key cap above its light, labelled with the key's name.
    const DevicePageParts parts = Build(kRowKeyboard);
    auto* page = qobject_cast<CDevicePageUI*>(parts.page);
    ASSERT_NE(page, nullptr);
    // Two buttons per table key: a cap and a light.
    EXPECT_EQ(page->PictureButtons().size(), 2 * kblayout::kPictureKeyCount);
    for (const kblayout::PictureKey& key : kblayout::kPictureKeys) {
        auto* cap = page->PictureButton(QStringLiteral("key_%1").arg(key.catalogue));
        auto* light = page->PictureButton(QStringLiteral("light_%1").arg(key.catalogue));
        ASSERT_TRUE(cap != nullptr && light != nullptr) << key.catalogue;
        // The light's rectangle must contain the cap's and share its centre, so each cap sits over
        // the middle of its light.
        EXPECT_TRUE(light->geometry().contains(cap->geometry())) << key.catalogue;
        EXPECT_EQ(cap->geometry().center(), light->geometry().center()) << key.catalogue;
        EXPECT_EQ(cap->text(), QString::fromUtf8(key.label.data(), static_cast<int>(key.label.size())));
    }

    // A broken table is refused with the reason.
    EXPECT_TRUE(kblayout::GeneratePage("no placeholders here", &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(DevicePagesTest, PreviewColoursPaintTheLightsOfThePicture)
{
    const DevicePageParts keyboard = Build(kRowKeyboard);
    const DevicePageParts mouse = Build(kRowMouse);
    auto* keyboardPage = qobject_cast<CDevicePageUI*>(keyboard.page);
    auto* mousePage = qobject_cast<CMousePageUI*>(mouse.page);
    ASSERT_TRUE(keyboardPage && mousePage);

    // Keyboard: every lit zone shows its colour, the brightness folded into it.
    keyboard.device->SetPreviewColour(64, LightColor{255, 0, 0, 255});
    keyboard.device->SetPreviewColour(65, LightColor{0, 200, 100, 128});
    keyboard.device->PaintPreview();
    EXPECT_EQ(keyboardPage->PictureButton(QStringLiteral("light_64"))->GetLightColor(), QColor(255, 0, 0));
    EXPECT_EQ(keyboardPage->PictureButton(QStringLiteral("light_65"))->GetLightColor(), QColor(0, 100, 50));
    // The tab repaints the picture only when a light changed since its last repaint.
    QWidget* picture = keyboardPage->PicturePanel();
    // PaintPreview marks the picture dirty through a widget property. RepaintPicture repaints and
    // clears it, and painting the same colours again leaves it clear.
    EXPECT_TRUE(picture->property(CDeviceOptionUI::kPictureDirtyProperty).toBool());
    EXPECT_TRUE(keyboard.tab->RepaintPicture());
    EXPECT_FALSE(picture->property(CDeviceOptionUI::kPictureDirtyProperty).toBool());
    keyboard.device->PaintPreview();
    EXPECT_FALSE(picture->property(CDeviceOptionUI::kPictureDirtyProperty).toBool());

    // Mouse: the preview plays on the picture LEDs "light_0_N"; the zone marks stay as bound.
    for (int led = 0; led < 6; ++led)
        mouse.device->SetPreviewColour(led, LightColor{static_cast<uint8_t>(40 * led), 0, 255, 255});
    mouse.device->PaintPreview();
    for (int led = 0; led < 6; ++led) {
        auto* button = mousePage->PictureButton(QStringLiteral("light_0_%1").arg(led));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLightColor(), QColor(40 * led, 0, 255)) << led;
        EXPECT_EQ(mousePage->PictureButton(QStringLiteral("light_%1").arg(led))->GetLightColor(),
                  QColor(Qt::white));
    }
    EXPECT_TRUE(mousePage->HasLogoButton());
    EXPECT_TRUE(mousePage->HasKeyArea());
}

TEST_F(DevicePagesTest, FunctionTabsShowTheirPages)
{
    const DevicePageParts keyboard = Build(kRowKeyboard);
    const DevicePageParts headset = Build(kRowHeadset);
    // Each case shows one function type and expects the indices of the function stack and the key
    // function stack. For example, keyboard type 4 shows function page 3 with key function page 1.
    const struct
    {
        const DevicePageParts* parts;
        int type;
        int functionPage;
        int keyFunctionPage;
    } cases[] = {
        {&keyboard, 1, 0, 0}, {&keyboard, 2, 0, 1}, {&keyboard, 3, 1, 1},
        {&keyboard, 4, 3, 1}, {&keyboard, 5, 2, 1}, {&headset, 1, 0, 0},
        {&headset, 6, 0, 1},  {&headset, 7, 0, 2},  {&headset, 8, 1, 2},
    };
    // Cases run in sequence on the same pages, so each type must set both stacks itself rather
    // than rely on what the previous case left.
    for (const auto& c : cases) {
        c.parts->device->ShowFunctionPage(c.type);
        auto* functions = Find<QStackedWidget>(c.parts->page, CDevicePageUI::kFunctionSwitchName);
        auto* keyFunctions = Find<QStackedWidget>(c.parts->page, CDevicePageUI::kKeyFunctionSwitchName);
        ASSERT_TRUE(functions && keyFunctions);
        EXPECT_EQ(functions->currentIndex(), c.functionPage) << "type " << c.type;
        EXPECT_EQ(keyFunctions->currentIndex(), c.keyFunctionPage) << "type " << c.type;
    }
    // The lighting panel has its layout; the panels without a layout of their own show what they
    // are for.
    EXPECT_NE(Find<CLightControlUI>(keyboard.page, "LightControlItem"), nullptr);
    EXPECT_NE(Find<CMacroControlUI>(keyboard.page, "MacroControlItem"), nullptr);
    EXPECT_NE(Find(headset.page, "VirtualControlItem"), nullptr);
}

TEST_F(DevicePagesTest, PanelHostsGiveWayToTheirLayoutsWhereTheyStand)
{
    // A panel that is a page of a stacked widget keeps its page index, name and visibility.
    QWidget root;
    // A blank page 0 sits below the host, which becomes page 1 and current, to check that the
    // host's place survives expansion.
    auto* pages = new QStackedWidget(&root);
    pages->addWidget(new QWidget);
    auto* host = CreatePanelHost(QStringLiteral("DeviceProfileUI"), pages);
    host->setObjectName(QStringLiteral("DeviceProfileItem"));
    pages->addWidget(host);
    pages->setCurrentIndex(1);
    // A panel whose layout the skin does not have yet, while one is left.
    const PanelElement* unbuilt = nullptr;
    // Picks the first panel element whose layout does not resolve to a file in the skin. When
    // every layout exists there is none, and the placeholder half of the test is skipped.
    for (const PanelElement& panel : kPanelElements)
        if (unbuilt == nullptr && !QFileInfo(ui::ResolveSkinFile(QLatin1String(panel.layout))).isFile())
            unbuilt = &panel;
    CPanelHostUI* placeholder = nullptr;
    if (unbuilt != nullptr) {
        placeholder = qobject_cast<CPanelHostUI*>(CreatePanelHost(QLatin1String(unbuilt->element), pages));
        ASSERT_NE(placeholder, nullptr);
        placeholder->setObjectName(QStringLiteral("UnbuiltItem"));
        pages->addWidget(placeholder);
    }
    // An element name that no panel knows creates no host.
    EXPECT_EQ(CreatePanelHost(QStringLiteral("NoSuchPanel"), pages), nullptr);

    // Only the host whose layout exists is replaced, so expansion reports one; the placeholder
    // remains a host.
    EXPECT_EQ(ExpandPanelHosts(&root, host_.manager), 1);
    auto* bar = qobject_cast<CDeviceProfileUI*>(pages->widget(1));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("DeviceProfileItem"));
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(bar->isVisibleTo(&root)) << "the current page stays shown";
    if (unbuilt == nullptr)
        return;
    // The pages are now the blank page, the profile bar and the placeholder.
    EXPECT_EQ(pages->count(), 3);
    // Without a layout of its own the host stays and says what it is for.
    EXPECT_EQ(pages->widget(2), placeholder);
    EXPECT_NE(Find(placeholder, "panel_placeholder_hint"), nullptr);
}

TEST_F(DevicePagesTest, PanelsBehindOtherPagesWaitUntilShownOrAskedForAndArriveBound)
{
    const DevicePageParts mouse = Build(kRowMouse);
    const DevicePageParts keyboard = Build(kRowKeyboard);
    auto* mousePage = qobject_cast<CMousePageUI*>(mouse.page);
    auto* keyboardPage = qobject_cast<CDevicePageUI*>(keyboard.page);
    ASSERT_TRUE(mousePage && keyboardPage);
    // Names of the hosts on a page that are still waiting to build their panel, sorted so the
    // comparison does not depend on child order.
    const auto waiting = [](const DevicePageParts& parts) {
        QStringList names;
        for (const CPanelHostUI* host : parts.page->findChildren<CPanelHostUI*>())
            if (host->Waiting())
                names.append(host->objectName());
        names.sort();
        return names;
    };
    // Built pages hold none of the panels their users have not opened yet.
    EXPECT_EQ(waiting(mouse), (QStringList{"KeySetControlItem", "MacroControlItem", "ShootControlItem"}));
    EXPECT_EQ(waiting(keyboard), (QStringList{"KeySetControlItem", "MacroControlItem"}));
    for (const CDevicePageUI* page : {static_cast<CDevicePageUI*>(mousePage), keyboardPage}) {
        EXPECT_EQ(page->BuiltKeyPanel(), nullptr);
        EXPECT_EQ(page->BuiltMacroPanel(), nullptr);
    }

    // Shown: the keyboard's macro page is the macro editor, in the host's place, bound to the
    // device's folder, and its controls talk to the window.
    keyboard.device->ShowFunctionPage(3);
    auto* functions = Find<QStackedWidget>(keyboard.page, CDevicePageUI::kFunctionSwitchName);
    CMacroControlUI* macros = keyboardPage->BuiltMacroPanel();
    ASSERT_NE(macros, nullptr);
    EXPECT_EQ(functions->currentWidget(), macros);
    EXPECT_EQ(functions->currentIndex(), 1);
    EXPECT_EQ(macros->objectName(), QStringLiteral("MacroControlItem"));
    EXPECT_FALSE(macros->MacroFolder().empty());
    EXPECT_EQ(waiting(keyboard), QStringList{"KeySetControlItem"});
    auto* add = Find<QAbstractButton>(keyboard.page, "macro_btn_name_add");
    ASSERT_NE(add, nullptr);
    // The click must be recorded once by the host's recorder, which shows the new panel reports
    // through the paint manager.
    add->click();
    EXPECT_EQ(host_.recorder.Count(QStringLiteral("click"), QStringLiteral("macro_btn_name_add")), 1);

    // Asked for: the panel is built where it waits, bound as at binding time, without changing the
    // page the user sees.
    auto* keyFunctions = Find<QStackedWidget>(mouse.page, CDevicePageUI::kKeyFunctionSwitchName);
    QWidget* shown = keyFunctions->currentWidget();
    // Asking for the key panel builds it in its host's place at index 1, while the key function
    // stack keeps showing the widget it showed before.
    CKeySetControlUI* keys = mousePage->KeyPanel();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keyFunctions->currentWidget(), shown);
    EXPECT_EQ(keyFunctions->indexOf(keys), 1);
    EXPECT_EQ(keys->KeyDeviceKind(), mousePage->PageKind());
    EXPECT_FALSE(keys->PanelShown()) << "waits until a button is chosen";
    EXPECT_EQ(mousePage->KeyPanel(), keys) << "built once";
    CShootControlUI* recoil = mousePage->ShootPanel();
    ASSERT_NE(recoil, nullptr);
    EXPECT_FALSE(recoil->ProfileFolder().empty());
    // With the key and recoil panels built, only the macro host is still waiting on the mouse
    // page.
    EXPECT_EQ(waiting(mouse), QStringList{"MacroControlItem"});
}

TEST_F(DevicePagesTest, KeyboardShowsItsOptionsAndKeysInItsControls)
{
    const DevicePageParts parts = Build(kRowKeyboard);
    auto* page = qobject_cast<CKeyboardPageUI*>(parts.page);
    ASSERT_NE(page, nullptr);
    // Clearing the recorder leaves only the notifications caused by the calls below.
    host_.recorder.Clear();

    KeyboardOptionState options;
    options.pollingRateOption = 2;
    options.winKeyLock = true;
    options.sixKeyMode = true;
    options.repeatRate = 17;
    options.repeatDelayOption = 1;
    options.repeatDelayMs = 500;
    // The repeat test field is filled first to check that showing options empties it.
    Find<QLineEdit>(page, "repeat_input_richedit")->setText(QStringLiteral("aaaa"));
    page->ShowKeyboardOptions(options);
    // Among indices 0 to 3, polling rate option 2 and repeat delay option 1 must be the only
    // checked buttons of their groups.
    for (int option = 0; option < 4; ++option) {
        EXPECT_EQ(
            Find<QAbstractButton>(page, qPrintable(QStringLiteral("polling_rate_option_%1").arg(option)))
                ->isChecked(),
            option == 2);
        EXPECT_EQ(Find<QAbstractButton>(page, qPrintable(QStringLiteral("repeat_delay_check_%1").arg(option)))
                      ->isChecked(),
                  option == 1);
    }
    EXPECT_TRUE(Find<QAbstractButton>(page, "winlockflag_option")->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>(page, "wflag_option")->isChecked());
    EXPECT_TRUE(Find<QAbstractButton>(page, "6flag_option")->isChecked());
    EXPECT_EQ(Find<QSlider>(page, "repeat_rate_slider")->value(), 17);
    // The label shows repeatDelayMs, not the option index.
    EXPECT_EQ(Find<QLabel>(page, "repeat_delay_time_label1")->text(), QStringLiteral("Repeat delay: 500ms"));
    EXPECT_TRUE(Find<QLineEdit>(page, "repeat_input_richedit")->text().isEmpty());
    // Showing what the device holds is not a change by the user.
    EXPECT_EQ(host_.recorder.Count(QStringLiteral("selectchanged")), 0);
    EXPECT_EQ(host_.recorder.Count(QStringLiteral("valuechanged")), 0);

    // The lighting page offers the Fn key, the key page does not.
    parts.device->ShowFunctionPage(2);
    // key_110 is disabled while function type 2 is shown and enabled again on type 1.
    EXPECT_FALSE(page->PictureButton(QStringLiteral("key_110"))->isEnabled());
    parts.device->ShowFunctionPage(1);
    EXPECT_TRUE(page->PictureButton(QStringLiteral("key_110"))->isEnabled());

    // Keys that no longer do what they do by default are marked.
    std::vector<KeyAssignmentEntry> keys(170);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i].current = keys[i].defaults = KeyAssignment{static_cast<uint16_t>(i), 0x20, 0, 4};
    keys[64].current = KeyAssignment{64, 0x20, 0, 5};
    page->ShowKeyTips(keys);
    EXPECT_TRUE(page->PictureButton(QStringLiteral("key_64"))->property("remapped").toBool());
    EXPECT_FALSE(page->PictureButton(QStringLiteral("key_65"))->property("remapped").toBool());
}

TEST_F(DevicePagesTest, MouseShowsStagesRatesAndSettingsInItsControls)
{
    const DevicePageParts parts = Build(kRowMouse);
    auto* page = qobject_cast<CMousePageUI*>(parts.page);
    ASSERT_NE(page, nullptr);
    host_.recorder.Clear();

    // Stage 2 gets its range before it is shown. The slider maximum becomes 520, while the value
    // 32 and the text 1600 come from the StageDisplay as given.
    page->SetStageRange(2, 520, 26000);
    page->ShowStage(2, StageDisplay{32, 1600, mouseimages::kStageFore, mouseimages::kActiveStageThumb});
    EXPECT_EQ(page->StageSliderValue(2), 32);
    EXPECT_EQ(page->StageEditText(2), "1600");
    EXPECT_EQ(Find<QSlider>(page, "DPI_slider_2")->maximum(), 520);
    EXPECT_TRUE(Find(page, "DPI_slider_2")->property("activestage").toBool());
    // A stage index with no controls gives nullopt rather than a value.
    EXPECT_EQ(page->StageSliderValue(7), std::nullopt);

    // Turning a stage row off disables its layout but not its check box.
    page->SetStageRow(3, false);
    EXPECT_FALSE(page->IsStageChecked(3));
    EXPECT_FALSE(Find(page, "DPI_layout_3")->isEnabled());
    EXPECT_TRUE(Find(page, "DPI_enable_check_3")->isEnabled()) << "the check stays usable to turn it on";
    page->SetStageRow(3, true);
    EXPECT_TRUE(page->IsStageChecked(3));
    EXPECT_TRUE(Find(page, "DPI_layout_3")->isEnabled());

    // Report rate 3 must check only option 3 of the five.
    page->ShowReportRate(3);
    for (int option = 0; option < 5; ++option)
        EXPECT_EQ(
            Find<QAbstractButton>(page, qPrintable(QStringLiteral("polling_rate_option_%1").arg(option)))
                ->isChecked(),
            option == 3);
    page->ShowPointerSpeed(14);
    page->ShowPointerPrecision(true);
    page->ShowScrollLines(5);
    page->ShowDoubleClickTime(1200);
    EXPECT_EQ(page->PointerSpeed(), 14);
    EXPECT_TRUE(page->PointerPrecision());
    EXPECT_EQ(page->ScrollLines(), 5);
    // The double-click time reads back as 1200 even though the slider cannot hold it.
    EXPECT_EQ(page->DoubleClickTime(), 1200) << "a longer time than the slider's range still shows";
    EXPECT_EQ(host_.recorder.Count(QStringLiteral("selectchanged")), 0);

    // The settings views: picture and button list, one option selected at a time.
    EXPECT_EQ(page->SettingsPageCount(), 2);
    parts.device->SelectKey(-1);
    static_cast<CBrevantoMouseDevice*>(parts.device)->SelectSettingsTab(1);
    EXPECT_EQ(Find<QStackedWidget>(page, "mouse_device_seting_layout")->currentIndex(), 1);
    EXPECT_TRUE(Find<QAbstractButton>(page, "mouse_device_seting_option_1")->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>(page, "mouse_device_seting_option_0")->isChecked());
    // An index past the two settings views falls back to view 0.
    static_cast<CBrevantoMouseDevice*>(parts.device)->SelectSettingsTab(9);
    EXPECT_EQ(Find<QStackedWidget>(page, "mouse_device_seting_layout")->currentIndex(), 0);

    // The button list names what each button does.
    std::vector<KeyAssignmentEntry> keys(3);
    // Button 0 keeps its default, button 1 now does what button 0 does by default, and button 2 is
    // set to all zeros, which the list shows as Off.
    keys[0].current = keys[0].defaults = KeyAssignment{0, 0x10, 0x01, 0};
    keys[1].defaults = KeyAssignment{1, 0x10, 0x02, 0};
    keys[1].current = KeyAssignment{1, 0x10, 0x01, 0}; // a second left button
    keys[2].defaults = KeyAssignment{2, 0x10, 0x04, 0};
    keys[2].current = KeyAssignment{2, 0, 0, 0}; // off
    page->ShowKeySummary(keys);
    auto* list = Find<QListWidget>(page, "device_setkeyinfo_list");
    ASSERT_EQ(list->count(), 3);
    // Two columns: the button, and what it does now.
    const auto row = [list](int index) {
        QStringList columns;
        for (const QLabel* label : list->itemWidget(list->item(index))->findChildren<QLabel*>())
            columns << label->text();
        return columns;
    };
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Left button"), QStringLiteral("Left button")}));
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("Right button"), QStringLiteral("Left button")}));
    EXPECT_EQ(row(2), (QStringList{QStringLiteral("Middle button"), QStringLiteral("Off")}));

    page->HideDeviceTip();
    EXPECT_TRUE(Find(page, "device_tishi_info")->isHidden());
}

// Parts are deleted in two different orders. Neither order may crash or leave the device or the
// tab pointing at a deleted object.
TEST_F(DevicePagesTest, PartsGoInAnyOrderWithoutLeavingTheDeviceBehind)
{
    {
        const DevicePageParts parts = Build(kRowMouse);
        // Deleting the tab first must clear the device's tab pointer.
        delete parts.tab; // the tab first: the device forgets it
        EXPECT_EQ(parts.device->Tab(), nullptr);
        delete parts.power;
        // Refreshing must not reach the deleted power widget.
        parts.device->RefreshPowerStatus(); // no widget to show it on any more
        delete parts.page;
    }
    {
        const DevicePageParts parts = Build(kRowKeyboard);
        // QPointer turns null if deleting the page also deleted the tab, so the ASSERT below
        // checks that the tab outlived it.
        QPointer<CDeviceOptionUI> tab = parts.tab;
        delete parts.page; // the page and its device first: the tab lets go of the device
        ASSERT_FALSE(tab.isNull());
        EXPECT_EQ(tab->GetTabDevice(), nullptr);
        // With no device, the tab repaints nothing, and starting its attach timer must still not
        // fail.
        EXPECT_FALSE(tab->RepaintPicture());
        tab->StartAttachTimer();
        delete tab.data();
        delete parts.power;
    }
}

TEST_F(DevicePagesTest, RowsOutsideTheTableOrWithoutABackendBuildNothing)
{
    DevicePageContext context;
    context.dispatcher = &dispatcher_;
    // Without a backend nothing is built, even for a valid row. With one, -1 and 4 lie outside the
    // four rows.
    EXPECT_FALSE(BuildDevicePage(0, context).has_value()) << "no backend";
    context.backend = &backend_;
    EXPECT_FALSE(BuildDevicePage(-1, context).has_value());
    EXPECT_FALSE(BuildDevicePage(4, context).has_value());
}

// Renders each page in the dark skin for review (written to the build folder) and checks that the
// device pictures are drawn: a picture is more than its background colour.
TEST_F(DevicePagesTest, PagesRenderTheirPicturesInTheDarkSkin)
{
    // Images go to page-grabs in the build folder; mkpath creates the folder if it is missing.
    const QDir out(QStringLiteral(T47_BIN_DIR "/page-grabs"));
    QDir().mkpath(out.path());
    for (int row : {kRowMouse, kRowKeyboard, kRowPad, kRowHeadset}) {
        const DevicePageParts parts = Build(row);
        parts.tab->setVisible(true);
        parts.tab->SetTabSelected(true);
        // A rainbow across the lights, as a colour-cycle effect shows it.
        const int zones = parts.device->LightZoneCount();
        for (int zone = 0; zone < zones; ++zone) {
            // Hues spread evenly over the zones with integer division: with 6 zones, 360*zone/6
            // gives 0, 60, 120, 180, 240 and 300.
            const QColor hue = QColor::fromHsv(360 * zone / zones, 255, 255);
            parts.device->SetPreviewColour(zone, LightColor{static_cast<uint8_t>(hue.red()),
                                                            static_cast<uint8_t>(hue.green()),
                                                            static_cast<uint8_t>(hue.blue()), 255});
        }
        parts.device->PaintPreview();
        host_.window.show();
        // Processing events lets the shown window lay out and paint before it is grabbed.
        QApplication::processEvents();
        const QImage shot = host_.window.grab().toImage();
        shot.save(
            out.filePath(QStringLiteral("%1.png").arg(QString::fromUtf8(kDeviceTabTable[row].kindName))));
        const QString kind = QString::fromUtf8(kDeviceTabTable[row].kindName);
        // Kinds 1 and 2 get a second grab with function page 4 shown, the profile menu open and a
        // power status shown. The menu is then toggled back and page 1 restored, so the next row
        // starts from the usual view.
        if (parts.device->DeviceKind() <= 2) { // keyboard and mouse have a settings page
            parts.device->ShowFunctionPage(4);
            parts.profileBar->ToggleProfileMenu();
            parts.power->ShowPowerStatus(std::array<uint8_t, 6>{85, 2, 0, 1, 0, 0}.data(), 6);
            QApplication::processEvents();
            host_.window.grab().save(out.filePath(kind + QStringLiteral("_settings.png")));
            parts.profileBar->ToggleProfileMenu();
            parts.device->ShowFunctionPage(1);
        }
        auto* page = qobject_cast<CDevicePageUI*>(parts.page);
        const QImage picture = page->PicturePanel()->grab().toImage();
        std::set<QRgb> colours;
        // Samples every seventh pixel in each direction. More than 20 distinct colours means
        // something beyond a plain background was drawn.
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 20u) << kDeviceTabTable[row].kindName;
    }
}

} // namespace
} // namespace t47::test

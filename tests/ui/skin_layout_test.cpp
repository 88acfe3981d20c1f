// Layout building: where the skin is found, how layout names map to files, custom controls created
// by class and element names, the create-control callback, lookup by name in any letter case, and
// every layout of the skin's index building with known controls only.

#include "UiTestSupport.h"

#include "ui/CCircleProgressUI.h"
#include "ui/CControlFactory.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CHandImgButtonUI.h"
#include "ui/CRedioMacroButtonUI.h"
#include "ui/CSelectPanelUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace t47::test {
namespace {

using namespace t47::ui;

// The fixture adds nothing to UiTest and only gives these tests their own suite name.
class SkinLayoutTest : public UiTest
{
};

TEST_F(SkinLayoutTest, SkinFolderIsFoundByOverrideEnvironmentOrBesideTheProgram)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("skin")));

    // Each source is checked alone: an explicit override first, then the T47_DATA_DIR environment
    // variable, then the folder beside the executable once both are cleared.
    SetDataFolderOverride(data.path());
    EXPECT_EQ(SkinFolder(), QDir(data.path()).filePath(QStringLiteral("skin")));

    // An empty override clears it, so the next lookup must come from the environment variable.
    SetDataFolderOverride({});
    qputenv("T47_DATA_DIR", data.path().toUtf8());
    EXPECT_EQ(SkinFolder(), QDir(data.path()).filePath(QStringLiteral("skin")));

    // The build links the skin beside the executables, as an installation has it.
    qunsetenv("T47_DATA_DIR");
    EXPECT_EQ(SkinFolder(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/skin")));

    // An override without a skin folder finds nothing rather than falling back silently.
    SetDataFolderOverride(QDir(data.path()).filePath(QStringLiteral("missing")));
    // ResolveSkinFile comes back empty as well, even for a bare name that would otherwise be
    // joined to the skin folder.
    EXPECT_TRUE(SkinFolder().isEmpty());
    EXPECT_TRUE(ResolveSkinFile(QStringLiteral("XML_MSG")).isEmpty());
}

// Relative names are joined to the skin folder unchanged, with no extension added. Backslashes
// become slashes, so "XML\\Menus\\macro_action_menu.xml" maps to skin +
// "/XML/Menus/macro_action_menu.xml". Absolute paths come back as given.
TEST_F(SkinLayoutTest, LayoutNamesKeepFoldersWithBackslashesMappedToSlashes)
{
    const QString skin = SkinFolder();
    const struct
    {
        const char* name;
        QString expected;
    } cases[] = {
        {"XML_MAIN", skin + QStringLiteral("/XML_MAIN")},
        {"XML\\Menus\\macro_action_menu.xml", skin + QStringLiteral("/XML/Menus/macro_action_menu.xml")},
        {"XML\\CustomControlXML\\ComboEditElementItem.xml",
         skin + QStringLiteral("/XML/CustomControlXML/ComboEditElementItem.xml")},
        {"/abs/elsewhere.xml", QStringLiteral("/abs/elsewhere.xml")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSkinFile(QLatin1String(c.name)), c.expected) << c.name;
}

TEST_F(SkinLayoutTest, CustomControlsAreCreatedByClassAndElementNamesAndFoundInAnyCase)
{
    QStringList askedFor;
    // The callback receives each element name the builder could not create itself, plus the
    // intended parent. Returning nullptr leaves the element unhandled, and only LightSetControlUI
    // is answered, with a QLabel.
    LayoutHost host(TestLayout("controls_test.ui"), [&](const QString& name, QWidget* parent) -> QWidget* {
        askedFor.append(name);
        return name == QLatin1String("LightSetControlUI") ? new QLabel(QStringLiteral("panel"), parent)
                                                          : nullptr;
    });
    // The builder's error text is printed when the layout fails to produce a root.
    ASSERT_NE(host.root, nullptr) << host.error.toStdString();

    EXPECT_NE(host.Find<CCircleProgressUI>(QStringLiteral("ring_progress")), nullptr); // element name
    EXPECT_NE(host.Find<CDeviceKeyButtonUI>(QStringLiteral("solo_key")), nullptr);     // class name
    EXPECT_NE(host.Find<CSelectPanelUI>(QStringLiteral("device_key_light")), nullptr);
    EXPECT_NE(host.Find<CHandImgButtonUI>(QStringLiteral("hand_btn")), nullptr);
    EXPECT_NE(host.Find<CRedioMacroButtonUI>(QStringLiteral("macro_btn_starredio")), nullptr);
    // findChildren searches recursively by default, so all five device key buttons count even when
    // they sit in nested containers of the select panel.
    EXPECT_EQ(host.Find<CSelectPanelUI>(QStringLiteral("device_key_light"))
                  ->findChildren<CDeviceKeyButtonUI*>()
                  .size(),
              5);

    // Only the name neither Qt nor the registry knows reaches the window's callback.
    EXPECT_EQ(askedFor, QStringList{QStringLiteral("LightSetControlUI")});
    EXPECT_NE(host.Find<QLabel>(QStringLiteral("light_panel")), nullptr);

    // Every spelling must resolve to the same widget, which shows that name lookup ignores letter
    // case.
    for (const char* spelling : {"click_btn", "CLICK_BTN", "Click_Btn", "cLiCk_BtN"})
        EXPECT_EQ(host.Find(QLatin1String(spelling)), host.Find(QStringLiteral("Click_Btn"))) << spelling;
    EXPECT_NE(host.Find(QStringLiteral("Click_Btn")), nullptr);
    EXPECT_EQ(host.Find(QStringLiteral("no_such_control")), nullptr);
    // FindSubControlByName searches below the given control and also ignores case, so "KEY_3"
    // under device_key_light finds the control that Find returns for "key_3".
    EXPECT_EQ(CPaintManagerUI::FindSubControlByName(host.Find(QStringLiteral("device_key_light")),
                                                    QStringLiteral("KEY_3")),
              host.Find(QStringLiteral("key_3")));
}

TEST_F(SkinLayoutTest, UnknownElementWithoutCallbackIsLeftOutAndTheRestBuilds)
{
    // Without a callback, the LightSetControlUI element named light_panel is dropped, while its
    // siblings such as hint_label still build.
    LayoutHost host(TestLayout("controls_test.ui"));
    ASSERT_NE(host.root, nullptr);
    EXPECT_EQ(host.Find(QStringLiteral("light_panel")), nullptr);
    EXPECT_NE(host.Find(QStringLiteral("hint_label")), nullptr);
}

TEST_F(SkinLayoutTest, MissingOrBrokenLayoutGivesNoWidgetAndAReason)
{
    // Two failure paths are covered: a layout name that resolves to no file in the skin, and a
    // test file that exists but which Create rejects.
    for (const QString& layout : {QStringLiteral("XML\\no_such_layout.xml"), TestLayout("not_a_layout.ui")}) {
        QWidget parent;
        QString error;
        EXPECT_EQ(CDialogBuilder::Create(layout, &parent, nullptr, {}, &error), nullptr)
            << layout.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // Whatever Create had built under parent before failing must have been removed again.
        EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty()) << "a failed build leaves nothing behind";
    }
}

TEST_F(SkinLayoutTest, RegistryNamesCompareWithoutCase)
{
    QWidget parent;
    // ring is declared after parent, so it is destroyed first and the widget leaves parent before
    // parent's own destructor would delete its children. The all-lowercase name still creates a
    // CCircleProgressUI.
    std::unique_ptr<QWidget> ring(
        CControlFactory::Instance().CreateControl(QStringLiteral("circleprogress"), &parent));
    EXPECT_NE(qobject_cast<CCircleProgressUI*>(ring.get()), nullptr);
    // Names with and without the leading C and the trailing UI, such as UpdateInfoListItemUI and
    // CUpdateInfoListItemUI or CWndUI and Wnd, must each be registered.
    for (const char* name :
         {"CCloudShareListItemUI", "CUpdateInfoListItemUI", "UpdateInfoListItemUI", "CWndUI", "Wnd",
          "CChartViewUI", "CAudioRecordUI", "ComboEditContainerElement", "HandImgSelectButton"})
        EXPECT_TRUE(CControlFactory::Instance().IsRegistered(QLatin1String(name))) << name;
    // An unregistered name yields nullptr rather than some fallback widget.
    EXPECT_EQ(CControlFactory::Instance().CreateControl(QStringLiteral("NoSuchControl"), &parent), nullptr);
}

// Collects the file attribute of every element with the given name in the skin's res.xml. An index
// that cannot be opened gives an empty list, which the caller's size check then reports.
QStringList IndexEntries(const char* element)
{
    QStringList entries;
    QFile index(ResolveSkinFile(QStringLiteral("res.xml")));
    if (!index.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&index);
    while (!xml.atEnd()) {
        // readNext walks every token, but only start tags with the matching name count. A matching
        // tag without a file attribute contributes an empty string.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String(element))
            entries.append(xml.attributes().value(QLatin1String("file")).toString());
    }
    return entries;
}

// Element names the main window creates itself (device objects, panels and panel layouts); any
// other name a layout uses must be a Qt widget or a registered control.
const QStringList kWindowCreatedNames{
    QStringLiteral("BrevantoMousePadDevice"), QStringLiteral("BrevantoHS6533Device"),
    QStringLiteral("BrevantoMouseDevice"),    QStringLiteral("BrevantoKeyboardDevice"),
    QStringLiteral("DeviceProfile"),          QStringLiteral("LightControl"),
    QStringLiteral("MagicControl"),           QStringLiteral("Voice6533Control"),
    QStringLiteral("KeySetControl"),          QStringLiteral("ShootControl"),
    QStringLiteral("DeviceProfileUI"),        QStringLiteral("LightSetControlUI"),
    QStringLiteral("Voice6533SetControlUI"),  QStringLiteral("MagicSetControlUI"),
    QStringLiteral("KeySetControlUI"),        QStringLiteral("MacroSetControlUI"),
    QStringLiteral("ShootKeySetControlUI"),   QStringLiteral("VirtualSetControlUI"),
};

TEST_F(SkinLayoutTest, EveryLayoutOfTheSkinBuildsWithKnownControlsOnly)
{
    // Requiring at least seven entries keeps an empty or unreadable index from passing the loop
    // vacuously.
    const QStringList layouts = IndexEntries("Layout");
    ASSERT_GE(layouts.size(), 7);
    for (const QString& layout : layouts) {
        QStringList unknown;
        // A name reaches the callback only when neither Qt nor the registry knows it. Names the
        // main window creates itself get a plain placeholder widget, and every other name is
        // recorded as unknown.
        LayoutHost host(layout, [&](const QString& name, QWidget* parent) -> QWidget* {
            // The comparison ignores case, matching the builder's own case-insensitive naming.
            if (kWindowCreatedNames.contains(name, Qt::CaseInsensitive))
                return new QWidget(parent);
            unknown.append(name);
            return nullptr;
        });
        EXPECT_NE(host.root, nullptr) << layout.toStdString() << ": " << host.error.toStdString();
        EXPECT_TRUE(unknown.isEmpty())
            << layout.toStdString() << " names " << unknown.join(u',').toStdString();
    }
}

// Each window layout must hold the object names its window looks controls up by. Find ignores
// case, so the spellings here only need to match the layouts' names up to letter case.
TEST_F(SkinLayoutTest, WindowLayoutsCarryTheControlNamesTheWindowsRouteBy)
{
    const struct
    {
        const char* layout;
        QStringList names;
    } cases[] = {
        {"XML_MSG", {"MessageTitle", "MessageText", "confirm_btn", "cancel_btn", "closebtn"}},
        {"setwnd.xml",
         {"closebtn", "minbtn", "maxbtn", "restorebtn", "menubtn", "laterbtn", "device_update_list_info",
          "Language_combox_info", "homepage_btn", "update_status_ring", "Update_Status_text",
          "update_status_image", "update_fw_and_ap", "get_update_tab_layout", "update_OK_btn",
          "set_in_update_wnd_btn", "update_tishi_layout"}},
        {"AboutWnd.xml", {"closebtn", "software_ver_label", "text_test", "homepage_btn"}},
        {"skin.xml",
         {"skin_image_btn", "skin_color_btn", "skin_color", "skin_image", "skin_tab", "skin_reset",
          "skin_Custom"}},
        {"XML_MAIN",
         {"root",
          "closebtn",
          "maxbtn",
          "restorebtn",
          "minbtn",
          "skinbtn",
          "gamemodebtn",
          "cloudbtn",
          "smarteyesbtn",
          "setbtn",
          "device_select_layout",
          "device_select_prev",
          "device_select_next",
          "device_switch",
          "device_power_switch",
          "No_device_Link",
          "nodevice_ok_btn",
          "control_light_status",
          "setting_progress",
          "str_test",
          "text_test"}},
        {"XML\\CustomControlXML\\ComboEditElementItem.xml", {"text1", "text2", "delay_edit"}},
        {"XML\\CustomControlXML\\device_Update_list_item.xml",
         {"check_name_select", "update_progress_value"}},
    };
    for (const auto& c : cases) {
        // No callback is given, so any element outside Qt and the registry is simply left out. The
        // listed names must therefore come from controls that really get built.
        LayoutHost host(QLatin1String(c.layout));
        ASSERT_NE(host.root, nullptr) << c.layout;
        for (const QString& name : c.names)
            EXPECT_NE(host.Find(name), nullptr) << c.layout << " lacks " << name.toStdString();
    }
}

} // namespace
} // namespace t47::test

#include "editors/DevicePageFactory.h"

#include "devices/CBrevantoHS6533Device.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "devices/CBrevantoMousePadDevice.h"
#include "devices/DeviceConnector.h"
#include "editors/CDeviceOptionUI.h"
#include "editors/CDevicePageUI.h"
#include "editors/CLightControlUI.h"
#include "editors/CMpDevicePowerUI.h"
#include "editors/EditorControls.h"
#include "editors/PanelHosts.h"
#include "profiles/DeviceKinds.h"
#include "transport/DeviceEntry.h"
#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcPages, "t47.editors.pages", QtWarningMsg)

namespace t47 {
namespace {

std::unique_ptr<CBrevantoUSBDevice> MakeDevice(int kind, const DevicePageContext& context)
{
    switch (kind) {
    case kKindKeyboard:
        return std::make_unique<CBrevantoKeyboardDevice>(*context.backend);
    case kKindMouse: {
        auto mouse = std::make_unique<CBrevantoMouseDevice>(*context.backend);
        mouse->SetDispatcher(context.dispatcher);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mouse->SetScreenSize(screen->size().width(), screen->size().height());
        return mouse;
    }
    case kKindMousePad:
        return std::make_unique<CBrevantoMousePadDevice>(*context.backend);
    case kKindHeadset:
        return std::make_unique<CBrevantoHS6533Device>(*context.backend, context.audioLibrary);
    default:
        return nullptr;
    }
}

/// Deletes what was built so far when page creation gives up.
struct PartsGuard
{
    CDevicePageUI* page = nullptr;
    CDeviceOptionUI* tab = nullptr;
    CMpDevicePowerUI* power = nullptr;
    bool keep = false;
    ~PartsGuard()
    {
        if (keep)
            return;
        delete tab; // first: the tab's timers refer to the page's device
        delete page;
        delete power;
    }
};

} // namespace

std::optional<DevicePageParts> BuildDevicePage(int tabRow, const DevicePageContext& context)
{
    if (tabRow < 0 || static_cast<size_t>(tabRow) >= kDeviceTabTable.size() || context.backend == nullptr)
        return std::nullopt;
    const DeviceTabRow& tabEntry = kDeviceTabTable[static_cast<size_t>(tabRow)];
    const DevicePageRow& pageEntry = kDevicePageTable[static_cast<size_t>(tabRow)];
    const int kind = NormalizeDeviceKind(tabEntry.kindCode);
    ui::CPaintManagerUI* manager = context.paintManager;
    PartsGuard parts;

    // The power widget, the page (its root is the device's page control) and the tab.
    parts.power = new CMpDevicePowerUI;
    if (!parts.power->LoadLayout(manager))
        return std::nullopt;
    QString error;
    QWidget* root = ui::CDialogBuilder::Create(QString::fromUtf8(pageEntry.pageLayout), nullptr, manager,
                                               CreateEditorControl, &error);
    parts.page = qobject_cast<CDevicePageUI*>(root);
    if (parts.page == nullptr || parts.page->PageKind() != kind) {
        qCWarning(lcPages) << "no page for row" << tabRow << error;
        delete root;
        return std::nullopt;
    }
    // The panels behind other pages of their stacks are built when first shown or asked for.
    CDevicePageUI* page = parts.page;
    ExpandPanelHosts(page, manager, [page, manager](QWidget* built) {
        page->PanelBuilt(built);
        if (manager != nullptr)
            manager->HookTree(built);
    });
    parts.page->ApplyPlainTexts();
    // The lighting panel's cards take the arrangement of the kind's page from the start, so that
    // the page never asks for the room of another kind's arrangement.
    if (CLightControlUI* lightPanel = parts.page->LightPanel())
        lightPanel->SetLightDeviceKind(kind);
    parts.tab = new CDeviceOptionUI;
    if (!parts.tab->LoadLayout(manager))
        return std::nullopt;

    std::unique_ptr<CBrevantoUSBDevice> made = MakeDevice(kind, context);
    if (!made)
        return std::nullopt;
    CBrevantoUSBDevice* device = made.get();
    parts.page->SetDevice(std::move(made));
    parts.page->SetDeviceWidgets(parts.tab, parts.power);
    parts.power->SetPowerKind(kind);

    DevicePageSetup setup;
    setup.pageLayoutPath = std::string(pageEntry.pageLayout);
    setup.owner = context.owner;
    setup.page = parts.page->PageView();
    setup.power = parts.power;
    setup.profileName = context.profileName;
    ConfigureDevicePage(*device, tabRow, setup);
    parts.page->BindProfileBar(); // the kinds that bind their panels in InitPage have done it already

    parts.tab->SetTabKind(tabEntry.kindCode, tabEntry.linkType);
    parts.tab->SetTabName(QString::fromUtf8(tabEntry.kindName));
    parts.tab->SetTabGroup(QString::fromUtf8(tabEntry.tabHeaderName));
    parts.tab->SetSynchroVisible(false);
    parts.tab->SetPictureControl(parts.page->PicturePanel());
    parts.tab->SetTabDevice(device, context.dispatcher);
    parts.tab->setVisible(false); // shown when the device is there

    parts.keep = true;
    return DevicePageParts{device, parts.page, parts.tab, parts.power, parts.page->ProfileBar()};
}

} // namespace t47

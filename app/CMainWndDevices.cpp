// The device pages of the main window: building a kind's page, tab and power widget, placing
// them, and which tab is shown and selected as devices come, go, sleep and wake.

#include "app/CMainWnd.h"

#include "app/FrontDevice.h"

#include "editors/CDeviceOptionUI.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CMacroControlUI.h"
#include "editors/CMpDevicePowerUI.h"
#include "editors/DevicePageFactory.h"
#include "profiles/DeviceKinds.h"
#include "transport/DeviceEntry.h"
#include "ui/StackSizing.h"

#include <QAbstractButton>
#include <QLayout>
#include <QStackedWidget>

#include <algorithm>

namespace t47 {
namespace {

constexpr QLatin1String kPageSwitch{"device_switch"};
constexpr QLatin1String kTabHeader{"device_select_layout"};
constexpr QLatin1String kPowerSwitch{"device_power_switch"};
constexpr QLatin1String kPreviousDevice{"device_select_prev"};
constexpr QLatin1String kNextDevice{"device_select_next"};

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// --- building pages ---------------------------------------------------------------------------------

CBrevantoUSBDevice* CMainWnd::CreateDevicePage(int tabRow)
{
    if (tabRow < 0 || tabRow >= static_cast<int>(kDeviceTabTable.size()))
        return nullptr;
    DevicePageContext context;
    context.backend = &backend_;
    context.dispatcher = &dispatcher_;
    context.owner = this;
    context.paintManager = &PaintManager();
    context.audioLibrary = audioLibrary_;
    const std::optional<DevicePageParts> parts = BuildDevicePage(tabRow, context);
    if (!parts || parts->device == nullptr)
        return nullptr;
    DevicePageRecord record;
    record.tabRow = tabRow;
    record.device = parts->device;
    record.page = parts->page;
    record.tab = parts->tab;
    record.power = parts->power;
    record.profileBar = parts->profileBar;
    PlaceDevicePage(record);
    HideMissingInputSettings(record.page);
    pages_.push_back(record);
    if (record.profileBar != nullptr)
        service_->AddDevice(*record.device, record.profileBar->List());
    deviceLists_.Add(kDeviceTabTable[static_cast<size_t>(tabRow)].kindCode, record.device);
    // A device that joins later takes the window's present state.
    record.device->SetHostLighting(awake_ && lightControl_ == kLightControlOn);
    record.device->SetWindowActive(hover_);
    // ... and shows its links (it follows the application in front after its first contact).
    ShowProfileLinks(record);
    return record.device;
}

void CMainWnd::PlaceDevicePage(DevicePageRecord& record)
{
    const DeviceTabRow& row = kDeviceTabTable[static_cast<size_t>(record.tabRow)];
    auto* pages = FindControl<QStackedWidget>(kPageSwitch);
    auto* powers = FindControl<QStackedWidget>(Text(row.powerSwitchName));
    QWidget* header = FindControl(kTabHeader);
    int pageIndex = -1;
    if (pages != nullptr && record.page != nullptr)
        pageIndex = pages->addWidget(record.page);
    int powerIndex = -1;
    if (powers != nullptr && record.power != nullptr)
        powerIndex = powers->addWidget(record.power);
    if (record.tab != nullptr) {
        if (header != nullptr && header->layout() != nullptr)
            header->layout()->addWidget(record.tab);
        record.tab->BindDevicePage(kPageSwitch, pageIndex);
        record.tab->BindPowerPage(Text(row.powerSwitchName), powerIndex);
        // Tabs appear when their device is linked.
        record.tab->setVisible(false);
    }
    PaintManager().HookTree(GetRoot());
    ui::SizeStacksToCurrentPage(GetRoot()); // and so do the new page's own sub-pages
}

// --- records ---------------------------------------------------------------------------------------

const DevicePageRecord* CMainWnd::RecordOf(const CBrevantoUSBDevice* device) const
{
    for (const DevicePageRecord& record : pages_)
        if (record.device == device)
            return &record;
    return nullptr;
}

DevicePageRecord* CMainWnd::MutableRecordOf(const CBrevantoUSBDevice* device)
{
    for (DevicePageRecord& record : pages_)
        if (record.device == device)
            return &record;
    return nullptr;
}

DevicePageRecord* CMainWnd::RecordOfTabRow(int tableRow)
{
    for (DevicePageRecord& record : pages_)
        if (record.tabRow == tableRow)
            return &record;
    return nullptr;
}

std::vector<CBrevantoUSBDevice*> CMainWnd::DevicesOfKinds(std::initializer_list<int> kinds) const
{
    std::vector<CBrevantoUSBDevice*> devices;
    for (int kind : kinds)
        for (CBrevantoUSBDevice* device : connector_.Devices(kind))
            devices.push_back(device);
    return devices;
}

// --- tab state ------------------------------------------------------------------------------------

bool CMainWnd::TabShown(const DevicePageRecord& record) const
{
    return record.tab != nullptr && record.tab->IsTabShown();
}

bool CMainWnd::TabSelected(const DevicePageRecord& record) const
{
    return record.tab != nullptr && record.tab->IsTabSelected();
}

bool CMainWnd::TabLinked(const DevicePageRecord& record) const
{
    return TabShown(record) && record.device != nullptr && record.device->Channel().IsConnected();
}

bool CMainWnd::AnyTabLinked() const
{
    for (const DevicePageRecord& record : pages_)
        if (TabLinked(record))
            return true;
    return false;
}

void CMainWnd::ShowTab(DevicePageRecord& record, bool shown)
{
    if (record.tab != nullptr)
        record.tab->setVisible(shown);
}

CBrevantoUSBDevice* CMainWnd::GetCurrentDevice() const
{
    for (const DevicePageRecord& record : pages_)
        if (TabLinked(record) && TabSelected(record))
            return record.device;
    return nullptr;
}

void CMainWnd::ShowDevicePage(const DevicePageRecord& record)
{
    if (auto* pages = FindControl<QStackedWidget>(kPageSwitch); pages != nullptr && record.page != nullptr)
        pages->setCurrentWidget(record.page);
    const DeviceTabRow& row = kDeviceTabTable[static_cast<size_t>(record.tabRow)];
    if (auto* powers = FindControl<QStackedWidget>(Text(row.powerSwitchName));
        powers != nullptr && record.power != nullptr)
        powers->setCurrentWidget(record.power);
}

void CMainWnd::SelectRecord(DevicePageRecord& record)
{
    ShowTab(record, true);
    if (record.tab != nullptr)
        record.tab->SetTabSelected(true);
    ShowDevicePage(record);
}

bool CMainWnd::SelectAnotherLinkedTab(const DevicePageRecord* except)
{
    for (DevicePageRecord& record : pages_) {
        if (&record != except && TabLinked(record)) {
            SelectRecord(record);
            return true;
        }
    }
    return false;
}

void CMainWnd::StepDeviceSelection(int step)
{
    const int count = static_cast<int>(pages_.size());
    // A recording keeps its device in front, whichever way another would be chosen.
    if (count == 0 || recordingPanel_ != nullptr)
        return;
    int selected = -1;
    for (int i = 0; i < count; ++i)
        if (TabSelected(pages_[static_cast<size_t>(i)]))
            selected = i;
    for (int moved = 1; moved <= count; ++moved) {
        const int next = ((selected < 0 ? 0 : selected) + step * moved % count + count) % count;
        DevicePageRecord& record = pages_[static_cast<size_t>(next)];
        if (TabLinked(record)) {
            SelectRecord(record);
            SaveFrontDeviceRow(record.tabRow); // the next start opens here
            return;
        }
    }
}

void CMainWnd::UpdateNoDeviceIndicator()
{
    const bool anyLinked = AnyTabLinked();
    // The arrows step between devices: with fewer than two there is nowhere to step.
    const auto linked = std::count_if(pages_.begin(), pages_.end(),
                                      [this](const DevicePageRecord& record) { return TabLinked(record); });
    for (const QLatin1String arrow : {kPreviousDevice, kNextDevice})
        if (QWidget* button = FindControl(arrow))
            button->setVisible(linked > 1);
    if (noDeviceIndicator_ != nullptr)
        noDeviceIndicator_->setVisible(!anyLinked);
    // Without a device the status area has nothing to report: no power widget of a page left
    // behind.
    if (QWidget* power = FindControl(kPowerSwitch))
        power->setVisible(anyLinked);
    UpdateSameModeCapability();
}

// --- DeviceHost ----------------------------------------------------------------------------------------

void CMainWnd::SelectDeviceTab(CBrevantoUSBDevice& device)
{
    if (DevicePageRecord* record = MutableRecordOf(&device))
        SelectRecord(*record);
}

void CMainWnd::DeviceTabArrived(CBrevantoUSBDevice& device)
{
    DevicePageRecord* record = MutableRecordOf(&device);
    if (record == nullptr)
        return;
    int frontRow = -1;
    for (const DevicePageRecord& other : pages_)
        if (&other != record && TabLinked(other) && TabSelected(other))
            frontRow = other.tabRow;
    if (ArrivalTakesFront(record->tabRow, frontRow, SavedFrontDeviceRow()))
        SelectRecord(*record);
    else
        ShowTab(*record, true);
}

void CMainWnd::HideDeviceTab(CBrevantoUSBDevice& device)
{
    DevicePageRecord* record = MutableRecordOf(&device);
    if (record == nullptr)
        return;
    CloseSecondaryWindows();
    // A recording into the device's macro editor ends with it: its stop button goes with the page.
    if (const auto* page = qobject_cast<const CDevicePageUI*>(record->page);
        page != nullptr && recordingPanel_ != nullptr && page->BuiltMacroPanel() == recordingPanel_)
        StopMacroRecording();
    const bool wasSelected = TabSelected(*record);
    // The key-name field's capture (the hook without a recording) belongs to the page shown: it
    // ends with it, as when the wireless link drops, instead of holding the desktop's keyboard
    // until the user clicks elsewhere.
    if (wasSelected && hookInstalled_ && recordingPanel_ == nullptr)
        OnHookSwitch(false);
    ShowTab(*record, false);
    if (wasSelected)
        SelectAnotherLinkedTab(record);
}

void CMainWnd::DevicesChanged()
{
    for (const DevicePageRecord& record : pages_)
        if (record.device != nullptr)
            service_->NoteConnection(*record.device);
    UpdateNoDeviceIndicator();
    CheckDeviceAccess();
    BringToFront();
    emit devicesChanged();
}

void CMainWnd::FirstScanDone()
{
    // The first complete scan knows what is attached: time to show the window with the right
    // indicator, as an activation does.
    CheckDeviceAccess();
    OnActivation(0, 0);
}

// --- function tabs of a page ------------------------------------------------------------------------

void CMainWnd::OnFunctionTab(int tab, ui::TNotifyUI& msg)
{
    auto* button = qobject_cast<QAbstractButton*>(msg.sender.data());
    if (button != nullptr && !button->isChecked())
        return;
    CBrevantoUSBDevice* device = GetCurrentDevice();
    if (device == nullptr)
        return;
    device->ShowFunctionPage(tab);
    if (const DevicePageRecord* record = RecordOf(device); record != nullptr && record->profileBar != nullptr)
        record->profileBar->SelectTab(tab);
}

} // namespace t47

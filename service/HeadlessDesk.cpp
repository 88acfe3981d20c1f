/*
 * Builds the command line's devices and drives them on the owner loop. CreateDevicePage makes the
 * device object for a tab row, sets it up as a page, loads its profile list, gives it a widgetless
 * tab and timers, and registers it with the service. Start makes the mouse and keyboard pages and
 * the capture thread once, then runs the loop until the first scan is done and each connected
 * device has made contact. FinishWrites runs the loop until no writes are pending. Stop ends
 * discovery, then the service's strands, then each device's timers and threads.
 */
#include "service/HeadlessDesk.h"

#include "devices/CBrevantoHS6533Device.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "devices/CBrevantoMousePadDevice.h"
#include "devices/MouseSettingsBlock.h"
#include "profiles/AppFolders.h"
#include "profiles/DeviceKinds.h"
#include "profiles/ProfileList.h"
#include "service/OwnerLoop.h"
#include "transport/DeviceEntry.h"

namespace t47::service {
namespace {

// A kind with no class here gives nullptr, which CreateDevicePage passes on as no page. Only the
// mouse gets the loop as its dispatcher; the headset gets the audio library, which may be null.
std::unique_ptr<CBrevantoUSBDevice> MakeDevice(int kind, HidBackend& backend, Dispatcher& loop,
                                               AudioConfigLibrary* audioLibrary)
{
    switch (kind) {
    case kKindKeyboard:
        return std::make_unique<CBrevantoKeyboardDevice>(backend);
    case kKindMouse: {
        auto mouse = std::make_unique<CBrevantoMouseDevice>(backend);
        mouse->SetDispatcher(&loop);
        return mouse;
    }
    case kKindMousePad:
        return std::make_unique<CBrevantoMousePadDevice>(backend);
    case kKindHeadset:
        return std::make_unique<CBrevantoHS6533Device>(backend, audioLibrary);
    default:
        return nullptr;
    }
}

} // namespace

HeadlessDesk::HeadlessDesk(HidBackend& backend, OwnerLoop& loop, AudioConfigLibrary* audioLibrary)
    : backend_(backend), loop_(loop), audioLibrary_(audioLibrary), service_(loop), connector_(slots_, *this)
{
}

HeadlessDesk::~HeadlessDesk()
{
    Stop();
}

bool HeadlessDesk::Start(std::chrono::milliseconds timeout)
{
    // capture_ doubles as the started flag, so a second Start only runs the loop again, without
    // new devices or a second capture thread.
    if (!capture_) {
        // The mouse and the keyboard are known from the start, as the window's pages are: an
        // arrival through a receiver finds its device among them.
        for (int tabRow : {0, 1})
            if (CBrevantoUSBDevice* device = CreateDevicePage(tabRow))
                connector_.AddDevice(*device);
        capture_ = std::make_unique<CaptureThread>(backend_, slots_, loop_, connector_);
        capture_->Start();
    }
    // RunUntil checks the condition after every call it runs, so this returns as soon as the last
    // first contact completes.
    return loop_.RunUntil([this] { return firstScanDone_ && EveryConnectedDeviceContacted(); }, timeout);
}

bool HeadlessDesk::EveryConnectedDeviceContacted() const
{
    // Devices whose channel is not connected are skipped, so no desks, or none connected, counts
    // as contacted.
    for (const Desk& desk : desks_)
        if (desk.device->Channel().IsConnected() && !desk.timers->ContactMade())
            return false;
    return true;
}

bool HeadlessDesk::FinishWrites(std::chrono::milliseconds timeout)
{
    return loop_.RunUntil(
        [this] {
            // Each desk's service number is looked up with IdOf rather than taken from its
            // position in desks_.
            for (size_t id = 0; id < desks_.size(); ++id)
                if (service_.PendingWrites(service_.IdOf(*desks_[id].device)) != 0)
                    return false;
            return true;
        },
        timeout);
}

void HeadlessDesk::Stop()
{
    // The flag lets the destructor's Stop after an explicit one do nothing.
    if (stopped_)
        return;
    stopped_ = true;
    if (capture_)
        capture_->Stop();
    // The strands end first, so no write completion is posted after this. Each device's timers are
    // then stopped both in its timer object and in the loop, which keys them by that object's
    // address.
    service_.Stop();
    for (Desk& desk : desks_) {
        desk.timers->StopAll();
        loop_.StopTimers(desk.timers.get());
        desk.device->StopWorkerThreads();
    }
}

CBrevantoUSBDevice* HeadlessDesk::CreateDevicePage(int tabRow)
{
    // A row outside the tab table gives no page.
    if (tabRow < 0 || static_cast<size_t>(tabRow) >= kDeviceTabTable.size())
        return nullptr;
    const DeviceTabRow& row = kDeviceTabTable[static_cast<size_t>(tabRow)];
    const int kind = NormalizeDeviceKind(row.kindCode);
    Desk desk;
    desk.device = MakeDevice(kind, backend_, loop_, audioLibrary_);
    if (!desk.device)
        return nullptr;
    DevicePageSetup setup;
    setup.pageLayoutPath = std::string(kDevicePageTable[static_cast<size_t>(tabRow)].pageLayout);
    setup.owner = this;
    ConfigureDevicePage(*desk.device, tabRow, setup);
    desk.profiles = std::make_unique<ProfileList>();
    desk.profiles->SetDeviceKind(kind);
    desk.profiles->SetFolders(DeviceFolder(row.kindName), DefaultProfilePath(row.kindName));
    desk.profiles->LoadProfileList();
    // The device starts on the profile its list holds as current, named by that profile's UUID.
    desk.device->SetProfileName(desk.profiles->GetCurrentProfileUUID());
    desk.tab = std::make_unique<Tab>();
    desk.timers = std::make_unique<DeviceTabTimers>(loop_, *desk.device, *desk.tab);
    desk.device->SetTab(desk.timers.get());
    // The pointer is taken before the move; the device stays where it is on the heap. The service
    // is given the list through desks_.back(), because desk has been moved from.
    CBrevantoUSBDevice* device = desk.device.get();
    desks_.push_back(std::move(desk));
    service_.AddDevice(*device, *desks_.back().profiles);
    return device;
}

// No tab is ever on screen, so selecting or hiding one has nothing to do.
void HeadlessDesk::SelectDeviceTab(CBrevantoUSBDevice&) {}

void HeadlessDesk::HideDeviceTab(CBrevantoUSBDevice&) {}

void HeadlessDesk::DevicesChanged()
{
    // Every desk is reported, connected or not; NoteConnection raises an event only when that
    // differs from what the service last saw.
    for (Desk& desk : desks_)
        service_.NoteConnection(*desk.device);
}

void HeadlessDesk::SendOwnerMessage(int message, intptr_t wParam, intptr_t)
{
    // Only first contact is handled; every other owner message is ignored.
    if (message != message::kFirstContact)
        return;
    // Without a screen the mouse keeps the screen size its own settings block holds, so that a
    // write from here changes nothing the window set.
    for (Desk& desk : desks_)
        if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(desk.device.get());
            mouse != nullptr && mouse->TableRow() == wParam) {
            const auto raw = mouse->RawSettings();
            const MouseSettingsBlock block = MouseSettingsBlock::Parse(raw);
            mouse->SetScreenSize(block.screenWidth, block.screenHeight);
        }
}

} // namespace t47::service

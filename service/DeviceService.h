#pragma once
// The device service: the one place where what a user can do to a device is carried out, with
// its checks, whoever asks (the window, the command line, the session bus, an outside lighting
// program). It holds the devices discovery connects with their profile lists, answers each request
// with a Result, tells every front end what changed (ServiceEvent) and sends every device's
// writes through that device's strand, so that the thread that asked never waits on a device.
//
// Threads and locks:
//  - Every operation, AddDevice, Subscribe and the listeners run on the owner thread, the thread
//    whose dispatcher the service was given (the window's UI thread; a command line's main
//    thread). The service's own state has no lock: only the owner thread touches it.
//  - A device's writes are prepared on the owner thread from its working copies (DeviceWrite) and
//    transferred on its strand (DeviceStrand), one part at a time in the order they were queued;
//    each part's completion comes back to the owner thread through the dispatcher, which then
//    starts the next. A transfer touches nothing but the device's command channel, whose transfer
//    lock keeps it apart from transfers the owner thread still makes itself.
//  - Stop (and the destructor) ends the strands; no completion arrives after it. The devices and
//    profile lists given to AddDevice must outlive the service or its Stop.

#include "devices/DeviceWrite.h"
#include "devices/KeyboardFactoryKeys.h"
#include "profiles/ProfileRecords.h"
#include "service/ServiceEvents.h"
#include "service/ServiceResult.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

class CBrevantoUSBDevice;
class Dispatcher;
class ProfileList;

namespace service {

class DeviceStrand;

/// One connected device as a front end lists it.
struct DeviceSummary
{
    int id = -1;              ///< the device's number in the service (stable while the program runs)
    int kind = 0;             ///< 1 keyboard, 2 mouse, 3 mouse pad, 7 headset
    std::string kindWord;     ///< "keyboard", "mouse", "pad", "headset"
    std::string name;         ///< what the user calls it
    std::string link;         ///< "wired" or "receiver"
    std::string path;         ///< the command collection's path
    uint16_t firmware = 0;    ///< release number of the USB interface; 0 unknown
    std::string profile;      ///< the active profile's name
    std::vector<std::string> supports; ///< "profiles", "lighting", "keys", "macros", "dpi", "rate", …
};

struct ProfileSummary
{
    std::string name;
    bool active = false;
};

/// A change of the lighting; what is not given stays as it is.
struct LightRequest
{
    std::optional<int> mode;
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<int> direction;
    std::optional<std::array<uint8_t, 3>> colour;
    std::optional<bool> multiColour;
};

/// What an effect of a device offers, for front ends that list effects.
struct EffectInfo
{
    int mode = 0;
    std::string nameKey; ///< language key of the effect's name
    bool brightness = false;
    bool speed = false;
    bool direction = false;
    bool colour = false;
    bool multiColour = false;
};

/// One key or button of a keyboard or mouse: its place in the key table and what it does.
struct KeyState
{
    int index = 0;
    KeyCode current;
    KeyCode defaults;
};

class DeviceService
{
  public:
    static constexpr int kLevels = 4;          ///< brightness and speed run 0–4 on every device
    static constexpr size_t kLongestProfileName = 32;

    explicit DeviceService(Dispatcher& owner);
    ~DeviceService();
    DeviceService(const DeviceService&) = delete;
    DeviceService& operator=(const DeviceService&) = delete;

    // --- devices ------------------------------------------------------------------------------
    /// Registers a device with its profile list (both outlive the service); returns its number.
    /// Registering it again returns the number it has.
    int AddDevice(CBrevantoUSBDevice& device, ProfileList& profiles);
    /// Discovery connected or lost a registered device: raises DeviceAdded / DeviceRemoved when
    /// that changes what the service last saw. A lost device's queued writes are dropped.
    void NoteConnection(CBrevantoUSBDevice& device);
    /// The connected devices in number order.
    std::vector<DeviceSummary> Devices() const;
    Answer<DeviceSummary> Describe(int id) const;
    /// A device by number, kind word ("keyboard", "mouse", "pad", "headset"), part of its name or
    /// its path; an empty selector fits when exactly one device is connected.
    Answer<int> Find(std::string_view selector) const;
    /// The device object of a number, nullptr when none (owner thread only).
    CBrevantoUSBDevice* DeviceOf(int id) const;
    /// The number of a device object, -1 when it is not registered.
    int IdOf(const CBrevantoUSBDevice& device) const;

    // --- change events ---------------------------------------------------------------------------
    int Subscribe(ServiceListener listener);
    void Unsubscribe(int subscription);

    // --- profiles ------------------------------------------------------------------------------
    Answer<std::vector<ProfileSummary>> Profiles(int id) const;
    /// Puts the device on the named profile: loads it, shows it and writes it whole.
    Result UseProfile(int id, std::string_view name, int origin);
    /// Puts the device on the profile its list has selected (after a change of the list's
    /// selection by its own view): loads it, shows it and writes it whole.
    Result RunSelectedProfile(int id, int origin);
    Result NewProfile(int id, std::string_view name, int origin);
    Result CopyProfile(int id, std::string_view name, std::string_view newName, int origin);
    Result RenameProfile(int id, std::string_view name, std::string_view newName, int origin);
    /// Never the last profile; deleting the running one puts the device on the one before it.
    Result DeleteProfile(int id, std::string_view name, int origin);
    Result ExportProfile(int id, std::string_view name, const std::filesystem::path& file) const;
    Result ImportProfile(int id, const std::filesystem::path& file, int origin);
    /// The running profile back to the factory profile (keeping its name), shown and written.
    Result ResetProfile(int id, int origin);

    // --- lighting -------------------------------------------------------------------------------
    Answer<LightSetting> Lighting(int id) const;
    /// The effects the device offers, in mode order.
    Answer<std::vector<EffectInfo>> Effects(int id) const;
    /// Checks the request against what the effect uses and the ranges, then stores, shows and
    /// writes it. Parameters the effect does not use, an effect the device does not offer and
    /// values out of range are refused with nothing changed.
    Result SetLighting(int id, const LightRequest& request, int origin);

    // --- mouse ------------------------------------------------------------------------------------
    /// The stages' DPIs (0 for a stage that is off) and the active stage.
    struct DpiState
    {
        std::vector<int> stages;
        int active = 0;
        int lowest = 0;  ///< lowest DPI the mouse takes
        int highest = 0; ///< highest DPI the mouse takes
        int step = 0;    ///< the mouse takes multiples of this
    };
    Answer<DpiState> Dpi(int id) const;
    /// The active stage's DPI, rounded to the mouse's step; the rounded value is the answer.
    Answer<int> SetDpi(int id, int dpi, int origin);
    /// The stages in order (at least one, at most the mouse's count); the rest are switched off.
    Result SetDpiStages(int id, const std::vector<int>& dpis, int origin);
    /// Report rate in Hz.
    Answer<int> ReportRate(int id) const;
    Result SetReportRate(int id, int hertz, int origin);
    /// The four recoil files as the mouse's shoot image, through the strand.
    Result SendRecoil(int id, int origin);

    // --- keys (ServiceKeys.cpp) -----------------------------------------------------------------
    /// The keys the device's picture shows, in table order (keyboard and mouse).
    Answer<std::vector<KeyState>> Keys(int id) const;
    /// The names of the macros keys can play, in the order a macro function counts them.
    Answer<std::vector<std::string>> MacroNames(int id) const;
    /// Gives a key a function; a function of a kind the device does not offer, a macro that does
    /// not exist, or taking the mouse's last left button away is refused with nothing changed.
    Result SetKey(int id, int index, KeyCode code, int origin);
    /// The key's factory function back.
    Result DefaultKey(int id, int index, int origin);

    // --- writes --------------------------------------------------------------------------------
    /// Writes the device's settings, macro image and key table through its strand, in that
    /// order (the key table refers to the image's positions). A newer profile write of the same
    /// device drops the parts of an older one not yet started. Returns the batch number.
    uint64_t WriteProfile(int id, int origin);
    /// Parts queued or under way for the device.
    size_t PendingWrites(int id) const;
    /// Waits until the device's strand is idle, then runs the completions posted meanwhile as
    /// far as `pump` lets the owner thread run them (tests and benchmarks).
    void DrainStrand(int id);
    /// Ends every strand; queued writes are dropped.
    void Stop();

  private:
    struct WritePart
    {
        uint64_t batch = 0;
        std::string what;
        DeviceWrite write;
        int success = 1; ///< the result that means written
        int origin = 0;
    };
    struct Entry
    {
        CBrevantoUSBDevice* device = nullptr;
        ProfileList* profiles = nullptr;
        std::unique_ptr<DeviceStrand> strand;
        std::deque<WritePart> queue;
        bool partRunning = false;
        bool connected = false;
        uint64_t profileBatch = 0; ///< the latest profile write
        struct Batch
        {
            size_t done = 0;
            size_t total = 0;
            bool wholeProfile = false;
        };
        std::map<uint64_t, Batch> batches;
    };

    Entry* EntryOf(int id);
    const Entry* EntryOf(int id) const;
    /// The entry of a connected device, or the reason there is none.
    Answer<Entry*> Connected(int id);
    Answer<const Entry*> Connected(int id) const;
    DeviceSummary Summarise(int id, const Entry& entry) const;
    void Emit(ServiceEvent event);
    uint64_t Queue(int id, std::vector<WritePart> parts, bool wholeProfile = false);
    void StartNextPart(int id);
    void PartFinished(int id, WritePart part, int result);
    void SwitchToSelectedProfile(int id, int origin);
    Answer<int> PositionOf(const Entry& entry, std::string_view name) const;
    Result CheckNewName(const Entry& entry, std::string_view name) const;
    void ProfilesChanged(int id, int origin);
    void SettingChanged(int id, const char* what, int origin);
    Result ApplyDpiStages(int id, Entry& entry, const std::vector<DpiStage>& stages, int origin);

    Dispatcher& owner_;
    std::vector<Entry> entries_;
    std::map<int, ServiceListener> listeners_;
    int nextSubscription_ = 1;
    uint64_t nextBatch_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); ///< for completions posted from strands
};

} // namespace service
} // namespace t47

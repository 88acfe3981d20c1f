// The nouns of t47ctl. Each command function checks its arguments before it asks the service,
// so wrong usage never reaches a device, and prints only after the service agreed.

#include "ctl/Commands.h"

#include "ctl/CommandContext.h"
#include "ctl/Target.h"

#include <json/json.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

namespace t47::ctl {

using service::Outcome;

// Maps each service outcome to the process exit code. BadInput shares the usage code with argument
// errors found locally.
int ExitCodeOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return kExitDone;
    case Outcome::DeviceFailed:
        return kExitDeviceFailed;
    case Outcome::BadInput:
        return kExitUsage;
    case Outcome::NotSupported:
        return kExitNotSupported;
    case Outcome::NoDevice:
        return kExitNoDevice;
    }
    // Reached only for a value outside the listed enumerators.
    return kExitDeviceFailed;
}

namespace {

// Accepts three spellings for each state, so "on", "1" and "true" all give true; any other text,
// including uppercase, is rejected.
std::optional<bool> ParseOnOff(std::string_view text)
{
    if (text == "on" || text == "1" || text == "true")
        return true;
    if (text == "off" || text == "0" || text == "false")
        return false;
    return std::nullopt;
}

// Takes "#ff8000" or "ff8000" and reads three two-digit hex pairs, giving 255, 128 and 0. Any
// other length, or a pair that is not two hex digits, gives nullopt.
std::optional<std::array<uint8_t, 3>> ParseColour(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    std::array<uint8_t, 3> colour{};
    for (size_t part = 0; part < 3; ++part) {
        unsigned value = 0;
        const char* begin = text.data() + part * 2;
        // The end check rejects a pair where only the first character is a hex digit, such as
        // "f-".
        const auto [end, error] = std::from_chars(begin, begin + 2, value, 16);
        if (error != std::errc() || end != begin + 2)
            return std::nullopt;
        colour[part] = static_cast<uint8_t>(value);
    }
    return colour;
}

std::string ColourText(uint8_t red, uint8_t green, uint8_t blue)
{
    // Eight bytes hold six hex digits plus the terminating NUL.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", red, green, blue);
    return text;
}

Json::Value DeviceJson(const service::DeviceSummary& device)
{
    Json::Value value;
    value["id"] = device.id;
    value["kind"] = device.kindWord;
    value["name"] = device.name;
    value["link"] = device.link;
    value["path"] = device.path;
    value["firmware"] = device.firmware;
    value["profile"] = device.profile;
    // Set explicitly so that a device with no features still prints "supports": [] rather than
    // null.
    value["supports"] = Json::arrayValue;
    for (const std::string& what : device.supports)
        value["supports"].append(what);
    return value;
}

std::string FirmwareText(uint16_t firmware)
{
    // Zero means the firmware version was never read, so it is shown as a word.
    if (firmware == 0)
        return "unknown";
    char text[16];
    // The high byte is the major version and the low byte the minor version in two hex digits, so
    // 0x0105 prints "1.05".
    std::snprintf(text, sizeof text, "%x.%02x", firmware >> 8, firmware & 0xFF);
    return text;
}

// --- list, info -------------------------------------------------------------------------------------

int List(Context& c)
{
    if (!c.ArgCount(0))
        return c.Usage("list takes no arguments");
    // List covers every device, so RunCommand calls it before any device is looked up.
    const std::vector<service::DeviceSummary> devices = c.target.Devices();
    if (c.call.json) {
        Json::Value all = Json::arrayValue;
        for (const service::DeviceSummary& device : devices)
            all.append(DeviceJson(device));
        c.Json(all);
    } else {
        for (const service::DeviceSummary& device : devices)
            c.out << device.id << "  " << device.kindWord << "  " << device.name << "  (" << device.link
                  << ")  profile: " << device.profile << "\n";
        // This line is printed only in text mode; JSON output prints an empty array instead.
        if (devices.empty())
            c.out << "no device is connected\n";
    }
    return kExitDone;
}

int Info(Context& c)
{
    if (!c.ArgCount(0))
        return c.Usage("info takes no arguments");
    // c.device was already resolved by RunCommand, so this asks about one device only.
    const Answer<service::DeviceSummary> device = c.target.Describe(c.device);
    if (!device.Ok())
        return c.Fail(device.result);
    if (c.call.json) {
        c.Json(DeviceJson(device.value));
        return kExitDone;
    }
    const service::DeviceSummary& d = device.value;
    c.out << "device:   " << d.id << "\nkind:     " << d.kindWord << "\nname:     " << d.name << "\nlink:     " << d.link
          << "\npath:     " << d.path << "\nfirmware: " << FirmwareText(d.firmware) << "\nprofile:  " << d.profile
          << "\nsupports:";
    for (const std::string& what : d.supports)
        c.out << " " << what;
    c.out << "\n";
    return kExitDone;
}

// --- profile -----------------------------------------------------------------------------------------

int Profile(Context& c)
{
    const std::string& verb = c.call.verb;
    const std::vector<std::string>& a = c.call.args;
    // Gives the exact argument count of each verb, checked before any service call. A verb missing
    // from this table makes at throw std::out_of_range.
    static const std::map<std::string, size_t> kArgs = {{"list", 0},   {"get", 0},    {"use", 1},
                                                         {"new", 1},    {"copy", 2},   {"rename", 2},
                                                         {"delete", 1}, {"export", 2}, {"import", 1},
                                                         {"reset", 0}};
    // For example, "copy" with one argument fails with "profile copy takes 2 arguments".
    const size_t wanted = kArgs.at(verb);
    if (a.size() != wanted)
        return c.Usage("profile " + verb + " takes " + std::to_string(wanted) + " argument" +
                       (wanted == 1 ? "" : "s") + " (see t47ctl profile --help)");
    if (verb == "list" || verb == "get") {
        const Answer<std::vector<service::ProfileSummary>> profiles = c.target.Profiles(c.device);
        if (!profiles.Ok())
            return c.Fail(profiles.result);
        // "get" reuses the list call and prints the first profile marked active.
        if (verb == "get") {
            for (const service::ProfileSummary& profile : profiles.value)
                if (profile.active) {
                    if (c.call.json) {
                        Json::Value value;
                        value["name"] = profile.name;
                        c.Json(value);
                    } else {
                        c.out << profile.name << "\n";
                    }
                    return kExitDone;
                }
            // An empty list, or a list with no active entry, ends with the device-failed code.
            return c.Fail(kExitDeviceFailed, "the device runs no profile");
        }
        if (c.call.json) {
            Json::Value all = Json::arrayValue;
            for (const service::ProfileSummary& profile : profiles.value) {
                Json::Value value;
                value["name"] = profile.name;
                value["active"] = profile.active;
                all.append(value);
            }
            c.Json(all);
        } else {
            for (const service::ProfileSummary& profile : profiles.value)
                c.out << (profile.active ? "* " : "  ") << profile.name << "\n";
        }
        return kExitDone;
    }
    // Each remaining verb makes exactly one change call, so a single result covers them all.
    Result result;
    if (verb == "use")
        result = c.target.UseProfile(c.device, a[0]);
    else if (verb == "new")
        result = c.target.NewProfile(c.device, a[0]);
    else if (verb == "copy")
        result = c.target.CopyProfile(c.device, a[0], a[1]);
    else if (verb == "rename")
        result = c.target.RenameProfile(c.device, a[0], a[1]);
    else if (verb == "delete")
        result = c.target.DeleteProfile(c.device, a[0]);
    else if (verb == "export")
        result = c.target.ExportProfile(c.device, a[0], std::filesystem::absolute(a[1]));
    else if (verb == "import")
        result = c.target.ImportProfile(c.device, std::filesystem::absolute(a[0]));
    else
        result = c.target.ResetProfile(c.device);
    if (!result.Ok())
        return c.Fail(result);
    // Export is the one changing verb that returns without waiting on Finish; the others wait
    // until the change reaches the device.
    return verb == "export" ? kExitDone : c.Finish();
}

// --- light --------------------------------------------------------------------------------------------

Json::Value EffectJson(const service::EffectInfo& effect, const LanguageText& language)
{
    Json::Value value;
    // The effect's word is taken from the window's text, so the name printed here is the same one
    // LightSet accepts.
    value["effect"] = WordOf(language.Text(effect.nameKey));
    value["mode"] = effect.mode;
    value["brightness"] = effect.brightness;
    value["speed"] = effect.speed;
    value["direction"] = effect.direction;
    value["colour"] = effect.colour;
    value["rainbow"] = effect.multiColour;
    return value;
}

int LightGet(Context& c, const std::vector<service::EffectInfo>& effects)
{
    const Answer<LightSetting> light = c.target.Lighting(c.device);
    if (!light.Ok())
        return c.Fail(light.result);
    const LightSetting& l = light.value;
    // The mode number is the fallback when no effect of this device has that mode, so an unknown
    // mode 7 prints "7 (7)".
    std::string effect = std::to_string(l.mode);
    for (const service::EffectInfo& info : effects)
        if (info.mode == l.mode)
            effect = WordOf(c.language.Text(info.nameKey));
    const std::string colour = ColourText(l.red, l.green, l.blue);
    if (c.call.json) {
        Json::Value value;
        value["effect"] = effect;
        value["mode"] = l.mode;
        value["brightness"] = l.brightness;
        value["speed"] = l.speed;
        value["direction"] = l.direction;
        value["colour"] = colour;
        // multiColor is a number in the setting but is reported as a boolean: any non-zero value
        // means rainbow.
        value["rainbow"] = l.multiColor != 0;
        c.Json(value);
    } else {
        // The fields are cast to int so that byte-sized values print as numbers rather than
        // characters.
        c.out << "effect:     " << effect << " (" << int(l.mode) << ")\nbrightness: " << int(l.brightness)
              << "\nspeed:      " << int(l.speed) << "\ndirection:  " << int(l.direction) << "\ncolour:     " << colour
              << (l.multiColor != 0 ? " (rainbow)" : "") << "\n";
    }
    return kExitDone;
}

int LightEffects(Context& c, const std::vector<service::EffectInfo>& effects)
{
    if (c.call.json) {
        Json::Value all = Json::arrayValue;
        for (const service::EffectInfo& effect : effects)
            all.append(EffectJson(effect, c.language));
        c.Json(all);
        return kExitDone;
    }
    for (const service::EffectInfo& effect : effects) {
        c.out << WordOf(c.language.Text(effect.nameKey)) << " (" << effect.mode << "):";
        // Only the settings this effect uses are listed; for example, an effect using only
        // brightness prints "… (3): brightness".
        for (const auto& [uses, name] : {std::pair{effect.brightness, "brightness"}, {effect.speed, "speed"},
                                         {effect.direction, "direction"}, {effect.colour, "colour"},
                                         {effect.multiColour, "rainbow"}})
            if (uses)
                c.out << " " << name;
        c.out << "\n";
    }
    return kExitDone;
}

int LightSet(Context& c, const std::vector<service::EffectInfo>& effects)
{
    const std::vector<std::string>& a = c.call.args;
    if (a.empty())
        return c.Usage("light set needs an effect (see t47ctl light effects)");
    service::LightRequest request;
    // The effect matches either by its word or by its mode number, so "3" works for any device
    // with mode 3. When several match, the last one wins.
    for (const service::EffectInfo& effect : effects)
        if (WordOf(c.language.Text(effect.nameKey)) == WordOf(a[0]) || std::to_string(effect.mode) == a[0])
            request.mode = effect.mode;
    // request.mode stays empty only when nothing matched, which ends the command before any option
    // is read.
    if (!request.mode)
        return c.Usage("unknown effect \"" + a[0] + "\" for this device (see t47ctl light effects)");
    // Options come as pairs after the effect, for example "wave --speed 3 --colour 00ff00"; a
    // repeated option overwrites the earlier value.
    for (size_t at = 1; at < a.size(); at += 2) {
        const std::string& option = a[at];
        // This catches a trailing option without a value, such as "wave --speed".
        if (at + 1 >= a.size())
            return c.Usage(option + " needs a value");
        const std::string& value = a[at + 1];
        if (option == "--colour" || option == "--color") {
            request.colour = ParseColour(value);
            if (!request.colour)
                return c.Usage("\"" + value + "\" is no colour: give RRGGBB in hex");
        } else if (option == "--rainbow") {
            request.multiColour = ParseOnOff(value);
            if (!request.multiColour)
                return c.Usage("--rainbow takes on or off");
        } else if (option == "--speed" || option == "--brightness" || option == "--direction") {
            // Only the form of the number is checked; its range is left to the service, whose
            // BadInput answer becomes a usage exit.
            const std::optional<int> number = ParseInt(value);
            if (!number)
                return c.Usage("\"" + value + "\" is no number for " + option);
            (option == "--speed" ? request.speed : option == "--brightness" ? request.brightness : request.direction) =
                number;
        } else {
            return c.Usage("unknown option " + option + " for light set");
        }
    }
    // Settings that were not given stay empty in the request.
    const Result result = c.target.SetLighting(c.device, request);
    return result.Ok() ? c.Finish() : c.Fail(result);
}

int Light(Context& c)
{
    // Only "set" takes arguments; LightSet checks them itself.
    if (c.call.verb != "set" && !c.ArgCount(0))
        return c.Usage("light " + c.call.verb + " takes no arguments");
    // Every verb needs the effect list first: get uses it to name the mode, effects prints it, and
    // set resolves the name.
    const Answer<std::vector<service::EffectInfo>> effects = c.target.Effects(c.device);
    if (!effects.Ok())
        return c.Fail(effects.result);
    if (c.call.verb == "get")
        return LightGet(c, effects.value);
    if (c.call.verb == "effects")
        return LightEffects(c, effects.value);
    return LightSet(c, effects.value);
}

// --- dpi, rate ----------------------------------------------------------------------------------------

int Dpi(Context& c)
{
    const std::vector<std::string>& a = c.call.args;
    if (c.call.verb == "get") {
        if (!a.empty())
            return c.Usage("dpi get takes no arguments");
        const Answer<service::DeviceService::DpiState> dpi = c.target.Dpi(c.device);
        if (!dpi.Ok())
            return c.Fail(dpi.result);
        const auto& s = dpi.value;
        // An active index of -1, or one past the stage list, reports 0 DPI instead of indexing out
        // of range.
        const int active = s.active >= 0 && static_cast<size_t>(s.active) < s.stages.size()
                               ? s.stages[static_cast<size_t>(s.active)]
                               : 0;
        if (c.call.json) {
            Json::Value value;
            value["dpi"] = active;
            // The stage is shown counting from one, so index 0 prints as stage 1.
            value["stage"] = s.active + 1;
            value["stages"] = Json::arrayValue;
            for (int stage : s.stages)
                value["stages"].append(stage);
            value["lowest"] = s.lowest;
            value["highest"] = s.highest;
            value["step"] = s.step;
            c.Json(value);
        } else {
            c.out << "dpi:    " << active << " (stage " << s.active + 1 << ")\nstages:";
            // A stage of 0 is shown as "off".
            for (int stage : s.stages)
                c.out << " " << (stage == 0 ? std::string("off") : std::to_string(stage));
            c.out << "\nrange:  " << s.lowest << "-" << s.highest << " in steps of " << s.step << "\n";
        }
        return kExitDone;
    }
    // "set" takes one DPI; the other verb takes one comma-separated list of stages.
    if (a.size() != 1)
        return c.Usage("dpi " + c.call.verb + " takes one argument (see t47ctl dpi --help)");
    if (c.call.verb == "set") {
        const std::optional<int> dpi = ParseInt(a[0]);
        if (!dpi)
            return c.Usage("\"" + a[0] + "\" is no DPI");
        const Answer<int> set = c.target.SetDpi(c.device, *dpi);
        if (!set.Ok())
            return c.Fail(set.result);
        // The command waits for the device before printing, so no value is shown for a change that
        // failed to finish.
        if (const int finished = c.Finish(); finished != kExitDone)
            return finished;
        if (c.call.json) {
            Json::Value value;
            value["dpi"] = set.value;
            c.Json(value);
        } else if (set.value != *dpi) {
            c.out << "the mouse takes steps of its own: it got " << set.value << " DPI\n";
        }
        return kExitDone;
    }
    std::vector<int> stages;
    std::string_view list = a[0];
    // Splits "400,800,1600" into 400, 800 and 1600. An empty part, as in "400,,800", fails
    // ParseInt.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view part = list.substr(0, comma);
        const std::optional<int> dpi = ParseInt(part);
        if (!dpi)
            return c.Usage("\"" + std::string(part) + "\" is no DPI");
        stages.push_back(*dpi);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // Here the comma was found but nothing follows it, as in "400,"; without this check the
        // loop would simply end and accept it.
        if (comma != std::string_view::npos && list.empty())
            return c.Usage("a DPI is missing after the last comma");
    }
    const Result result = c.target.SetDpiStages(c.device, stages);
    return result.Ok() ? c.Finish() : c.Fail(result);
}

int Rate(Context& c)
{
    const std::vector<std::string>& a = c.call.args;
    if (c.call.verb == "get") {
        if (!a.empty())
            return c.Usage("rate get takes no arguments");
        const Answer<int> rate = c.target.ReportRate(c.device);
        if (!rate.Ok())
            return c.Fail(rate.result);
        if (c.call.json) {
            Json::Value value;
            value["hz"] = rate.value;
            c.Json(value);
        } else {
            c.out << rate.value << " Hz\n";
        }
        return kExitDone;
    }
    // The listed rates are only text for the usage message; the value itself is checked by the
    // service.
    if (a.size() != 1)
        return c.Usage("rate set takes one argument: 125, 250, 500, 1000 or 2000");
    const std::optional<int> hertz = ParseInt(a[0]);
    if (!hertz)
        return c.Usage("\"" + a[0] + "\" is no report rate");
    const Result result = c.target.SetReportRate(c.device, *hertz);
    return result.Ok() ? c.Finish() : c.Fail(result);
}

// --- watch -------------------------------------------------------------------------------------------

std::string_view EventWord(service::ServiceEvent::Kind kind)
{
    using Kind = service::ServiceEvent::Kind;
    // Each kind maps to a fixed word, and the same word is used in both text and JSON output.
    switch (kind) {
    case Kind::DeviceAdded:
        return "device-added";
    case Kind::DeviceRemoved:
        return "device-removed";
    case Kind::ProfileChanged:
        return "profile-changed";
    case Kind::ProfilesChanged:
        return "profiles-changed";
    case Kind::SettingChanged:
        return "setting-changed";
    case Kind::WriteProgress:
        return "write-progress";
    case Kind::WriteFailed:
        return "write-failed";
    }
    // Reached only for a value outside the listed kinds.
    return "unknown";
}

std::string_view OriginWord(int origin)
{
    static constexpr std::string_view kWords[] = {"device", "window", "command-line", "bus", "sdk"};
    // Indexes 0 to 4 map to the five words; any other origin prints "unknown".
    return origin >= 0 && origin < 5 ? kWords[origin] : "unknown";
}

int Watch(Context& c)
{
    if (!c.ArgCount(0))
        return c.Usage("watch takes no arguments");
    // The callback runs once per event while Target::Watch keeps running, and it captures the
    // context by reference for that time.
    c.target.Watch([&c](const service::ServiceEvent& event) {
        if (c.call.json) {
            Json::Value value;
            value["event"] = std::string(EventWord(event.kind));
            value["device"] = event.device;
            value["what"] = event.what;
            value["done"] = static_cast<Json::UInt64>(event.done);
            value["total"] = static_cast<Json::UInt64>(event.total);
            value["origin"] = std::string(OriginWord(event.origin));
            c.Json(value);
        } else {
            c.out << EventWord(event.kind) << " device " << event.device;
            if (!event.what.empty())
                c.out << " " << event.what;
            if (event.kind == service::ServiceEvent::Kind::WriteProgress)
                c.out << " " << event.done << "/" << event.total;
            c.out << " (" << OriginWord(event.origin) << ")\n";
        }
        // Each event is flushed at once, so a reader of piped output sees it as soon as it
        // arrives.
        c.out.flush();
        // The callback returns false once the output stream has failed.
        return static_cast<bool>(c.out);
    });
    return kExitDone;
}

} // namespace

// Dispatches one parsed command to its noun's function with a fresh Context and returns the exit
// code.
int RunCommand(const Invocation& call, Target& target, const LanguageText& language, std::ostream& out,
               std::ostream& err)
{
    Context c{call, target, language, out, err};
    // Help is answered before any device is looked up, so it works with no device connected.
    if (call.help) {
        out << HelpText(call.noun);
        return kExitDone;
    }
    // list and watch are about all devices, so they run before a device is chosen.
    if (call.noun == "list")
        return List(c);
    if (call.noun == "watch")
        return Watch(c);
    // Every later noun works on one device; a failed lookup ends the command with the outcome's
    // exit code.
    const Answer<int> device = target.Find(call.device);
    if (!device.Ok())
        return c.Fail(device.result);
    c.device = device.value;
    if (call.noun == "info")
        return Info(c);
    if (call.noun == "profile")
        return Profile(c);
    if (call.noun == "light")
        return Light(c);
    if (call.noun == "key")
        return Key(c);
    if (call.noun == "dpi")
        return Dpi(c);
    if (call.noun == "rate")
        return Rate(c);
    // Any noun not matched above is rejected as usage after the device lookup has already run.
    return c.Usage("unknown command \"" + call.noun + "\"");
}

} // namespace t47::ctl

// t47ctl's way to the running program over the session bus (QtDBus): each request of a Target is
// one call of org.t47.Configurator; a D-Bus error comes back as the Result its name stands for.

#include "ctl/BusNames.h"
#include "ctl/RunningProgram.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QObject>

#include <set>

namespace t47::ctl {
namespace {

using service::Outcome;

/// Long enough for a whole profile to be written over a receiver.
constexpr int kWriteWaitMs = 30000;

// Passes the explicit length, so the view needs no terminating NUL.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A dictionary that comes off the bus inside a variant is still a QDBusArgument and must be
// demarshalled; a plain QVariantMap is converted directly.
QVariantMap MapOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Accepts an int array ("ai") as it is, and a variant array ("av") by converting each item with
// toInt. Any other bus signature gives an empty list; a value that is not a bus argument is read
// with toList.
QList<int> IntsOf(const QVariant& value)
{
    QVariantList items = value.toList();
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("ai"))
            return qdbus_cast<QList<int>>(argument);
        if (argument.currentSignature() != QLatin1String("av"))
            return {};
        items = qdbus_cast<QVariantList>(argument);
    }
    QList<int> ints;
    for (const QVariant& item : items)
        ints << item.toInt();
    return ints;
}

// Each Target request becomes one blocking method call on the program's interface. The only state
// is the set of devices that write calls went to, which Finish uses.
class BusTarget final : public Target
{
  public:
    /// The calls come back as messages: the first argument is the answer.
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {}, int timeoutMs = -1)
    {
        // Finish waits only for the devices a change went to.
        static const QStringList kWrites = {"UseProfile", "NewProfile", "CopyProfile", "RenameProfile",
                                            "DeleteProfile", "ImportProfile", "ResetProfile", "SetLighting",
                                            "SetDpi", "SetDpiStages", "SetReportRate", "SetKey", "DefaultKey"};
        // The first argument of every write method is the device id. It is noted before the call
        // is made, whatever the call's outcome.
        if (kWrites.contains(method) && !arguments.isEmpty())
            changed_.insert(arguments.front().toInt());
        QDBusMessage call = QDBusMessage::createMethodCall(busnames::kService, busnames::kPath, busnames::kInterface, method);
        call.setArguments(arguments);
        // QDBus::Block waits for the reply without running an event loop; a timeout of -1 uses the
        // bus's default wait.
        return QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    }
    // A reply that is not an error counts as done. The error name is mapped to an outcome by
    // OutcomeOf.
    static Result ResultOf(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ErrorMessage)
            return Result::Done();
        const std::string name = reply.errorName().toStdString();
        std::string reason = reply.errorMessage().toStdString();
        // rfind at position 0 tests whether the name starts with the prefix. Errors outside
        // "org.t47.", such as the bus's own no-reply errors, get the extra explanation.
        if (name.rfind("org.t47.", 0) != 0)
            reason = "the running program did not answer: " + reason;
        return Result::Fail(busnames::OutcomeOf(name), reason);
    }
    // An error reply is passed on unchanged. A successful reply with no arguments becomes
    // DeviceFailed; otherwise the first argument is converted.
    template <typename T> static Answer<T> First(const QDBusMessage& reply, T (*convert)(const QVariant&))
    {
        const Result result = ResultOf(reply);
        if (!result.Ok() || reply.arguments().isEmpty())
            return {result.Ok() ? Result::Fail(Outcome::DeviceFailed, "the running program gave no answer") : result};
        return {result, convert(reply.arguments().front())};
    }

    // Missing keys give zero or empty fields, and a kind word missing from the table gives kind 0.
    static service::DeviceSummary SummaryOf(const QVariantMap& map)
    {
        service::DeviceSummary device;
        device.id = map.value("id").toInt();
        device.kindWord = map.value("kind").toString().toStdString();
        static const std::map<std::string, int> kKinds = {{"keyboard", 1}, {"mouse", 2}, {"pad", 3}, {"headset", 7}};
        device.kind = kKinds.count(device.kindWord) ? kKinds.at(device.kindWord) : 0;
        device.name = map.value("name").toString().toStdString();
        device.link = map.value("link").toString().toStdString();
        device.path = map.value("path").toString().toStdString();
        device.firmware = uint16_t(map.value("firmware").toUInt());
        device.profile = map.value("profile").toString().toStdString();
        for (const QString& what : map.value("supports").toStringList())
            device.supports.push_back(what.toStdString());
        return device;
    }

    // One Describe call per id; a device whose Describe fails is left out, and a failed "Devices"
    // call gives an empty list.
    std::vector<service::DeviceSummary> Devices() override
    {
        std::vector<service::DeviceSummary> devices;
        const QDBusMessage ids = Call("Devices");
        if (ids.type() == QDBusMessage::ErrorMessage || ids.arguments().isEmpty())
            return devices;
        for (int id : IntsOf(ids.arguments().front()))
            if (const Answer<service::DeviceSummary> device = Describe(id); device.Ok())
                devices.push_back(device.value);
        return devices;
    }
    Answer<service::DeviceSummary> Describe(int id) override
    {
        return First<service::DeviceSummary>(Call("Describe", {id}),
                                             [](const QVariant& v) { return SummaryOf(MapOf(v)); });
    }
    Answer<int> Find(std::string_view selector) override
    {
        return First<int>(Call("Find", {Q(selector)}), [](const QVariant& v) { return v.toInt(); });
    }

    // The reply carries the profile names, then the active index. Names ["a", "b"] with active 1
    // mark "b"; an index outside the list marks none.
    Answer<std::vector<service::ProfileSummary>> Profiles(int id) override
    {
        const QDBusMessage reply = Call("Profiles", {id});
        const Result result = ResultOf(reply);
        if (!result.Ok() || reply.arguments().size() < 2)
            return {result.Ok() ? Result::Fail(Outcome::DeviceFailed, "the running program gave no answer") : result};
        std::vector<service::ProfileSummary> profiles;
        const QStringList names = reply.arguments()[0].toStringList();
        const int active = reply.arguments()[1].toInt();
        for (int at = 0; at < names.size(); ++at)
            profiles.push_back({names[at].toStdString(), at == active});
        return {result, std::move(profiles)};
    }
    Result UseProfile(int id, std::string_view name) override { return ResultOf(Call("UseProfile", {id, Q(name)})); }
    Result NewProfile(int id, std::string_view name) override { return ResultOf(Call("NewProfile", {id, Q(name)})); }
    Result CopyProfile(int id, std::string_view name, std::string_view newName) override
    {
        return ResultOf(Call("CopyProfile", {id, Q(name), Q(newName)}));
    }
    Result RenameProfile(int id, std::string_view name, std::string_view newName) override
    {
        return ResultOf(Call("RenameProfile", {id, Q(name), Q(newName)}));
    }
    Result DeleteProfile(int id, std::string_view name) override { return ResultOf(Call("DeleteProfile", {id, Q(name)})); }
    Result ExportProfile(int id, std::string_view name, const std::filesystem::path& file) override
    {
        return ResultOf(Call("ExportProfile", {id, Q(name), Q(file.string())}));
    }
    Result ImportProfile(int id, const std::filesystem::path& file) override
    {
        return ResultOf(Call("ImportProfile", {id, Q(file.string())}));
    }
    Result ResetProfile(int id) override { return ResultOf(Call("ResetProfile", {id})); }

    Answer<LightSetting> Lighting(int id) override
    {
        return First<LightSetting>(Call("Lighting", {id}), [](const QVariant& v) {
            const QVariantMap map = MapOf(v);
            LightSetting light;
            light.mode = uint8_t(map.value("mode").toInt());
            light.brightness = uint8_t(map.value("brightness").toInt());
            light.speed = uint8_t(map.value("speed").toInt());
            light.direction = uint8_t(map.value("direction").toInt());
            light.multiColor = map.value("rainbow").toBool() ? 1 : 0;
            light.red = uint8_t(map.value("red").toInt());
            light.green = uint8_t(map.value("green").toInt());
            light.blue = uint8_t(map.value("blue").toInt());
            return light;
        });
    }
    Answer<std::vector<service::EffectInfo>> Effects(int id) override
    {
        return First<std::vector<service::EffectInfo>>(Call("Effects", {id}), [](const QVariant& v) {
            std::vector<service::EffectInfo> effects;
            const QList<QVariantMap> maps = qdbus_cast<QList<QVariantMap>>(v.value<QDBusArgument>());
            for (const QVariantMap& map : maps) {
                service::EffectInfo effect;
                effect.mode = map.value("mode").toInt();
                effect.nameKey = map.value("name").toString().toStdString();
                effect.brightness = map.value("brightness").toBool();
                effect.speed = map.value("speed").toBool();
                effect.direction = map.value("direction").toBool();
                effect.colour = map.value("colour").toBool();
                effect.multiColour = map.value("rainbow").toBool();
                effects.push_back(effect);
            }
            return effects;
        });
    }
    // Only the fields the request sets are sent, so the map carries just what is to change. The
    // colour goes as three separate unsigned entries.
    Result SetLighting(int id, const service::LightRequest& request) override
    {
        QVariantMap map;
        if (request.mode)
            map["mode"] = *request.mode;
        if (request.brightness)
            map["brightness"] = *request.brightness;
        if (request.speed)
            map["speed"] = *request.speed;
        if (request.direction)
            map["direction"] = *request.direction;
        if (request.colour) {
            map["red"] = uint((*request.colour)[0]);
            map["green"] = uint((*request.colour)[1]);
            map["blue"] = uint((*request.colour)[2]);
        }
        if (request.multiColour)
            map["rainbow"] = *request.multiColour;
        return ResultOf(Call("SetLighting", {id, map}));
    }

    Answer<service::DeviceService::DpiState> Dpi(int id) override
    {
        return First<service::DeviceService::DpiState>(Call("Dpi", {id}), [](const QVariant& v) {
            const QVariantMap map = MapOf(v);
            service::DeviceService::DpiState state;
            // The stages may arrive as either an int array or a variant array; IntsOf handles
            // both.
            for (int stage : IntsOf(map.value("stages")))
                state.stages.push_back(stage);
            state.active = map.value("active").toInt();
            state.lowest = map.value("lowest").toInt();
            state.highest = map.value("highest").toInt();
            state.step = map.value("step").toInt();
            return state;
        });
    }
    Answer<int> SetDpi(int id, int dpi) override
    {
        return First<int>(Call("SetDpi", {id, dpi}), [](const QVariant& v) { return v.toInt(); });
    }
    Result SetDpiStages(int id, const std::vector<int>& dpis) override
    {
        // A QList<int> goes on the bus as an int array.
        return ResultOf(Call("SetDpiStages", {id, QVariant::fromValue(QList<int>(dpis.begin(), dpis.end()))}));
    }
    Answer<int> ReportRate(int id) override
    {
        return First<int>(Call("ReportRate", {id}), [](const QVariant& v) { return v.toInt(); });
    }
    Result SetReportRate(int id, int hertz) override { return ResultOf(Call("SetReportRate", {id, hertz})); }

    // The reply has three parallel lists: key indexes, current codes and default codes. The
    // shortest list bounds the result.
    Answer<std::vector<service::KeyState>> Keys(int id) override
    {
        const QDBusMessage reply = Call("Keys", {id});
        const Result result = ResultOf(reply);
        if (!result.Ok() || reply.arguments().size() < 3)
            return {result.Ok() ? Result::Fail(Outcome::DeviceFailed, "the running program gave no answer") : result};
        const QList<int> indexes = IntsOf(reply.arguments()[0]);
        const QList<uint> current = qdbus_cast<QList<uint>>(reply.arguments()[1].value<QDBusArgument>());
        const QList<uint> defaults = qdbus_cast<QList<uint>>(reply.arguments()[2].value<QDBusArgument>());
        // Each code is packed into one integer as type << 16 | high << 8 | low, so 0x020304
        // unpacks to type 2, high 3, low 4.
        const auto unpack = [](uint packed) {
            return KeyCode{uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed)};
        };
        std::vector<service::KeyState> keys;
        for (qsizetype at = 0; at < indexes.size() && at < current.size() && at < defaults.size(); ++at)
            keys.push_back({indexes[at], unpack(current[at]), unpack(defaults[at])});
        return {result, std::move(keys)};
    }
    Answer<std::vector<std::string>> MacroNames(int id) override
    {
        return First<std::vector<std::string>>(Call("MacroNames", {id}), [](const QVariant& v) {
            std::vector<std::string> names;
            for (const QString& name : v.toStringList())
                names.push_back(name.toStdString());
            return names;
        });
    }
    Result SetKey(int id, int index, KeyCode code) override
    {
        // The same packing that Keys unpacks.
        const uint packed = uint(code.type) << 16 | uint(code.high) << 8 | uint(code.low);
        return ResultOf(Call("SetKey", {id, index, packed}));
    }
    Result DefaultKey(int id, int index) override { return ResultOf(Call("DefaultKey", {id, index})); }

    // Waits on each changed device in turn, up to kWriteWaitMs per call. The first failure is
    // returned at once and leaves changed_ as it is; only a full success clears it.
    Result Finish() override
    {
        for (int id : changed_)
            if (const Result written = ResultOf(Call("WaitForWrites", {id}, kWriteWaitMs)); !written.Ok())
                return written;
        changed_.clear();
        return Result::Done();
    }

    void Watch(const std::function<bool(const service::ServiceEvent&)>& keepGoing) override;

  private:
    std::set<int> changed_;
};

/// Turns the program's signals back into service events for Watch.
class SignalSink final : public QObject
{
    Q_OBJECT
  public:
    // Holds references to Watch's callback and loop, so it must not outlive the Watch call that
    // creates it.
    SignalSink(const std::function<bool(const service::ServiceEvent&)>& keepGoing, QEventLoop& loop)
        : keepGoing_(keepGoing), loop_(loop)
    {
    }

  public slots:
    void OnSignal(const QDBusMessage& message)
    {
        using Kind = service::ServiceEvent::Kind;
        // Signals with other member names, and signals without arguments, are ignored. The first
        // argument is always the device id.
        static const std::map<QString, Kind> kKinds = {
            {"DeviceAdded", Kind::DeviceAdded},         {"DeviceRemoved", Kind::DeviceRemoved},
            {"ProfileChanged", Kind::ProfileChanged},   {"ProfilesChanged", Kind::ProfilesChanged},
            {"SettingChanged", Kind::SettingChanged},   {"WriteProgress", Kind::WriteProgress},
            {"WriteFailed", Kind::WriteFailed}};
        const auto kind = kKinds.find(message.member());
        const QVariantList a = message.arguments();
        if (kind == kKinds.end() || a.isEmpty())
            return;
        service::ServiceEvent event;
        event.kind = kind->second;
        event.device = a[0].toInt();
        // The argument layout depends on the signal. a.value gives an empty variant for a missing
        // position, so short signals leave zero or empty fields instead of failing.
        switch (event.kind) {
        case Kind::ProfileChanged:
        case Kind::SettingChanged:
            event.what = a.value(1).toString().toStdString();
            event.origin = a.value(2).toInt();
            break;
        case Kind::ProfilesChanged:
            event.origin = a.value(1).toInt();
            break;
        case Kind::WriteProgress:
            event.what = a.value(1).toString().toStdString();
            event.done = a.value(2).toUInt();
            event.total = a.value(3).toUInt();
            event.origin = a.value(4).toInt();
            break;
        case Kind::WriteFailed:
            event.what = a.value(1).toString().toStdString();
            event.result = a.value(2).toInt();
            event.origin = a.value(3).toInt();
            break;
        default:
            break;
        }
        // Leaves loop.exec in Watch as soon as the callback declines.
        if (!keepGoing_(event))
            loop_.quit();
    }

  private:
    const std::function<bool(const service::ServiceEvent&)>& keepGoing_;
    QEventLoop& loop_;
};

// All seven signals are connected to the one sink, and the service watcher also ends the loop.
// Watch blocks in loop.exec until the callback declines or the program leaves the bus.
void BusTarget::Watch(const std::function<bool(const service::ServiceEvent&)>& keepGoing)
{
    QEventLoop loop;
    SignalSink sink(keepGoing, loop);
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char* name : {"DeviceAdded", "DeviceRemoved", "ProfileChanged", "ProfilesChanged", "SettingChanged",
                             "WriteProgress", "WriteFailed"})
        bus.connect(busnames::kService, busnames::kPath, busnames::kInterface, name, &sink,
                    SLOT(OnSignal(QDBusMessage)));
    // The program going away ends the watch.
    QDBusServiceWatcher watcher(busnames::kService, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

std::unique_ptr<Target> ConnectToRunningProgram()
{
    // QtDBus delivers signals through an application's event loop.
    static int argc = 1;
    // QCoreApplication keeps references to argc and argv, so they are static and outlive the
    // application object.
    static char name[] = "t47ctl";
    static char* argv[] = {name, nullptr};
    // An application is created only once, and only when none exists yet.
    static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
    // Lets Effects demarshal a list of dictionaries with qdbus_cast.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // No bus connection, or no program holding the service name, gives nullptr.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(busnames::kService))
        return nullptr;
    return std::make_unique<BusTarget>();
}

} // namespace t47::ctl

#include "RunningProgramBus.moc"

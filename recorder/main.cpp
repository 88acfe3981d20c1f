// t47-recorder: the light recorder. Listens to what the desktop plays and sends the main window
// spectra and recorder values on the message bus, so that the keyboard can light to the sound.
// The main window starts it, hands it the window and tells it when to send and when to end.

#include "bus/BusMessage.h"
#include "bus/MessageBus.h"
#include "recorder/AudioSource.h"
#include "recorder/RecorderProtocol.h"
#include "recorder/SpectrumAnalyser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace t47::recorder;

constexpr char kUsage[] =
    "usage: t47-recorder [--source monitor|tone:HZ|silence] [--log FILE]\n"
    "  Sends the spectrum of the desktop's sound to t47 on its message bus; t47 starts it.\n"
    "  --source  monitor: the default sound output (default); tone:HZ: a beating sine of HZ;\n"
    "            silence: nothing (tests)\n"
    "  --log     append every command received to FILE (tests)\n";

struct Options
{
    QString source = QStringLiteral("monitor");
    QString log;
    bool help = false;
    QString error;
};

// Each option takes the next argument as its value. An option with no value left, or any unknown
// word, is stored as the error, and the last such word wins.
Options ParseOptions(QStringList args)
{
    Options options;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help") || option == QLatin1String("-h"))
            options.help = true;
        else if (option == QLatin1String("--source") && !args.isEmpty())
            options.source = args.takeFirst();
        else if (option == QLatin1String("--log") && !args.isEmpty())
            options.log = args.takeFirst();
        else
            options.error = option;
    }
    return options;
}

std::unique_ptr<AudioSource> MakeSource(const QString& name)
{
    if (name == QLatin1String("monitor"))
        return MakeMonitorSource();
    if (name == QLatin1String("silence"))
        return MakeToneSource(0, 0, 1, 0, true);
    if (name.startsWith(QLatin1String("tone:"))) {
        bool ok = false;
        const double hz = name.mid(5).toDouble(&ok);
        // The frequency must lie strictly between 0 and half the sample rate (22050 Hz).
        // "tone:abc" gives no source, and main then exits with 2.
        if (ok && hz > 0 && hz < kSampleRate / 2.0)
            return MakeToneSource(hz, 0.5f, 8, 8, true);
    }
    return nullptr;
}

QString LockPath()
{
    // Falls back to the temporary folder when the session has no runtime folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QString::fromUtf8(kRecorderName.data(), kRecorderName.size()) +
                                 QString::fromUtf8(kLockSuffix.data(), kLockSuffix.size()));
}

/// The recorder: a capture thread feeding the analyser, and the bus on the main thread.
class Recorder : public QObject
{
  public:
    Recorder(std::unique_ptr<AudioSource> source, QString logPath)
        : source_(std::move(source)), logPath_(std::move(logPath))
    {
        QObject::connect(&bus_, &t47::MessageBusClient::MessageReceived, this,
                         [this](const t47::BusMessage& message) { OnMessage(message); });
    }
    ~Recorder() override { StopCapture(); }

    bool Connect()
    {
        return bus_.Connect(QString::fromUtf8(kRecorderName.data(), kRecorderName.size()));
    }
    bool Connected() const { return bus_.IsConnected(); }

  private:
    void OnMessage(const t47::BusMessage& message)
    {
        if (message.name != t47::busname::kRecorderCommand)
            return;
        // Every recorder command is logged before it is acted on, unknown codes included.
        Log(message.wParam);
        switch (message.wParam) {
        case kHandOver: window_ = message.lParam; break;
        case kStartSending:
            // After kStopSending the capture thread is still running, so kStartSending only sets
            // sending_ again and repeats the capturing state.
            sending_ = StartCapture();
            if (sending_)
                SendCaptureState(kCapturing, {});
            break;
        // The capture thread keeps running; Publish drops its analyses until sending resumes.
        case kStopSending: sending_ = false; break;
        case kResetAnalysis: break; // every spectrum stands on its own; nothing is carried over
        // sending_ is left as it is; a later kStartSending finds no thread and reopens the source.
        case kReleaseAudio: StopCapture(); break;
        case kExit: QCoreApplication::quit(); break;
        default: break;
        }
    }

    void Log(qint64 code)
    {
        if (logPath_.isEmpty())
            return;
        QFile file(logPath_);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(QByteArray::number(code) + '\n');
    }

    bool StartCapture()
    {
        // A joinable thread means capture was already started, so the source is not opened a
        // second time.
        if (capture_.joinable())
            return true;
        std::string error;
        if (!source_->Open(error)) {
            std::fprintf(stderr, "t47-recorder: the sound output cannot be recorded: %s\n", error.c_str());
            SendCaptureState(kNotCapturing, error); // the window says so where the user looks
            return false;
        }
        running_ = true;
        capture_ = std::thread([this] { CaptureLoop(); });
        return true;
    }

    void StopCapture()
    {
        // Clearing running_ first lets the loop end after its current Read, which may block for
        // one hop. The source is closed only after the join, so it is never closed under the
        // reading thread.
        running_ = false;
        if (capture_.joinable())
            capture_.join();
        source_->Close();
    }

    void CaptureLoop()
    {
        SpectrumAnalyser analyser;
        std::vector<float> window(kWindowSamples, 0.0f);
        std::vector<float> hop(kHopSamples);
        // running_ is atomic because StopCapture clears it from another thread while this loop
        // reads it.
        while (running_) {
            if (!source_->Read(hop)) {
                std::fprintf(stderr, "t47-recorder: the sound output stopped\n");
                QMetaObject::invokeMethod(
                    this, [this] { SendCaptureState(kNotCapturing, "the sound output stopped"); },
                    Qt::QueuedConnection);
                break;
            }
            // Sliding window: each hop moves the newer 512 samples to the front and appends the
            // new 512, so successive windows overlap by half. The first analysis sees 512 zeros.
            std::move(window.begin() + kHopSamples, window.end(), window.begin());
            std::copy(hop.begin(), hop.end(), window.end() - kHopSamples);
            const Analysis analysis = analyser.Analyse(window);
            // The analysis is copied into the queued call, so Publish and the bus run on the
            // recorder's thread rather than the capture thread.
            QMetaObject::invokeMethod(this, [this, analysis] { Publish(analysis); }, Qt::QueuedConnection);
        }
    }

    void SendCaptureState(char state, const std::string& reason)
    {
        if (!bus_.IsConnected())
            return;
        t47::BusMessage message;
        message.name = QStringLiteral("WM_COPYDATA");
        // wParam carries the window handed over with kHandOver; it stays 0 until that command
        // arrives.
        message.wParam = window_;
        message.dataKind = kCaptureStateKind;
        // The payload is one state byte followed by the reason, which is empty when capturing.
        message.payload = QByteArray(1, state) + QByteArray::fromStdString(reason);
        bus_.Send(message);
    }

    void Publish(const Analysis& analysis)
    {
        if (!sending_ || !bus_.IsConnected())
            return;
        t47::BusMessage message;
        message.name = QStringLiteral("WM_COPYDATA");
        message.wParam = window_;
        message.dataKind = kSpectrumKind;
        // The levels go out as raw native-order 32-bit words: 500 * 4 = 2000 bytes here, and 6 * 4
        // = 24 bytes for the values below.
        message.payload = QByteArray(reinterpret_cast<const char*>(analysis.spectrum.data()),
                                     static_cast<qsizetype>(sizeof analysis.spectrum));
        bus_.Send(message);
        message.dataKind = kValuesKind;
        message.payload = QByteArray(reinterpret_cast<const char*>(analysis.values.data()),
                                     static_cast<qsizetype>(sizeof analysis.values));
        bus_.Send(message);
    }

    t47::MessageBusClient bus_;
    std::unique_ptr<AudioSource> source_;
    QString logPath_;
    std::thread capture_;
    std::atomic<bool> running_{false};
    // sending_ and window_ are read and written in OnMessage and in the queued Publish and
    // SendCaptureState calls, never directly by the capture thread.
    bool sending_ = false;
    qint64 window_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(app.arguments().mid(1));
    // Help is checked before errors, so "--help --bogus" still prints the usage and exits with 0.
    if (options.help) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "t47-recorder: unknown option %s\n%s", qPrintable(options.error), kUsage);
        return 2;
    }
    std::unique_ptr<AudioSource> source = MakeSource(options.source);
    if (!source) {
        std::fprintf(stderr, "t47-recorder: unknown source %s\n%s", qPrintable(options.source), kUsage);
        return 2;
    }
    // One recorder per user; the main window watches this lock to know that it runs.
    QLockFile lock(LockPath());
    // tryLock(0) does not wait: a second recorder finds the lock held and exits quietly with 0.
    if (!lock.tryLock(0))
        return 0;
    Recorder recorder(std::move(source), options.log);
    if (!recorder.Connect()) {
        std::fprintf(stderr, "t47-recorder: t47 is not running\n");
        // Exit codes: 0 for help or an instance already running, 2 for a bad option or source, 1
        // when the bus cannot be reached.
        return 1;
    }
    // Without the main window there is no one to send to.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!recorder.Connected())
            QCoreApplication::quit();
    });
    // The bus connection is polled every 500 ms. Once it drops, the event loop quits, and on
    // return the recorder is destroyed before the lock, so capture stops first.
    watch.start(500);
    return app.exec();
}

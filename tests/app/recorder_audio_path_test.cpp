// Audio-reactive lighting along its real path: a tone, beating on and off, through the light
// recorder's spectrum code, over the bus as the recorder sends it, through the main window's relay
// into the keyboard's visualiser, whose bars must rise past one row (levels stay 32-bit throughout).

#include "MainWindowFixture.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "recorder/RecorderProtocol.h"
#include "recorder/SpectrumAnalyser.h"
#include "sim/SimKeyboard.h"

#include <cmath>
#include <numbers>

namespace t47::test {
namespace {

constexpr int kKeyboardRow = 1;

std::vector<float> Tone(double hz, float amplitude)
{
    std::vector<float> samples(recorder::kWindowSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / recorder::kSampleRate));
    return samples;
}

TEST_F(MainWindowTest, ABeatingToneThroughTheRecorderRaisesTheKeyboardsBars)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    const auto* device = dynamic_cast<const CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(device, nullptr);

    MessageBusClient recorderPeer;
    ASSERT_TRUE(recorderPeer.Connect(QString::fromUtf8(recorder::kRecorderName.data()), socket));
    recorder::SpectrumAnalyser analyser;
    const std::vector<float> tone = Tone(1000, 0.8f);
    const std::vector<float> silence(recorder::kWindowSamples, 0.0f);
    int highest = 0;
    for (int block = 0; block < 60 && highest <= 1; ++block) {
        const recorder::Analysis analysis = analyser.Analyse(block % 2 == 0 ? tone : silence);
        BusMessage message;
        message.name = QStringLiteral("WM_COPYDATA");
        message.dataKind = recorder::kSpectrumKind;
        message.payload = QByteArray(reinterpret_cast<const char*>(analysis.spectrum.data()),
                                     static_cast<qsizetype>(sizeof analysis.spectrum));
        ASSERT_TRUE(recorderPeer.Send(message));
        Pump([&] {
            for (int band = 0; band < static_cast<int>(recorder::kBands); ++band)
                highest = std::max(highest, device->Preview().BarRows(band));
            return highest > 1;
        }, 50);
    }
    EXPECT_GT(highest, 1) << "the bars of a beating tone rise past one row";
}

} // namespace
} // namespace t47::test

// Bytes from any peer of the local message bus, arriving in pieces of any size: frames are taken
// whole or the connection is given up as broken, lengths are never trusted, and every frame
// taken encodes back to a frame that decodes to the same message.

#include "bus/BusMessage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

using namespace t47;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckRoundTrip(const buscodec::Frame& frame)
{
    QByteArray encoded = frame.hello ? buscodec::EncodeHello(frame.title) : buscodec::EncodeMessage(frame.message);
    buscodec::Frame again;
    Require(buscodec::TakeFrame(encoded, again) == buscodec::DecodeResult::Frame);
    Require(encoded.isEmpty());
    Require(again.hello == frame.hello);
    if (frame.hello)
        Require(again.title == frame.title);
    else
        Require(again.message == frame.message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QByteArray buffer;
    while (input.remaining_bytes() > 0) {
        const auto piece = input.ConsumeBytes<char>(input.ConsumeIntegralInRange<size_t>(1, 512));
        buffer.append(piece.data(), static_cast<qsizetype>(piece.size()));
        for (;;) {
            buscodec::Frame frame;
            const qsizetype before = buffer.size();
            const buscodec::DecodeResult result = buscodec::TakeFrame(buffer, frame);
            if (result == buscodec::DecodeResult::Broken)
                return 0; // the connection ends here
            if (result == buscodec::DecodeResult::NeedMore) {
                Require(buffer.size() == before);
                break;
            }
            Require(buffer.size() < before);
            CheckRoundTrip(frame);
        }
    }
    return 0;
}

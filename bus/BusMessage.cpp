/*
 * Builds and parses the byte frames of the message bus. Each body holds a version byte, a type
 * byte and then the fields, written with QDataStream, and a 32-bit length goes in front of it.
 * TakeFrame removes one complete frame from the front of a receive buffer, so callers append
 * socket bytes and loop until it asks for more.
 */
#include "bus/BusMessage.h"

#include <QDataStream>
#include <QIODevice>

namespace t47::buscodec {
namespace {

constexpr quint8 kHelloFrame = 1;
constexpr quint8 kMessageFrame = 2;
constexpr quint8 kVersion = 1;

QByteArray Framed(const QByteArray& body)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, so a 300-byte body gets the prefix 00 00 01 2C.
    out.setVersion(QDataStream::Qt_6_0);
    out << static_cast<quint32>(body.size());
    frame.append(body);
    return frame;
}

QDataStream& Prepare(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    return stream;
}

} // namespace

QByteArray EncodeHello(const QString& title)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    Prepare(out) << kVersion << kHelloFrame << title;
    return Framed(body);
}

QByteArray EncodeMessage(const BusMessage& message)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // TakeFrame reads these fields back in exactly this order; changing the order on one side
    // alone makes every message Broken.
    Prepare(out) << kVersion << kMessageFrame << message.name << message.wParam << message.lParam << message.dataKind
                 << message.payload << message.target;
    return Framed(body);
}

DecodeResult TakeFrame(QByteArray& buffer, Frame& frame)
{
    if (buffer.size() < 4)
        return DecodeResult::NeedMore;
    quint32 length = 0;
    {
        QDataStream in(buffer.left(4));
        Prepare(in) >> length;
    }
    // This is checked before waiting for the body, so a huge claimed length ends the connection
    // instead of buffering without limit.
    if (length > kMaxFrame)
        return DecodeResult::Broken;
    if (static_cast<quint64>(buffer.size()) < 4ull + length)
        return DecodeResult::NeedMore;
    const QByteArray body = buffer.mid(4, static_cast<qsizetype>(length));
    // The frame leaves the buffer even when its body then proves Broken.
    buffer.remove(0, 4 + static_cast<qsizetype>(length));

    QDataStream in(body);
    Prepare(in);
    quint8 version = 0;
    quint8 type = 0;
    in >> version >> type;
    frame = Frame{};
    if (type == kHelloFrame) {
        frame.hello = true;
        in >> frame.title;
    } else if (type == kMessageFrame) {
        BusMessage& m = frame.message;
        in >> m.name >> m.wParam >> m.lParam >> m.dataKind >> m.payload >> m.target;
    } else {
        return DecodeResult::Broken;
    }
    // Short fields, leftover bytes and a version mismatch all count as Broken.
    if (version != kVersion || in.status() != QDataStream::Ok || !in.atEnd())
        return DecodeResult::Broken;
    return DecodeResult::Frame;
}

} // namespace t47::buscodec

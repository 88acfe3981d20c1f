#pragma once
// One message on the local message bus: the registered name it is known by ("T-47 Mechanical
// keyboard", the GUID names, "Game_Start", …), two parameters, and for the copy-data kinds a
// kind number and a byte payload. The bus joins the program with its outside tools (the light
// recorder, the service tool, game programs) and with a second instance of itself.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace t47 {

struct BusMessage {
    QString name;
    qint64 wParam = 0;
    qint64 lParam = 0;
    quint32 dataKind = 0;  ///< copy-data kind (0: a plain message)
    QByteArray payload;
    QString target;  ///< a peer's title to deliver to; empty: the host, or every peer from the host

    bool operator==(const BusMessage&) const = default;
};

/// Registered names the program uses on the bus.
namespace busname {
inline const QString kActivation = QStringLiteral("T-47 Mechanical keyboard");
inline const QString kSettingsRelay = QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
inline const QString kLightControlChanged = QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBF16}");
inline const QString kLightControlRequest = QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBF17}");
inline const QString kDeviceListRequest = QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBF18}");
inline const QString kRecorderCommand = QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBE19}");
inline const QString kGameStart = QStringLiteral("Game_Start");
inline const QString kGameEnd = QStringLiteral("Game_End");
inline const QString kGameKill = QStringLiteral("Game_Kill");
inline const QString kGameDeath = QStringLiteral("Game_Death");
} // namespace busname

/// Frames on the bus socket: a 32-bit length, then the fields. Decoding never trusts a length:
/// frames over kMaxFrame or with broken fields end the connection. The largest message the
/// program knows (a recorder spectrum, 2,000 bytes) fits many times over.
namespace buscodec {
constexpr quint32 kMaxFrame = 64 * 1024;

QByteArray EncodeHello(const QString& title);
QByteArray EncodeMessage(const BusMessage& message);

/// One decoded frame: a hello (a peer telling its title) or a message.
struct Frame {
    bool hello = false;
    QString title;
    BusMessage message;
};

enum class DecodeResult { Frame, NeedMore, Broken };

/// Takes one frame from the front of `buffer` when it is complete.
DecodeResult TakeFrame(QByteArray& buffer, Frame& frame);
} // namespace buscodec

} // namespace t47

Q_DECLARE_METATYPE(t47::BusMessage)

#pragma once
// The user's choice in the settings window: whether lighting programs may control the devices
// (the OpenRGB SDK server runs) and on which port. Off by default; kept in the program's settings
// beside the language. The server host hears of every change.

#include <QObject>
#include <QString>

namespace t47 {

struct SdkServerChoice
{
    static constexpr int kDefaultPort = 6742;
    bool enabled = false;
    int port = kDefaultPort;
    bool operator==(const SdkServerChoice&) const = default;
};

/// The kept choice; a missing or unusable port reads as the default.
SdkServerChoice LoadSdkServerChoice();
/// Keeps the choice and tells the host; false when the settings could not be written.
bool SaveSdkServerChoice(const SdkServerChoice& choice);

/// Announces kept changes to whoever runs the server.
class SdkServerChoiceNotifier : public QObject
{
    Q_OBJECT

  public:
    static SdkServerChoiceNotifier& Instance();

    /// What the server host last reported: listening (on `port`) or not, and why not.
    void ReportState(bool listening, int port, const QString& problem);
    bool Listening() const { return listening_; }
    int Port() const { return port_; }
    QString Problem() const { return problem_; }

  signals:
    void changed(const t47::SdkServerChoice& choice);
    void stateChanged();

  private:
    bool listening_ = false;
    int port_ = 0;
    QString problem_;
};

} // namespace t47

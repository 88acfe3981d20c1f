#pragma once
// Tells the program when the machine goes to sleep and when it wakes up, as the login manager
// announces it on the system bus ("PrepareForSleep"). Without a system bus or a login manager
// nothing is ever reported.

#include <QObject>

namespace t47 {

class PowerEvents : public QObject
{
    Q_OBJECT

  public:
    explicit PowerEvents(QObject* parent = nullptr);

    /// True when the login manager's announcements are listened to.
    bool Listening() const { return listening_; }

  signals:
    /// true: about to sleep; false: woke up.
    void powerChanged(bool suspending);

  private slots:
    void OnPrepareForSleep(bool suspending);

  private:
    bool listening_ = false;
};

} // namespace t47

#pragma once
// Tells a device tab when its picture comes on screen or leaves it: the picture's page shown or
// hidden (switching tabs), its window shown, hidden to the tray or minimised, and the window's
// surface exposed or not (an unmapped window is still "visible" to Qt but shows nothing).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace t47 {

class PictureVisibilityWatcher : public QObject
{
    Q_OBJECT

  public:
    /// `changed` runs on the UI thread whenever the picture may have come on screen or left it.
    PictureVisibilityWatcher(QWidget* picture, std::function<void()> changed, QObject* parent = nullptr);

    /// The picture is visible in a window that is shown, not minimised and exposed.
    static bool OnScreen(const QWidget* picture);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Follows the picture's current window (it may be re-parented after the tab is built).
    void WatchWindow();

    QPointer<QWidget> picture_;
    QPointer<QWidget> window_;
    std::function<void()> changed_;
};

} // namespace t47

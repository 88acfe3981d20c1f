#pragma once
// Keeps the keyboard focus of one window where the user put it. Qt hands the focus on by itself:
// to the first field of the tab chain when the window becomes active, to the next field when the
// focused one's page is hidden or replaced. A field that receives the focus that way would show a
// cursor the user never asked for, and leaving it would look like an edit. The guard lets the focus
// come only from the user (a click, Tab or Shift+Tab pressed, a mnemonic, a pop-up closing, the
// window coming back to the field the user had left it in) and otherwise parks it on the window
// itself, where no field reacts to keys.

#include <QObject>
#include <QPointer>

class QWidget;

namespace t47::ui {

class UserFocusGuard : public QObject
{
    Q_OBJECT

  public:
    /// Guards the focus inside `window` (a top-level widget); it becomes the guard's parent.
    explicit UserFocusGuard(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool InWindow(const QObject* object) const;
    /// Whether the focus that `widget` receives for `reason` comes from the user.
    bool GivenByUser(const QWidget* widget, Qt::FocusReason reason);
    void ParkFocus();

    QWidget* window_;
    QPointer<QWidget> lastGiven_; ///< the widget the user last gave the focus to
    bool tabPressed_ = false;     ///< Tab or Shift+Tab was pressed and has not moved the focus yet
    bool parkQueued_ = false;
};

} // namespace t47::ui

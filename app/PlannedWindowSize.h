#pragma once
// The main window keeps the size it was given for its monitor. A layout may ask for more for a
// moment (a page shown before the style sheet has measured it, a text being swapped for its
// translation), and Qt then widens a top-level window for good; once the layout fits again the
// window goes back to its planned size. A maximised or full-screen window is left alone.

#include <QObject>
#include <QSize>

class QWidget;

namespace t47 {

class PlannedWindowSize : public QObject
{
  public:
    explicit PlannedWindowSize(QWidget* window);

    /// The size the window keeps from now on (set when it is fitted to its monitor).
    void SetPlannedSize(QSize size);
    QSize PlannedSize() const { return planned_; }

    /// Puts the window back to its planned size when it is larger and its layout fits the size.
    void Restore();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    QSize planned_;
    bool restoreQueued_ = false;
};

} // namespace t47

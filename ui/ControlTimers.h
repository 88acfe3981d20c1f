#pragma once
// Timers owned by a control and identified by a number, as the controls and panels use them.
// When one fires, a control that implements ControlTimerTarget handles it itself; any other control
// sends a "timer" notification (wParam = timer id) through its window.

class QWidget;

namespace t47::ui {

class ControlTimerTarget
{
  public:
    virtual ~ControlTimerTarget() = default;
    virtual void OnControlTimer(int timerId) = 0;
};

namespace ControlTimers {

/// Starts (or restarts with the new interval) timer `id` of `control`. False for a null control or
/// a non-positive interval.
bool Set(QWidget* control, int id, int intervalMs);
/// Stops timer `id`; false when it was not running.
bool Kill(QWidget* control, int id);
/// Stops every timer of `control`.
void KillAll(QWidget* control);
/// The interval of a running timer, -1 when it is not running.
int Interval(const QWidget* control, int id);
/// Runs what the expiry of timer `id` runs, at once (also when the timer is not running).
void Fire(QWidget* control, int id);

} // namespace ControlTimers
} // namespace t47::ui

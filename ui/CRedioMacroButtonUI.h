#pragma once
// Record button whose picture pulses while a macro is recorded: control timer 100 (50 ms) steps the
// picture's fade by 20 between 80 and 255, turning at either end (80, 100, …, 240, 255, 235, …, 95,
// 80, 100, …).

#include "ui/ControlTimers.h"

#include <QPushButton>

namespace t47::ui {

class CRedioMacroButtonUI : public QPushButton, public ControlTimerTarget
{
    Q_OBJECT
    Q_PROPERTY(QString redioimage READ GetRedioImage WRITE SetRedioImage)

  public:
    static constexpr int kFadeTimerId = 100;
    static constexpr int kFadeIntervalMs = 50;
    static constexpr int kFadeStep = 20;
    static constexpr int kFadeLowest = 80;
    static constexpr int kFadeHighest = 255;

    explicit CRedioMacroButtonUI(QWidget* parent = nullptr);

    QString GetRedioImage() const { return m_redioImage; }
    void SetRedioImage(const QString& image);

    /// Starts (from fade 80) or stops the pulsing.
    void SetPulse(bool on);
    bool IsPulsing() const { return m_pulsing; }
    /// The fade the picture is drawn with (0…255).
    int GetFade() const { return m_fade; }

    void OnControlTimer(int timerId) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void StepFade();

    QString m_redioImage;
    bool m_pulsing = false;
    bool m_rising = true;
    int m_fade = kFadeLowest;
};

} // namespace t47::ui

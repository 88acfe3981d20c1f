/*
 * Pulsing record button. SetPulse starts or stops control timer 100, and each tick moves the fade
 * one step toward the current end and reverses direction there. While pulsing, paintEvent draws
 * the "redioimage" picture over the normal button with that fade as its opacity.
 */
#include "ui/CRedioMacroButtonUI.h"

#include "ui/SkinPicture.h"

#include <QPainter>

namespace t47::ui {

CRedioMacroButtonUI::CRedioMacroButtonUI(QWidget* parent) : QPushButton(parent) {}

void CRedioMacroButtonUI::SetRedioImage(const QString& image)
{
    m_redioImage = image;
    update();
}

void CRedioMacroButtonUI::SetPulse(bool on)
{
    // Repeated calls change nothing, so the fade is not reset in the middle of a pulse.
    if (on == m_pulsing)
        return;
    m_pulsing = on;
    m_fade = kFadeLowest;
    m_rising = true;
    if (on)
        ControlTimers::Set(this, kFadeTimerId, kFadeIntervalMs);
    else
        ControlTimers::Kill(this, kFadeTimerId);
    update();
}

void CRedioMacroButtonUI::OnControlTimer(int timerId)
{
    // Ticks with another id, or one arriving after the pulse stopped, are ignored.
    if (timerId == kFadeTimerId && m_pulsing)
        StepFade();
}

void CRedioMacroButtonUI::StepFade()
{
    if (m_rising) {
        m_fade += kFadeStep;
        // Clamped at the ends: 240 + 20 gives 255 rather than 260, and on the way down 95 − 20 =
        // 75 is raised to 80.
        if (m_fade >= kFadeHighest) {
            m_fade = kFadeHighest;
            m_rising = false;
        }
    } else {
        m_fade -= kFadeStep;
        if (m_fade <= kFadeLowest) {
            m_fade = kFadeLowest;
            m_rising = true;
        }
    }
    update();
}

void CRedioMacroButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_pulsing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity is fade / 255, from about 0.31 at 80 up to 1.0 at 255.
    SkinPicture::Load(m_redioImage)->Draw(painter, contentsRect(), m_fade / 255.0);
}

} // namespace t47::ui

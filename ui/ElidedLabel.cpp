/*
 * Makes labels paint their text elided on the right when it is wider than the label. One shared
 * event filter serves all such labels and takes over their paint events only while the text
 * overflows.
 */
#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace t47::ui {
namespace {

/// The narrowest an eliding label gets: room for a letter or two and the ellipsis.
constexpr int kNarrowest = 24;

class ElidePainter : public QObject
{
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == nullptr || event->type() != QEvent::Paint)
            return false;
        const QRect area = label->contentsRect();
        const QString full = label->text();
        if (label->fontMetrics().horizontalAdvance(full) <= area.width())
            return false; // fits: the label paints itself
        QPainter painter(label);
        const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, area.width());
        label->style()->drawItemText(&painter, area, static_cast<int>(label->alignment()), label->palette(),
                                     label->isEnabled(), shown, label->foregroundRole());
        // Returning true keeps QLabel from painting the full text over the elided one.
        return true;
    }
};

ElidePainter& Painter()
{
    // One filter, created on first use and never deleted, serves every label, since it keeps no
    // per-label state.
    static auto* painter = new ElidePainter;
    return *painter;
}

} // namespace

void ElideLabelText(QLabel* label)
{
    if (label == nullptr)
        return;
    label->setWordWrap(false);
    label->setMinimumWidth(kNarrowest);
    label->installEventFilter(&Painter());
}

} // namespace t47::ui

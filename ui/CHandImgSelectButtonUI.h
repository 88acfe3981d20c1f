#pragma once
// Picture button clipped to its size: a picture larger than the control shows only its top-left part
// of the control's size, a smaller one is drawn whole over the control. The cursor shown over it is
// Qt's "cursor" property, or "cursorname" with the skin's cursor names. Mouse enter and leave send
// "msenter" and "msleave".

#include <QPushButton>

namespace t47::ui {

class CHandImgSelectButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString handimage READ GetHandImage WRITE SetHandImage)
    Q_PROPERTY(QString cursorname READ GetCursorName WRITE SetCursorName)

  public:
    explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);

    QString GetHandImage() const { return m_handImage; }
    void SetHandImage(const QString& image);
    QString GetCursorName() const { return m_cursorName; }
    /// "arrow", "ibeam", "wait", "cross", "uparrow", "size", "icon", "sizenwse", "sizenesw", "sizewe",
    /// "sizens", "sizeall", "no", "hand", "appstarting", "help"; unknown names show the arrow.
    void SetCursorName(const QString& name);

    /// The part of the picture drawn and where it goes, for a control of `size`.
    static void PictureParts(QSizeF pictureSize, QSize size, QRectF& source, QRectF& target);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString m_handImage;
    QString m_cursorName;
};

} // namespace t47::ui

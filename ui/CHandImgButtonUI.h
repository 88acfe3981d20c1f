#pragma once
// Picture button with a delete corner: a 20 × 20 square whose left edge is 30 pixels left of the
// button's right edge and whose top is 29 pixels above its bottom. Releasing a press inside the
// corner sends "click_handdelete" (and no click); elsewhere inside it is a click. The delete mark
// shows its hot picture while the mouse is over the corner. Mouse enter and leave send "msenter"
// and "msleave".

#include <QPushButton>

namespace t47::ui {

class CHandImgButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString handimage READ GetHandImage WRITE SetHandImage)
    Q_PROPERTY(QString deletenormalimage READ GetDeleteNormalImage WRITE SetDeleteNormalImage)
    Q_PROPERTY(QString deletehotimage READ GetDeleteHotImage WRITE SetDeleteHotImage)

  public:
    static constexpr int kDeleteSize = 20;
    static constexpr int kDeleteRightOffset = 30;
    static constexpr int kDeleteBottomOffset = 29;

    explicit CHandImgButtonUI(QWidget* parent = nullptr);

    QString GetHandImage() const { return m_handImage; }
    void SetHandImage(const QString& image);
    QString GetDeleteNormalImage() const { return m_deleteNormalImage; }
    void SetDeleteNormalImage(const QString& image);
    QString GetDeleteHotImage() const { return m_deleteHotImage; }
    void SetDeleteHotImage(const QString& image);

    /// The delete corner in the button's coordinates.
    QRect DeleteRect() const;
    bool IsDeleteHot() const { return m_deleteHot; }

  signals:
    void deleteClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void SetDeleteHot(bool hot);

    QString m_handImage;
    QString m_deleteNormalImage;
    QString m_deleteHotImage;
    bool m_deleteHot = false;
};

} // namespace t47::ui

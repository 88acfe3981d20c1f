#pragma once
// A row of a list (CListUI) that holds other controls. A press selects it (with Ctrl held it toggles
// its selection), the release sends "itemclick", a double click or Return activates it
// ("itemactivate"). Its "normalimage", "hotimage" and "selectedimage" are drawn for its states; the
// style sheet can also select on its [selected="true"] and [hot="true"] states.

#include <QFrame>
#include <QVariant>

class QLabel;

namespace t47::ui {

class CListUI;

class CListContainerElementUI : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString normalimage MEMBER m_normalImage)
    Q_PROPERTY(QString hotimage MEMBER m_hotImage)
    Q_PROPERTY(QString selectedimage MEMBER m_selectedImage)
    Q_PROPERTY(QString userdata READ GetUserData WRITE SetUserData)

  public:
    explicit CListContainerElementUI(QWidget* parent = nullptr);

    /// The list the row belongs to, or nullptr.
    CListUI* GetOwner() const;
    int GetIndex() const;

    bool IsSelected() const { return m_selected; }
    /// Selects or unselects the row through its list (which sends "itemselect"), or by itself when
    /// it is in none.
    void Select(bool select = true);
    bool IsHot() const { return m_hot; }

    /// Sends "itemactivate"; false when the row is disabled.
    virtual bool Activate();

    QString GetUserData() const { return m_userData; }
    void SetUserData(const QString& data) { m_userData = data; }

  protected:
    friend class CListUI;
    /// Sets the drawn state only; the list keeps the selection.
    void SetSelectedState(bool selected);
    void SetHot(bool hot);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString m_normalImage;
    QString m_hotImage;
    QString m_selectedImage;
    QString m_userData;
    bool m_selected = false;
    bool m_hot = false;
    bool m_pressed = false;
};

/// A text row of a list.
class CListLabelElementUI : public CListContainerElementUI
{
    Q_OBJECT
    Q_PROPERTY(QString text READ GetText WRITE SetText)

  public:
    explicit CListLabelElementUI(QWidget* parent = nullptr);

    QString GetText() const;
    void SetText(const QString& text);

  private:
    QLabel* m_label;
};

} // namespace t47::ui

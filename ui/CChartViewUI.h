#pragma once
// Chart of named values, as pie sectors ("view" "pie") or as bars ("view" "histpgram"). Bars use the
// "pillarimage" (width "pillarimagewidth") when given and a "shadowimage" (height
// "shadowimageheight") under them; "showtext" draws the item names, "showhtml" as rich text.

#include <QList>
#include <QString>
#include <QWidget>

namespace t47::ui {

class CChartViewUI : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString view READ GetView WRITE SetView)
    Q_PROPERTY(QString shadowimage MEMBER m_shadowImage)
    Q_PROPERTY(int shadowimageheight MEMBER m_shadowImageHeight)
    Q_PROPERTY(QString pillarimage MEMBER m_pillarImage)
    Q_PROPERTY(int pillarimagewidth MEMBER m_pillarImageWidth)
    Q_PROPERTY(bool showhtml MEMBER m_showHtml)
    Q_PROPERTY(bool showtext MEMBER m_showText)

  public:
    struct Item
    {
        QString name;
        double value = 0;
    };

    explicit CChartViewUI(QWidget* parent = nullptr);

    QString GetView() const { return m_view; }
    /// "pie" or "histpgram"; anything else draws the pie.
    void SetView(const QString& view);
    bool IsPie() const;

    void Add(const QString& name, double value);
    bool RemoveAt(int index);
    void RemoveAll();
    int GetCount() const { return int(m_items.size()); }
    Item GetItem(int index) const { return m_items.value(index); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void DrawPie(QPainter& painter) const;
    void DrawBars(QPainter& painter) const;
    void DrawName(QPainter& painter, const QRectF& area, const QString& name) const;
    QColor ItemColor(int index) const;

    QList<Item> m_items;
    QString m_view = QStringLiteral("pie");
    QString m_shadowImage;
    int m_shadowImageHeight = 0;
    QString m_pillarImage;
    int m_pillarImageWidth = 0;
    bool m_showHtml = false;
    bool m_showText = false;
};

} // namespace t47::ui

#pragma once
// Pop-up menus built from the skin's menu files. Choosing an item reports its name, user data and
// (translated) text: as the menuClicked signal and, when the owner is a toolkit window, as the
// message UM_MENU_CLICK posted to it with the MenuCmd as payload.
//
// Menu file format (UTF-8; texts are language keys):
//   <Menu>
//     <MenuElement name="setwnd_menu" text="menu_setting_text" icon="icons/settings.svg" userdata=""/>
//     <Separator/>
//     <MenuElement text="menu_more_text">          <!-- an element with elements inside is a sub-menu -->
//       <MenuElement name="left_click" text="..."/>
//     </MenuElement>
//   </Menu>

#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace t47::ui {

struct MenuCmd
{
    QString name;
    QString userData;
    QString text;
};

// Alignment bits of a menu relative to the point it opens at.
inline constexpr int kMenuAlignLeft = 2;    // the menu's left edge at the point (default)
inline constexpr int kMenuAlignTop = 4;     // the menu's top edge at the point (default)
inline constexpr int kMenuAlignRight = 8;   // the menu's right edge at the point
inline constexpr int kMenuAlignBottom = 16; // the menu's bottom edge at the point

class CMenuWnd : public QObject
{
    Q_OBJECT

  public:
    ~CMenuWnd() override;

    /// Builds the menu of `menuFile` and opens it at `point` (global) with `alignment`. Returns
    /// nullptr when the file is missing or malformed. The object deletes itself when the menu closes.
    static CMenuWnd* CreateMenu(const QString& menuFile, QWidget* owner, QPoint point, int alignment);

    /// Builds the menu of `menuFile` without opening it; nullptr when missing or malformed.
    static std::unique_ptr<QMenu> BuildMenu(const QString& menuFile, QString* error = nullptr);

    /// Top-left corner of a menu of `menuSize` opened at `point` with `alignment`, kept inside `area`.
    static QPoint PlaceMenu(QSize menuSize, QPoint point, int alignment, const QRect& area);

    /// The chosen-item record of an action of a built menu.
    static MenuCmd CommandOf(const QAction* action);

    QMenu* GetMenu() const { return m_menu.get(); }
    /// Closes the menu without a choice.
    void Close();

  signals:
    void menuClicked(const t47::ui::MenuCmd& command);

  private:
    CMenuWnd(std::unique_ptr<QMenu> menu, QWidget* owner);
    void OnTriggered(QAction* action);

    std::unique_ptr<QMenu> m_menu;
    QPointer<QWidget> m_owner;
};

} // namespace t47::ui

Q_DECLARE_METATYPE(t47::ui::MenuCmd)

/*
 * Reads a skin menu file into a QMenu tree and shows it as a self-deleting pop-up. BuildMenu
 * checks the root element, and the recursive ReadItems tags each action with its name, user data
 * and text key as dynamic properties. CommandOf reads these back into a MenuCmd. CreateMenu wraps
 * the built menu in a CMenuWnd that owns it, places it with PlaceMenu and pops it up. A triggered
 * action becomes a signal and, for a window owner, a posted message.
 */
#include "ui/CMenuWnd.h"

#include "ui/CResourceManager.h"
#include "ui/SkinPaths.h"
#include "ui/WindowImplBase.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QXmlStreamReader>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMenu, "t47.ui.menu", QtWarningMsg)

namespace t47::ui {
namespace {

constexpr QLatin1String kMenuElement{"Menu"};
constexpr QLatin1String kItemElement{"MenuElement"};
constexpr QLatin1String kSeparatorElement{"Separator"};
constexpr char kNameProperty[] = "t47_menuName";
constexpr char kUserDataProperty[] = "t47_menuUserData";
constexpr char kKeyProperty[] = "t47_menuKey";

struct ItemAttributes
{
    QString name;
    QString text;
    QString icon;
    QString userData;
    bool enabled = true;
};

ItemAttributes ReadAttributes(const QXmlStreamAttributes& attributes)
{
    ItemAttributes item;
    item.name = attributes.value(QLatin1String("name")).toString();
    item.text = attributes.value(QLatin1String("text")).toString();
    item.icon = attributes.value(QLatin1String("icon")).toString();
    item.userData = attributes.value(QLatin1String("userdata")).toString();
    // Only the exact value "false" disables an item; a missing attribute leaves it enabled.
    item.enabled = attributes.value(QLatin1String("enabled")) != QLatin1String("false");
    return item;
}

QIcon MenuIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    return QIcon(ResolveSkinFile(name));
}

// Reads the elements inside the current one into `menu`; false on a malformed file.
bool ReadItems(QXmlStreamReader& xml, QMenu& menu)
{
    // readNextStartElement returns false at the current element's end tag, which ends this level
    // of the recursion.
    while (xml.readNextStartElement()) {
        if (xml.name() == kSeparatorElement) {
            menu.addSeparator();
            // Separators and unknown elements are skipped together with anything inside them.
            xml.skipCurrentElement();
            continue;
        }
        if (xml.name() != kItemElement) {
            xml.skipCurrentElement();
            continue;
        }
        const ItemAttributes item = ReadAttributes(xml.attributes());
        const QString shown = CResourceManager::Instance().GetText(item.text);
        // Look ahead: an element with elements inside is a sub-menu.
        auto* sub = new QMenu(shown, &menu);
        sub->setIcon(MenuIcon(item.icon));
        // On failure the half-built sub-menu is a child of `menu` and goes with it.
        if (!ReadItems(xml, *sub))
            return false;
        QAction* action = nullptr;
        if (sub->actions().isEmpty()) {
            // With no children, the sub-menu is discarded and the element becomes a plain action
            // with the same icon and text.
            delete sub;
            action = menu.addAction(MenuIcon(item.icon), shown);
        } else {
            action = menu.addMenu(sub);
        }
        action->setObjectName(item.name);
        action->setProperty(kNameProperty, item.name);
        action->setProperty(kUserDataProperty, item.userData);
        action->setProperty(kKeyProperty, item.text);
        action->setEnabled(item.enabled);
    }
    return !xml.hasError();
}

} // namespace

CMenuWnd::CMenuWnd(std::unique_ptr<QMenu> menu, QWidget* owner) : m_menu(std::move(menu)), m_owner(owner)
{
    connect(m_menu.get(), &QMenu::triggered, this, &CMenuWnd::OnTriggered);
    // Deletion is deferred to the event loop, so handling that follows the hide can still reach
    // this object.
    connect(m_menu.get(), &QMenu::aboutToHide, this, &QObject::deleteLater);
}

CMenuWnd::~CMenuWnd() = default;

std::unique_ptr<QMenu> CMenuWnd::BuildMenu(const QString& menuFile, QString* error)
{
    const QString path = ResolveSkinFile(menuFile);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("menu %1 not found").arg(menuFile);
        return nullptr;
    }
    QXmlStreamReader xml(&file);
    auto menu = std::make_unique<QMenu>();
    if (!xml.readNextStartElement() || xml.name() != kMenuElement || !ReadItems(xml, *menu)) {
        if (error)
            *error = QStringLiteral("menu %1 is malformed: %2").arg(menuFile, xml.errorString());
        return nullptr;
    }
    // Named after the file; e.g. "menus/main.xml" gives "main".
    menu->setObjectName(QFileInfo(path).completeBaseName());
    return menu;
}

CMenuWnd* CMenuWnd::CreateMenu(const QString& menuFile, QWidget* owner, QPoint point, int alignment)
{
    QString error;
    std::unique_ptr<QMenu> menu = BuildMenu(menuFile, &error);
    if (!menu) {
        qCWarning(lcMenu) << error;
        return nullptr;
    }
    QMenu* shown = menu.get();
    auto* window = new CMenuWnd(std::move(menu), owner);
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area stays empty and PlaceMenu skips the clamping.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    shown->ensurePolished(); // the skin's sheet decides the menu's size
    shown->popup(PlaceMenu(shown->sizeHint(), point, alignment, area));
    return window;
}

QPoint CMenuWnd::PlaceMenu(QSize menuSize, QPoint point, int alignment, const QRect& area)
{
    QPoint topLeft = point;
    // The left and top bits change nothing; the right and bottom bits move the corner back by the
    // menu's size.
    if (alignment & kMenuAlignRight)
        topLeft.rx() -= menuSize.width();
    if (alignment & kMenuAlignBottom)
        topLeft.ry() -= menuSize.height();
    if (area.isEmpty())
        return topLeft;
    // std::max keeps the upper bound at least the lower one when the menu is larger than the area,
    // pinning the menu to the left or top. E.g. a 200 × 100 menu at (1900, 1000), aligned left and
    // top, in a 1920 × 1080 area moves to (1720, 980).
    topLeft.setX(
        std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - menuSize.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - menuSize.height())));
    return topLeft;
}

MenuCmd CMenuWnd::CommandOf(const QAction* action)
{
    if (action == nullptr)
        return {};
    return MenuCmd{action->property(kNameProperty).toString(), action->property(kUserDataProperty).toString(),
                   action->text()};
}

void CMenuWnd::Close()
{
    // Closing an open menu hides it, which sets off the self-deletion connected in the
    // constructor.
    m_menu->close();
}

void CMenuWnd::OnTriggered(QAction* action)
{
    const MenuCmd command = CommandOf(action);
    emit menuClicked(command);
    // The cast yields null when the owner is gone or is not a toolkit window, and then nothing is
    // posted.
    if (auto* window = qobject_cast<WindowImplBase*>(m_owner.data()))
        window->PostMessage(UM_MENU_CLICK, 0, 0, QVariant::fromValue(command));
}

} // namespace t47::ui

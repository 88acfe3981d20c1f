/*
 * Stores the manager on its host as a dynamic property, so FromWidget can find it from any control
 * by walking up the parents. It watches the host and every hooked control with an event filter.
 * HookTree connects each control's Qt signals to lambdas that call SendNotify, which fills in the
 * sender's name and virtual window before Deliver hands the message to each notifier in turn.
 * Controls created later are hooked from the ChildAdded and ChildPolished events the filter sees,
 * and m_hooked keeps a control from being connected twice. Per-control state, such as a combo's
 * previous index or a slider's drag flags, lives in dynamic properties on the controls.
 */
#include "ui/CPaintManagerUI.h"

#include "ui/Dpi.h"
#include "ui/ElidedLabel.h"
#include "ui/NotifyTypes.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QChildEvent>
#include <QLabel>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariant>

Q_LOGGING_CATEGORY(lcManager, "t47.ui.manager", QtWarningMsg)

namespace t47::ui {
namespace {

// Dynamic properties the manager keeps on hosts and controls.
constexpr char kManagerProperty[] = "t47_paintManager";
// Holds the class name recorded when a control was hooked; IsIntact compares it with the control's
// current meta object.
constexpr char kHookedClassProperty[] = "t47_hookedClass";
constexpr char kPreviousIndexProperty[] = "t47_previousIndex";
constexpr char kSliderDraggedProperty[] = "t47_sliderDragged";
constexpr char kSliderUserActionProperty[] = "t47_sliderUserAction";
constexpr char kGroupProperty[] = "group";
constexpr char kElideProperty[] = "elide";
constexpr char kMenuProperty[] = "menu";
constexpr char kVirtualWndProperty[] = "virtualwnd";

bool IsInternalName(const QString& name)
{
    return name.startsWith(QLatin1String("qt_"));
}

// Unnamed controls cannot be routed by name, and names starting with "qt_" belong to Qt's internal
// widgets, so neither kind sends notifications.
bool IsRoutable(const QWidget* control)
{
    return control != nullptr && !control->objectName().isEmpty() && !IsInternalName(control->objectName());
}

// A control still has its full class while it is alive; inside its base destructors the meta
// object falls back to a base class, and such a dying control must not send anything.
bool IsIntact(const QObject* control)
{
    // Example: a QLabel subclass recorded under its own class name reports plain QLabel while
    // ~QLabel runs, so the comparison fails and its focus events are dropped.
    return control->property(kHookedClassProperty).toByteArray() == control->metaObject()->className();
}

} // namespace

CPaintManagerUI::CPaintManagerUI(QWidget* host) : QObject(host), m_host(host)
{
    Q_ASSERT(host != nullptr);
    // This overwrites any manager already stored on the host, which is why the destructor clears
    // the property only when it still points to this manager.
    host->setProperty(kManagerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    host->installEventFilter(this);
}

CPaintManagerUI::~CPaintManagerUI()
{
    // An invalid QVariant makes FromWidget pass over this host and go on to an outer one.
    if (m_host != nullptr && m_host->property(kManagerProperty).value<QObject*>() == this)
        m_host->setProperty(kManagerProperty, QVariant());
}

CPaintManagerUI* CPaintManagerUI::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant manager = w->property(kManagerProperty);
        // The first host up the chain that carries the property decides, even when the cast yields
        // nullptr; outer managers are not asked.
        if (manager.isValid())
            return qobject_cast<CPaintManagerUI*>(manager.value<QObject*>());
    }
    return nullptr;
}

QWidget* CPaintManagerUI::GetRoot() const
{
    return m_root != nullptr ? m_root : m_host;
}

int CPaintManagerUI::AddNotifier(Notifier notifier)
{
    // Ids start at 1 and only grow, so an id is never handed out twice, and removing a stale id
    // removes nothing.
    const int id = m_nextNotifierId++;
    m_notifiers.append({id, std::move(notifier)});
    return id;
}

void CPaintManagerUI::RemoveNotifier(int id)
{
    m_notifiers.removeIf([id](const auto& entry) { return entry.first == id; });
}

void CPaintManagerUI::SendNotify(QWidget* sender, const QString& type, qintptr wParam, qintptr lParam,
                                 bool async)
{
    TNotifyUI msg;
    msg.type = type;
    msg.sender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(std::move(msg), async);
}

void CPaintManagerUI::SendNotify(TNotifyUI msg, bool async)
{
    if (msg.sender != nullptr) {
        // The name and virtual window are taken at send time, so a posted message carries them as
        // they were when it was sent.
        msg.senderName = msg.sender->objectName();
        msg.virtualWnd = VirtualWndOf(msg.sender);
    }
    if (async) {
        // Because this manager is the context object, a posted delivery is dropped if the manager
        // is destroyed before the event loop runs it.
        QMetaObject::invokeMethod(
            this, [this, msg]() mutable { Deliver(msg); }, Qt::QueuedConnection);
        return;
    }
    Deliver(msg);
}

void CPaintManagerUI::Deliver(TNotifyUI& msg)
{
    if (msg.type != notify::kTimer)
        qCDebug(lcManager) << msg.type << msg.senderName;
    // A copy: notifiers may add or remove notifiers while they run.
    const auto notifiers = m_notifiers;
    for (const auto& [id, notifier] : notifiers) {
        // A notifier removed by an earlier one during this delivery is skipped. One added during
        // it is not in the copy, so it first receives the next notification.
        const bool stillRegistered = std::any_of(m_notifiers.cbegin(), m_notifiers.cend(),
                                                 [id = id](const auto& e) { return e.first == id; });
        if (stillRegistered)
            notifier(msg);
    }
}

QWidget* CPaintManagerUI::FindControl(const QString& name) const
{
    return FindSubControlByName(m_host, name);
}

QList<QWidget*> CPaintManagerUI::FindControls(const QString& name) const
{
    QList<QWidget*> found;
    // The host itself counts as a match and comes before its descendants, as in
    // FindSubControlByName.
    if (m_host->objectName().compare(name, Qt::CaseInsensitive) == 0)
        found.append(m_host);
    for (QWidget* control : m_host->findChildren<QWidget*>()) {
        if (control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            found.append(control);
    }
    return found;
}

QWidget* CPaintManagerUI::FindSubControlByName(const QWidget* parent, const QString& name)
{
    // An empty name returns nullptr at once, so unnamed controls are never found this way.
    if (parent == nullptr || name.isEmpty())
        return nullptr;
    if (parent->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return const_cast<QWidget*>(parent);
    for (QWidget* control : parent->findChildren<QWidget*>()) {
        if (control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return control;
    }
    return nullptr;
}

void CPaintManagerUI::HookTree(QWidget* root)
{
    if (root == nullptr)
        return;
    // HookControl ignores controls that are already hooked, so calling this again on a tree or on
    // part of it connects only the new controls.
    HookControl(root);
    for (QWidget* control : root->findChildren<QWidget*>())
        HookControl(control);
}

bool CPaintManagerUI::SetDPI(int dpi)
{
    m_dpi = NormaliseDpi(dpi);
    // Returns false when NormaliseDpi changed the requested value; the normalised value is stored
    // either way.
    return m_dpi == dpi;
}

void CPaintManagerUI::HookControl(QWidget* control)
{
    if (m_hooked.contains(control))
        return;
    // A window of its own (a settings window, a message box owned by this one) and what is in it
    // belong to that window's manager: its close button is not this window's.
    if (control->window() != m_host->window() || FromWidget(control) != this)
        return;
    // The destroyed connection drops the pointer from m_hooked, so a new control created later at
    // the same address gets hooked instead of skipped.
    m_hooked.insert(control);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { m_hooked.remove(gone); });
    // Recorded now, while the control is fully built, for IsIntact to check later.
    control->setProperty(kHookedClassProperty, QByteArray(control->metaObject()->className()));
    // The filter brings the control's focus, context-menu and child events to eventFilter.
    control->installEventFilter(this);
    HookSignals(control);
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && control->property(kElideProperty).toBool())
        ElideLabelText(label);
}

void CPaintManagerUI::HookButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        if (IsRoutable(button))
            SendNotify(button, notify::kClick);
    });
    connect(button, &QAbstractButton::toggled, this, [this, button](bool checked) {
        if (IsRoutable(button))
            SendNotify(button, notify::kSelectChanged, checked ? 1 : 0);
    });
    // Groups are kept per manager by the group name, so equal names in two windows form two
    // separate groups. A button that is not checkable joins no group.
    const QString group = button->property(kGroupProperty).toString();
    if (!group.isEmpty() && button->isCheckable()) {
        QButtonGroup*& buttons = m_groups[group];
        if (buttons == nullptr) {
            // The group is parented to the manager and lives as long as it. Because it is
            // exclusive, checking one button unchecks the other, and both toggles send
            // selectchanged.
            buttons = new QButtonGroup(this);
            buttons->setExclusive(true);
        }
        buttons->addButton(button);
    }
}

void CPaintManagerUI::HookSignals(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        HookButton(button);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // currentIndexChanged gives only the new index, so the previous one is kept on the combo.
        // Example: a change from 2 to 5 sends wParam 5 and lParam 2, then stores 5.
        combo->setProperty(kPreviousIndexProperty, combo->currentIndex());
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
            const int previous = combo->property(kPreviousIndexProperty).toInt();
            // Updated before the routability check, so the next change reports the right previous
            // index even when this one was not sent.
            combo->setProperty(kPreviousIndexProperty, index);
            if (IsRoutable(combo))
                SendNotify(combo, notify::kItemSelect, index, previous);
        });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        // A press marks a drag, so value changes until the release are reported as
        // movevaluechanged.
        connect(slider, &QAbstractSlider::sliderPressed, this,
                [slider] { slider->setProperty(kSliderDraggedProperty, true); });
        connect(slider, &QAbstractSlider::actionTriggered, this, [slider](int action) {
            // Keyboard, wheel and clicks on the groove: a value change that follows is the user's.
            if (action != QAbstractSlider::SliderNoAction && !slider->isSliderDown() &&
                slider->sliderPosition() != slider->value())
                slider->setProperty(kSliderUserActionProperty, true);
        });
        connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
            // A change with neither flag set came from code and sends nothing. The user-action
            // flag is cleared after one use, so a later change made by code is not taken for the
            // user's.
            if (slider->property(kSliderDraggedProperty).toBool()) {
                if (IsRoutable(slider))
                    SendNotify(slider, notify::kMoveValueChanged, value);
            } else if (slider->property(kSliderUserActionProperty).toBool()) {
                slider->setProperty(kSliderUserActionProperty, false);
                if (IsRoutable(slider))
                    SendNotify(slider, notify::kValueChanged, value);
            }
        });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] {
            slider->setProperty(kSliderDraggedProperty, false);
            // With tracking on, the value already equals the position, so it is reported here.
            if (slider->sliderPosition() != slider->value()) {
                // Without tracking the value follows the release; report it when it arrives.
                slider->setProperty(kSliderUserActionProperty, true);
                return;
            }
            if (IsRoutable(slider))
                SendNotify(slider, notify::kValueChanged, slider->value());
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // textEdited is not emitted for setText, unlike textChanged, so only the user's edits are
        // reported.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (IsRoutable(edit))
                SendNotify(edit, notify::kTextChanged);
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
            if (IsRoutable(edit))
                SendNotify(edit, notify::kReturn);
        });
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        list->setProperty(kPreviousIndexProperty, list->currentRow());
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            const int previous = list->property(kPreviousIndexProperty).toInt();
            list->setProperty(kPreviousIndexProperty, row);
            if (IsRoutable(list))
                SendNotify(list, notify::kItemSelect, row, previous);
        });
        // The item's row is sent, not the item itself.
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
            if (IsRoutable(list))
                SendNotify(list, notify::kItemClick, list->row(item));
        });
        connect(list, &QListWidget::itemActivated, this, [this, list](QListWidgetItem* item) {
            if (IsRoutable(list))
                SendNotify(list, notify::kItemActivate, list->row(item));
        });
    }
}

void CPaintManagerUI::HandleFocus(QWidget* control, QEvent* event)
{
    // A combo's pop-up takes the focus only for a moment; that is no focus change of the control.
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return;
    // Controls that cannot take the focus send neither setfocus nor killfocus.
    if (!IsRoutable(control) || control->focusPolicy() == Qt::NoFocus)
        return;
    SendNotify(control, event->type() == QEvent::FocusIn ? notify::kSetFocus : notify::kKillFocus);
}

bool CPaintManagerUI::eventFilter(QObject* watched, QEvent* event)
{
    // The host's events also continue into the switch below, so children added to the host get
    // hooked as well.
    if (watched == m_host) {
        // Posted rather than delivered at once, so it arrives after the show has finished; the
        // flag keeps later shows from sending it again.
        if (event->type() == QEvent::Show && !m_windowInitSent) {
            m_windowInitSent = true;
            SendNotify(GetRoot(), notify::kWindowInit, 0, 0, true);
        } else if (event->type() == QEvent::Resize) {
            SendNotify(GetRoot(), notify::kWindowSize);
        }
    }
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // The child is still being constructed; connect it once it is complete.
        QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
        // The QPointer becomes null when the child is deleted before the queued call runs, and the
        // cast then rejects it.
        QMetaObject::invokeMethod(
            this,
            [this, child] {
                if (auto* w = qobject_cast<QWidget*>(child.data()))
                    HookTree(w);
            },
            Qt::QueuedConnection);
        break;
    }
    case QEvent::ChildPolished:
        // ChildPolished comes once the child is complete, so it is hooked without waiting for the
        // queued call; HookControl's check makes that later call a no-op.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            HookTree(w);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Only hooked controls that are still intact report focus changes.
        if (m_hooked.contains(watched) && IsIntact(watched))
            HandleFocus(static_cast<QWidget*>(watched), event);
        break;
    case QEvent::ContextMenu:
        if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->property(kMenuProperty).toBool()) {
            SendNotify(w, notify::kMenu);
            // Returning true consumes the event, so the widget's own context menu does not open.
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QString CPaintManagerUI::VirtualWndOf(const QWidget* control)
{
    // The nearest widget with a non-empty "virtualwnd" property gives the name, starting with the
    // control itself, so an inner name hides outer ones.
    for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        const QString name = w->property(kVirtualWndProperty).toString();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

void SendNotify(QWidget* sender, const QString& type, qintptr wParam, qintptr lParam)
{
    // Delivered at once, never posted.
    if (CPaintManagerUI* manager = CPaintManagerUI::FromWidget(sender))
        manager->SendNotify(sender, type, wParam, lParam);
}

} // namespace t47::ui

/*
 * Base of frameless windows built from a skin layout. The constructor creates a CPaintManagerUI
 * and registers Notify with it; Create builds the root control from GetSkinFile through
 * CDialogBuilder, fills the window with it and then calls InitWindow. Notifications go first to
 * m_messageMap, then click handling for the system buttons. ShowModal and ShowModalAsync open the
 * window, and closeEvent hands the result to windowClosed, the nested loop and the callback; a
 * close not started by Close(result) reports 0. Left presses on the root's caption strip move the
 * window.
 */
#include "ui/WindowImplBase.h"

#include "ui/CDialogBuilder.h"
#include "ui/CResourceManager.h"
#include "ui/NotifyTypes.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace t47::ui {
namespace {

constexpr char kCaptionProperty[] = "caption";
constexpr QLatin1String kCloseButton{"closebtn"};
constexpr QLatin1String kMinimiseButton{"minbtn"};
constexpr QLatin1String kMaximiseButton{"maxbtn"};
constexpr QLatin1String kRestoreButton{"restorebtn"};

} // namespace

// The frameless hint is always added, so the caption, moving and system buttons come from the
// layout and this class.
WindowImplBase::WindowImplBase(QWidget* owner, Qt::WindowFlags flags)
    : QWidget(owner, flags | Qt::FramelessWindowHint), m_manager(new CPaintManagerUI(this))
{
    // The id is kept so the destructor can remove this notifier.
    m_notifierId = m_manager->AddNotifier([this](TNotifyUI& msg) { Notify(msg); });
}

WindowImplBase::~WindowImplBase()
{
    // Destroyed while running modally (its owner went away): end the run with result 0.
    if (m_modalLoop)
        m_modalLoop->quit();
    // The derived window is gone: no notification may reach Notify while the children die.
    m_manager->RemoveNotifier(m_notifierId);
    // Deleted here, before QWidget's destructor destroys the child controls.
    delete m_manager;
    m_manager = nullptr;
}

bool WindowImplBase::Create()
{
    // A second call builds nothing and reports success.
    if (m_root != nullptr)
        return true;
    QWidget* root =
        CDialogBuilder::Create(GetSkinFile(), this, m_manager, [this](const QString& name, QWidget* parent) {
            return CreateControl(name, parent);
        });
    if (root == nullptr)
        return false;
    m_root = root;
    // Taken before the layout manages the root, so the window gets the size the skin layout gave
    // it.
    const QSize size = root->size();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root);
    m_manager->SetRoot(root);
    root->installEventFilter(this);
    resize(size);
    // Runs only once the root is laid out and known to the manager, so derived code can look up
    // controls.
    InitWindow();
    return true;
}

QWidget* WindowImplBase::CreateControl(const QString&, QWidget*)
{
    return nullptr;
}

void WindowImplBase::Notify(TNotifyUI& msg)
{
    // A handler in the message map that reports the message handled keeps a click from reaching
    // OnSystemButton.
    if (m_messageMap.NotifyPump(msg))
        return;
    if (msg.IsType(notify::kClick))
        OnSystemButton(msg);
}

qintptr WindowImplBase::HandleCustomMessage(WindowMessage&, bool& handled)
{
    // Default: nothing handled and 0 returned; derived windows override it.
    handled = false;
    return 0;
}

qintptr WindowImplBase::SendMessage(unsigned id, qintptr wParam, qintptr lParam, const QVariant& payload)
{
    WindowMessage msg{id, wParam, lParam, payload};
    bool handled = false;
    // Runs at once on the calling thread; the handled flag is dropped and only the returned value
    // reaches the caller.
    return HandleCustomMessage(msg, handled);
}

void WindowImplBase::PostMessage(unsigned id, qintptr wParam, qintptr lParam, const QVariant& payload)
{
    // The message is copied into the call, which runs later from this object's event loop; its
    // result is discarded, and Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, msg = WindowMessage{id, wParam, lParam, payload}]() mutable {
            bool handled = false;
            HandleCustomMessage(msg, handled);
        },
        Qt::QueuedConnection);
}

int WindowImplBase::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    m_result = 0;
    m_closing = false;
    show();
    raise();
    activateWindow();
    // The destructor quits the loop, so after exec the pointer tells whether members may still be
    // read; a destroyed window returns 0.
    QPointer<WindowImplBase> self(this);
    // When show left the window hidden no loop runs, so the call never blocks on a window that is
    // not shown.
    if (isVisible()) {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
    }
    return self ? m_result : 0;
}

void WindowImplBase::ShowModalAsync(std::function<void(int)> done)
{
    // With a parent only that window is blocked, otherwise the whole application; the call returns
    // at once and done runs from closeEvent.
    setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    m_result = 0;
    m_modalDone = std::move(done);
    show();
    raise();
    activateWindow();
}

bool WindowImplBase::Close(int result)
{
    m_closing = true;
    m_pendingResult = result;
    // m_closing is true only inside this call, so a close from anywhere else (the title bar,
    // close()) reaches closeEvent with result 0.
    const bool closed = QWidget::close();
    m_closing = false;
    return closed;
}

void WindowImplBase::closeEvent(QCloseEvent* event)
{
    const int result = m_closing ? m_pendingResult : 0;
    // A refusal changes nothing: a modal loop keeps running and the callback stays pending.
    if (!CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    m_result = result;
    emit windowClosed(m_result);
    if (m_modalLoop)
        m_modalLoop->quit();
    if (m_modalDone) {
        // Moved out and cleared before the call, so done may open the window again with a new
        // callback without it being overwritten.
        auto done = std::move(m_modalDone);
        m_modalDone = nullptr;
        done(m_result);
    }
}

void WindowImplBase::CenterWindow()
{
    QRect area;
    // Centred on the owner's window when that is visible, else on the screen's available area;
    // with neither the window stays put.
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->window()->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen* shown = screen())
        area = shown->availableGeometry();
    if (area.isEmpty())
        return;
    // For example a 400x300 window in area (0,0,1920,1040): the area's centre is (959,519), so the
    // window moves to (760,370).
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void WindowImplBase::SetTitleKey(const QString& key)
{
    if (m_titleKey.isEmpty())
        connect(&CResourceManager::Instance(), &CResourceManager::textReloaded, this, &WindowImplBase::ShowTitle);
    m_titleKey = key;
    ShowTitle();
}

void WindowImplBase::ShowTitle()
{
    setWindowTitle(CResourceManager::Instance().GetText(m_titleKey));
}

void WindowImplBase::OnSystemButton(TNotifyUI& msg)
{
    // Names compare without regard to case; the close button closes with result 0.
    if (msg.SenderIs(kCloseButton))
        Close(0);
    else if (msg.SenderIs(kMinimiseButton))
        showMinimized();
    else if (msg.SenderIs(kMaximiseButton))
        showMaximized();
    else if (msg.SenderIs(kRestoreButton))
        showNormal();
}

void WindowImplBase::UpdateMaxRestoreButtons()
{
    QWidget* maximise = FindControl(kMaximiseButton);
    QWidget* restore = FindControl(kRestoreButton);
    // A layout that hides both does not offer maximising at all.
    if (maximise == nullptr || restore == nullptr || (maximise->isHidden() && restore->isHidden()))
        return;
    // Only one of the two buttons shows, matching the current state.
    const bool maximised = isMaximized();
    maximise->setVisible(!maximised);
    restore->setVisible(maximised);
}

void WindowImplBase::changeEvent(QEvent* event)
{
    // Runs on every state change, including those made by the window system, keeping the buttons
    // in step.
    if (event->type() == QEvent::WindowStateChange)
        UpdateMaxRestoreButtons();
    QWidget::changeEvent(event);
}

void WindowImplBase::keyPressEvent(QKeyEvent* event)
{
    // Escape closes a modal window like its close button does.
    if (event->key() == Qt::Key_Escape && windowModality() != Qt::NonModal) {
        Close(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

int WindowImplBase::CaptionHeight() const
{
    // The root's "caption" property is the strip's height in pixels; without it the height is 0
    // and no press starts a drag.
    return m_root != nullptr ? m_root->property(kCaptionProperty).toInt() : 0;
}

bool WindowImplBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_root)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only left presses in the top CaptionHeight pixels of the root qualify.
        if (mouse->button() != Qt::LeftButton || mouse->position().y() >= CaptionHeight())
            break;
        // The window system's own move is preferred; where it is refused the window is dragged by
        // hand below.
        if (windowHandle() != nullptr && windowHandle()->startSystemMove())
            return true;
        m_dragging = true;
        // The cursor's offset from the frame's corner is kept, for example cursor (500,210) over a
        // frame at (400,200) gives (100,10).
        m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            // Press, moves and release of a drag are all consumed, so the root never sees them as
            // clicks.
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace t47::ui

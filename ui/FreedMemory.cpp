/*
 * Lowers the memory a hidden program holds. ReturnFreedMemorySoon folds repeated requests into one
 * malloc_trim on the next event-loop turn. BackingStoreReleaser is owned by the window it watches.
 * It shrinks the window's backing store to one pixel when the widget hides or its native window is
 * no longer exposed, and asks for a repaint when the window shows or is exposed again. It follows
 * the widget's QWindow, since that handle may only exist after the first show.
 */
#include "ui/FreedMemory.h"

#include <QBackingStore>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace t47::ui {
namespace {

class BackingStoreReleaser : public QObject
{
  public:
    explicit BackingStoreReleaser(QWidget* window) : QObject(window), window_(window)
    {
        window_->installEventFilter(this);
        FollowHandle();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show)
            FollowHandle(); // the native window exists once the widget is shown
        const bool expose = watched == handle_ && event->type() == QEvent::Expose;
        // An Expose event with isExposed false means the window left the screen; an exposed one
        // falls to the branch below.
        if ((watched == window_ && event->type() == QEvent::Hide) || (expose && !handle_->isExposed()))
            Release();
        else if (released_ && ((watched == window_ && event->type() == QEvent::Show) || expose))
            Restore();
        return QObject::eventFilter(watched, event);
    }

  private:
    void FollowHandle()
    {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle == handle_)
            return;
        if (handle_ != nullptr)
            handle_->removeEventFilter(this);
        handle_ = handle;
        handle_->installEventFilter(this);
    }

    void Release()
    {
        QBackingStore* store = window_->backingStore();
        // A width of one or less means the store is already released or was never sized, so
        // released_ stays as it was.
        if (store == nullptr || store->size().width() <= 1)
            return;
        store->resize(QSize(1, 1));
        released_ = true;
        ReturnFreedMemorySoon();
    }

    void Restore()
    {
        // The whole window is painted again; Qt gives the store back its size on that paint.
        // (Where minimising keeps a window exposed, nothing else would ask for it.)
        released_ = false;
        window_->update();
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    bool released_ = false;
};

} // namespace

void ReturnFreedMemorySoon()
{
#if defined(__GLIBC__)
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

void ReleaseBackingStoreWhileHidden(QWidget* window)
{
    if (window != nullptr)
        new BackingStoreReleaser(window);
}

} // namespace t47::ui

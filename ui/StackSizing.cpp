#include "ui/StackSizing.h"

#include <QChildEvent>
#include <QPointer>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QTimer>

namespace t47::ui {
namespace {

constexpr char kSizerName[] = "t47_current_page_sizer";
constexpr char kOwnPolicyProperty[] = "t47_own_size_policy";

/// Keeps the policies of a stack's pages: the current page its own, the others Ignored (which
/// a layout counts as needing no room at all).
class CurrentPageSizer : public QObject
{
  public:
    explicit CurrentPageSizer(QStackedWidget* stack) : QObject(stack), stack_(stack)
    {
        setObjectName(QLatin1String(kSizerName));
        stack->installEventFilter(this);
        connect(stack, &QStackedWidget::currentChanged, this, &CurrentPageSizer::Apply);
        Apply();
    }

    void Apply()
    {
        if (stack_ == nullptr)
            return;
        for (int i = 0; i < stack_->count(); ++i) {
            QWidget* page = stack_->widget(i);
            // Sized by the style sheet's measures from the start, not the plain style's.
            page->ensurePolished();
            QVariant own = page->property(kOwnPolicyProperty);
            if (!own.isValid()) {
                own = QVariant::fromValue(page->sizePolicy());
                page->setProperty(kOwnPolicyProperty, own);
            }
            const QSizePolicy wanted = i == stack_->currentIndex()
                                           ? own.value<QSizePolicy>()
                                           : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            if (page->sizePolicy() != wanted)
                page->setSizePolicy(wanted);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A page joins the stack after it has become the stack's child: size it once it is in. The
        // stack is compared as the plain object that is this sizer's parent: while it is being
        // destroyed it is no longer a QStackedWidget, and the QPointer's cast would be undefined.
        if (watched == parent() && event->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType())
            QTimer::singleShot(0, this, &CurrentPageSizer::Apply);
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QStackedWidget> stack_;
};

} // namespace

void SizeStackToCurrentPage(QStackedWidget* stack)
{
    if (stack == nullptr)
        return;
    // The sizer is a plain QObject (no meta-object of its own): it is found by its name.
    if (QObject* sizer = stack->findChild<QObject*>(QLatin1String(kSizerName), Qt::FindDirectChildrenOnly)) {
        static_cast<CurrentPageSizer*>(sizer)->Apply();
        return;
    }
    new CurrentPageSizer(stack);
}

void SizeStacksToCurrentPage(QWidget* root)
{
    if (root == nullptr)
        return;
    if (auto* stack = qobject_cast<QStackedWidget*>(root))
        SizeStackToCurrentPage(stack);
    for (QStackedWidget* stack : root->findChildren<QStackedWidget*>())
        SizeStackToCurrentPage(stack);
}

} // namespace t47::ui

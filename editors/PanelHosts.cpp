#include "editors/PanelHosts.h"

#include "editors/EditorControls.h"
#include "ui/CDialogBuilder.h"
#include "ui/LanguageText.h"
#include "ui/SkinPaths.h"
#include "ui/SkinStyle.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace t47 {
namespace {

constexpr char kTitleName[] = "panel_placeholder_title";
constexpr char kHintName[] = "panel_placeholder_hint";

const PanelElement* FindPanel(const QString& element)
{
    for (const PanelElement& panel : kPanelElements)
        if (element.compare(QLatin1String(panel.element), Qt::CaseInsensitive) == 0)
            return &panel;
    return nullptr;
}

/// Puts `built` where `host` is: in the host's parent layout, or at its page of a stacked widget.
bool TakePlace(CPanelHostUI* host, QWidget* built)
{
    QWidget* parent = host->parentWidget();
    if (auto* pages = qobject_cast<QStackedWidget*>(parent)) {
        const int index = pages->indexOf(host);
        if (index < 0)
            return false;
        pages->insertWidget(index, built);
        // The panel becomes the current page before the host leaves: taking out the current page
        // would make the stack show a neighbour for a moment (which may be a waiting panel).
        if (pages->currentWidget() == host)
            pages->setCurrentWidget(built);
        pages->removeWidget(host);
        return true;
    }
    QLayout* layout = parent != nullptr ? parent->layout() : nullptr;
    return layout != nullptr && layout->replaceWidget(host, built) != nullptr;
}

/// Builds the host's panel and puts it in the host's place. The host stays (the caller lets it
/// go); nullptr when the layout is missing or cannot be built.
QWidget* ReplaceHost(CPanelHostUI* host, ui::CPaintManagerUI* manager)
{
    const QString layout = QLatin1String(host->Panel().layout);
    // A page of a stacked widget is shown and hidden by its stack; anything else keeps the
    // visibility its page layout gave the host. Read before the host leaves its place.
    const bool stackPage = qobject_cast<QStackedWidget*>(host->parentWidget()) != nullptr;
    const bool hidden = host->isHidden();
    QWidget* built = nullptr;
    if (QFileInfo(ui::ResolveSkinFile(layout)).isFile())
        built = ui::CDialogBuilder::Create(layout, host->parentWidget(), manager, CreateEditorControl);
    if (built == nullptr)
        return nullptr;
    // The page's element names the panel and may size it; the panel's layout sizes the rest.
    built->setObjectName(host->objectName());
    if (!host->minimumSize().isNull())
        built->setMinimumSize(host->minimumSize());
    if (host->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        built->setMaximumSize(host->maximumSize());
    if (!TakePlace(host, built)) {
        delete built;
        return nullptr;
    }
    if (!stackPage)
        built->setVisible(!hidden);
    return built;
}

/// A host that may wait: its panel allows it and it is a page of a stack other than the current.
bool MayWait(const CPanelHostUI* host)
{
    const auto* pages = qobject_cast<const QStackedWidget*>(host->parentWidget());
    return host->Panel().buildWhenShown && pages != nullptr && pages->currentWidget() != host;
}

} // namespace

CPanelHostUI::CPanelHostUI(const PanelElement& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setAttribute(Qt::WA_StyledBackground);
}

void CPanelHostUI::ShowPlaceholder()
{
    if (layout() != nullptr)
        return;
    ui::SetStyleClass(this, QStringLiteral("placeholder"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 16, 20, 16);
    box->setSpacing(6);
    auto* title = new QLabel(this);
    title->setObjectName(QLatin1String(kTitleName));
    ui::SetStyleClass(title, QStringLiteral("title"));
    ui::SetControlText(title, QLatin1String(panel_.titleKey));
    auto* hint = new QLabel(this);
    hint->setObjectName(QLatin1String(kHintName));
    hint->setWordWrap(true);
    ui::SetStyleClass(hint, QStringLiteral("dim"));
    ui::SetControlText(hint, QLatin1String(panel_.hintKey));
    box->addWidget(title);
    box->addWidget(hint);
    box->addStretch(1);
}

QWidget* CreatePanelHost(const QString& name, QWidget* parent)
{
    const PanelElement* panel = FindPanel(name);
    return panel != nullptr ? new CPanelHostUI(*panel, parent) : nullptr;
}

void CPanelHostUI::WaitUntilShown(ui::CPaintManagerUI* manager, PanelBuiltHandler built)
{
    auto* pages = qobject_cast<QStackedWidget*>(parentWidget());
    if (pages == nullptr || waiting_)
        return;
    waiting_ = true;
    manager_ = manager;
    built_ = std::move(built);
    connect(pages, &QStackedWidget::currentChanged, this, [this, pages] {
        if (waiting_ && pages->currentWidget() == this)
            Build();
    });
}

QWidget* CPanelHostUI::Build()
{
    if (!waiting_)
        return nullptr;
    waiting_ = false;
    QWidget* built = ReplaceHost(this, manager_);
    if (built == nullptr) {
        ShowPlaceholder();
        return nullptr;
    }
    // Out of the tree at once, so that nobody finds the host for the panel; deleted later, as
    // this may run inside the stack's signal.
    hide();
    setParent(nullptr);
    deleteLater();
    if (built_)
        built_(built);
    return built;
}

int ExpandPanelHosts(QWidget* root, ui::CPaintManagerUI* manager, const PanelBuiltHandler& builtWhenShown)
{
    int replaced = 0;
    const QList<CPanelHostUI*> hosts = root->findChildren<CPanelHostUI*>();
    for (const QPointer<CPanelHostUI> host : hosts) {
        if (host.isNull() || host->Waiting())
            continue;
        if (builtWhenShown && MayWait(host)) {
            host->WaitUntilShown(manager, builtWhenShown);
            continue;
        }
        if (ReplaceHost(host, manager) == nullptr) {
            host->ShowPlaceholder();
            continue;
        }
        delete host.data();
        ++replaced;
    }
    return replaced;
}

QWidget* BuildWaitingPanel(const QWidget* root, const char* element)
{
    if (root == nullptr)
        return nullptr;
    for (CPanelHostUI* host : root->findChildren<CPanelHostUI*>())
        if (host->Waiting() && qstrcmp(host->Panel().element, element) == 0)
            return host->Build();
    return nullptr;
}

} // namespace t47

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
        const bool current = pages->currentWidget() == host;
        pages->removeWidget(host);
        if (current)
            pages->setCurrentWidget(built);
        return true;
    }
    QLayout* layout = parent != nullptr ? parent->layout() : nullptr;
    return layout != nullptr && layout->replaceWidget(host, built) != nullptr;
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

int ExpandPanelHosts(QWidget* root, ui::CPaintManagerUI* manager)
{
    int replaced = 0;
    const QList<CPanelHostUI*> hosts = root->findChildren<CPanelHostUI*>();
    for (const QPointer<CPanelHostUI> host : hosts) {
        if (host.isNull())
            continue;
        const QString layout = QLatin1String(host->Panel().layout);
        QWidget* built = nullptr;
        // A page of a stacked widget is shown and hidden by its stack; anything else keeps the
        // visibility its page layout gave the host. Read before the host leaves its place.
        const bool stackPage = qobject_cast<QStackedWidget*>(host->parentWidget()) != nullptr;
        const bool hidden = host->isHidden();
        if (QFileInfo(ui::ResolveSkinFile(layout)).isFile())
            built = ui::CDialogBuilder::Create(layout, host->parentWidget(), manager, CreateEditorControl);
        if (built == nullptr || !TakePlace(host, built)) {
            delete built;
            host->ShowPlaceholder();
            continue;
        }
        // The page's element names the panel and may size it; the panel's layout sizes the rest.
        built->setObjectName(host->objectName());
        if (!host->minimumSize().isNull())
            built->setMinimumSize(host->minimumSize());
        if (host->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
            built->setMaximumSize(host->maximumSize());
        if (!stackPage)
            built->setVisible(!hidden);
        delete host.data();
        ++replaced;
    }
    return replaced;
}

} // namespace t47

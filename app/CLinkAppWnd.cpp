/*
 * Lets the user pick the application a profile links to. ChooseAsync either asks a chooser set
 * through SetChooser, with no window, or opens this window modal; it passes Choice to `done` only
 * when the window closed with kResultChosen. The constructor keeps only applications that LinkFor
 * can name. FillList adds one row for each kept application and stores its index into open_ in the
 * item, which the Link button reads back. The browse button instead sets choice_ to a program file
 * chosen on disk.
 */
#include "app/CLinkAppWnd.h"

#include "app/FileDialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace t47 {
namespace {

constexpr QLatin1String kList{"linkapp_list"};
constexpr QLatin1String kEmptyNote{"linkapp_empty"};
constexpr QLatin1String kSessionNote{"linkapp_note"};
constexpr QLatin1String kLinkButton{"linkapp_ok_btn"};
constexpr QLatin1String kCancelButton{"cancel_btn"};
constexpr QLatin1String kBrowseButton{"linkapp_browse_btn"};
// Any file may be chosen.
constexpr char kProgramFilter[] = "Programs(*)";
// Close code meaning choice_ is set; 0 means the window was cancelled.
constexpr int kResultChosen = 1;
constexpr int kItemHeight = 54;

// Empty until SetChooser gives it a function.
ApplicationChooser& Chooser()
{
    static ApplicationChooser chooser;
    return chooser;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

/// What people call the window.
QString ItemTitle(const focus::FrontApplication& application)
{
    if (!application.title.empty())
        return Text(application.title);
    // Falls back from the title to the window class, then to the program file.
    return Text(application.windowClass.empty() ? application.executable : application.windowClass);
}

/// What identifies the application: its class and its program file.
QString ItemDetails(const focus::FrontApplication& application)
{
    // For example, class "firefox" and program "/usr/bin/firefox" give "firefox  ·
    // /usr/bin/firefox"; without a class the instance name is used instead.
    QString details = Text(application.windowClass.empty() ? application.instance : application.windowClass);
    if (!application.executable.empty())
        details += (details.isEmpty() ? QString() : QStringLiteral("  \u00b7  ")) + Text(application.executable);
    return details;
}

/// A row of the list: the title over the class and program file, both cut to the row's width.
QWidget* ItemWidget(const focus::FrontApplication& application, QWidget* parent)
{
    auto* row = new QWidget(parent);
    // Clicks pass through the row to the list, so the item is still selected and double-clicked.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
    for (const QString& text : {ItemTitle(application), ItemDetails(application)}) {
        auto* label = new QLabel(row);
        ui::SetControlPlainText(label, text);
        ui::ElideLabelText(label);
        layout->addWidget(label);
    }
    // Item 1 is the details label, the second one the loop added.
    layout->itemAt(1)->widget()->setProperty("skinclass", QStringLiteral("dim"));
    return row;
}

} // namespace

std::optional<LinkedApplication> LinkFor(const focus::FrontApplication& application)
{
    if (!application.windowClass.empty())
        return LinkedApplication{LinkedApplication::By::WindowClass, application.windowClass};
    // The instance name is used only when the class is empty, and it still links by window class.
    if (!application.instance.empty())
        return LinkedApplication{LinkedApplication::By::WindowClass, application.instance};
    if (!application.executable.empty())
        return LinkedApplication{LinkedApplication::By::Executable, application.executable};
    return std::nullopt;
}

CLinkAppWnd::CLinkAppWnd(ui::WindowImplBase* owner, std::vector<focus::FrontApplication> open, QString noteKey)
    : WindowImplBase(owner, Qt::Dialog), noteKey_(std::move(noteKey))
{
    SetTitleKey(QStringLiteral("linkapp_title_text"));
    if (owner != nullptr)
        SetDPI(owner->GetDPI());
    // Only applications a link can name are offered.
    for (focus::FrontApplication& application : open)
        if (LinkFor(application))
            open_.push_back(std::move(application));
}

void CLinkAppWnd::InitWindow()
{
    if (QWidget* note = FindControl(kSessionNote)) {
        if (!noteKey_.isEmpty())
            ui::SetControlText(note, noteKey_);
        note->setVisible(!noteKey_.isEmpty());
    }
    FillList();
}

void CLinkAppWnd::FillList()
{
    auto* list = FindControl<QListWidget>(kList);
    auto* link = FindControl<QPushButton>(kLinkButton);
    if (list == nullptr)
        return;
    // Clears the list so that refilling it does not add the rows twice.
    list->clear();
    for (size_t i = 0; i < open_.size(); ++i) {
        auto* item = new QListWidgetItem(list);
        // The row's index into open_ lets the Link button find the application from the current
        // item.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setData(Qt::AccessibleTextRole, ItemTitle(open_[i]));
        item->setToolTip(ItemTitle(open_[i]) + QLatin1Char('\n') + ItemDetails(open_[i]));
        item->setSizeHint(QSize(0, kItemHeight));
        list->setItemWidget(item, ItemWidget(open_[i], list));
    }
    // With nothing to pick, the list and its button give way to the program file.
    const bool any = !open_.empty();
    list->setVisible(any);
    if (QWidget* empty = FindControl(kEmptyNote))
        empty->setVisible(!any);
    if (link != nullptr) {
        link->setVisible(any);
        link->setEnabled(any);
    }
    // Selecting the first row lets Link work without a click on the list first.
    if (any)
        list->setCurrentRow(0);
    // A double-click acts like pressing Link.
    connect(list, &QListWidget::itemDoubleClicked, this, [this, link] {
        if (link != nullptr)
            link->click();
    });
}

void CLinkAppWnd::ChooseProgramFile()
{
    const QString path = ChooseFile(this, FileDialogRequest{false, QLatin1String(kProgramFilter)});
    if (path.isEmpty())
        return;
    // The program file as the running process shows it: links through symbolic links resolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    choice_ = LinkedApplication{LinkedApplication::By::Executable,
                                (canonical.isEmpty() ? path : canonical).toStdString()};
    Close(kResultChosen);
}

void CLinkAppWnd::Notify(ui::TNotifyUI& msg)
{
    if (msg.IsType(ui::notify::kClick)) {
        if (msg.SenderIs(kBrowseButton)) {
            ChooseProgramFile();
            return;
        }
        if (msg.SenderIs(kCancelButton)) {
            Close(0);
            return;
        }
        if (msg.SenderIs(kLinkButton)) {
            auto* list = FindControl<QListWidget>(kList);
            const QListWidgetItem* item = list != nullptr ? list->currentItem() : nullptr;
            // Without a current row the click does nothing and the window stays open.
            if (item == nullptr)
                return;
            choice_ = LinkFor(open_[static_cast<size_t>(item->data(Qt::UserRole).toInt())]);
            Close(kResultChosen);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CLinkAppWnd::ChooseAsync(ui::WindowImplBase* owner, std::vector<focus::FrontApplication> open,
                              const QString& noteKey, ApplicationChoice done)
{
    // With a chooser in place, `done` is called at once with its answer.
    if (Chooser()) {
        done(Chooser()(open));
        return;
    }
    auto* window = new CLinkAppWnd(owner, std::move(open), noteKey);
    if (!window->Create()) {
        delete window;
        // `done` still gets an answer, with no application, when the window cannot be created.
        done(std::nullopt);
        return;
    }
    // The window deletes itself once it closes, so no one else deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->CenterWindow();
    window->ShowModalAsync([window, done = std::move(done)](int result) {
        done(result == kResultChosen ? window->Choice() : std::nullopt);
    });
}

void CLinkAppWnd::SetChooser(ApplicationChooser chooser)
{
    // An empty function makes Chooser() test false, so ChooseAsync opens the window again.
    Chooser() = std::move(chooser);
}

} // namespace t47

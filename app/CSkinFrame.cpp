/*
 * Builds and runs the skin chooser pop-up. Open creates it and places it under an anchor widget,
 * and Notify sends each click to a handler by the sender's object name. Every picture or colour
 * choice is broadcast through SkinObserver as a SkinChangedParam, with colorFlag telling whether
 * bkcolor or bgimage holds it. List pictures and the reset are also written to the skin file;
 * colours and custom pictures are only broadcast. SkinFileTarget picks the file, and tests can
 * redirect it through a function-local static.
 */
#include "app/CSkinFrame.h"

#include "app/SkinFile.h"
#include "ui/CResourceManager.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinColor.h"
#include "ui/SkinPaths.h"

#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QStandardPaths>
#include <QStackedWidget>

namespace t47 {
namespace {

// Object names the layout gives its controls; Notify matches each click's sender against them.
constexpr QLatin1String kImageButton{"skin_image_btn"};
constexpr QLatin1String kColourButton{"skin_color_btn"};
constexpr QLatin1String kColourTab{"skin_color"};
constexpr QLatin1String kImageTab{"skin_image"};
constexpr QLatin1String kResetButton{"skin_reset"};
constexpr QLatin1String kCustomButton{"skin_Custom"};
constexpr QLatin1String kPages{"skin_tab"};
// Dynamic properties read from the clicked button: the picture path of a list picture and the
// colour text of a colour button.
constexpr char kUserDataProperty[] = "userdata";
constexpr char kColourProperty[] = "bkcolor";
// Language keys for the custom dialog's filter names and title, looked up through
// CResourceManager.
constexpr char kPngFilterKey[] = "skin_filter_png";
constexpr char kAllFilesFilterKey[] = "skin_filter_all";
constexpr char kCustomTitleKey[] = "skin_custom_title";
constexpr char kFileDialogSheet[] =
    "QAbstractItemView { background: #1B1E25; color: #E7E9EE; selection-background-color: #0099FF;"
    " selection-color: #FFFFFF; border: 1px solid #2E333D; }"
    "QHeaderView::section { background: #23262E; color: #C8CED8; border: none; padding: 4px 6px; }"
    "QLabel { color: #C8CED8; }";
// Page indexes in the stacked widget named kPages, chosen by the two tab clicks.
constexpr int kImagePage = 0;
constexpr int kColourPage = 1;

/// Where pictures usually are; the home folder when the desktop names no pictures folder.
QString PicturesFolder()
{
    // writableLocation can name a folder that does not exist, so it is checked before the dialog
    // is pointed at it.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

// The function-local static keeps the override for the whole process; while it is empty,
// SkinFileTarget uses SkinFilePath.
std::filesystem::path& SkinFileOverride()
{
    static std::filesystem::path path;
    return path;
}

std::filesystem::path SkinFileTarget()
{
    return SkinFileOverride().empty() ? SkinFilePath() : SkinFileOverride();
}

void BroadcastPicture(const QString& image)
{
    SkinChangedParam param;
    param.colorFlag = false;
    param.bgimage = image;
    SkinObserver().Broadcast(param);
}

} // namespace

CSkinFrame::CSkinFrame()
    : WindowImplBase(nullptr, Qt::Popup | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
    SetTitleKey(QStringLiteral("skin_title_text"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowIcon(QIcon(ui::ResolveSkinFile(QStringLiteral("icons/skin.svg"))));
}

CSkinFrame* CSkinFrame::Open(QWidget* anchor)
{
    // The frame is deleted here because it was never shown, so its delete-on-close never fires.
    auto* frame = new CSkinFrame;
    if (!frame->Create()) {
        delete frame;
        return nullptr;
    }
    if (anchor != nullptr) {
        // Example: an anchor whose bottom-right corner maps to (900, 80) and a frame 300 wide put
        // the frame's top-left at (600, 80).
        const QPoint bottomRight = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
        frame->move(bottomRight.x() - frame->width(), bottomRight.y());
    }
    frame->show();
    return frame;
}

void CSkinFrame::SetSkinFileForTesting(const std::filesystem::path& path)
{
    SkinFileOverride() = path;
}

void CSkinFrame::ChooseCustomPicture(const QString& path)
{
    if (!path.isEmpty())
        BroadcastPicture(path);
}

void CSkinFrame::Notify(ui::TNotifyUI& msg)
{
    if (!msg.IsType(ui::notify::kClick)) {
        WindowImplBase::Notify(msg);
        return;
    }
    // The picture and colour handlers read properties from the sender, so such a click without a
    // sender object falls through to the base class.
    if (msg.SenderIs(kImageButton) && msg.sender)
        OnPictureChosen(msg.sender->property(kUserDataProperty).toString());
    else if (msg.SenderIs(kColourButton) && msg.sender)
        OnColourChosen(msg.sender);
    else if (msg.SenderIs(kColourTab))
        ShowPage(kColourPage);
    else if (msg.SenderIs(kImageTab))
        ShowPage(kImagePage);
    else if (msg.SenderIs(kResetButton))
        OnReset();
    else if (msg.SenderIs(kCustomButton))
        OnCustom();
    else
        WindowImplBase::Notify(msg);
}

void CSkinFrame::OnPictureChosen(const QString& image)
{
    BroadcastPicture(image);
    WriteSkinChoice(SkinFileTarget(), true, image);
}

void CSkinFrame::OnColourChosen(QWidget* button)
{
    // Text that does not parse gives an invalid QColor and nothing is broadcast.
    const QColor colour = ui::ParseSkinColor(button->property(kColourProperty).toString());
    if (!colour.isValid())
        return;
    SkinChangedParam param;
    param.colorFlag = true;
    param.bkcolor = colour.rgba();
    SkinObserver().Broadcast(param);
}

void CSkinFrame::OnReset()
{
    // The reset writes false with the default background, where a list picture writes true with
    // its own path.
    const QString image = QLatin1String(kDefaultBackground);
    BroadcastPicture(image);
    WriteSkinChoice(SkinFileTarget(), false, image);
}

void CSkinFrame::OnCustom()
{
    // The dialog outlives the pop-up (which closes as the dialog takes the focus); the choice
    // goes to the observer, not to this frame.
    const ui::CResourceManager& texts = ui::CResourceManager::Instance();
    const QString filter = texts.GetText(QLatin1String(kPngFilterKey)) + QStringLiteral(" (*.png);;") +
                           texts.GetText(QLatin1String(kAllFilesFilterKey)) + QStringLiteral(" (*)");
    // With no parent the dialog is a top-level window, and delete-on-close frees it after it is
    // closed, with a file or without one.
    auto* dialog = new QFileDialog(nullptr, texts.GetText(QLatin1String(kCustomTitleKey)), PicturesFolder(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's own dialog where the platform offers one. Qt's own dialog (no desktop dialog
    // available) gets readable lists in the program's dark look: the skin styles the program's
    // own lists, not the dialog's views and header.
    dialog->setStyleSheet(QLatin1String(kFileDialogSheet));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QStringLiteral("png"));
    // The dialog is only the context object: the static slot receives the chosen path, and the
    // connection ends when the dialog is deleted.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, &CSkinFrame::ChooseCustomPicture);
    // open() returns at once, so OnCustom ends before any file is chosen.
    dialog->open();
}

void CSkinFrame::ShowPage(int index)
{
    if (auto* pages = FindControl<QStackedWidget>(kPages))
        pages->setCurrentIndex(index);
}

} // namespace t47

#include "app/FileDialogs.h"

#include <QFileDialog>

namespace t47 {
namespace {

std::function<QString(const FileDialogRequest&)>& Chooser()
{
    static std::function<QString(const FileDialogRequest&)> chooser;
    return chooser;
}

} // namespace

QString ChooseFile(QWidget* owner, const FileDialogRequest& request)
{
    if (Chooser())
        return Chooser()(request);
    // No DontUseNativeDialog: Qt hands the dialog to the desktop whenever it can.
    if (request.save)
        return QFileDialog::getSaveFileName(owner, QString(), QString(), request.filter);
    return QFileDialog::getOpenFileName(owner, QString(), QString(), request.filter);
}

void SetFileChooser(std::function<QString(const FileDialogRequest&)> chooser)
{
    Chooser() = std::move(chooser);
}

} // namespace t47

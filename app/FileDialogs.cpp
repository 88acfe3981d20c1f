/*
 * Routes the window's file commands either to a chooser function set through SetFileChooser or to
 * Qt's static open and save dialogs, then gives a path to save to the first extension its filter
 * names. The chooser lives in a function-local static, so setting it and reading it always go
 * through the same object.
 */
#include "app/FileDialogs.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace t47 {
namespace {

std::function<QString(const FileDialogRequest&)>& Chooser()
{
    static std::function<QString(const FileDialogRequest&)> chooser;
    return chooser;
}

} // namespace

QString WithFilterExtension(const QString& path, const QString& filter)
{
    // Finds the first "*." followed by letters, digits or underscores: for "Profile Files(*.json)"
    // captured(1) is ".json".
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    if (path.isEmpty() || !match.hasMatch())
        return path;
    const QString extension = match.captured(1);
    // The check ignores letter case, so "a.JSON" stays as it is while "a.txt" becomes
    // "a.txt.json".
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

QString ChooseFile(QWidget* owner, const FileDialogRequest& request)
{
    QString path;
    if (Chooser())
        path = Chooser()(request);
    // No DontUseNativeDialog: Qt hands the dialog to the desktop whenever it can.
    else if (request.save)
        path = QFileDialog::getSaveFileName(owner, QString(), QString(), request.filter);
    else
        path = QFileDialog::getOpenFileName(owner, QString(), QString(), request.filter);
    // A test chooser's result gets the extension too, so "out" for a save request becomes
    // "out.json"; an empty, cancelled path stays empty.
    return request.save ? WithFilterExtension(path, request.filter) : path;
}

void SetFileChooser(std::function<QString(const FileDialogRequest&)> chooser)
{
    Chooser() = std::move(chooser);
}

} // namespace t47

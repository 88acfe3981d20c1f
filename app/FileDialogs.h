#pragma once
// The open and save dialogs of the main window's file commands. They are the desktop's own
// dialogs where the platform theme offers them (a portal or the desktop's Qt theme); tests put a
// chooser of their own in place so that no dialog opens.

#include <QString>

#include <functional>

class QWidget;

namespace t47 {

struct FileDialogRequest
{
    bool save = false;    ///< save dialog; otherwise an open dialog for an existing file
    QString filter;       ///< "Profile Files(*.json)" and the like
};

/// Returns the chosen path, or an empty string when the dialog was cancelled. A path to save to
/// ends in the filter's extension (added when the user typed none or another), so that the open
/// dialog of the same filter shows the file again.
QString ChooseFile(QWidget* owner, const FileDialogRequest& request);

/// `path` ending in the first extension of `filter` ("Macro Files(*.mac)" → ".mac"); any letter
/// case of it counts. Unchanged when the filter names none.
QString WithFilterExtension(const QString& path, const QString& filter);

/// Replaces the dialogs (tests); an empty function restores them.
void SetFileChooser(std::function<QString(const FileDialogRequest&)> chooser);

} // namespace t47

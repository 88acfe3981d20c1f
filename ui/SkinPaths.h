#pragma once
// Where the skin (layouts, pictures, menus, language files) lives and how layout names become files.

#include <QString>

namespace t47::ui {

/// Points the toolkit at another data folder (one that contains "skin/"); empty restores the search.
void SetDataFolderOverride(const QString& dataFolder);

/// The skin folder, first found of: the override's "skin", $T47_DATA_DIR/skin, "skin" beside the
/// running executable, the installed share/t47/skin. Empty when none exists.
QString SkinFolder();

/// Maps a layout or resource name to a file path. Names keep the skin's folder and file names;
/// backslashes become '/'. Absolute paths are taken as they are.
QString ResolveSkinFile(const QString& name);

} // namespace t47::ui

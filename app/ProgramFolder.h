#pragma once
// The program's data folder: the folder that holds "skin", "Font" and "DefaultData" (beside the
// executable in the build tree, or the installed share folder).

#include <QString>

namespace t47 {

/// The folder that holds the skin folder; the executable's folder when no skin is found.
QString ProgramDataFolder();

/// ProgramDataFolder() + "Font".
QString FontFolder();

} // namespace t47

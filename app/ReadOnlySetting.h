#pragma once
// Whether the user chose read-only mode in the settings window, kept for the next start beside
// the language choice. "--read-only" turns the mode on for one run without changing the choice.

namespace t47 {

bool SavedReadOnlyChoice();
/// False when the settings could not be written.
bool SaveReadOnlyChoice(bool readOnly);

} // namespace t47

#pragma once
// Combo rows that a control keeps but does not offer: an effect the device reserves, a function the
// kind does not have. Such a row stays in the combo, so that code can still show a value that
// names it, but nothing the user does selects it: the drop-down does not list it, and arrow keys,
// Home/End, wheel steps and typed letters over the closed box pass it by.

class QComboBox;

namespace t47::ui {

/// Offers row `row` of `combo` to the user, or withholds it.
void OfferComboRow(QComboBox* combo, int row, bool offered);
/// Whether the user can select row `row` (false for a row that does not exist).
bool ComboRowOffered(const QComboBox* combo, int row);

} // namespace t47::ui

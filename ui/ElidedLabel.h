#pragma once
// Labels that give way: a label whose layout property "elide" is true may be narrower than its
// text and then shows the text cut with "…" instead of widening its window. The text itself (and
// so its language key) is untouched; only the painting shortens it.

class QLabel;

namespace t47::ui {

/// Lets `label` shrink to a few characters and paints its text elided to the width it gets.
void ElideLabelText(QLabel* label);

} // namespace t47::ui

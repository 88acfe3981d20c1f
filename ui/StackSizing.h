#pragma once
// Stacked pages that ask only for the room of the page on show. A QStackedWidget needs the room
// of its largest page, shown or not, and a page never shown has not been polished by the style
// sheet yet, so it asks for the plain style's larger sizes: the window grew past its planned size
// for pages the user was not looking at. With this, each page is laid out when it is shown, and
// the window's size only has to suit the page in front.

class QStackedWidget;
class QWidget;

namespace t47::ui {

/// From now on `stack` sizes to its current page (pages added later included).
void SizeStackToCurrentPage(QStackedWidget* stack);
/// The same for every stacked widget inside `root` that does not do so yet.
void SizeStacksToCurrentPage(QWidget* root);

} // namespace t47::ui

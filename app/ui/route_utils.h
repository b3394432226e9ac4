#pragma once

#include <QRect>

class QWidget;

namespace quillory {

// Closes the page that holds `context`: pops it when it is on top, else
// removes just that page and leaves the ones above it. Nothing when the
// page is not on a navigator any more.
void closeOwnRoute(const QWidget *context);

// Where a share menu points: the widget's rectangle in global coordinates
// once laid out, else a 1 × 1 rectangle at the centre of the screen.
QRect shareOrigin(const QWidget *context);

}  // namespace quillory

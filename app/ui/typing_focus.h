#pragma once

class QWidget;

namespace quillory {

// The rule for views that rebuild themselves (a ticking timer, a list
// refresh): the keyboard goes back to the field the user was typing in, and
// never to a field below an open sheet.
namespace TypingFocus {

// Gives `field` the keyboard unless a modal covers it or it is gone from view.
void giveBack(QWidget *field);

}  // namespace TypingFocus

}  // namespace quillory

#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace quillory {

// Qt puts the caret of an empty field at the left edge, whatever the
// field's direction, until a letter is typed. These keep an empty field's
// caret (and its hint) at the start of the field's own direction: the right
// in an Arabic screen. Typed text is written from the side of its first
// letters.
namespace FieldSide {

// Follows the field's text and direction for the field's life.
void follow(QLineEdit *edit);
void follow(QPlainTextEdit *edit);

// One update, for a field whose owner sets its alignment itself.
void apply(QLineEdit *edit);
void apply(QPlainTextEdit *edit);

}  // namespace FieldSide

}  // namespace quillory

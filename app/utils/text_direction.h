#pragma once

#include <QString>
#include <Qt>

class QRegularExpression;

namespace quillory {

// The script rules a text's direction follows, for any floor that lays text
// out (the toast kit, the text service, the card views).

// One Arabic-script character; Hebrew is not in it.
const QRegularExpression &arabicScriptCharacter();
// One ASCII Latin letter.
const QRegularExpression &latinLetter();
// Display math \[…\], inline math \(…\) or $…$ with something inside.
const QRegularExpression &formulaSpan();

// Right to left when the text has more Arabic-script characters than Latin
// letters and holds no formula; left to right otherwise.
Qt::LayoutDirection textDirectionOf(const QString &text);

}  // namespace quillory

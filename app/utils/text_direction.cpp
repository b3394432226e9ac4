/*
 * Picks a layout direction by counting characters of two scripts, using patterns that are compiled
 * once and shared by reference.
 */
#include "utils/text_direction.h"

#include <QRegularExpression>

namespace quillory {

const QRegularExpression &arabicScriptCharacter() {
    static const QRegularExpression re(QStringLiteral(
        "[\\x{0600}-\\x{06FF}\\x{0750}-\\x{077F}\\x{08A0}-\\x{08FF}\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    return re;
}

const QRegularExpression &latinLetter() {
    static const QRegularExpression re(QStringLiteral("[A-Za-z]"));
    return re;
}

const QRegularExpression &formulaSpan() {
    static const QRegularExpression re(QStringLiteral(R"(\\\[([\s\S]*?)\\\]|\\\(([\s\S]*?)\\\)|\$([^\$]+)\$)"));
    return re;
}

Qt::LayoutDirection textDirectionOf(const QString &text) {
    // One formula settles the matter, however much Arabic-script text surrounds it.
    if (text.isEmpty() || formulaSpan().match(text).hasMatch()) return Qt::LeftToRight;
    const qsizetype arabic = text.count(arabicScriptCharacter());
    const qsizetype latin = text.count(latinLetter());
    // A tie goes left to right, so text of digits alone, at 0 against 0, does too.
    return arabic > latin ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace quillory

#include "services/text.service.h"

#include <QRegularExpression>
#include <QString>

namespace quillory {

namespace {

bool holdsFormula(const QString &text) {
    static const QRegularExpression formula(QStringLiteral(R"(\\\[[\s\S]*?\\\]|\\\([\s\S]*?\\\)|\$[^$]+\$)"));
    return formula.match(text).hasMatch();
}

bool isArabicScript(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

}  // namespace

Qt::LayoutDirection TextService::getTextDirection(const QString &text) {
    if (text.isEmpty() || holdsFormula(text)) return Qt::LeftToRight;
    int arabic = 0;
    int latin = 0;
    for (char32_t c : text.toUcs4()) {
        if (isArabicScript(c))
            ++arabic;
        else if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
            ++latin;
    }
    return arabic > latin ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace quillory

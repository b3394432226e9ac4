#include "services/text.service.h"

#include <QRegularExpression>
#include <QString>

#include "config/look.h"
#include "utils/text_direction.h"

namespace quillory {

QFont CardInputStyle::font() const {
    return quillory::font(size, QFont::Weight(weight), family);
}

const QRegularExpression &TextService::rtlRegex() {
    return arabicScriptCharacter();
}

const QRegularExpression &TextService::ltrRegex() {
    return latinLetter();
}

const QRegularExpression &TextService::latexRegex() {
    return formulaSpan();
}

const QRegularExpression &TextService::htmlRegex() {
    static const QRegularExpression re(QStringLiteral("<[^>]*>"));
    return re;
}

bool TextService::hasLatex(const QString &text) {
    return latexRegex().match(text).hasMatch();
}

bool TextService::hasHtml(const QString &text) {
    return htmlRegex().match(text).hasMatch();
}

bool TextService::isRTL(const QString &text) {
    return rtlRegex().match(text).hasMatch();
}

Qt::LayoutDirection TextService::getTextDirection(const QString &text) {
    return textDirectionOf(text);
}

CardInputStyle TextService::getCardInputStyle(const QString &text) {
    CardInputStyle style;
    style.color = Qt::white;
    style.weight = 200;
    if (isRTL(text)) {
        style.size = 15;
        style.lineHeight = 1.8;
        style.family = QStringLiteral("NotoSansArabic");
    } else {
        style.size = 20;
        style.lineHeight = 1.5;
        style.family = QStringLiteral("Exo2");
    }
    return style;
}

}  // namespace quillory

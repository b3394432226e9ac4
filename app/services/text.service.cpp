#include "services/text.service.h"

#include <QRegularExpression>
#include <QString>

#include "config/look.h"

namespace quillory {

QFont CardInputStyle::font() const {
    return quillory::font(size, QFont::Weight(weight), family);
}

const QRegularExpression &TextService::rtlRegex() {
    static const QRegularExpression re(QStringLiteral(
        "[\\x{0600}-\\x{06FF}\\x{0750}-\\x{077F}\\x{08A0}-\\x{08FF}\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    return re;
}

const QRegularExpression &TextService::ltrRegex() {
    static const QRegularExpression re(QStringLiteral("[A-Za-z]"));
    return re;
}

const QRegularExpression &TextService::latexRegex() {
    static const QRegularExpression re(QStringLiteral(R"(\\\[([\s\S]*?)\\\]|\\\(([\s\S]*?)\\\)|\$([^\$]+)\$)"));
    return re;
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
    if (text.isEmpty() || hasLatex(text)) return Qt::LeftToRight;
    const qsizetype arabic = text.count(rtlRegex());
    const qsizetype latin = text.count(ltrRegex());
    return arabic > latin ? Qt::RightToLeft : Qt::LeftToRight;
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

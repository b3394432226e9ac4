/*
 * Chooses the panel's font for a language and weight, and falls back to the system face when the
 * wanted family cannot be used. registerFonts() has to run first: it loads the bundled faces and
 * records which families really resolve, and ui() and lexend() consult those flags on every call.
 * Until then the flags are false and the system face is used. Both end in font(), which applies
 * size and weight.
 */
#include "panel/kit/brand_font.h"

#include <QFontDatabase>
#include <QFontInfo>

#include "config/app_fonts.h"

namespace quillory::runner::BrandFont {

namespace {

struct State {
    bool registered = false;
    bool lexend = false;
    bool vazirmatn = false;
};

State &state() {
    static State s;
    return s;
}

// The family is there at that weight, bundled or installed by the user.
bool hasFace(const QString &family, QFont::Weight weight) {
    if (!QFontDatabase::hasFamily(family)) return false;
    QFont f(family);
    f.setWeight(weight);
    f.setPixelSize(12);
    // Qt silently substitutes a font it cannot match, so the family that was actually resolved is
    // compared with the one asked for.
    return QFontInfo(f).family().compare(family, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool registered() {
    return state().registered;
}
bool lexendReady() {
    return state().lexend;
}
bool vazirmatnReady() {
    return state().vazirmatn;
}

void registerFonts() {
    State &s = state();
    // The flags are settled by the first call; a family installed later is not noticed by this
    // process.
    if (s.registered) return;
    s.registered = true;
    // Registration must precede the checks below, or a face that is merely bundled would count as
    // absent.
    registerAppFonts({kLexend, kVazirmatn});
    s.lexend = hasFace(kLexend, QFont::DemiBold);
    s.vazirmatn = hasFace(kVazirmatn, QFont::Normal);
}

// The enum's order is not the order of thickness: ultraLight comes before thin, yet Qt's Thin is
// the lighter of the two. Map weights through here instead of comparing them.
QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
        case Weight::ultraLight:
            return QFont::ExtraLight;
        case Weight::thin:
            return QFont::Thin;
        case Weight::light:
            return QFont::Light;
        case Weight::regular:
            return QFont::Normal;
        case Weight::medium:
            return QFont::Medium;
        case Weight::semibold:
            return QFont::DemiBold;
        case Weight::bold:
            return QFont::Bold;
        case Weight::heavy:
            return QFont::ExtraBold;
        case Weight::black:
            return QFont::Black;
    }
    return QFont::Normal;
}

QString lexendName(Weight weight) {
    switch (weight) {
        case Weight::ultraLight:
            return QStringLiteral("LexendDeca-ExtraLight");
        case Weight::thin:
            return QStringLiteral("LexendDeca-Thin");
        case Weight::light:
            return QStringLiteral("LexendDeca-Light");
        case Weight::medium:
            return QStringLiteral("LexendDeca-Medium");
        case Weight::semibold:
            return QStringLiteral("LexendDeca-SemiBold");
        case Weight::bold:
            return QStringLiteral("LexendDeca-Bold");
        case Weight::heavy:
            return QStringLiteral("LexendDeca-ExtraBold");
        case Weight::black:
            return QStringLiteral("LexendDeca-Black");
        // Regular leaves the switch and shares the final return with values outside the enum.
        case Weight::regular:
            break;
    }
    return QStringLiteral("LexendDeca-Regular");
}

QFont font(qreal px, Weight weight, const QString &family) {
    QFont f = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    if (!family.isEmpty()) f.setFamilies({family});
    // Qt takes whole pixel sizes above zero, so 12.5 becomes 13 and 0 becomes 1.
    f.setPixelSize(std::max(1, qRound(px)));
    f.setWeight(qtWeight(weight));
    return f;
}

QFont lexend(qreal px, Weight weight) {
    return font(px, weight, lexendReady() ? kLexend : QString());
}

// Expects a bare lower-case code such as lang() returns; "fa_IR" would miss the tests and get
// Lexend Deca. Vazirmatn is always set in regular, whatever weight is asked for, while its system
// fallback keeps the requested weight.
QFont ui(qreal px, Weight weight, const QString &language) {
    if (language == QLatin1String("fa") || language == QLatin1String("ar"))
        return vazirmatnReady() ? font(px, Weight::regular, kVazirmatn) : font(px, weight, QString());
    static const QStringList uncovered{QStringLiteral("ru"), QStringLiteral("el"), QStringLiteral("ja"),
                                       QStringLiteral("ko"), QStringLiteral("zh")};
    if (uncovered.contains(language)) return font(px, weight, QString());
    return lexend(px, weight);
}

QString lang(const QString &localeName) {
    qsizetype end = localeName.size();
    // All three separators are searched, since the earliest one decides: "zh-Hans_CN" is cut at
    // the "-" and gives "zh". A name without any is kept whole.
    for (const QChar separator : {u'_', u'-', u'@'}) {
        const qsizetype at = localeName.indexOf(separator);
        if (at >= 0) end = std::min(end, at);
    }
    return localeName.left(end).toLower();
}

}  // namespace quillory::runner::BrandFont

/*
 * Maps subject and category names to picture names and a tile colour by looking for known words
 * inside them. Each picture function has its own ordered table, whose first matching rule wins;
 * subjectImage() and bannerImage() share firstMatch(), which falls back to exam names, while
 * mobileBannerImage() walks its table itself. The colour comes from a hash of the whole name and
 * does not depend on the tables.
 */
#include "features/library/library_art.h"

#include <QStringList>
#include <initializer_list>

namespace quillory::library_art {

namespace {

struct Rule {
    std::initializer_list<const char *> latin;   // against the lower-cased name
    std::initializer_list<const char *> script;  // Persian and Arabic words, against the name as it is
    const char *picture;
};

// A case-sensitive substring test, so Latin words need text that is already lower-cased. An empty
// list matches nothing.
bool anyIn(const QString &text, std::initializer_list<const char *> words) {
    for (const char *word : words)
        if (text.contains(QString::fromUtf8(word))) return true;
    return false;
}

// Table order decides between several hits: "Biochemistry" contains both "chem" and "bio" and gets
// "chemistry", the earlier rule. Exam names are tried only after all rules, so "MCAT Biology"
// gives "biology" and "MCAT" gives "mcat".
QString firstMatch(const QString &subject, const Rule *rules, int count, bool scriptAsIs) {
    const QString lower = subject.toLower();
    for (int i = 0; i < count; ++i) {
        const Rule &rule = rules[i];
        if (anyIn(lower, rule.latin) || anyIn(scriptAsIs ? subject : lower, rule.script))
            return QString::fromLatin1(rule.picture);
    }
    for (const char *exam : {"mcat", "usmle", "gre", "pmp", "gmat", "peng"})
        if (lower.contains(QLatin1String(exam))) return QString::fromLatin1(exam);
    return {};
}

}  // namespace

QString subjectImage(const QString &subject) {
    static const Rule rules[] = {
        {{"math"}, {"ریاضی"}, "math"},
        {{"physic"}, {"فیزیک"}, "physics"},
        {{"chem"}, {"شیمی"}, "chemistry"},
        {{"bio"}, {}, "biology"},
        {{"english"}, {"انگلیسی"}, "english"},
        {{"german"}, {"آلمانی"}, "german"},
        {{"french", "france"}, {"فرانسه"}, "france"},
        {{"spanish", "spain"}, {"اسپانیایی"}, "spain"},
        {{"italian", "italy"}, {"ایتالیایی"}, "italy"},
        {{"persian"}, {"فارسی"}, "persian"},
    };
    return firstMatch(subject, rules, int(std::size(rules)), false);
}

QString bannerImage(const QString &subject) {
    static const Rule rules[] = {
        {{"math"}, {"ریاضی", "رياضيات"}, "math"},
        {{"physic"}, {"فیزیک", "فيزياء"}, "physics"},
        {{"chem"}, {"شیمی", "كيمياء"}, "chemistry"},
        {{"bio"}, {"زیست", "أحياء"}, "biology"},
        {{"english"}, {"انگلیسی", "إنجليزي"}, "english"},
        {{"german"}, {"آلمانی", "ألماني"}, "german"},
        {{"french", "france"}, {"فرانسوی", "فرنسي"}, "france"},
        {{"spanish", "spain"}, {"اسپانیایی", "إسباني"}, "spain"},
        {{"italian", "italy"}, {"ایتالیایی", "إيطالي"}, "italy"},
        {{"persian"}, {"فارسی", "فارسي"}, "persian"},
    };
    const QString found = firstMatch(subject, rules, int(std::size(rules)), true);
    return found.isEmpty() ? QStringLiteral("english") : found;
}

QString mobileBannerImage(const QString &subject, const QString &category) {
    // The category decides before the subject: "Math" in the category "Languages" gets "lang".
    if (category.toLower().contains(QLatin1String("lang")) || anyIn(category, {"زبان", "لغات"}))
        return QStringLiteral("lang");
    static const Rule rules[] = {
        {{"math"}, {"ریاضی", "رياضيات"}, "math"},
        {{"physic"}, {"فیزیک", "فيزياء"}, "physics"},
        {{"chem"}, {"شیمی", "كيمياء"}, "chemistry"},
        {{"bio"}, {"زیست", "أحياء"}, "biology"},
    };
    const QString lower = subject.toLower();
    for (const Rule &rule : rules)
        if (anyIn(lower, rule.latin) || anyIn(subject, rule.script)) return QString::fromLatin1(rule.picture);
    // Two exams borrow the biology background; the other exam names get "popular" unless a rule
    // above matched.
    if (lower.contains(QLatin1String("mcat")) || lower.contains(QLatin1String("usmle")))
        return QStringLiteral("biology");
    return QStringLiteral("popular");
}

quint32 stableHash(const QString &text) {
    // The unsigned product wraps at 32 bits, which the hash relies on. Case counts: "Math" and
    // "math" are hashed as different names.
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QColor accentColor(const QString &subject) {
    // The index rests on the order and number of these entries; changing either gives existing
    // subjects other colours. The name "a" hashes to 3826002220, leaves 4 modulo 6 and gets
    // 0xFFFF5722.
    static const QRgb colors[] = {0xFF00BCD4, 0xFF7C4DFF, 0xFFFFA726, 0xFF007AFF, 0xFFFF5722, 0xFFE91E63};
    return QColor::fromRgba(colors[stableHash(subject) % 6]);
}

}  // namespace quillory::library_art

/*
 * Holds the rules between loose JSON and the story models, in both directions. Decks go out
 * through storyCardsPayload(), which ranks the cards, makes their sides plain and caps their
 * number; stories come in through the fromJson() readers, which put up with missing or mistyped
 * members. parseStory() then cuts the marked text into segments and ties each marked word to its
 * entry in the word list. The remaining helpers map levels to difficulties and find the reading
 * direction.
 */
#include "features/ai/story/story_models.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

#include "features/ai/ai_text.h"
#include "services/api.service.h"

namespace quillory {

namespace {

QString textForm(const Json &value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // Numbers, booleans and nested values appear as compact JSON. Broken UTF-8 is replaced, where
    // the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString member(const Json &map, const char *key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    return it == map.end() ? QString() : textForm(*it);
}

const QRegularExpression &tagPattern() {
    // A "<" that no ">" follows is left as text.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return tag;
}

}  // namespace

QString withoutTags(const QString &text) {
    QString out = text;
    return out.remove(tagPattern());
}

QString cutUtf16(const QString &text, qsizetype units) {
    if (text.size() <= units) return text;
    qsizetype end = units;
    // Never splits a surrogate pair: if the last unit kept would be the first half of one, the cut
    // moves back by one, so a limit of 5 may give 4 units.
    if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}

StoryWord StoryWord::fromJson(const Json &map) {
    StoryWord w;
    w.word = member(map, "word").trimmed();
    w.meaning = member(map, "meaning").trimmed();
    const auto it = map.is_object() ? map.find("card") : map.end();
    // True unless the member is exactly false; a missing or mistyped flag counts as a card's word.
    w.card = !(map.is_object() && it != map.end() && it->is_boolean() && !it->get<bool>());
    return w;
}

Json StoryWord::toJson() const {
    Json out;
    out["word"] = word.toStdString();
    out["meaning"] = meaning.toStdString();
    out["card"] = card;
    return out;
}

Story Story::fromJson(const Json &map) {
    Story s;
    s.story = member(map, "story");
    if (map.is_object())
        if (const auto it = map.find("words"); it != map.end() && it->is_array())
            for (const Json &entry : *it) {
                if (!entry.is_object()) continue;
                StoryWord w = StoryWord::fromJson(entry);
                // An entry without a word could match nothing in the text and is dropped; one
                // without a meaning stays.
                if (!w.word.isEmpty()) s.words << w;
            }
    if (map.is_object())
        if (const auto it = map.find("title"); it != map.end() && it->is_string()) {
            const QString title = textForm(*it).trimmed();
            // A blank title is treated as none, so StoryApi::saveTitle() falls back to the text.
            if (!title.isEmpty()) s.title = title;
        }
    return s;
}

Json Story::toJson() const {
    Json out;
    out["story"] = story.toStdString();
    Json list = Json::array();
    for (const StoryWord &w : words) list.push_back(w.toJson());
    out["words"] = std::move(list);
    // Left out when unset, so that reading the JSON back gives a story without a title again.
    if (title) out["title"] = title->toStdString();
    return out;
}

QString Story::plainText() const {
    // Only spaces and tabs are joined; line breaks inside the story survive.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return withoutTags(story).replace(blanks, QStringLiteral(" ")).trimmed();
}

QList<StorySegment> Story::segments() const {
    return parseStory(story, words);
}

QList<StoryWord> Story::cardWords() const {
    QList<StoryWord> out;
    for (const StoryWord &w : words)
        if (w.card) out << w;
    return out;
}

QList<StoryWord> Story::hardWords() const {
    QList<StoryWord> out;
    for (const StoryWord &w : words)
        if (!w.card) out << w;
    return out;
}

bool isStoryDeck(const QString &boxTheme) {
    static const QSet<QString> languages = {
        QStringLiteral("english"), QStringLiteral("french"),  QStringLiteral("german"),   QStringLiteral("chinese"),
        QStringLiteral("spanish"), QStringLiteral("arabic"),  QStringLiteral("japanese"), QStringLiteral("russian"),
        QStringLiteral("italian"), QStringLiteral("turkish"), QStringLiteral("dutch"),    QStringLiteral("swedish"),
        QStringLiteral("greek"),   QStringLiteral("korean"),  QStringLiteral("elvish"),   QStringLiteral("norsk")};
    return languages.contains(boxTheme.trimmed().toLower());
}

// The bands are up to 1, 2 to 3, 4 to 6, 7 to 8, and 9 upwards. Every int falls into one, negative
// values into the first.
int storyLevelOf(int difficulty) {
    if (difficulty <= 1) return 0;
    if (difficulty <= 3) return 1;
    if (difficulty <= 6) return 2;
    if (difficulty <= 8) return 3;
    return 4;
}

int storyDifficultyOf(int level) {
    // Levels 0 to 4 give 1, 3, 5, 7 and 9, and storyLevelOf() turns each back into the same level.
    // Keep the two in step when either changes.
    return 2 * std::clamp(level, 0, kStoryLevelCount - 1) + 1;
}

// Reads counters that may come as numbers or text: -2.7 gives -2, "-0x1F" gives -31, and "12abc",
// true or null give 0.
qint64 storyIntOf(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    QString text = textForm(value).trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.startsWith(QLatin1Char('-'));
        // The sign is taken off by hand and the patterns below allow digits alone, so "+-5" gives
        // 0; toLongLong() by itself would accept the second sign.
        text.remove(0, 1);
    }
    bool ok = false;
    qint64 n = 0;
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
        const QString digits = text.mid(2);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        if (hex.match(digits).hasMatch()) n = digits.toLongLong(&ok, 16);
    } else {
        static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
        if (decimal.match(text).hasMatch()) n = text.toLongLong(&ok, 10);
    }
    if (!ok) return 0;
    return negative ? -n : n;
}

namespace {

// Text without a character that markup, a tag, an entity, math or a list
// number is made of is its own plain form (less its blank runs): most card
// sides are, and a big deck's story should not pay the full pass for them.
bool needsMarkupPass(const QString &text) {
    static const QString marks = QStringLiteral("<>&*_`$\\#[]~|!=^+-");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (marks.contains(c) || c.isSurrogate()) return true;
        // A list number: "1. Haus" needs the pass, "3 Hunde" does not.
        if (c.isDigit() && i + 1 < text.size() && (text.at(i + 1) == u'.' || text.at(i + 1) == u')')) return true;
    }
    return false;
}

}  // namespace

QString storySideText(const Json &side) {
    QString s = textForm(side);
    const std::string bytes = s.toStdString();
    // A side may be a JSON object stored as text: {"text":"Hund"} gives "Hund". Ordinary text
    // fails to parse, without an exception, and stays as it is; so does "42", which parses but is
    // no object.
    const Json decoded = Json::parse(bytes, nullptr, false);
    if (!decoded.is_discarded() && decoded.is_object())
        if (const auto it = decoded.find("text"); it != decoded.end() && !it->is_null()) s = textForm(*it);
    if (needsMarkupPass(s)) s = ai_text::toPlainText(s);
    s = s.simplified();
    // Cut last, so that the limit counts the text as it is sent and not its markup or blanks.
    return cutUtf16(s, kMaxStorySide);
}

Json storyCardsPayload(const Json &cards) {
    // Ordered on the counters first: only the sides of the cards that are
    // sent (and of those skipped for an empty front) are made plain.
    struct Ranked {
        // Points into the caller's array, which must stay unchanged until the payload is built.
        const Json *card;
        qint64 failCount;
        qint64 position;
    };
    std::vector<Ranked> ranked;
    if (cards.is_array()) {
        ranked.reserve(cards.size());
        const auto column = [](const Json &card, const char *key) {
            const auto it = card.find(key);
            return it == card.end() ? qint64(0) : storyIntOf(*it);
        };
        for (const Json &card : cards)
            if (card.is_object())
                ranked.push_back({&card, column(card, "test_failed_counter"), column(card, "card_position")});
    }
    // Most failed first, then by position: (0 fails, position 1), (3, 5), (3, 2) come out as (3,
    // 2), (3, 5), (0, 1). Full ties keep the deck's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return a.failCount != b.failCount ? a.failCount > b.failCount : a.position < b.position;
    });
    Json out = Json::array();
    for (const Ranked &r : ranked) {
        // Counts the cards taken, not those seen, so one skipped for an empty front does not use
        // up a place.
        if (int(out.size()) >= kMaxStoryCards) break;
        const auto side = [&](const char *key) {
            const auto it = r.card->find(key);
            return it == r.card->end() ? QString() : storySideText(*it);
        };
        const QString front = side("card_top");
        if (front.isEmpty()) continue;
        Json entry;
        entry["front"] = front.toStdString();
        entry["back"] = side("card_bottom").toStdString();
        entry["failCount"] = r.failCount;
        entry["position"] = r.position;
        out.push_back(std::move(entry));
    }
    return out;
}

namespace {

// Tries the exact word first, then a shared beginning in either direction, so that "Hunde" in the
// text finds "Hund" in the list.
StoryWord lookup(const QString &inner, const QList<StoryWord> &words, const QHash<QString, StoryWord> &exact) {
    const QString key = inner.trimmed().toLower();
    if (const auto it = exact.constFind(key); it != exact.cend()) return *it;
    // Both sides need three letters or more for this; otherwise a word such as "a" would match a
    // great many others. The first fit in list order wins.
    if (key.size() > 2)
        for (const StoryWord &w : words) {
            const QString lower = w.word.toLower();
            if (lower.size() < 3) continue;
            if (key.startsWith(lower) || lower.startsWith(key)) return w;
        }
    // A marked word that the list lacks still becomes a word, with an empty meaning.
    return {inner.trimmed(), {}, true};
}

}  // namespace

QList<StorySegment> parseStory(const QString &story, const QList<StoryWord> &words) {
    QHash<QString, StoryWord> exact;
    // Of entries that differ only in case, the last one wins.
    for (const StoryWord &w : words) exact.insert(w.word.toLower(), w);
    // The lazy match keeps two marks on one line apart, and a mark may run across a line break.
    static const QRegularExpression marked(QStringLiteral("<w>(.*?)</w>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QList<StorySegment> out;
    const auto plain = [&](const QString &piece) {
        const QString text = withoutTags(piece);
        if (!text.isEmpty()) out << StorySegment{text, std::nullopt};
    };
    const QString clean = ai_text::sanitized(story);
    qsizetype at = 0;
    // "Der <w>Hund</w> bellt" gives "Der ", then "Hund" with its entry, then " bellt". The
    // position moves past each mark, so the text between marks is taken once; a mark holding only
    // blanks adds no segment.
    for (auto it = marked.globalMatch(clean); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(clean.mid(at, m.capturedStart() - at));
        const QString inner = withoutTags(m.captured(1));
        if (!inner.trimmed().isEmpty()) out << StorySegment{inner, lookup(inner, words, exact)};
        at = m.capturedEnd();
    }
    plain(clean.mid(at));
    return out;
}

// The first letter from a known range decides; digits, blanks and signs before it are passed over.
// "12 שלום" is right to left, "Hi שלום" is not, and text without such a letter counts as left to
// right.
bool storyIsRtl(const QString &text) {
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F) ||
            (c >= 0x0370 && c <= 0x03FF) || (c >= 0x0400 && c <= 0x04FF) || (c >= 0x3040 && c <= 0x30FF) ||
            (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF))
            return false;
    }
    return false;
}

}  // namespace quillory

/*
 * Carries the card list's logic from stored rows to what is shown. Rows become records whose plain
 * text is prepared once in lower case; sections and counts derive from the position, and search
 * scores the prepared text. Marks are worked out separately on the text displayed, with the same
 * edit distance but without the early stop that search uses. Section keys, names and colours share
 * one order, and unknown keys or positions fall into the first section. Deletion asks the server
 * first and touches the local row only once the card is gone there.
 */
#include "features/cards/manage_rules.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <vector>

#include "features/cards/add_edit_cards_rules.h"
#include "features/cards/card_images.h"
#include "l10n/current_text.h"
#include "l10n/texts/cards_texts.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"

namespace quillory::card_list {

namespace {

QString textOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    return jsonTextForm(*it);
}

// A fraction is cut toward zero, so 2.9 gives 2. A numeric string is no number here: "3" gives 0,
// which sectionOf() puts in the first section.
int positionOf(const Json &row) {
    const auto it = row.find("card_position");
    if (it == row.end()) return 0;
    if (it->is_number_integer()) return int(it->get<qint64>());
    if (it->is_number_float()) return int(it->get<double>());
    return 0;
}

// The ASCII word characters of regular expressions without Unicode mode.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isBlank(QChar c) {
    return c.isSpace();
}

// Words of `text` split at runs of non-word characters (empty pieces left out).
QList<QStringView> wordsOf(QStringView text) {
    // The views point into `text`, whose characters must outlive the list.
    QList<QStringView> words;
    qsizetype start = -1;
    // Runs one step past the end, so that a word touching the end is closed like the others.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool word = i < text.size() && isWordChar(text[i]);
        if (word && start < 0) start = i;
        if (!word && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

// Splits at white space alone, so signs and accented letters stay inside a token: "l'été 2" gives
// "l'été" and "2", where wordsOf() would cut the first into "l" and "t".
QList<QStringView> tokensOf(QStringView text) {
    QList<QStringView> tokens;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || isBlank(text[i]);
        if (!blank && start < 0) start = i;
        if (blank && start >= 0) {
            tokens.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return tokens;
}

// Edit distance with two rows instead of a full table: `previous` holds the distances from the
// first i - 1 units of `a` to each prefix of `b`. "kitten" and "sitting" are 3 edits apart, which
// gives 1 - 3/7, about 0.57. Two empty texts are equal and leave before the division.
double similarity(QStringView a, QStringView b) {
    if (a == b) return 1.0;
    if (a.isEmpty() || b.isEmpty()) return 0.0;
    std::vector<int> previous(size_t(b.size()) + 1), current(size_t(b.size()) + 1);
    for (size_t j = 0; j < previous.size(); ++j) previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, previous[size_t(j - 1)] + cost});
        }
        std::swap(previous, current);
    }
    // The last swap has moved the finished row into `previous`.
    const double distance = previous[size_t(b.size())];
    return 1.0 - distance / double(std::max(a.size(), b.size()));
}

constexpr double kWordMatch = 0.75;

// similarity() when it reaches kWordMatch, else 0. It stops as soon as a row
// of the table is past the distance that could still reach it, and keeps
// the table on the stack: the search calls it for most words of most cards.
double similarityIfNear(QStringView a, QStringView b) {
    if (a == b) return 1.0;
    if (a.isEmpty() || b.isEmpty()) return 0.0;
    const qsizetype longer = std::max(a.size(), b.size());
    // One more than the largest distance that passes, so rounding never
    // stops a word that the exact test below would keep.
    const int hopeless = int((1.0 - kWordMatch) * double(longer)) + 2;
    // Two rows of the table; swapped by pointer.
    constexpr qsizetype kOnStack = 64;
    int stackRows[2][kOnStack + 1];
    std::vector<int> heapRows;
    int *previous = stackRows[0];
    int *current = stackRows[1];
    // The row width depends on `b` alone. Above 64 units both rows move into one heap block, the
    // second starting b.size() + 1 entries after the first; `a` may have any length.
    if (b.size() > kOnStack) {
        heapRows.resize(2 * size_t(b.size() + 1));
        previous = heapRows.data();
        current = previous + b.size() + 1;
    }
    for (qsizetype j = 0; j <= b.size(); ++j) previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        int least = current[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            least = std::min(least, current[j]);
        }
        // The smallest entry never drops from one row to the next, so the final distance cannot be
        // below it. With a longer length of 8, `hopeless` is 2 + 2 = 4, and a row whose least
        // entry is 4 ends the work.
        if (least >= hopeless) return 0.0;
        std::swap(previous, current);
    }
    const double s = 1.0 - double(previous[b.size()]) / double(longer);
    return s >= kWordMatch ? s : 0.0;
}

// A cheap filter ahead of the edit distance: for a query word of 5 units, words of 3 to 8 units
// pass.
bool lengthNear(qsizetype word, qsizetype query) {
    return word >= query - 2 && word <= query + 3;
}

// A literal occurrence scores 1, even inside a longer word. Otherwise the first word that is near
// enough decides, not the best one, and gains 0.15: "house" against "hause" is 1 - 1/5 = 0.8 and
// scores 0.95. Even the weakest match, 0.75 + 0.15 = 0.9, clears kSearchCutOff.
double oneWordScore(QStringView t, QStringView q) {
    if (t.contains(q)) return 1.0;
    // One or two units are too few for a near match, so only the literal test above can find them.
    if (q.size() < 3) return 0.0;
    // The words of `t` in place, as wordsOf() cuts them.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        const bool inWord = i < t.size() && isWordChar(t[i]);
        if (inWord && start < 0) start = i;
        // Goes on to the next unit inside a word and between words; the rest runs once at the end
        // of each word.
        if (inWord || start < 0) continue;
        const QStringView word = t.mid(start, i - start);
        start = -1;
        if (word.size() < 2 || !lengthNear(word.size(), q.size())) continue;
        const double s = similarityIfNear(word, q);
        if (s >= kWordMatch) return std::min(1.0, s + 0.15);
    }
    return 0.0;
}

// A query cut once for a whole search: the words of a query with blanks.
struct PreparedQuery {
    // A view, like the tokens below: the query's characters must outlive this struct.
    QStringView whole;
    bool hasBlank = false;
    QVarLengthArray<QStringView, 8> tokens;  // of two letters or more
    int considered = 0;
};

PreparedQuery prepareQuery(QStringView q) {
    PreparedQuery prepared;
    prepared.whole = q;
    prepared.hasBlank = std::any_of(q.begin(), q.end(), isBlank);
    if (prepared.hasBlank)
        for (QStringView token : tokensOf(q))
            if (token.size() >= 2) prepared.tokens.append(token);
    prepared.considered = int(prepared.tokens.size());
    return prepared;
}

// The score of a query with blanks is the mean over its tokens: "red hause" in "the red house"
// gives (1 + 0.95) / 2 = 0.975. The tokens may match in any order and place.
double scorePrepared(QStringView t, const PreparedQuery &q) {
    if (q.whole.isEmpty() || t.isEmpty()) return 0.0;
    if (!q.hasBlank) return oneWordScore(t, q.whole);
    double sum = 0.0;
    for (QStringView token : q.tokens) {
        const double s = oneWordScore(t, token);
        // Every word must match.
        if (s < kWordMatch) return 0.0;
        sum += s;
    }
    // A query such as "a b" has a blank but no token of two units, so each non-empty text scores
    // 1. This also keeps the division below from a zero divisor.
    if (q.considered == 0) return 1.0;
    return std::clamp(sum / q.considered, 0.0, 1.0);
}

double scoreLowered(QStringView t, QStringView q) {
    return scorePrepared(t, prepareQuery(q));
}

}  // namespace

CardRecord cardRecordFromRow(const Json &row) {
    CardRecord card;
    // A row that is no object still becomes a record, blank and at position 0, so an array of rows
    // gives exactly one record per row.
    if (!row.is_object()) return card;
    card.cardUgid = textOf(row, "card_ugid");
    card.cardTop = textOf(row, "card_top");
    card.cardBottom = textOf(row, "card_bottom");
    card.cardPosition = positionOf(row);
    // The blank keeps the last word of the front apart from the first word of the back, so the two
    // are not scored as one.
    const QString text = extractPlainText(card.cardTop) + QLatin1Char(' ') + extractPlainText(card.cardBottom);
    card.searchText = text.trimmed().toLower();
    return card;
}

QList<CardRecord> cardRecordsFromRows(const Json &rows) {
    QList<CardRecord> cards;
    if (!rows.is_array()) return cards;
    cards.reserve(qsizetype(rows.size()));
    for (const auto &row : rows) cards.append(cardRecordFromRow(row));
    return cards;
}

// An entry's index is its section number less one. sectionOf(), sectionOrder(), the names and the
// colours rely on this order, so entries cannot be moved here alone.
const QStringList &sectionKeys() {
    static const QStringList keys = {QStringLiteral("section_one"), QStringLiteral("section_2"),
                                     QStringLiteral("section_3"),   QStringLiteral("section_4"),
                                     QStringLiteral("section_5"),   QStringLiteral("section_6")};
    return keys;
}

// Position 3 reads index 2, "section_3"; positions 0, -1 and 7 give "section_one".
QString sectionOf(int cardPosition) {
    return cardPosition >= 1 && cardPosition <= 6 ? sectionKeys()[cardPosition - 1] : sectionKeys()[0];
}

// Gives 1 to 6, with 1 for an unknown key, so that `order - 1` is a valid index into the tables
// below.
int sectionOrder(const QString &key) {
    const qsizetype index = sectionKeys().indexOf(key);
    return index < 0 ? 1 : int(index) + 1;
}

QString sectionName(const QString &key) {
    using Getter = QString (CardsTexts::*)() const;
    // One entry per section key and in the same order, since the lookup goes by sectionOrder().
    static const std::pair<Getter, const char *> names[] = {
        {&CardsTexts::manageSectionStartingOut, "Starting Out"},
        {&CardsTexts::manageSectionAfterFirstTest, "After First Test"},
        {&CardsTexts::manageSectionGettingBetter, "Getting Better"},
        {&CardsTexts::manageSectionAlmostThere, "Almost There"},
        {&CardsTexts::manageSectionMastered, "Mastered"},
        {&CardsTexts::manageSectionArchived, "Archived"}};
    const auto &[getter, english] = names[sectionOrder(key) - 1];
    return currentText(getter, english);
}

QColor sectionColor(const QString &key, bool paper) {
    static const char *const colours[][2] = {{"#42EAD8", "#8B4513"}, {"#3B82F6", "#CD853F"}, {"#8B5CF6", "#DEB887"},
                                             {"#EC4899", "#F4A460"}, {"#F59E0B", "#D2691E"}, {"#10B981", "#A0522D"}};
    return QColor(QLatin1String(colours[sectionOrder(key) - 1][paper ? 1 : 0]));
}

SectionCounts sectionCounts(const QList<CardRecord> &cards) {
    int counts[6] = {0, 0, 0, 0, 0, 0};
    // Going through sectionOf() counts positions outside 1 to 6 in the first section, so the six
    // counts add up to the number of cards.
    for (const CardRecord &card : cards) ++counts[sectionOrder(sectionOf(card.cardPosition)) - 1];
    SectionCounts out;
    for (int i = 0; i < 6; ++i) out.append({sectionKeys()[i], counts[i]});
    return out;
}

QList<ProgressPart> progressParts(const SectionCounts &counts, int total) {
    QList<ProgressPart> parts;
    if (total <= 0) return parts;
    for (const auto &[key, count] : counts) {
        if (count <= 0) continue;
        // One card of three gives the weight 333 and the label "33.3%". Each part is rounded by
        // itself, so the weights need not add up to 1000: three equal parts give 999.
        const double share = double(count) / double(total);
        parts.append(
            {key, count, int(std::lround(share * 1000.0)), QString::number(share * 100.0, 'f', 1) + QLatin1Char('%')});
    }
    std::stable_sort(parts.begin(), parts.end(), [](const ProgressPart &a, const ProgressPart &b) {
        return sectionOrder(a.key) < sectionOrder(b.key);
    });
    return parts;
}

QList<CardRecord> filteredCards(const QList<CardRecord> &all, const QStringList &selected) {
    if (selected.isEmpty()) return all;
    QList<CardRecord> out;
    for (const CardRecord &card : all)
        if (selected.contains(sectionOf(card.cardPosition))) out.append(card);
    return out;
}

// In a list of 12, pages starting at 0, 5 and 10 end at 5, 10 and 12. A negative size is raised to
// 0 because std::clamp needs an upper bound that is not below the lower one.
int pageEnd(int next, int size) {
    return std::clamp(next + kPageSize, 0, std::max(size, 0));
}

const char *headerTitleKey(bool searching, bool anyFilter) {
    if (searching && anyFilter) return "manageSearchInCategories";
    if (searching) return "manageSearchResults";
    if (!anyFilter) return "manageAllCards";
    return "manageFilteredCards";
}

QString extractPlainText(const QString &side) {
    if (side.isEmpty()) return {};
    // With these arguments a syntax error gives a discarded value instead of an exception, so
    // sides stored as plain text take the path further down.
    const Json parsed = Json::parse(side.toStdString(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        const auto it = parsed.find("text");
        if (it != parsed.end() && !it->is_null()) return jsonTextForm(*it);
    }
    // Plain strings, JSON that is no object and objects without a usable `text` all arrive here.
    // The blank left by each tag keeps words apart: "<b>One</b><i>two</i>" becomes "One two".
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString plain = side;
    plain.replace(tags, QStringLiteral(" "));
    plain.replace(spaces, QStringLiteral(" "));
    return plain.trimmed();
}

double levenshteinSimilarity(const QString &a, const QString &b) {
    return similarity(a, b);
}

double calculateFuzzyScore(const QString &text, const QString &query) {
    if (query.isEmpty() || text.isEmpty()) return 0.0;
    // A query of white space only is empty after trimming and scores 0. Both lowered strings are
    // temporaries that live until the call returns, long enough for the views made from them.
    return scoreLowered(text.toLower(), query.toLower().trimmed());
}

double fuzzyScoreLowered(const QString &lowerText, const QString &lowerQuery) {
    return scoreLowered(lowerText, lowerQuery);
}

QList<CardRecord> searchCards(const QList<CardRecord> &candidates, const QString &query) {
    // Scores and places first, the records copied once in their final order.
    struct Hit {
        double score;
        qsizetype at;
    };
    std::vector<Hit> hits;
    // Holds views into `query`, which stays alive and unchanged for the whole call.
    const PreparedQuery prepared = prepareQuery(query);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const double score = scorePrepared(candidates[i].searchText, prepared);
        // An empty query scores 0 everywhere, so it gives an empty result and not the full list.
        if (score >= kSearchCutOff) hits.push_back({score, i});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    QList<CardRecord> results;
    results.reserve(qsizetype(hits.size()));
    for (const Hit &hit : hits) {
        results.append(candidates[hit.at]);
        results.last().searchScore = hit.score;
    }
    return results;
}

// Searches for the whole query first and tries its separate tokens only when that finds nothing.
// Positions come from the lower-case text but cut `plain`, which is why each run is checked
// against the length of `plain`.
std::optional<QList<Stretch>> highlightStretches(const QString &plain, const QString &query) {
    const QString lower = plain.toLower();
    const QString q = query.toLower().trimmed();
    if (q.isEmpty() || plain.isEmpty()) return QList<Stretch>{{0, plain.size(), false}};

    QList<qsizetype> positions;
    // Moves on by a single unit, so overlapping occurrences are found too: "ana" in "banana" gives
    // 1 and 3.
    for (qsizetype at = lower.indexOf(q); at >= 0; at = lower.indexOf(q, at + 1)) positions.append(at);
    if (positions.isEmpty()) {
        const QList<QStringView> words = wordsOf(lower);
        for (QStringView token : tokensOf(q)) {
            if (token.size() < 2) continue;
            qsizetype from = 0;
            for (QStringView word : words) {
                // Only non-word characters lie between `from` and the next word, so the hit is
                // that word itself and not an equal piece of an earlier one.
                const qsizetype p = QStringView(lower).indexOf(word, from);
                if (p < 0) continue;
                if (word.startsWith(token) ||
                    (lengthNear(word.size(), token.size()) && similarity(word, token) >= 0.75))
                    positions.append(p);
                from = p + word.size();
            }
        }
    }
    if (positions.isEmpty()) return QList<Stretch>{{0, plain.size(), false}};
    // Tokens were matched one after another, so positions can be out of order or repeated; the
    // loop below needs them rising.
    std::sort(positions.begin(), positions.end());

    QList<Stretch> out;
    qsizetype lastEnd = 0;
    for (const qsizetype p : positions) {
        if (p > plain.size()) return std::nullopt;
        if (p > lastEnd) out.append({lastEnd, p, false});
        qsizetype run = p;
        while (run < lower.size() && isWordChar(lower[run])) ++run;
        const QStringView word = QStringView(lower).mid(p, run - p);
        // A literal hit inside a word is marked to the end of that word: "hous" marks all of
        // "houses". Otherwise the mark has the query's length, as for a query with a blank, which
        // no single word can contain.
        const qsizetype length = !word.isEmpty() && word.contains(q) ? word.size() : q.size();
        const qsizetype end = p + length;
        if (end > plain.size()) return std::nullopt;
        // An overlapping mark adds only its part beyond `lastEnd`, so runs stay in order and
        // apart. For "ana" in "banana", position 1 marks [1, 6) and position 3 adds nothing.
        if (end > lastEnd) {
            out.append({std::max(p, lastEnd), end, true});
            lastEnd = end;
        }
    }
    if (lastEnd < plain.size()) out.append({lastEnd, plain.size(), false});
    return out;
}

DecodedSide decodeSide(const QString &stored) {
    if (stored.isEmpty()) return {};
    const Json parsed = Json::parse(stored.toStdString(), nullptr, false);
    // A side such as "42" is valid JSON but no object, so it is shown as the text it was stored
    // as.
    if (parsed.is_discarded() || !parsed.is_object()) return {stored, {}};
    return {cardSideText(parsed), cardSideImages(parsed)};
}

std::pair<QString, QString> removalPreview(const CardRecord &card) {
    // Both sides fall back to their stored strings when either cannot be read.
    const auto member = [](const QString &stored) -> std::optional<QString> {
        if (stored.isEmpty()) return QString();
        const Json parsed = Json::parse(stored.toStdString(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
        const auto it = parsed.find("text");
        if (it == parsed.end() || it->is_null()) return QString();
        // Unlike cardSideText(), this does not convert other types: a `text` of 42 makes the side
        // unreadable and sends both sides back to their stored strings.
        if (!it->is_string()) return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const auto front = member(card.cardTop);
    const auto back = member(card.cardBottom);
    if (!front || !back) return {card_editor::previewText(card.cardTop), card_editor::previewText(card.cardBottom)};
    return {card_editor::previewText(*front), card_editor::previewText(*back)};
}

bool isAlreadyGone(std::exception_ptr error) {
    try {
        // Rethrowing gives access to the type of the stored exception. Anything other than an
        // ApiException ends in the last handler and counts as a real failure.
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.status() == 404 || e.message().contains(QLatin1String("doesn't exist"));
    } catch (...) {
    }
    return false;
}

// The arguments are taken by value because the coroutine can be suspended after its caller has
// moved on; the shared pointer keeps the database alive until the local row is dealt with.
QCoro::Task<bool> deleteCardEverywhere(QString cardUgid, std::shared_ptr<DatabaseService> database) {
    if (cardUgid.isEmpty()) co_return false;
    try {
        co_await ApiService::deleteCard(cardUgid);
    } catch (const std::exception &) {
        if (!isAlreadyGone(std::current_exception())) co_return false;
    }
    try {
        // The local row goes last, so a failed server call leaves the card in the list for another
        // try. After a local failure, a new try gets past the server step if the server reports
        // the card as gone.
        co_await DeckStore(*database).deleteCard(cardUgid);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

QString cardCountText(int count) {
    // A count reads in the language's plural form ("1 card", "2 cards").
    if (const CardsTexts *l10n = CardsTexts::current()) return l10n->goalCardsValue(count);
    // The English fallback while no card texts are current; 0 gives "0 cards".
    return count == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(count);
}

}  // namespace quillory::card_list

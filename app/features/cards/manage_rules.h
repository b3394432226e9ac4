#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace quillory {
class DatabaseService;
}

// The card list's rules without widgets: learning sections, the statistics
// line, paging, the typo-tolerant search and its marks, and the reading of a
// card's sides.
namespace quillory::card_list {

using Json = nlohmann::ordered_json;

// One card as the list holds it.
struct CardRecord {
    QString cardUgid;
    QString cardTop;
    QString cardBottom;
    int cardPosition = 0;
    // Set on search results only.
    std::optional<double> searchScore;
    // Both sides' plain text, "front back" trimmed and in lower case, taken
    // once per reload so a search is a single scan.
    QString searchText;
};

// A local row (or a server card of the same keys); missing keys read as
// empty, a position that is not a number as 0.
CardRecord cardRecordFromRow(const Json &row);
QList<CardRecord> cardRecordsFromRows(const Json &rows);

// The card count of the list's header pill, in the plural form of its count.
QString cardCountText(int count);

// ---- Sections

// "section_one", "section_2" … "section_6", in order.
const QStringList &sectionKeys();
// Positions 1 to 6 give their section; anything else the first.
QString sectionOf(int cardPosition);
QString sectionName(const QString &key);
QColor sectionColor(const QString &key, bool paper);
int sectionOrder(const QString &key);

// All six keys in order, with the number of cards in each.
using SectionCounts = QList<std::pair<QString, int>>;
SectionCounts sectionCounts(const QList<CardRecord> &cards);

// One segment and label of the statistics line.
struct ProgressPart {
    QString key;
    int count = 0;
    int weight = 0;  // round(count / total × 1000)
    QString label;   // the share with one decimal and "%"
};
// The sections with cards, in section order; none when total is 0.
QList<ProgressPart> progressParts(const SectionCounts &counts, int total);

// The cards of `selected` sections in their order; all when none selected.
QList<CardRecord> filteredCards(const QList<CardRecord> &all, const QStringList &selected);

// ---- Paging and header

inline constexpr int kPageSize = 5;
// Where a page from `next` ends in a list of `size`.
int pageEnd(int next, int size);
// The catalogue key of the title above the list.
const char *headerTitleKey(bool searching, bool anyFilter);

// ---- Search

// The searchable text of one stored side: its JSON `text` as it is, else the
// stored string with tags blanked and white space collapsed.
QString extractPlainText(const QString &side);
// 1 − edit distance ÷ the longer length, in UTF-16 units.
double levenshteinSimilarity(const QString &a, const QString &b);
// How well `text` matches `query`, 0 … 1.
double calculateFuzzyScore(const QString &text, const QString &query);
// The same on a text already in lower case and a query already trimmed and
// in lower case.
double fuzzyScoreLowered(const QString &lowerText, const QString &lowerQuery);

inline constexpr double kSearchCutOff = 0.85;
// The candidates scoring at least the cut-off, best first (equal scores keep
// their order), each with its score. `query` is trimmed and in lower case.
QList<CardRecord> searchCards(const QList<CardRecord> &candidates, const QString &query);

// One run of a marked text: [start, end) of the plain text.
struct Stretch {
    qsizetype start = 0;
    qsizetype end = 0;
    bool marked = false;
};
// The plain text cut into unmarked and marked runs for `query`; one unmarked
// run when nothing matches. Nothing when a stretch would leave the text (its
// lower-case form can be longer): the side is then shown unmarked.
std::optional<QList<Stretch>> highlightStretches(const QString &plain, const QString &query);

// ---- Card sides

struct DecodedSide {
    QString text;
    QStringList images;
};
// A stored side: empty → empty; a JSON object → its text and pictures;
// anything else → the stored string as text.
DecodedSide decodeSide(const QString &stored);

// The removal preview's front and back texts, each cut to 50 characters.
std::pair<QString, QString> removalPreview(const CardRecord &card);

// A removal failure that means the card is already gone on the server.
bool isAlreadyGone(std::exception_ptr error);
// Deletes the card on the server (already gone counts as deleted), then its
// local row. False when either fails; a card without an id names nothing.
QCoro::Task<bool> deleteCardEverywhere(QString cardUgid, std::shared_ptr<DatabaseService> database);

}  // namespace quillory::card_list

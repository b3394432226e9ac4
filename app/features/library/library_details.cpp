/*
 * Turns the JSON of a library deck's details into plain values for display, with the small
 * conversions that go with them. LibraryDeckDetails::from() reads its fields through textOf() and
 * passes both sides of a sample card through decodeSide(). Missing or malformed parts are not
 * reported; they leave a default or an empty value. The helpers keep no state between calls, so
 * their order does not matter.
 */
#include "features/library/library_details.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include "features/cards/card_images.h"
#include "services/text.service.h"

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

// Absent and null members both come back empty, so callers fall back by testing isEmpty(). A value
// that is not a string is given as its JSON text: the number 12 becomes "12", and a nested object
// becomes text that decodeSide() can parse again.
QString textOf(const Json &object, const char *key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

}  // namespace

LibraryDeckDetails LibraryDeckDetails::from(const Json &data, const Json &listedDeck, const QString &untitled) {
    LibraryDeckDetails d;
    if (data.is_object()) {
        const auto infos = data.find("libraryBoxItemInfo");
        if (infos != data.end() && infos->is_array() && !infos->empty() && infos->front().is_object())
            d.info = infos->front();
        const auto block = data.find("cardsNumberandSampleCArds");
        if (block != data.end() && block->is_object()) {
            const QString total = textOf(*block, "totalCards");
            if (!total.isEmpty()) d.totalCards = total;
            const auto cards = block->find("lastTenCards");
            if (cards != block->end() && cards->is_array()) {
                int index = 0;
                for (const auto &card : *cards) {
                    LibrarySampleCard sample;
                    // The index counts array entries, even ones that are not objects, so the third
                    // entry is "card_2" whatever the first two held.
                    sample.key = QStringLiteral("card_") + QString::number(index++);
                    const QString top = textOf(card, "card_top");
                    const QString bottom = textOf(card, "card_bottom");
                    sample.rawTop = top;
                    sample.front = library_details::decodeSide(top.isEmpty() ? QStringLiteral("{}") : top);
                    sample.back = library_details::decodeSide(bottom.isEmpty() ? QStringLiteral("{}") : bottom);
                    d.samples.append(sample);
                }
            }
        }
    }
    const QString theme = textOf(d.info, "box_theme");
    if (!theme.isEmpty()) d.subjectKey = theme;
    d.title = textOf(d.info, "box_title");
    if (d.title.isEmpty()) d.title = textOf(listedDeck, "box_title");
    if (d.title.isEmpty()) d.title = untitled;
    d.note = textOf(d.info, "library_note_from_admin");
    // The count may arrive as a number or as digits in a string, since textOf() makes text of
    // both. " 42 " gives 42; "1.5" or an absent count gives 0.
    bool whole = false;
    const qlonglong downloads = textOf(d.info, "download_number_in_library").trimmed().toLongLong(&whole);
    d.downloads = whole ? downloads : 0;
    return d;
}

namespace library_details {

QString compactCount(qint64 n) {
    if (n >= 1000000) return QString::number(double(n) / 1000000.0, 'f', 1) + QLatin1Char('M');
    if (n < 1000) return QString::number(n);
    return QString::number(double(n) / 1000.0, 'f', 1) + QLatin1Char('K');
}

LibrarySampleSide decodeSide(const QString &json) {
    LibrarySampleSide side;
    const Json parsed = Json::parse(json.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return side;
    const auto text = parsed.find("text");
    if (text != parsed.end() && text->is_string()) side.text = QString::fromStdString(text->get<std::string>());
    side.images = cardSideImages(parsed);
    return side;
}

bool needsRichText(const QString &text) {
    // The multiline option lets ^ match after every line break, so a heading is found below the
    // first line too. "# Title" matches and "#tag" does not, as a space must follow; "&amp;"
    // matches, "R&D" does not.
    static const QRegularExpression markup(
        QStringLiteral("\\*\\*|^#{1,6}\\s|```|&(?:[a-zA-Z]{2,8}|#\\d{1,6}|#x[0-9a-fA-F]{1,6});"),
        QRegularExpression::MultilineOption);
    return TextService::hasLatex(text) || TextService::hasHtml(text) || markup.match(text).hasMatch();
}

Json downloadBody(const Json &listedDeck, const Json &info) {
    // The listed deck's id wins; the one in the details is read when the list has none.
    QString ugid = textOf(listedDeck, "box_ugid");
    if (ugid.isEmpty()) ugid = textOf(info, "box_ugid");
    return {{"boxUgid", ugid.toStdString()}};
}

QList<InlinePicture> inlinePictures(const QStringList &entries) {
    QList<InlinePicture> out;
    QSet<QString> seen;
    for (const QString &entry : entries) {
        if (entry == QLatin1String("null") || seen.contains(entry)) continue;
        const auto decoded = QByteArray::fromBase64Encoding(
            entry.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // Addresses and other text are no base64 (a scheme's colon is not in its alphabet).
        if (!decoded || decoded.decoded.isEmpty() || entry.contains(QLatin1Char(':'))) continue;
        // An entry is marked as seen once it has decoded, so the output holds no repeats. Decoding
        // does not prove that the bytes are an image; decodePicture() finds that out.
        seen.insert(entry);
        out.append({entry, *decoded});
    }
    return out;
}

QImage decodePicture(const QByteArray &bytes) {
    // QBuffer wants a non-const array. The copy shares its data with `bytes`, and it is declared
    // before the buffer and the reader so that it outlives both.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // The reader keeps to its allocation limit, so a huge picture is refused, not allocated.
    QImageReader reader(&buffer);
    return reader.read();
}

}  // namespace library_details
}  // namespace quillory

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// One side of a sample card: its text and pictures.
struct LibrarySampleSide {
    QString text;
    QStringList images;
};

struct LibrarySampleCard {
    QString rawTop;  // the front as sent, for speech
    LibrarySampleSide front;
    LibrarySampleSide back;
    QString key;  // "card_" + its index
    QString frontSpeechKey() const { return key + QStringLiteral("_top"); }
};

// What the details of a library deck show, from the details reply's data.
struct LibraryDeckDetails {
    using Json = nlohmann::ordered_json;

    Json info = Json::object();
    QString title;
    QString note;  // empty: no note
    QString totalCards = QStringLiteral("0");
    qint64 downloads = 0;
    QString subjectKey = QStringLiteral("english");
    QList<LibrarySampleCard> samples;

    // `untitled` stands in for a title neither the info nor the listed deck has.
    static LibraryDeckDetails from(const Json &data, const Json &listedDeck, const QString &untitled);
};

namespace library_details {

// 1500 gives "1.5K", 999999 "1000.0K", 2000000 "2.0M".
QString compactCount(qint64 n);
// A side held as JSON text; anything but an object is an empty side.
LibrarySampleSide decodeSide(const QString &json);
// Whether a preview text goes through the markdown view: formulas, tags,
// bold, headings, code fences or entities.
bool needsRichText(const QString &text);
// The body of the download request.
nlohmann::ordered_json downloadBody(const nlohmann::ordered_json &listedDeck, const nlohmann::ordered_json &info);

// A picture entry given as base64, kept once per entry in order; "null",
// web addresses and text that does not decode are left out.
struct InlinePicture {
    QString entry;
    QByteArray bytes;
};
QList<InlinePicture> inlinePictures(const QStringList &entries);
// Decodes within the image reader's allocation limit; null when it cannot.
QImage decodePicture(const QByteArray &bytes);

}  // namespace library_details
}  // namespace quillory

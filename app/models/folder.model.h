#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace quillory {

// A deck folder as the server lists it and the local table `folder` keeps it.
struct Folder {
    using Json = nlohmann::ordered_json;
    static constexpr QRgb kFallbackColor = 0xFF6366F1;

    QString folderUgid;
    QString folderName;
    QString folderColor = QStringLiteral("#6366f1");
    qint64 boxesCount = 0;
    QDateTime timeCreated;  // invalid when unknown

    // Texts take the value's text form; `boxes_count` is the integer parse of
    // its text (0 when it is not one); an unreadable time is none.
    static Folder fromJson(const Json &object);
    // The same from a local row, except that `boxes_count` must be an
    // integer or NULL (anything else throws std::invalid_argument).
    static Folder fromDb(const QVariantMap &row);
    // The five keys; `time_created` as ISO-8601 text or null.
    Json toJson() const;
    QVariantMap toDb() const;
    Folder copyWith(const QString &newColor, const QString &newName) const;

    // "#" and six hex digits read as an opaque colour, eight as ARGB;
    // anything unreadable gives the fallback.
    QColor color() const;
};

namespace FolderColors {
// "#" and the colour's red, green and blue as six lower-case hex digits.
QString colorToHex(const QColor &color);
}  // namespace FolderColors

}  // namespace quillory

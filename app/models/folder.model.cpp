/*
 * Moves a folder between server JSON, a local database row and the in-memory struct, and turns its
 * stored colour text into a QColor. Both readers start from a default Folder, so its colour stands
 * in when the source has none, and both writers use the same five keys the readers look up. The
 * JSON reader goes through text and so tolerates unexpected value types, while the row reader
 * leaves conversion to the dbfields helpers.
 */
#include "models/folder.model.h"

#include <cctype>

#include "models/db_fields.h"

namespace quillory {

namespace {

// A value's text form, or nothing when missing or null.
std::optional<QString> textForm(const Folder::Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Numbers and booleans become their JSON spelling, so 12 gives "12"; a nested object or array
    // gives its compact JSON text.
    return QString::fromStdString(it->dump());
}

qint64 integerText(const QString &text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    // Empty text, "12.5" and values beyond 64 bits all fail the parse and count as 0.
    return ok ? n : 0;
}

}  // namespace

Folder Folder::fromJson(const Json &object) {
    Folder folder;
    folder.folderUgid = textForm(object, "folder_ugid").value_or(QString());
    folder.folderName = textForm(object, "folder_name").value_or(QString());
    // Only a missing or null colour takes the default; an empty string is kept, and color() later
    // answers it with the fallback.
    folder.folderColor = textForm(object, "folder_color").value_or(folder.folderColor);
    folder.boxesCount = integerText(textForm(object, "boxes_count").value_or(QStringLiteral("0")));
    folder.timeCreated = dbfields::parseTime(textForm(object, "time_created").value_or(QString()));
    return folder;
}

Folder Folder::fromDb(const QVariantMap &row) {
    Folder folder;
    folder.folderUgid = dbfields::text(row, QStringLiteral("folder_ugid"));
    folder.folderName = dbfields::text(row, QStringLiteral("folder_name"));
    folder.folderColor = dbfields::text(row, QStringLiteral("folder_color"), folder.folderColor);
    folder.boxesCount = dbfields::integer(row, QStringLiteral("boxes_count"));
    folder.timeCreated = dbfields::time(row, QStringLiteral("time_created"));
    return folder;
}

Folder::Json Folder::toJson() const {
    return {{"folder_ugid", folderUgid.toStdString()},
            {"folder_name", folderName.toStdString()},
            {"folder_color", folderColor.toStdString()},
            {"boxes_count", boxesCount},
            {"time_created",
             timeCreated.isValid() ? Json(timeCreated.toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr)}};
}

QVariantMap Folder::toDb() const {
    return {{QStringLiteral("folder_ugid"), folderUgid},
            {QStringLiteral("folder_name"), folderName},
            {QStringLiteral("folder_color"), folderColor},
            {QStringLiteral("boxes_count"), boxesCount},
            {QStringLiteral("time_created"), dbfields::timeOrNull(timeCreated)}};
}

Folder Folder::copyWith(const QString &newColor, const QString &newName) const {
    // Both arguments replace their fields even when empty, so a caller changing one passes the
    // current value for the other.
    Folder copy = *this;
    copy.folderColor = newColor;
    copy.folderName = newName;
    return copy;
}

QColor Folder::color() const {
    QString hex = folderColor;
    if (const int hash = hex.indexOf(QLatin1Char('#')); hash >= 0) hex.remove(hash, 1);
    // Six digits carry no alpha, so an opaque one is put in front: "6366f1" becomes "FF6366f1".
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    bool ok = hex.size() >= 1 && hex.size() <= 8;
    // Checking each character refuses what toUInt would let through in base 16, such as spaces, a
    // sign or a "0x" prefix. The cast matters because isxdigit is undefined for negative values.
    for (const QChar c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c.toLatin1())) && c.unicode() < 128;
    const uint value = ok ? hex.toUInt(&ok, 16) : 0;
    return QColor::fromRgba(ok ? value : kFallbackColor);
}

namespace FolderColors {

QString colorToHex(const QColor &color) {
    // The mask drops alpha, and zero padding keeps six digits: pure blue gives "#0000ff", not
    // "#ff".
    return QStringLiteral("#%1").arg(color.rgba() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace FolderColors

}  // namespace quillory

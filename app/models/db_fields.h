#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Readers and writers of single row values shared by the records' fromDb/toDb.
namespace quillory::dbfields {

// Text of a column; `fallback` when missing or NULL.
QString text(const QVariantMap &row, const QString &key, const QString &fallback = {});
// Text of a column, or nullopt when missing or NULL.
std::optional<QString> optionalText(const QVariantMap &row, const QString &key);
// An INTEGER column: 0 when missing or NULL. Any other stored type does not fit
// the record and throws std::invalid_argument, which fails the whole read.
qint64 integer(const QVariantMap &row, const QString &key);
// ISO-8601 text read leniently: with or without zone and fraction, 'T' or a
// space between date and time, or a bare date. Invalid when missing or
// unparsable.
QDateTime time(const QVariantMap &row, const QString &key);
QDateTime parseTime(const QString &text);

// Column values for writing.
QVariant textOrNull(const std::optional<QString> &value);
QVariant timeOrNull(const QDateTime &value);

}  // namespace quillory::dbfields

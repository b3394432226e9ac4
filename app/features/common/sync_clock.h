#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillory {

// The local calendar-day key YYYY-MM-DD of an instant.
QString localDate(const QDateTime &instant);
// Local midnight of a day key, or nullopt for anything that is not exactly a
// valid YYYY-MM-DD date.
std::optional<QDateTime> parseLocalDate(const QString &key);
// Wall clock in whole epoch milliseconds: the system clock's reading. Code
// that has an app context reads its clock instead.
qint64 nowMs();
// A new random (version 4) id: lower-case hexadecimal with dashes, no braces.
QString newUgid();

}  // namespace quillory

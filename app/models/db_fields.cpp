/*
 * Converts single column values between database rows and record fields. The readers share one
 * rule: a missing column and a NULL are the same and give a default, so a caller can't tell them
 * apart. The writers mirror this by turning an unset value into a null variant. Integers are
 * strict and throw on a foreign type, while times are lenient and fall back to an invalid time.
 */
#include "models/db_fields.h"

#include <stdexcept>

namespace quillory::dbfields {

QString text(const QVariantMap &row, const QString &key, const QString &fallback) {
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull()) return fallback;
    return value.toString();
}

std::optional<QString> optionalText(const QVariantMap &row, const QString &key) {
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

qint64 integer(const QVariantMap &row, const QString &key) {
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull()) return 0;
    // Judged by the stored type, not by whether the value converts: a text "12" or a floating 12.0
    // throws as well.
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toLongLong();
        default:
            throw std::invalid_argument("column " + key.toStdString() + " is not an integer");
    }
}

QDateTime parseTime(const QString &raw) {
    QString text = raw.trimmed();
    if (text.isEmpty()) return {};
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // Fractions finer than milliseconds: keep three digits.
        const int dot = text.indexOf(QLatin1Char('.'), 19);
        // Seconds end at index 18 in "2024-05-01T10:20:30.123456Z", so a fraction's dot sits at
        // 19. The digits end at 26, three are removed from index 23, and ".123Z" remains: cut, not
        // rounded, with the zone kept for the second parse.
        if (dot == 19) {
            int end = dot + 1;
            while (end < text.size() && text.at(end).isDigit()) ++end;
            if (end - dot > 4) text.remove(dot + 4, end - dot - 4);
            parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        }
    }
    return parsed.isValid() ? parsed : QDateTime();
}

QDateTime time(const QVariantMap &row, const QString &key) {
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull()) return {};
    return parseTime(value.toString());
}

QVariant textOrNull(const std::optional<QString> &value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant timeOrNull(const QDateTime &value) {
    return value.isValid() ? QVariant(value.toString(Qt::ISODateWithMs)) : QVariant();
}

}  // namespace quillory::dbfields

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <climits>
#include <optional>

namespace quillory::args {

// Strict readers of channel arguments: a value of another kind counts as
// missing (a number sent as text is no number).
inline std::optional<QString> text(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

inline std::optional<double> number(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return v.toDouble();
        default:
            return std::nullopt;
    }
}

// Whole numbers only; a real is cut toward zero, one beyond 64 bits is missing.
inline std::optional<qint64> integer(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toLongLong();
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
            return qint64(d);
        }
        default:
            return std::nullopt;
    }
}

inline std::optional<bool> boolean(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// A whole number to send: a 32-bit one when it fits, as the channel always
// carried small numbers.
inline QVariant compactInteger(qint64 n) {
    if (n >= qint64(INT_MIN) && n <= qint64(INT_MAX)) return int(n);
    return n;
}

inline QVariantMap asMap(const QVariant &v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

}  // namespace quillory::args

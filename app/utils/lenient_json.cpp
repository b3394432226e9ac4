/*
 * Reads loosely typed JSON by giving each failure a plain value: a missing member is a null
 * pointer, unreadable text is nullopt, and a number too large for qint64 becomes its limit.
 */
#include "utils/lenient_json.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace quillory::lenient_json {

// A member that holds JSON null still gives a non-null pointer, unlike an absent one. The pointer
// leads into `object` and must not outlive it.
const Json *member(const Json &object, const char *key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString text(const Json &value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string &>());
    // The number 12 becomes "12", and JSON null becomes the word "null", not an empty string.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<qint64> integerFromText(const QString &text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> numberFromText(const QString &text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = trimmed.toDouble(&ok);
    // Overlong exponents fail here as well as words.
    if (!ok || std::isnan(d)) return std::nullopt;
    return d;
}

qint64 clampedUnsigned(std::uint64_t value) {
    return value > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                     : qint64(value);
}

qint64 roundToInt64(double value) {
    constexpr double top = 9.2e18;  // below the qint64 limit, above any real epoch
    const double r = std::round(value);
    // A double past the qint64 range has no defined conversion, so the limits are returned before
    // the cast.
    if (r >= top) return std::numeric_limits<qint64>::max();
    if (r <= -top) return std::numeric_limits<qint64>::min();
    return qint64(r);
}

}  // namespace quillory::lenient_json

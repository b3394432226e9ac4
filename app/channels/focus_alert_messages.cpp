/*
 * Turns the focus alert records into the loosely typed values a channel carries, and back. Reading
 * goes through the strict readers in `args`: a needed field that can't be read gives nothing, an
 * optional one falls back to its default.
 */
#include "channels/focus_alert_messages.h"

#include <cmath>

#include "channels/channel_args.h"

namespace quillory {

namespace {

const QString kAlertId = QStringLiteral("id");

}  // namespace

QString focusAlertKindName(FocusAlertKind kind) {
    return kind == FocusAlertKind::alarm ? QStringLiteral("alarm") : QStringLiteral("goal");
}

QVariantMap FocusAlertMessage::toMap() const {
    QVariantMap map{{kAlertId, id},
                    {QStringLiteral("fireAtMs"), fireAtMs},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("body"), body},
                    {QStringLiteral("kind"), focusAlertKindName(kind)}};
    if (endsFocus) map.insert(QStringLiteral("endsFocus"), true);
    return map;
}

std::optional<FocusAlertMessage> FocusAlertMessage::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    const std::optional<QString> id = args::text(map, kAlertId);
    const QVariant at = map.value(QStringLiteral("fireAtMs"));
    std::optional<qint64> fireAtMs;
    if (at.typeId() == QMetaType::Int || at.typeId() == QMetaType::LongLong) {
        fireAtMs = at.toLongLong();
    } else if (at.typeId() == QMetaType::Double) {
        constexpr double kTwoTo63 = 9223372036854775808.0;
        // Rounded before the range check, so the value tested is the one converted: 1000.2 becomes
        // 1001.
        const double up = std::ceil(at.toDouble());
        // 2^63 is exact as a double but one past the largest qint64, so the upper bound is strict,
        // while -2^63 itself fits. Converting a double outside this range would be undefined
        // behaviour.
        if (std::isfinite(up) && up < kTwoTo63 && up >= -kTwoTo63) fireAtMs = qint64(up);
    }
    if (!id || !fireAtMs) return std::nullopt;
    FocusAlertMessage out;
    out.id = *id;
    out.fireAtMs = *fireAtMs;
    out.title = args::text(map, QStringLiteral("title")).value_or(QString());
    out.body = args::text(map, QStringLiteral("body")).value_or(QString());
    out.kind =
        args::text(map, QStringLiteral("kind")) == QLatin1String("goal") ? FocusAlertKind::goal : FocusAlertKind::alarm;
    // An empty optional is unequal to `true`, so a missing flag and a false one both read as
    // false.
    out.endsFocus = args::boolean(map, QStringLiteral("endsFocus")) == true;
    return out;
}

QVariantMap FocusAlertCancel::toMap() const {
    return {{kAlertId, id}};
}

std::optional<FocusAlertCancel> FocusAlertCancel::fromMap(const QVariant &value) {
    const std::optional<QString> id = args::text(args::asMap(value), kAlertId);
    if (!id) return std::nullopt;
    return FocusAlertCancel{*id};
}

QVariant FocusAlertTap::toWire() const {
    // An empty payload still goes out as a text, so it stays distinct from no tap, which is an
    // invalid variant.
    return payload ? QVariant(*payload) : QVariant();
}

FocusAlertTap FocusAlertTap::fromWire(const QVariant &value) {
    if (value.typeId() != QMetaType::QString) return {};
    return {value.toString()};
}

}  // namespace quillory

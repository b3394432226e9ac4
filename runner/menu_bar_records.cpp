#include "menu_bar_records.h"

#include <QVariantMap>
#include <cmath>

#include "channels/channel_args.h"

namespace quillory::runner {

namespace {

QString textOr(const QVariantMap &m, const char *key, const QString &fallback = {}) {
    return args::text(m, QLatin1String(key)).value_or(fallback);
}

double realOr(const QVariantMap &m, const char *key, double fallback = 0) {
    return args::number(m, QLatin1String(key)).value_or(fallback);
}

qint64 intOr(const QVariantMap &m, const char *key) {
    return args::integer(m, QLatin1String(key)).value_or(0);
}

}  // namespace

std::optional<MenuBarTimer> MenuBarTimer::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const std::optional<QString> id = args::text(m, QStringLiteral("id"));
    if (!id) return std::nullopt;
    MenuBarTimer t;
    t.id = *id;
    t.label = textOr(m, "label");
    t.name = textOr(m, "name", t.label);
    t.emoji = textOr(m, "emoji");
    t.color = args::text(m, QStringLiteral("color"));
    const bool stopwatch = args::text(m, QStringLiteral("mode")) == QStringLiteral("stopwatch");
    t.countdown = !stopwatch;
    t.kind = textOr(m, "kind", stopwatch ? QStringLiteral("stopwatch") : QStringLiteral("countdown"));
    t.state = textOr(m, "state",
                     args::boolean(m, QStringLiteral("running")).value_or(false) ? QStringLiteral("running")
                                                                                 : QStringLiteral("paused"));
    t.anchorMs = args::number(m, QStringLiteral("anchorEpochMs"));
    t.frozenMs = realOr(m, "frozenMs");
    t.totalMs = realOr(m, "totalMs");
    t.phase = textOr(m, "phase");
    t.round = intOr(m, "round");
    t.rounds = intOr(m, "rounds");
    t.focusMinutes = intOr(m, "focusMinutes");
    t.phaseKey = textOr(m, "phaseKey");
    t.tagId = textOr(m, "tagId");
    t.tagName = textOr(m, "tagName");
    t.tagColor = args::text(m, QStringLiteral("tagColor"));
    t.taskId = textOr(m, "taskId");
    t.taskTitle = textOr(m, "taskTitle");
    t.usedAtMs = realOr(m, "usedAtMs");
    return t;
}

double MenuBarTimer::timeAt(double nowMs) const {
    if (running() && anchorMs) return countdown ? *anchorMs - nowMs : nowMs - *anchorMs;
    return frozenMs;
}

double MenuBarTimer::msToNextChange(double nowMs) const {
    if (!running() || !anchorMs) return kNever;
    if (countdown) {
        const double remaining = *anchorMs - nowMs;
        if (!(remaining > 0)) return kNever;
        const double r = std::fmod(remaining, 1000.0);
        return r == 0 ? 1000.0 : r;
    }
    const double elapsed = nowMs - *anchorMs;
    if (std::isnan(elapsed) || elapsed < 0) return 1000.0;
    return 1000.0 - std::fmod(elapsed, 1000.0);
}

std::optional<MenuBarLabel> MenuBarLabel::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const std::optional<QString> id = args::text(m, QStringLiteral("id"));
    if (!id || id->isEmpty()) return std::nullopt;
    return MenuBarLabel{*id, textOr(m, "name"), args::text(m, QStringLiteral("color"))};
}

QString formatTime(double ms, bool countdown) {
    double seconds = ms / 1000.0;
    seconds = countdown ? std::ceil(seconds) : std::trunc(seconds);
    if (!(seconds > 0)) seconds = 0;  // negative and NaN
    // 2^63 seconds and beyond (infinity too) are capped: no conversion overflows.
    constexpr double kCap = 9223372036854775807.0;
    const qint64 total = seconds >= kCap ? std::numeric_limits<qint64>::max() : qint64(seconds);
    if (total < 3600) return QString::asprintf("%d:%02d", int(total / 60), int(total % 60));
    return QString::asprintf("%lld:%02d:%02d", static_cast<long long>(total / 3600), int(total / 60 % 60),
                             int(total % 60));
}

}  // namespace quillory::runner

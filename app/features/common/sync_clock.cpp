#include "features/common/sync_clock.h"

#include <QRegularExpression>
#include <QUuid>

#include "utils/clock.h"

namespace quillory {

QString localDate(const QDateTime &instant) {
    const QDate d = instant.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseLocalDate(const QString &key) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const auto m = pattern.match(key);
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    const int d = m.captured(3).toInt();
    // QDate refuses out-of-range values where other calendars roll over; either
    // way a date that is not the one written is no day.
    const QDate date(y, mo, d);
    if (!date.isValid() || date.year() != y || date.month() != mo || date.day() != d) return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

qint64 nowMs() {
    return Clock::system().nowMs();
}

QString newUgid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace quillory

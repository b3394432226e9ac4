/*
 * Formats a duration in seconds as hours and minutes.
 */
#include "features/common/bar_clock.h"

#include <algorithm>

namespace quillory {

QString barClock(qint64 seconds) {
    // Adding 30 before the division rounds to the nearest minute: 89 s gives 1, 90 s gives 2.
    const qint64 minutes = (std::max<qint64>(0, seconds) + 30) / 60;
    return QString::number(minutes / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace quillory

/*
 * Tells whether a time falls in the night, by its local hour.
 */
#include "features/study/api_utils.h"

#include <QDateTime>

#include "utils/clock.h"

namespace quillory {

bool ApiUtils::isNightTime(const QDateTime &localTime) {
    const int hour = localTime.toLocalTime().time().hour();
    // Minutes are dropped: 07:59 has hour 7 and is night.
    return hour >= 20 || hour <= 7;
}

bool ApiUtils::isNightTime(const Clock &clock) {
    return isNightTime(QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toLocalTime());
}

}  // namespace quillory

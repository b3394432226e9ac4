/*
 * Measures how far today is from its week's start: 4 to 6 days pass, 3 do not.
 */
#include "features/review/review_week.h"

#include "features/common/day_keys.h"

namespace quillory {

bool isPlanNextWeekTime(const QString &today, int weekStart) {
    return days::diffDays(days::startOfWeek(today, weekStart), today) > 3;
}

}  // namespace quillory

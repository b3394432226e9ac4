#pragma once

#include <QString>

namespace quillory {

// The last three days of the week (its fifth to seventh day), when the next
// one is planned.
bool isPlanNextWeekTime(const QString &today, int weekStart);

}  // namespace quillory

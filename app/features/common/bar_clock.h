#pragma once

#include <QString>

namespace quillory {

// A duration rounded to whole minutes as hours, a colon and two-digit
// minutes: 0:01, 1:05, 12:00. Negative counts as 0.
QString barClock(qint64 seconds);

}  // namespace quillory

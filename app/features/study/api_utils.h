#pragma once

class QDateTime;

namespace quillory {

class Clock;

class ApiUtils {
public:
    // Night answers are those given from 20:00 to 07:59 local time.
    static bool isNightTime(const QDateTime &localTime);
    static bool isNightTime(const Clock &clock);
};

}  // namespace quillory

/*
 * Swaps the process-wide TZ and puts the old value back on destruction, so overlapping scopes must
 * end in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace quillory::test {

// The process under another time zone while it lives.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char *zone) : _had(qEnvironmentVariableIsSet("TZ")), _before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // localtime_r() need not reread TZ by itself.
        tzset();
    }
    ~TimeZoneScope() {
        if (_had)
            qputenv("TZ", _before);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    // Tells an unset TZ from an empty one; qgetenv() returns an empty array for both.
    bool _had;
    QByteArray _before;
};

}  // namespace quillory::test

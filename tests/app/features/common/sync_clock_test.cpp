/*
 * Checks the day keys that follow the local zone, and the random ids. localDate turns an instant
 * into the key of its local day, and parseLocalDate turns a key into local midnight or no value.
 * The zone is the TZ variable of the whole process, so a scope object sets it and puts it back.
 */
#include "features/common/sync_clock.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <cstdlib>
#include <ctime>

#include "features/common/day_keys.h"

using namespace quillory;

namespace {

// Runs the body with the process time zone set to `tz`.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *tz) : _old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        // The C library keeps its zone data until told to read TZ again, so a changed variable
        // needs this call.
        tzset();
    }
    ~ScopedTimeZone() {
        // A null value means TZ was not set at all; putting back an empty text would leave it set,
        // which is a different state.
        if (_old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", _old);
        tzset();
    }

private:
    QByteArray _old;
};

}  // namespace

TEST(LocalDate, KeyFollowsTheLocalZone) {
    // This is 00:30 on the 10th one hour east of UTC, but 18:30 on the 9th five hours west.
    const QDateTime instant(QDate(2024, 3, 9), QTime(23, 30), Qt::UTC);
    {
        ScopedTimeZone tz("UTC-01:00");  // POSIX sign: one hour east of UTC
        EXPECT_EQ(days::localDate(instant), QStringLiteral("2024-03-10"));
    }
    {
        ScopedTimeZone tz("UTC+05:00");
        EXPECT_EQ(days::localDate(instant), QStringLiteral("2024-03-09"));
    }
}

TEST(LocalDate, ParsesOnlyExactValidKeys) {
    struct Case {
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {"2024-02-29", true},  {"2023-02-29", false},     {"2024-13-01", false},  {"2024-00-10", false},
        {"2024-04-31", false}, {"2024-3-9", false},       {" 2024-03-09", false}, {"2024-03-09T00:00", false},
        {"", false},           {"２０２４-03-09", false},
    };
    // Impossible dates are refused here, not rolled over as isoToUtc does. A valid key must also
    // come back unchanged from localDate.
    for (const Case &c : cases) {
        const auto parsed = days::parseLocalDate(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->time(), QTime(0, 0));
            EXPECT_EQ(days::localDate(*parsed), QString::fromUtf8(c.text));
        }
    }
    EXPECT_FALSE(days::parseLocalDate(QString()).has_value());
}

TEST(LocalDate, SmallYearsArePaddedAndRoundTrip) {
    const QDateTime d(QDate(987, 5, 6), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(days::localDate(d), QStringLiteral("0987-05-06"));
    const auto back = days::parseLocalDate(QStringLiteral("0987-05-06"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->date(), QDate(987, 5, 6));
}

TEST(NewUgid, RandomVersion4InLowerCaseWithDashes) {
    // The 4 that opens the third group is the version; 8, 9, a or b opens the fourth because the
    // top two bits there are fixed to 10.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = newUgid();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A repeated id would leave the set smaller than the number of rounds.
    EXPECT_EQ(seen.size(), 50);
}

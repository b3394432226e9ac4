/*
 * Checks how the series of re-engagement messages is planned, cancelled and worded. A handler on
 * the notification channel logs the calls and keeps the arguments of the schedule requests;
 * preferences and decks come from the database fixture. Planning cancels the old series first,
 * then asks for five messages at the hour of the last stored opening. The text lookup given by the
 * tests returns the key, with or without a prefix, so a message body shows which key was chosen.
 * The last two tests need no channel: they check the key choice and the number put into a text.
 */
#include <gtest/gtest.h>

#include "app/services/database_fixture.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/reminders/reengagement_notification.service.h"
#include "services/preferences.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

using test::await;

class ReengagementTest : public test::DatabaseTest {
protected:
    // The handler holds a pointer to this fixture, so it is removed before the fixture is torn
    // down and a late call cannot reach a dead object.
    void TearDown() override {
        MethodChannel(channels::kNotification).clearMethodCallHandler();
        DatabaseTest::TearDown();
    }
    // Records every call; replies true, or not-implemented like the runner today.
    void recordCalls(bool implemented) {
        MethodChannel(channels::kNotification)
            .setMethodCallHandler(MethodChannel::SyncHandler([this, implemented](const MethodCall &call) {
                // Logged before the reply is chosen, so attempts count even when the channel
                // answers that the method is not implemented.
                calls << call.method;
                if (call.method == QLatin1String("scheduleReengagementNotification")) scheduled << call.argumentsMap();
                return implemented ? MethodResult::success(true) : MethodResult::notImplemented();
            }));
    }
    QStringList calls;
    QList<QVariantMap> scheduled;
};

TEST_F(ReengagementTest, SeriesPlansFiveCategoriesAtTheLastOpeningHour) {
    recordCalls(true);
    // The hour is kept and the minutes are dropped: an opening at 21:47 plans for 21:00. The
    // date-time is in local time, as is the hour expected below.
    preferences().setInt(reengagement_prefs::kLastOpen,
                         QDateTime(QDate(2026, 3, 2), QTime(21, 47)).toMSecsSinceEpoch());
    await(scheduleAllReengagementNotifications(preferences(), decks(),
                                               [](const QString &key) { return QStringLiteral("text:") + key; }));
    ASSERT_FALSE(calls.isEmpty());
    // The cancel must come first; sent after the schedule calls, it would wipe out the new series.
    EXPECT_EQ(calls.first(), QStringLiteral("cancelReengagementNotifications"));
    ASSERT_EQ(scheduled.size(), 5);
    // Days and icons belong together by position; the 2 and 4 day messages share an icon, as do
    // those for 14 and 30 days.
    const int days[] = {2, 4, 7, 14, 30};
    const char *icons[] = {"AppIcon-2d", "AppIcon-2d", "AppIcon-7d", "AppIcon-30d", "AppIcon-30d"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(scheduled[i].value("daysFromNow").toInt(), days[i]);
        EXPECT_EQ(scheduled[i].value("hour").toInt(), 21);
        EXPECT_EQ(scheduled[i].value("minute").toInt(), 0);
        EXPECT_EQ(scheduled[i].value("title").toString(), QStringLiteral("Quillory"));
        EXPECT_EQ(scheduled[i].value("iconName").toString(), QLatin1String(icons[i]));
        EXPECT_FALSE(scheduled[i].value("debugMode").toBool());
        // The key is drawn at random from its category, so just its common start can be checked.
        EXPECT_TRUE(scheduled[i].value("body").toString().startsWith("text:reengagement"));
    }
    // No cards learned: the card-count text is never chosen.
    EXPECT_FALSE(scheduled[1].value("body").toString().endsWith("4d_2"));
}

TEST_F(ReengagementTest, EnabledFlagAndOpeningTimeDecideThePlan) {
    struct Case {
        const char *name;
        std::optional<bool> enabled;  // absent: preference not stored
        bool storeOpen;
        int expectedCount;
        int expectedHour;
    } cases[] = {
        {"absent flag plans at 10:00", std::nullopt, false, 5, 10},
        {"disabled plans nothing", false, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With the preferences empty there is no opening time to take the hour from, so the plan
        // falls back to 10:00.
        preferences().clear();
        calls.clear();
        scheduled.clear();
        recordCalls(true);
        // An absent flag is left unwritten, because absent counts as enabled while a stored false
        // does not.
        if (c.enabled) preferences().setBool(reengagement_prefs::kEnabled, *c.enabled);
        await(scheduleAllReengagementNotifications(preferences(), decks(), [](const QString &k) { return k; }));
        ASSERT_EQ(scheduled.size(), c.expectedCount);
        // With nothing planned this loop does not run, so the hour 0 in the disabled case is never
        // compared.
        for (const auto &s : scheduled) EXPECT_EQ(s.value("hour").toInt(), c.expectedHour);
    }
}

TEST_F(ReengagementTest, RunnerWithoutTheMethodsReadsAsFalseAndTheSeriesGoesOn) {
    recordCalls(false);
    // The missing method comes back as false instead of an exception, which lets the series
    // continue after a failed step.
    EXPECT_FALSE(await(cancelReengagementNotifications()));
    EXPECT_FALSE(await(scheduleReengagementNotification("b", 2, 10, "AppIcon-2d")));
    // The two direct calls above were logged as well and would spoil the count of five.
    calls.clear();
    scheduled.clear();
    await(scheduleAllReengagementNotifications(preferences(), decks(), [](const QString &k) { return k; }));
    EXPECT_EQ(scheduled.size(), 5);  // each attempted despite the failures
}

TEST_F(ReengagementTest, DisablingCancelsTheSeries) {
    recordCalls(true);
    await(setReengagementEnabled(preferences(), false));
    EXPECT_FALSE(await(isReengagementEnabled(preferences())));
    // Compares the whole log, so a schedule call alongside the cancel would fail too.
    EXPECT_EQ(calls, QStringList{"cancelReengagementNotifications"});
}

TEST_F(ReengagementTest, OpeningResetsTheLastCategory) {
    // Starts from a value other than the expected -1, so the reset has to be really written.
    preferences().setInt(reengagement_prefs::kLastCategory, 3);
    clock().jump(5 * 3600 * 1000);
    await(updateLastAppOpenTime(preferences(), clock()));
    EXPECT_EQ(await(getLastCategorySent(preferences())), -1);
    // The expected hour is worked out from the same clock in local time, so the result holds in
    // any time zone.
    EXPECT_EQ(await(getTypicalUsageHour(preferences())), QDateTime::fromMSecsSinceEpoch(clock().nowMs()).time().hour())
        << "the hour of the clock's time";
}

TEST(ReengagementMessagesTest, CardCountTextOnlyAboveTenLearnedCards) {
    bool sawCount = false;
    // The choice is random, hence many draws. With 10 learned cards the count text must not turn
    // up once in 400; with 11 it must turn up at least once.
    for (int i = 0; i < 400; ++i) {
        EXPECT_NE(ReengagementMessages::getRandomMessageKey(ReengagementCategory::fourDays, 10),
                  QStringLiteral("reengagement4d_2"));
        sawCount |= ReengagementMessages::getRandomMessageKey(ReengagementCategory::fourDays, 11) ==
                    QStringLiteral("reengagement4d_2");
    }
    EXPECT_TRUE(sawCount);
    EXPECT_EQ(ReengagementMessages::allKeys().size(), 40);
}

TEST(ReengagementMessagesTest, LearnedCountReplacesTheSampleNumberInAnyDigits) {
    // The sample 47 appears in Western, Persian and Arabic-Indic digits. A search for ASCII digits
    // alone would miss the last two. The count is put in with Western digits in each case.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"learned by now? 47. Fine.", "learned by now? 123. Fine."},
        {"تا الان ۴۷ کارت", "تا الان 123 کارت"},
        {"حتى الآن ٤٧ بطاقة", "حتى الآن 123 بطاقة"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withLearnedCount(QString::fromUtf8(c.text), 123), QString::fromUtf8(c.expected));
}

}  // namespace
}  // namespace quillory

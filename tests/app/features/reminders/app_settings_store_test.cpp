/*
 * Checks how the settings record is read from and written to the preference file, and what a save
 * sends to the notification channel. The fixture puts its own handler on the channel, which logs
 * method names in order and keeps the arguments of the last schedule call. A typical test clears
 * the log, saves a changed record, then compares the log, the raw preference keys and the revision
 * counter. Reading the raw keys as well as the store matters: a renamed key would pass a plain
 * save-and-load round trip but fail here.
 */
#include <gtest/gtest.h>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/reminders/app.settings.h"
#include "features/reminders/study_reminder.service.h"
#include "features/settings/test.settings.h"
#include "services/preferences.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// The store over the real preference file and a notification channel that
// records what it is sent and answers the permission the test sets.
class AppSettingsStoreTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The lambda reads permitted at call time, so a test can change the answer between two
        // saves without installing a new handler.
        MethodChannel(channels::kNotification)
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &c) {
                calls << c.method;
                if (c.method == QLatin1String("scheduleNotification")) scheduled = c.argumentsMap();
                // This query alone answers with the flag. Scheduling itself would succeed, so when
                // no schedule call follows a refusal, the status query is what stopped it.
                if (c.method == QLatin1String("checkNotificationStatus")) return MethodResult::success(permitted);
                return MethodResult::success(true);
            }));
    }
    AppSettingsStore &store() { return context().appSettings(); }
    int revision() { return context().studyReminderPrefs().revision().value(); }
    Preferences &prefs() { return preferences(); }

    QStringList calls;
    QVariantMap scheduled;
    bool permitted = true;
};

TEST_F(AppSettingsStoreTest, AnEmptyStoreReadsAsTheDefaults) {
    const SettingsData d = store().loadSettings();
    EXPECT_FALSE(d.dailyReminderEnabled);
    EXPECT_EQ(d.dailyReminderTime, QTime(10, 30));
    EXPECT_TRUE(d.soundEnabled);
    EXPECT_TRUE(d.gamificationEnabled);
    EXPECT_TRUE(d.reengagementEnabled);
    EXPECT_EQ(d.aiLanguage, QStringLiteral("en"));
    EXPECT_TRUE(getGamificationEnabled(prefs()));
    EXPECT_FALSE(getAllowAddCardsDuringTest(prefs()));
    EXPECT_FALSE(getShowBackCardTts(prefs()));
}

TEST_F(AppSettingsStoreTest, AStoredTimeOutsideTheDayReadsAsHalfPastTen) {
    // An hour or minute out of range discards the whole pair: 23:60 reads as 10:30, not as 23:00
    // or 23:59. The edge 23:59 is still accepted as it stands.
    const struct {
        qint64 hour, minute;
        QTime expected;
    } cases[] = {{7, 5, QTime(7, 5)},     {24, 0, QTime(10, 30)}, {-1, 10, QTime(10, 30)},
                 {23, 60, QTime(10, 30)}, {0, -5, QTime(10, 30)}, {23, 59, QTime(23, 59)}};
    for (const auto &c : cases) {
        SCOPED_TRACE((QString::number(c.hour) + ":" + QString::number(c.minute)).toStdString());
        // Both keys are written in each round, so no part of the previous pair can leak into the
        // next case.
        prefs().setInt("reminder_hour", c.hour);
        prefs().setInt("reminder_minute", c.minute);
        EXPECT_EQ(store().loadSettings().dailyReminderTime, c.expected);
        // The settings store and the study reminder preferences read the same two keys and must
        // agree on the fallback.
        EXPECT_EQ(context().studyReminderPrefs().load().time, c.expected);
    }
}

TEST_F(AppSettingsStoreTest, TheNotificationFollowsTheReminderAndEverySaveRaisesTheRevisionOnce) {
    struct Case {
        const char *what;
        bool on;
        bool texts;
        bool permitted;
        QStringList calls;
    };
    // The cases run on one store, so each starts from what the one before it saved. The first
    // turns the reminder off where it is already off and still expects a cancel.
    const Case cases[] = {
        {"off cancels, even without texts", false, false, true, {"cancelNotification"}},
        {"off with texts cancels", false, true, true, {"cancelNotification"}},
        {"on without texts leaves it", true, false, true, {}},
        {"on with texts schedules", true, true, true, {"checkNotificationStatus", "scheduleNotification"}},
        {"on without permission schedules nothing", true, true, false, {"checkNotificationStatus"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        permitted = c.permitted;
        // Taken anew for each case, because the revision keeps rising through the loop.
        const int before = revision();
        const SettingsData record =
            store().loadSettings().withDailyReminderEnabled(c.on).withDailyReminderTime(QTime(8, 15));
        // Left empty, both optionals stand for a caller without texts: a reminder that is on then
        // sends nothing, while one that is off is still cancelled.
        std::optional<QString> title, body;
        if (c.texts) title = QStringLiteral("Time to learn!"), body = QStringLiteral("Hi!");
        const SettingsData stored = await(store().saveSettings(record, title, body));
        QStringList reminderCalls = calls;
        // The expected lists speak of the study reminder alone, so a cancel of the re-engagement
        // messages is taken out before comparing.
        reminderCalls.removeAll(QStringLiteral("cancelReengagementNotifications"));
        EXPECT_EQ(reminderCalls, c.calls);
        // One save gives one step, however many keys it writes and even when the permission is
        // refused.
        EXPECT_EQ(revision(), before + 1);
        // The wish is stored as given: in the refused case the record says on although nothing was
        // scheduled.
        EXPECT_EQ(stored.dailyReminderEnabled, c.on);
        EXPECT_EQ(prefs().getBool("daily_reminder_enabled"), c.on);
        EXPECT_EQ(prefs().getInt("reminder_hour"), 8);
        // The recorded arguments outlive a case, so they are compared just when this case has sent
        // new ones.
        if (c.calls.contains("scheduleNotification")) {
            EXPECT_EQ(scheduled.value("hour").toInt(), 8);
            EXPECT_EQ(scheduled.value("minute").toInt(), 15);
            EXPECT_EQ(scheduled.value("title").toString(), QStringLiteral("Time to learn!"));
        }
    }
}

TEST_F(AppSettingsStoreTest, ReengagementOffCancelsTheMessagesAndOnPlansNone) {
    await(store().saveSettings(store().loadSettings().withReengagementEnabled(false)));
    EXPECT_TRUE(calls.contains("cancelReengagementNotifications"));
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check too.
    EXPECT_FALSE(prefs().getBool("reengagement_enabled", true));
    calls.clear();
    await(store().saveSettings(store().loadSettings().withReengagementEnabled(true)));
    EXPECT_FALSE(calls.contains("scheduleReengagementNotification"));
    EXPECT_FALSE(calls.contains("cancelReengagementNotifications"));
    EXPECT_TRUE(prefs().getBool("reengagement_enabled", false));
}

TEST_F(AppSettingsStoreTest, AnOlderRecordPutsBackNothingChangedSince) {
    // The page read its record, then the AI row and the panel's reminder
    // changed the store.
    const SettingsData shown = store().loadSettings();
    prefs().setString("ai_language", "de");
    prefs().setBool("daily_reminder_enabled", true);
    prefs().setInt("reminder_hour", 7);
    calls.clear();
    // The record still says English, reminder off and 10:30. Sound is the one field that differs
    // from what was loaded, so a save that wrote the whole record would undo the three changes
    // above.
    const SettingsData stored = await(store().saveSettings(shown.withSoundEnabled(false)));
    EXPECT_EQ(prefs().getString("ai_language"), QStringLiteral("de"));
    EXPECT_TRUE(prefs().getBool("daily_reminder_enabled"));
    EXPECT_EQ(prefs().getInt("reminder_hour"), 7);
    EXPECT_FALSE(prefs().getBool("sound_enabled", true));
    // The reminder set meanwhile is left scheduled, not cancelled.
    EXPECT_FALSE(calls.contains("cancelNotification"));
    // The returned record is the merged state: the language comes from the store, the sound from
    // the caller.
    EXPECT_EQ(stored.aiLanguage, QStringLiteral("de"));
    EXPECT_FALSE(stored.soundEnabled);
}

TEST_F(AppSettingsStoreTest, DeckListsAnswerForTheirOwnQuestionOnly) {
    // One deck is put in one list. The same id must stay unknown to the other three getters, and
    // another id unknown to this list.
    prefs().setStringList("shuffleTestBoxes", {"deck-1"});
    EXPECT_TRUE(getShuffleTestEnabled(prefs(), "deck-1"));
    EXPECT_FALSE(getShuffleStudyEnabled(prefs(), "deck-1"));
    EXPECT_FALSE(getFlipTestEnabled(prefs(), "deck-1"));
    EXPECT_FALSE(getFlipStudyEnabled(prefs(), "deck-1"));
    EXPECT_FALSE(getShuffleTestEnabled(prefs(), "deck-2"));
    EXPECT_TRUE(setShowBackCardTts(prefs(), true));
    EXPECT_TRUE(getShowBackCardTts(prefs()));
    EXPECT_TRUE(setAllowAddCardsDuringTest(prefs(), true));
    EXPECT_TRUE(getAllowAddCardsDuringTest(prefs()));
}

}  // namespace
}  // namespace quillory::test

// The reminder record, its store under "mac_reminders_v1", the specs the
// runner schedules and the study reminder's preferences.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <cstdio>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/study_reminder.service.h"
#include "l10n/texts/settings_texts.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "support/test_child.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;
using Freq = MacReminderFreq;
using Result = MacReminderResult;

// A complete, valid stored object; tests spoil one field at a time. It has no weekday, day or
// creation time, so reading must manage without them.
Json stored(const char *id, const char *freq = "daily") {
    return Json{{"id", id}, {"text", "Stretch"}, {"freq", freq}, {"hour", 9}, {"minute", 15}, {"enabled", true}};
}

class MacRemindersTest : public AppTest {
protected:
    MacReminderStore &store() { return context().macReminderStore(); }
    // Writes the raw text past the store, which learns of it at its next load.
    void seed(const Json &list) {
        preferences().setString(QLatin1String(MacReminderStore::kKey), QString::fromStdString(list.dump()));
    }
    // Time and enabled state are fixed at 9:30 and on, so a result other than ok comes from the
    // text, the schedule or the state of the list.
    Result add(const QString &text, Freq freq = Freq::daily, std::optional<qint64> weekday = std::nullopt,
               std::optional<qint64> day = std::nullopt) {
        return await(store().add(text, freq, 9, 30, weekday, day, true));
    }
    Json storedList() { return storedList(preferences()); }
    // Takes the preferences as an argument so that a preference file opened a second time can be
    // read in the same way.
    static Json storedList(const Preferences &prefs) {
        return Json::parse(prefs.getString(QLatin1String(MacReminderStore::kKey)).toStdString());
    }
};

TEST_F(MacRemindersTest, BuildKeepsEveryRule) {
    struct Case {
        const char *what;
        QString text;
        Freq freq;
        qint64 hour;
        std::optional<qint64> weekday;
        std::optional<qint64> day;
        bool valid;
    };
    // The text limit counts code points: 100 emoji take 200 UTF-16 units and still pass, while 101
    // plain letters do not. The monthly limit of 28 is the last day that occurs in every month.
    const Case cases[] = {
        {"blank text", QStringLiteral("   "), Freq::daily, 9, {}, {}, false},
        {"101 code points", QString(101, u'a'), Freq::daily, 9, {}, {}, false},
        {"100 code points", QString(100, u'a'), Freq::daily, 9, {}, {}, true},
        {"100 emoji (200 UTF-16 units)", QString(QStringLiteral("😀")).repeated(100), Freq::daily, 9, {}, {}, true},
        {"weekly without weekday", QStringLiteral("Run"), Freq::weekly, 9, {}, {}, false},
        {"weekly on 8", QStringLiteral("Run"), Freq::weekly, 9, 8, {}, false},
        {"monthly on 29", QStringLiteral("Pay"), Freq::monthly, 9, {}, 29, false},
        {"monthly on 28", QStringLiteral("Pay"), Freq::monthly, 9, {}, 28, true},
        {"hour 24", QStringLiteral("Late"), Freq::daily, 24, {}, {}, false},
    };
    for (const Case &c : cases) {
        // Id and minute stay valid, so a refusal comes from the fields in the row. The day is the
        // second argument and the weekday the last; both are optional integers, so the compiler
        // does not notice a swap.
        const auto r = MacReminder::build(0, c.day, true, c.freq, c.hour, QStringLiteral("abcd"), 0, c.text, c.weekday);
        EXPECT_EQ(r.has_value(), c.valid) << c.what;
    }
    // A daily reminder given weekday 2 and day 3 is accepted, but both are dropped. Outer blanks
    // go and inner runs of white space shrink to one space, so the line break and tab leave "Drink
    // water".
    const auto daily = MacReminder::build(5, 3, true, Freq::daily, 7, QStringLiteral("abcd"), 5,
                                          QStringLiteral("  Drink \n\t water  "), 2);
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->text, QStringLiteral("Drink water"));
    EXPECT_FALSE(daily->weekday);
    EXPECT_FALSE(daily->day);
    // The remaining arguments are valid, so the hyphen in the id is what makes this one fail.
    EXPECT_FALSE(MacReminder::build(0, {}, true, Freq::daily, 7, QStringLiteral("a-bc"), 5, QStringLiteral("x"), {}));
}

TEST_F(MacRemindersTest, StoredObjectsAreReadLeniently) {
    struct Case {
        const char *what;
        Json value;
        bool valid;
    };
    Json noEnabled = stored("aaaa");
    noEnabled.erase("enabled");
    Json realHour = stored("aaaa");
    // A real number is cut, not rounded: 9.9 gives hour 9.
    realHour["hour"] = 9.9;
    Json hugeHour = stored("aaaa");
    // Converting a double this large to an integer type is undefined in C++, so the range has to
    // be tested before the cast.
    hugeHour["hour"] = 1e300;
    Json hugeMinute = stored("aaaa");
    // The JSON library holds this as an unsigned number, a separate kind from the signed 15 it
    // replaces, so the reader has to handle that kind as well.
    hugeMinute["minute"] = 18446744073709551615ull;
    Json textHour = stored("aaaa");
    textHour["hour"] = "9";
    Json numberText = stored("aaaa");
    numberText["text"] = 5;
    const Case cases[] = {
        {"plain", stored("aaaa"), true},
        {"no enabled", noEnabled, true},
        {"unknown freq", stored("aaaa", "yearly"), false},
        {"real hour", realHour, true},
        // Beyond 64 bits: out of range, not some integer.
        {"hour 1e300", hugeHour, false},
        {"minute 2^64-1", hugeMinute, false},
        {"hour as text", textHour, false},
        {"text as number", numberText, false},
        {"not a map", Json::array(), false},
    };
    for (const Case &c : cases) EXPECT_EQ(MacReminder::fromJson(c.value).has_value(), c.valid) << c.what;
    // A missing flag counts as on.
    EXPECT_TRUE(MacReminder::fromJson(noEnabled)->enabled);
    EXPECT_EQ(MacReminder::fromJson(realHour)->hour, 9);
}

TEST_F(MacRemindersTest, LoadKeepsTheFirstTwentyAndTheFirstOfEachId) {
    Json list = Json::array();
    list.push_back(stored("dupe"));
    Json second = stored("dupe");
    second["text"] = "Second";
    list.push_back(second);
    list.push_back(stored("bad", "hourly"));
    // Dropped objects do not use up places. The second "dupe" and the one with an unknown
    // frequency are skipped, so the twenty are the first "dupe" plus id00 to id18; id19 to id24
    // fall off the end.
    for (int i = 0; i < 25; ++i)
        list.push_back(stored(QStringLiteral("id%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1()));
    seed(list);
    await(store().load());
    ASSERT_EQ(store().items().size(), 20);
    EXPECT_EQ(store().items()[0].text, QStringLiteral("Stretch"));
    EXPECT_EQ(store().items()[1].id, QStringLiteral("id00"));
    EXPECT_EQ(store().items()[19].id, QStringLiteral("id18"));
}

TEST_F(MacRemindersTest, UnreadableStoredTextLoadsEmptyAndIsReplacedByTheNextSave) {
    // JSON cut off in the middle, so parsing fails as a whole and no single object can be rescued.
    preferences().setString(QLatin1String(MacReminderStore::kKey), QStringLiteral("[{\"id\":"));
    await(store().load());
    // Unreadable text still counts as loaded. Otherwise the add below would have no list to work
    // on.
    EXPECT_TRUE(store().loaded());
    EXPECT_TRUE(store().items().isEmpty());
    EXPECT_EQ(add(QStringLiteral("Walk")), Result::ok);
    EXPECT_EQ(storedList().size(), 1u);
}

TEST_F(MacRemindersTest, ChangesAreStoredInOrderWithTheirKeysInOrder) {
    // The clock is moved once, before the first add, and not again, so the creation time can be
    // compared with the clock's reading at the end.
    clock().jump(1'000);
    EXPECT_EQ(add(QStringLiteral("Walk"), Freq::weekly, 3), Result::ok);
    EXPECT_EQ(add(QStringLiteral("Pay rent"), Freq::monthly, std::nullopt, 1), Result::ok);
    const QString walk = store().items()[0].id;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^r[0-9a-z]+$")).match(walk).hasMatch()) << walk.toStdString();
    // The weekday 3 is passed along although the reminder becomes daily; the stored object must
    // not keep it.
    EXPECT_EQ(await(store().update(walk, QStringLiteral("Long walk"), Freq::daily, 20, 0, 3, std::nullopt, true)),
              Result::ok);
    // Both refused updates ask for hour 1 and must leave the list alone. An unknown id gives
    // notFound, a known id with blank text gives invalid.
    EXPECT_EQ(await(store().update(QStringLiteral("nope"), QStringLiteral("x"), Freq::daily, 1, 0, {}, {}, true)),
              Result::notFound);
    EXPECT_EQ(await(store().update(walk, QStringLiteral("  "), Freq::daily, 1, 0, {}, {}, true)), Result::invalid);
    EXPECT_EQ(await(store().toggle(walk, false)), Result::ok);

    // The raw text is parsed into the ordered JSON type, which keeps the keys as written. The
    // library's default type would sort them and hide a changed order.
    const Json list = storedList();
    ASSERT_EQ(list.size(), 2u);
    std::vector<std::string> keys;
    // The second entry is the monthly one, so it has a day and no weekday key.
    for (auto it = list[1].begin(); it != list[1].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "text", "freq", "hour", "minute", "day", "enabled", "createdAtMs"}));
    EXPECT_EQ(list[0]["text"], "Long walk");
    EXPECT_FALSE(list[0].contains("weekday"));  // daily now
    EXPECT_EQ(list[0]["enabled"], false);
    EXPECT_EQ(list[0]["createdAtMs"], clock().nowMs());
}

TEST_F(MacRemindersTest, UndoPutsAReminderBackAtItsPlaceWithinTheLimit) {
    for (const char *t : {"One", "Two", "Three"}) ASSERT_EQ(add(QString::fromLatin1(t)), Result::ok);
    const QString two = store().items()[1].id;
    EXPECT_EQ(await(store().remove(two)), Result::ok);
    // A failed second removal must not disturb the undo record of the first, which the next line
    // uses.
    EXPECT_EQ(await(store().remove(two)), Result::notFound);
    EXPECT_EQ(await(store().undoDelete(two)), Result::ok);
    ASSERT_EQ(store().items().size(), 3);
    EXPECT_EQ(store().items()[1].id, two);

    // Removed again, then its place is filled up to the limit, so that the undo meets a full list.
    EXPECT_EQ(await(store().remove(two)), Result::ok);
    while (store().items().size() < MacReminderStore::kMax) ASSERT_EQ(add(QStringLiteral("More")), Result::ok);
    EXPECT_EQ(add(QStringLiteral("Too many")), Result::limit);
    // A refused undo also uses up its record: the first try answers limit, the repeat finds
    // nothing to put back.
    EXPECT_EQ(await(store().undoDelete(two)), Result::limit);
    EXPECT_EQ(await(store().undoDelete(two)), Result::notFound);
}

TEST_F(MacRemindersTest, LogoutEmptiesTheStoreAndTheNextUseReadsAgain) {
    ASSERT_EQ(add(QStringLiteral("One")), Result::ok);
    const QString id = store().items()[0].id;
    ASSERT_EQ(await(store().remove(id)), Result::ok);
    // The epoch goes up by one at logout, so a value kept from before tells the two sessions
    // apart.
    const int epoch = store().epoch();
    store().resetForLogout();
    EXPECT_EQ(store().epoch(), epoch + 1);
    EXPECT_FALSE(store().loaded());
    EXPECT_TRUE(store().items().isEmpty());
    // The reset is checked on the state in memory; the stored list is emptied separately here, so
    // the reload below must come back empty.
    preferences().clear();
    // On a store that is not loaded, this call first reads the preferences, which is why loaded()
    // is true afterwards. The undo record from before the logout is gone.
    EXPECT_EQ(await(store().undoDelete(id)), Result::notFound);
    EXPECT_TRUE(store().loaded());
    EXPECT_TRUE(store().items().isEmpty());
}

TEST_F(MacRemindersTest, NativeSpecsLeaveOutDisabledOnesAndCountWeekdaysFromSunday) {
    // The record counts weekdays from Monday as 1 to Sunday as 7, the specs from Sunday as 1. So 7
    // becomes 1 and 1 becomes 2. The disabled entry sits between them and shows that the order of
    // the others is kept.
    QList<MacReminder> list;
    list << *MacReminder::build(0, {}, true, Freq::weekly, 8, QStringLiteral("sun1"), 0, QStringLiteral("Sun"), 7)
         << *MacReminder::build(0, {}, false, Freq::daily, 8, QStringLiteral("off1"), 0, QStringLiteral("Off"), {})
         << *MacReminder::build(0, {}, true, Freq::weekly, 8, QStringLiteral("mon1"), 0, QStringLiteral("Mon"), 1)
         << *MacReminder::build(0, 12, true, Freq::monthly, 21, QStringLiteral("pay1"), 45, QStringLiteral("Pay"), {});
    const QVariantList specs = nativeReminderSpecs(list);
    ASSERT_EQ(specs.size(), 3);
    const QVariantMap sunday = specs[0].toMap();
    EXPECT_EQ(sunday.value(QStringLiteral("weekday")).toInt(), 1);
    EXPECT_EQ(sunday.value(QStringLiteral("title")).toString(), QStringLiteral("Sun"));
    EXPECT_FALSE(sunday.contains(QStringLiteral("day")));
    EXPECT_EQ(specs[1].toMap().value(QStringLiteral("weekday")).toInt(), 2);
    const QVariantMap monthly = specs[2].toMap();
    // The whole map is compared, so an extra key such as a weekday or the enabled flag would fail.
    // The reminder's text travels under "title".
    EXPECT_EQ(monthly, (QVariantMap{{QStringLiteral("id"), QStringLiteral("pay1")},
                                    {QStringLiteral("title"), QStringLiteral("Pay")},
                                    {QStringLiteral("freq"), QStringLiteral("monthly")},
                                    {QStringLiteral("hour"), 21},
                                    {QStringLiteral("minute"), 45},
                                    {QStringLiteral("day"), 12}}));
}

TEST_F(MacRemindersTest, StudyReminderIsClampedAndNeedsThePermissionToTurnOn) {
    // Captured by reference, so changing it later changes what the installed handler answers.
    bool allowed = false;
    QStringList calls;
    MethodChannel(channels::kNotification).setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &call) {
        calls << call.method;
        if (call.method == QLatin1String("checkNotificationStatus")) return MethodResult::success(allowed);
        return MethodResult::success(true);
    }));
    StudyReminderPrefs &prefs = context().studyReminderPrefs();
    SettingsTexts::setCurrentLocale(QStringLiteral("en"));
    const SettingsTexts &l = *SettingsTexts::current();
    const int revision = prefs.revision().value();

    // A refusal leaves everything as it was: the result is false, the time stays at its default
    // instead of 7:05, and the revision does not move, so listeners are not woken.
    EXPECT_FALSE(await(prefs.set(true, 7, 5, l)));
    EXPECT_EQ(prefs.load().time, QTime(10, 30));
    EXPECT_FALSE(prefs.load().enabled);
    EXPECT_EQ(prefs.revision().value(), revision);

    allowed = true;
    // Hour and minute are clamped one by one, giving 23:00 for 25 and -3. Reading is different: a
    // stored pair out of range falls back to 10:30 as a whole.
    EXPECT_TRUE(await(prefs.set(true, 25, -3, l)));
    EXPECT_TRUE(prefs.load().enabled);
    EXPECT_EQ(prefs.load().time, QTime(23, 0));
    // Time and flag change together but count as one step.
    EXPECT_EQ(prefs.revision().value(), revision + 1);
    EXPECT_TRUE(calls.contains(QStringLiteral("scheduleNotification")));

    allowed = false;  // turning it off asks nothing
    EXPECT_TRUE(await(prefs.set(false, 8, 0, l)));
    EXPECT_FALSE(prefs.load().enabled);
    EXPECT_EQ(calls.last(), QStringLiteral("cancelNotification"));
}

// Reminders added and one deleted in a child killed right after: the stored
// list is whole, and an undo record does not survive the restart.
TEST_F(MacRemindersTest, AKillAfterTheChangesKeepsTheStoredList) {
    // The test body runs in two processes. The parent starts the child with this variable set to
    // the path of its preference file; a process that finds the variable set takes the child's
    // branch.
    constexpr const char *kVariable = "QUILLORY_REMINDERS_KILL";
    if (const auto role = TestChild::role(kVariable)) {
        const PreferenceFile preferences(QString::fromUtf8(*role));
        for (const char *t : {"Water plants", "Call mum", "Stretch"})
            ASSERT_EQ(add(QString::fromLatin1(t)), Result::ok);
        const QString removed = store().items()[1].id;
        ASSERT_EQ(await(store().remove(removed)), Result::ok);
        // The parent waits for the closing bracket and line break, then reads the id between the
        // brackets. If a check has failed by now, the word is "failed" and the parent's pattern
        // does not match.
        std::printf("%s <%s>\n", HasFailure() ? "failed" : "changed", qPrintable(removed));
        // A pipe is block buffered, and a killed process loses what it has not flushed, so without
        // this the parent would wait for nothing.
        std::fflush(stdout);
        // The child idles until it is killed. The deadline ends it after five minutes if the
        // parent has gone away.
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        // Leaves without destructors or exit handlers, so no orderly shutdown can write anything
        // more.
        std::_Exit(1);
    }
    const QString path = preferences().storagePath();
    TestChild child(kVariable, path.toUtf8());
    ASSERT_TRUE(child.waitForOutput(">\n")) << child.outputText();
    // The child gets no chance to clean up, so the list read below is what had reached the file by
    // then.
    child.kill();
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("changed <(\\w+)>")).match(QString::fromUtf8(child.output()));
    ASSERT_TRUE(said.hasMatch()) << child.outputText();

    const PreferenceFile stored(path);
    const Json list = storedList(stored.store());
    // Three were added and the middle one removed, so the first and the third remain in their
    // order.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["text"], "Water plants");
    EXPECT_EQ(list[1]["text"], "Stretch");
    const QRegularExpression idPattern(QStringLiteral("^r[0-9a-z]+$"));
    // Both are daily, so neither the weekday nor the day key may appear.
    for (const Json &r : list) {
        std::vector<std::string> keys;
        for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "text", "freq", "hour", "minute", "enabled", "createdAtMs"}));
        EXPECT_TRUE(idPattern.match(QString::fromStdString(r["id"].get<std::string>())).hasMatch());
    }
    // The restarted store: the undo record went with the process.
    await(store().load());
    ASSERT_EQ(store().items().size(), 2);
    // The id comes from the child's output. Undo records live in memory, so the new store does not
    // know it, and the failed undo must not change the list.
    EXPECT_EQ(await(store().undoDelete(said.captured(1))), Result::notFound);
    EXPECT_EQ(store().items().size(), 2);
}

}  // namespace
}  // namespace quillory::test

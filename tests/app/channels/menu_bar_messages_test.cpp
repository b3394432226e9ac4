// The menu-bar channel's records as both programs see them: what the App
// writes comes back whole through the codec, and what the runner reads is
// lenient in the ways it always was.
#include "channels/menu_bar_messages.h"

#include <gtest/gtest.h>

#include <limits>

#include "channels/standard_codec.h"

using namespace quillory;

namespace {

// Decoding what was just encoded lets the readers meet the codec's own integer, null and list
// types instead of the values a test put in.
QVariant overTheWire(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

// A running timer with nearly every field set, used whole or as the base for variations. The mode
// is left at its default and frozenMs is unset, because a running timer counts from its anchor.
MenuBarTimer pomodoro() {
    MenuBarTimer t;
    t.id = QStringLiteral("t-1");
    t.label = QStringLiteral("Essay · Focus");
    t.name = QStringLiteral("Essay");
    t.emoji = QStringLiteral("📚");
    t.color = QStringLiteral("#FF8800");
    t.kind = MenuBarTimerKind::pomodoro;
    t.state = MenuBarTimerState::running;
    // Must agree with the state: the reader sets running to true for a running state, so a false
    // here would not compare equal after the round trip.
    t.running = true;
    t.anchorEpochMs = 1'766'000'000'123;
    // 25 minutes in milliseconds, 25 times 60'000, in line with focusMinutes below.
    t.totalMs = 1'500'000;
    t.phase = QStringLiteral("Focus");
    t.round = 2;
    t.rounds = 4;
    t.focusMinutes = 25;
    t.phaseKey = QStringLiteral("focus");
    t.tagId = QStringLiteral("l-1");
    // The tag is only sent when it has a name; with the id alone, tagId would be lost and the
    // round trip would fail.
    t.tagName = QStringLiteral("Reading");
    t.tagColor = QStringLiteral("#00AA00");
    t.taskId = QStringLiteral("todo-1");
    t.taskTitle = QStringLiteral("Chapter 3");
    t.usedAtMs = 1'765'999'000'000;
    return t;
}

TEST(MenuBarMessages, TimersComeBackWholeThroughTheCodec) {
    MenuBarTimer stopwatch;
    stopwatch.id = QStringLiteral("s");
    stopwatch.label = stopwatch.name = QStringLiteral("Stopwatch");
    stopwatch.mode = MenuBarTimerMode::stopwatch;
    stopwatch.kind = MenuBarTimerKind::stopwatch;
    stopwatch.state = MenuBarTimerState::paused;
    // 65 seconds held still: a paused timer carries its time in frozenMs and has no anchor.
    stopwatch.frozenMs = 65'000;
    // Leaves most fields unset, among them label, name and both times, to show that missing values
    // come back as missing.
    MenuBarTimer idle;
    idle.id = QStringLiteral("i");
    idle.kind = MenuBarTimerKind::countdown;
    idle.totalMs = 600'000;
    idle.focusMinutes = 10;
    // Sets the anchor and the frozen time together, at opposite ends of the 64-bit range, and uses
    // a negative round. The record passes all of this on without judging whether it makes sense.
    MenuBarTimer extreme = stopwatch;
    extreme.id = QStringLiteral("x");
    extreme.state = MenuBarTimerState::running;
    extreme.running = true;
    extreme.anchorEpochMs = std::numeric_limits<qint64>::min();
    extreme.frozenMs = std::numeric_limits<qint64>::max();
    extreme.round = -3;
    MenuBarTimer paused = pomodoro();
    paused.state = MenuBarTimerState::paused;
    paused.running = false;
    // Pausing swaps the two times: the anchor is cleared and frozenMs takes over, here at
    // 1'200'345 of the 1'500'000 ms.
    paused.anchorEpochMs.reset();
    paused.frozenMs = 1'200'345;
    paused.color.reset();
    // The tag keeps its id and name without a colour, so a missing colour must not take the rest
    // of the tag with it.
    paused.tagColor.reset();

    // The result of fromMap() is an optional compared with the timer itself, so a refused map
    // fails here too.
    for (const MenuBarTimer &t : {pomodoro(), paused, stopwatch, idle, extreme}) {
        EXPECT_EQ(MenuBarTimer::fromMap(overTheWire(t.toMap())), t) << t.id.toStdString();
    }
    // One label has no colour and one has, and the timers are a full one and a sparse one, so both
    // lists carry unset fields through the codec.
    const MenuBarTimers message{{pomodoro(), idle},
                                {{QStringLiteral("l-1"), QStringLiteral("Reading"), std::nullopt},
                                 {QStringLiteral("l-2"), QStringLiteral("Maths"), QStringLiteral("#123456")}}};
    EXPECT_EQ(MenuBarTimers::fromMap(overTheWire(message.toMap())), message);
}

TEST(MenuBarMessages, TheTimerMapKeepsItsShape) {
    const QVariantMap full = pomodoro().toMap();
    // pomodoro() never sets the mode, so this also pins countdown as its default.
    EXPECT_EQ(full.value(QStringLiteral("mode")), QStringLiteral("countdown"));
    EXPECT_EQ(full.value(QStringLiteral("kind")), QStringLiteral("pomodoro"));
    EXPECT_EQ(full.value(QStringLiteral("state")), QStringLiteral("running"));
    EXPECT_EQ(full.value(QStringLiteral("anchorEpochMs")).typeId(), QMetaType::LongLong);
    // Even the small round 2 goes out as a 64-bit integer; the width does not depend on the value.
    EXPECT_EQ(full.value(QStringLiteral("round")).typeId(), QMetaType::LongLong);
    EXPECT_TRUE(full.contains(QStringLiteral("tagColor")));
    EXPECT_TRUE(full.contains(QStringLiteral("taskTitle")));
    EXPECT_TRUE(full.contains(QStringLiteral("usedAtMs")));

    MenuBarTimer bare;
    bare.id = QStringLiteral("b");
    bare.tagId = QStringLiteral("left over");  // no name: not sent
    const QVariantMap plain = bare.toMap();
    // The anchor and the colour stay in the map as an explicit null when unset, while the keys in
    // the loop below are left out altogether. The wire tells these two groups apart, so a new
    // field has to join one of them.
    EXPECT_EQ(plain.value(QStringLiteral("anchorEpochMs")).typeId(), QMetaType::Nullptr);
    EXPECT_EQ(plain.value(QStringLiteral("color")).typeId(), QMetaType::Nullptr);
    for (const char *key : {"tagId", "tagName", "tagColor", "taskId", "taskTitle", "usedAtMs"})
        EXPECT_FALSE(plain.contains(QLatin1String(key))) << key;
    // An empty message still sends its list of timers, but leaves the labels out.
    EXPECT_EQ(MenuBarTimers{}.toMap(), (QVariantMap{{QStringLiteral("timers"), QVariantList{}}}));
}

TEST(MenuBarMessages, TheReaderToleratesWhatTheRunnerAlwaysDid) {
    // Adds the one field a timer cannot do without, so that each case shows only how its other
    // fields are read.
    const auto map = [](QVariantMap extra) {
        extra.insert(QStringLiteral("id"), QStringLiteral("t"));
        return extra;
    };
    // A case holds the map as sent and a function that edits the expected timer. The loop starts
    // from a default timer with the id "t", so only what the reader should change is written down.
    struct Case {
        const char *what;
        QVariantMap sent;
        std::function<void(MenuBarTimer &)> expect;
    } cases[] = {
        {"nothing but the id: a paused countdown named by its label",
         map({{QStringLiteral("label"), QStringLiteral("Focus")}}),
         [](MenuBarTimer &t) {
             // A timer without a name takes its label as the name.
             t.label = t.name = QStringLiteral("Focus");
             t.kind = MenuBarTimerKind::countdown;
             // With neither a state nor a running flag sent, the reader settles on paused.
             t.state = MenuBarTimerState::paused;
         }},
        {"reals for whole numbers are cut toward zero",
         map({{QStringLiteral("anchorEpochMs"), 1'766'000'000'123.9},
              {QStringLiteral("frozenMs"), -3.7},
              {QStringLiteral("round"), 2.9},
              {QStringLiteral("usedAtMs"), 1e12}}),
         [](MenuBarTimer &t) {
             t.kind = MenuBarTimerKind::countdown;
             t.state = MenuBarTimerState::paused;
             // The fraction is dropped even on a large moment; rounding would have given a value
             // one higher.
             t.anchorEpochMs = 1'766'000'000'123;
             // Cutting toward zero turns -3.7 into -3, where rounding down would give -4.
             t.frozenMs = -3;
             t.round = 2;
             t.usedAtMs = 1'000'000'000'000;
         }},
        {"32-bit numbers count as whole numbers",
         map({{QStringLiteral("rounds"), int(4)}, {QStringLiteral("focusMinutes"), int(25)}}),
         [](MenuBarTimer &t) {
             t.kind = MenuBarTimerKind::countdown;
             t.state = MenuBarTimerState::paused;
             // The codec keeps 32-bit and 64-bit integers apart, so the reader has to accept
             // either for the same field.
             t.rounds = 4;
             t.focusMinutes = 25;
         }},
        {"numbers sent as text and reals beyond 64 bits are missing",
         map({{QStringLiteral("anchorEpochMs"), QStringLiteral("123")},
              {QStringLiteral("frozenMs"), QStringLiteral("65000")},
              {QStringLiteral("totalMs"), 1e30},
              {QStringLiteral("round"), std::numeric_limits<double>::quiet_NaN()}}),
         [](MenuBarTimer &t) {
             // No numeric field is expected here: texts are not parsed, and 1e30 and NaN have no
             // 64-bit value. Each is dropped alone and the timer is still read.
             t.kind = MenuBarTimerKind::countdown;
             t.state = MenuBarTimerState::paused;
         }},
        {"a stopwatch without a kind is a stopwatch; running without a state runs",
         map({{QStringLiteral("mode"), QStringLiteral("stopwatch")}, {QStringLiteral("running"), true}}),
         [](MenuBarTimer &t) {
             t.mode = MenuBarTimerMode::stopwatch;
             // Without a kind the reader goes by the mode, and without a state by the running
             // flag.
             t.kind = MenuBarTimerKind::stopwatch;
             t.state = MenuBarTimerState::running;
             t.running = true;
         }},
        {"unknown names fall back; the state outranks the running flag",
         map({{QStringLiteral("kind"), QStringLiteral("tabata")},
              {QStringLiteral("state"), QStringLiteral("idle")},
              {QStringLiteral("running"), true}}),
         [](MenuBarTimer &t) {
             t.kind = MenuBarTimerKind::countdown;
             t.state = MenuBarTimerState::idle;
             // The flag is kept as sent even though the state says idle, so whoever needs the
             // truth should look at the state, not at running.
             t.running = true;
         }},
        {"a running state without the flag is running",
         map({{QStringLiteral("state"), QStringLiteral("running")},
              {QStringLiteral("kind"), QStringLiteral("pomodoro")}}),
         [](MenuBarTimer &t) {
             t.kind = MenuBarTimerKind::pomodoro;
             t.state = MenuBarTimerState::running;
             // The other direction does correct the flag: a running state sets it to true.
             t.running = true;
         }},
        {"texts of another kind are missing",
         map({{QStringLiteral("color"), 0xFF0000},
              {QStringLiteral("tagColor"), QVariant()},
              {QStringLiteral("name"), 7},
              {QStringLiteral("label"), QStringLiteral("L")},
              {QStringLiteral("mode"), true}}),
         [](MenuBarTimer &t) {
             // The numeric name counts as missing, so the label steps in. The numeric colour, the
             // null tag colour and the boolean mode leave their defaults in place.
             t.label = t.name = QStringLiteral("L");
             t.kind = MenuBarTimerKind::countdown;
             t.state = MenuBarTimerState::paused;
         }},
    };
    for (const Case &c : cases) {
        // A fresh timer for each case, so no edit carries over into the next.
        MenuBarTimer expected;
        expected.id = QStringLiteral("t");
        c.expect(expected);
        EXPECT_EQ(MenuBarTimer::fromMap(overTheWire(c.sent)), expected) << c.what;
    }
    // The id is the one field without a fallback: a numeric id, or no map at all, gives no timer.
    EXPECT_FALSE(MenuBarTimer::fromMap(overTheWire(QVariantMap{{QStringLiteral("id"), 3}})));
    EXPECT_FALSE(MenuBarTimer::fromMap(overTheWire(QStringLiteral("not a map"))));
}

TEST(MenuBarMessages, TheTimerListDropsWhatItCannotRead) {
    // An id alone is enough for a timer to be kept.
    const QVariantMap good{{QStringLiteral("id"), QStringLiteral("a")}};
    const QVariantMap noId{{QStringLiteral("label"), QStringLiteral("x")}};
    const QVariantMap label{{QStringLiteral("id"), QStringLiteral("l")}, {QStringLiteral("name"), QStringLiteral("L")}};
    // A label with an empty id is dropped, as an entry without an id would be.
    const QVariantMap blankLabel{{QStringLiteral("id"), QString()}};
    const MenuBarTimers read =
        MenuBarTimers::fromMap(overTheWire(QVariantMap{{QStringLiteral("timers"), QVariantList{good, noId}},
                                                       {QStringLiteral("labels"), QVariantList{label, blankLabel}}}));
    // Stops the test if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(read.timers.size(), 1);
    EXPECT_EQ(read.timers[0].id, QStringLiteral("a"));
    EXPECT_EQ(read.labels, (QList<MenuBarLabel>{{QStringLiteral("l"), QStringLiteral("L"), std::nullopt}}));
    // Anything but maps in a list: the list reads as empty.
    EXPECT_TRUE(MenuBarTimers::fromMap(overTheWire(QVariantMap{{QStringLiteral("timers"), QVariantList{good, 3}}}))
                    .timers.isEmpty());
    // The list reader gives an empty message instead of an unset optional, so its callers cannot
    // tell a bad message from an empty one.
    EXPECT_EQ(MenuBarTimers::fromMap(QStringLiteral("no map")), MenuBarTimers{});
}

TEST(MenuBarMessages, TasksRemindersAndAudioComeBackWhole) {
    MenuBarTasks tasks;
    // One task has every field set, with a due day count of -3 to show that the sign survives; the
    // other leaves both due fields unset.
    tasks.items = {{QStringLiteral("a"), QStringLiteral("Essay"), 3, QStringLiteral("2026-12-15"), -3, true},
                   {QStringLiteral("b"), QStringLiteral("Read"), 0, std::nullopt, std::nullopt, false}};
    // Larger than the two rows sent, so the reader must keep the total it is given and not count
    // the rows.
    tasks.total = 12;
    tasks.doneToday = 2;
    tasks.doneTodayLabel = QStringLiteral("2 done today");
    // The first list has an empty id and must be kept, unlike a label with an empty id.
    tasks.lists = {{QString(), QStringLiteral("Tasks"), 10}, {QStringLiteral("l-1"), QStringLiteral("School"), 2}};
    tasks.listId = QStringLiteral("l-1");
    EXPECT_EQ(MenuBarTasks::fromMap(overTheWire(tasks.toMap())), tasks);
    EXPECT_EQ(MenuBarTasks::fromMap(overTheWire(MenuBarTasks{}.toMap())), MenuBarTasks{});

    MenuBarReminders reminders;
    reminders.study = {true, 7, 45};
    // One reminder of each frequency: the daily one has neither day field, the weekly one only a
    // weekday, the monthly one only a day of the month.
    reminders.items = {
        {QStringLiteral("r1"), QStringLiteral("Water"), QStringLiteral("daily"), 8, 0, std::nullopt, std::nullopt,
         true},
        {QStringLiteral("r2"), QStringLiteral("Review"), QStringLiteral("weekly"), 18, 30, 7, std::nullopt, false},
        {QStringLiteral("r3"), QStringLiteral("Rent"), QStringLiteral("monthly"), 9, 5, std::nullopt, 28, true}};
    reminders.permission = QStringLiteral("authorized");
    // Deliberately not 20, the value the reader falls back to, so a limit that was never read
    // would show up here.
    reminders.max = 3;
    EXPECT_EQ(MenuBarReminders::fromMap(overTheWire(reminders.toMap())), reminders);

    const MenuBarAudio audio{QStringLiteral("lecture.mp3"), true, false, true};
    EXPECT_EQ(MenuBarAudio::fromMap(overTheWire(MenuBarAudio::toMessage(audio))), audio);
    // Without audio a message is still sent, holding only visible as false, and the next line
    // reads it back as no audio.
    EXPECT_EQ(MenuBarAudio::toMessage(std::nullopt), (QVariantMap{{QStringLiteral("visible"), false}}));
    EXPECT_FALSE(MenuBarAudio::fromMap(overTheWire(MenuBarAudio::toMessage(std::nullopt))));
}

TEST(MenuBarMessages, TheOtherReadersTakeDefaultsForWhatTheyCannotRead) {
    // Two of the three rows cannot be read. Here a row that is no map is skipped by itself, while
    // in the timer list a single such entry empties the whole list. In the row that stays, 2.7 is
    // cut to 2, and the text day count and numeric date are dropped.
    const MenuBarTasks tasks = MenuBarTasks::fromMap(overTheWire(QVariantMap{
        {QStringLiteral("items"),
         QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                  {QStringLiteral("priority"), 2.7},
                                  {QStringLiteral("dueDays"), QStringLiteral("3")},
                                  {QStringLiteral("dueDate"), 20261215}},
                      QStringLiteral("not a task"), QVariantMap{{QStringLiteral("title"), QStringLiteral("no id")}}}},
        {QStringLiteral("lists"), QStringLiteral("not a list")},
        {QStringLiteral("doneToday"), QStringLiteral("2")}}));
    EXPECT_EQ(tasks.items,
              (QList<MenuBarTask>{{QStringLiteral("a"), QString(), 2, std::nullopt, std::nullopt, false}}));
    EXPECT_EQ(tasks.total, 1);  // none sent: the rows
    // The text "2" is not parsed, so the count stays at 0.
    EXPECT_EQ(tasks.doneToday, 0);
    EXPECT_TRUE(tasks.lists.isEmpty());

    // The weekday arrives as the real 3.0 and still counts as 3. The study part brings only an
    // hour, and the limit and the permission are of the wrong kind.
    const MenuBarReminders reminders = MenuBarReminders::fromMap(overTheWire(QVariantMap{
        {QStringLiteral("items"),
         QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("r")}, {QStringLiteral("weekday"), 3.0}}}},
        {QStringLiteral("study"), QVariantMap{{QStringLiteral("hour"), 6}}},
        {QStringLiteral("max"), QStringLiteral("x")},
        {QStringLiteral("permission"), false}}));
    // Starts from the default reminder and sets just what was sent, so the reader's fallbacks must
    // match the struct's own defaults.
    MenuBarReminder reminder;
    reminder.id = QStringLiteral("r");
    reminder.weekday = 3;
    EXPECT_EQ(reminders.items, QList<MenuBarReminder>{reminder});  // daily at 9:00, on
    // The missing fields are filled in one by one: off, and minute 30, next to the hour that was
    // sent.
    EXPECT_EQ(reminders.study, (MenuBarStudyReminder{false, 6, 30}));
    EXPECT_EQ(reminders.max, 20);
    EXPECT_EQ(reminders.permission, QStringLiteral("notDetermined"));

    const MenuBarLabelTable texts{
        {{QStringLiteral("quit"), QStringLiteral("Beenden")}, {QStringLiteral("lang"), QStringLiteral("de")}}, true};
    EXPECT_EQ(MenuBarLabelTable::fromMap(overTheWire(texts.toMap())), texts);
    // The language is not a field of its own but the text stored under "lang".
    EXPECT_EQ(texts.lang(), QStringLiteral("de"));
    // An empty text and a number are both left out of the table, and "yes" is not a boolean, so
    // nothing remains but the defaults.
    const MenuBarLabelTable odd =
        MenuBarLabelTable::fromMap(overTheWire(QVariantMap{{QStringLiteral("quit"), QString()},
                                                           {QStringLiteral("open"), 3},
                                                           {QStringLiteral("rtl"), QStringLiteral("yes")}}));
    EXPECT_EQ(odd, MenuBarLabelTable{});
    // Without a "lang" entry the language is unset, not an empty text.
    EXPECT_FALSE(odd.lang());

    for (const bool signedIn : {false, true})
        EXPECT_EQ(MenuBarSession::fromMap(overTheWire(MenuBarSession{signedIn}.toMap())).signedIn, signedIn);
    // Only a real boolean signs in; the number 1 reads as signed out.
    EXPECT_FALSE(MenuBarSession::fromMap(QVariantMap{{QStringLiteral("signedIn"), 1}}).signedIn);

    // A title without the flag, the flag as text, and a bare text all read as no audio: visible
    // has to be there as a boolean.
    for (const QVariant &sent : {QVariant(QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}}),
                                 QVariant(QVariantMap{{QStringLiteral("visible"), QStringLiteral("true")}}),
                                 QVariant(QStringLiteral("visible"))})
        EXPECT_FALSE(MenuBarAudio::fromMap(overTheWire(sent)));
}

}  // namespace

/*
 * Pins down how a focus timer record is read from JSON, normalised, copied, compared and written
 * back. Most tests are tables: a short JSON text goes through `fromJson`, which fills defaults and
 * clamps, and then either single fields or the `toJson` output are checked. `copyWith` is the
 * exception on the way in, because it leaves out-of-range values standing until `normalized` is
 * called. Two distinctions run through the cases: an absent optional is not the same as an empty
 * one, and a key left out of the output is not the same as a key written as null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "features/focus/focus_minimal_view.h"
#include "focus_test_support.h"

using namespace quillory;

namespace {

Json parsed(const char *text) {
    return Json::parse(text);
}

// Comparing the dumped text rather than fields makes key order, nulls and left-out keys part of
// the check.
std::string written(const FocusTimer &t) {
    return t.toJson().dump();
}

}  // namespace

// The expected text lacks exactly two keys, `run_todo_ugid` and `minimal_view`. Other unset
// values, such as emoji or goal, are written as null, so a reader of the output can tell "no
// value" from "nothing said".
TEST(FocusTimerRecord, EmptyMapReadsAnIdleFocusPomodoroAndWritesNoOptionalKeys) {
    const FocusTimer t = FocusTimer::fromJson(Json::object());
    EXPECT_EQ(written(t),
              R"({"timer_ugid":"","name":"Focus","emoji":null,"color":null,"kind":"pomodoro","focus_seconds":1500,)"
              R"("short_break_seconds":300,"long_break_seconds":900,"rounds_before_long_break":4,)"
              R"("auto_start_breaks":true,"auto_start_focus":false,"sort_order":0,"state":"idle","phase":"focus",)"
              R"("round":1,"phase_started_at_ms":null,"phase_paused_at_ms":null,"phase_paused_total_ms":0,)"
              R"("phase_planned_seconds":0,"client_updated_at_ms":0,"run_label_ugid":null,"goal_seconds":null,)"
              R"("goal_period":null})");
    // False means the record never mentioned a task binding. `toJson` then omits the key, since
    // writing null would state that the binding is cleared.
    EXPECT_FALSE(t.runTodoKnown);
    EXPECT_FALSE(t.minimalView.has_value());
    // Not an object at all: the same defaults, no throw.
    EXPECT_EQ(FocusTimer::fromJson(parsed("[1,2]")), t);
    EXPECT_EQ(FocusTimer::fromJson(Json()), t);
}

// Each value here is already in range and the pause lies after the start, so normalising has
// nothing to change and the text must survive as it is. Round 5 stays although a long break comes
// after 3 rounds: the round number is not capped by that setting.
TEST(FocusTimerRecord, FullRecordRoundTripsToTheSameText) {
    const std::string text =
        R"({"timer_ugid":"timer-0001","name":"Deep work","emoji":"🧠","color":"#F4674F","kind":"pomodoro",)"
        R"("focus_seconds":3000,"short_break_seconds":600,"long_break_seconds":1200,"rounds_before_long_break":3,)"
        R"("auto_start_breaks":false,"auto_start_focus":true,"sort_order":7,"state":"paused","phase":"short_break",)"
        R"("round":5,"phase_started_at_ms":1700000000000,"phase_paused_at_ms":1700000060000,)"
        R"("phase_paused_total_ms":1500,"phase_planned_seconds":600,"client_updated_at_ms":1700000060001,)"
        R"("run_label_ugid":"label-0001","goal_seconds":36000,"goal_period":"week","run_todo_ugid":"todo-00001",)"
        R"("minimal_view":"hourglass"})";
    const FocusTimer t = FocusTimer::fromJson(Json::parse(text));
    EXPECT_EQ(written(t), text);
    EXPECT_TRUE(t.runTodoKnown);
    // The text comparison covers only what is written; this one also covers members that have no
    // key of their own, such as `runTodoKnown`.
    EXPECT_EQ(FocusTimer::fromJson(t.toJson()), t);
}

// Numbers may arrive as JSON numbers or as decimal text with blanks around it. Fractions are
// rounded, with halves going up in 90.5 to 91 and 2.5 to 3, and the result is then clamped.
// Anything else falls back to the field's default and not to the lower bound, so "abc" gives 1500
// and not 1.
TEST(FocusTimerRecord, NumbersReadLenientlyAndClampToTheirRanges) {
    struct Case {
        const char *json;
        // Returning `qint64` lets members of different integer widths share one table.
        std::function<qint64(const FocusTimer &)> field;
        qint64 expected;
    };
    const auto focus = [](const FocusTimer &t) { return t.focusSeconds; };
    const auto rounds = [](const FocusTimer &t) { return t.roundsBeforeLongBreak; };
    const auto shortBreak = [](const FocusTimer &t) { return t.shortBreakSeconds; };
    const auto sortOrder = [](const FocusTimer &t) { return t.sortOrder; };
    const auto round = [](const FocusTimer &t) { return t.round; };
    const auto stamp = [](const FocusTimer &t) { return t.clientUpdatedAtMs; };
    const auto total = [](const FocusTimer &t) { return t.phasePausedTotalMs; };
    // A start time that was read is clamped to 0 or more, so -1 can only mean that none is set:
    // "-5" gives 0, while "soon" gives -1.
    const auto started = [](const FocusTimer &t) { return t.phaseStartedAtMs.value_or(-1); };
    // Some rows guard against tempting shortcuts. `true` must not count as the number 1, "0x20"
    // must not be read as hexadecimal 32, and 1e300 must come out as the upper bound 86400
    // although it fits no integer type. The row for the paused total carries a state and a start
    // time because a timer without them falls back to idle and loses its total.
    const std::vector<Case> cases = {
        {R"({"focus_seconds":"90.5"})", focus, 91},
        {R"({"focus_seconds":" 120 "})", focus, 120},
        {R"({"focus_seconds":0})", focus, 1},
        {R"({"focus_seconds":100000})", focus, 86400},
        {R"({"focus_seconds":"abc"})", focus, 1500},
        {R"({"focus_seconds":true})", focus, 1500},
        {R"({"focus_seconds":null})", focus, 1500},
        {R"({"focus_seconds":"0x20"})", focus, 1500},
        {R"({"focus_seconds":1e300})", focus, 86400},
        {R"({"rounds_before_long_break":40})", rounds, 12},
        {R"({"rounds_before_long_break":2.5})", rounds, 3},
        {R"({"short_break_seconds":-0.5})", shortBreak, 0},
        {R"({"short_break_seconds":0})", shortBreak, 0},
        {R"({"sort_order":"2e6"})", sortOrder, 1000000},
        {R"({"round":0})", round, 1},
        {R"({"round":1000})", round, 999},
        {R"({"client_updated_at_ms":"12.5"})", stamp, 13},
        {R"({"client_updated_at_ms":-4})", stamp, 0},
        {R"({"client_updated_at_ms":[1]})", stamp, 0},
        {R"({"state":"paused","phase_started_at_ms":10,"phase_paused_total_ms":"250"})", total, 250},
        {R"({"state":"running","phase_started_at_ms":"-5"})", started, 0},
        {R"({"state":"running","phase_started_at_ms":"soon"})", started, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(c.field(FocusTimer::fromJson(parsed(c.json))), c.expected) << c.json;
}

// One value is fed to two flags with opposite defaults. A value that is understood gives the same
// result in both, while one that is not understood gives true for breaks and false for focus, so
// the two cases can't be confused.
TEST(FocusTimerRecord, FlagsReadFromBooleansNumbersAndTheirTexts) {
    struct Case {
        const char *value;
        bool breaks;  // read default true
        bool focus;   // read default false
    };
    // Any non-zero number counts as true, as 2 shows. Of the texts, "true", "1", "false" and "0"
    // are understood; "yes" is not and leaves each flag at its default, as null and an object do.
    const std::vector<Case> cases = {
        {"true", true, true},        {"false", false, false}, {"1", true, true},        {"0", false, false},
        {"0.0", false, false},       {"2", true, true},       {"\"true\"", true, true}, {"\"1\"", true, true},
        {"\"false\"", false, false}, {"\"0\"", false, false}, {"\"yes\"", true, false}, {"null", true, false},
        {"{}", true, false},
    };
    for (const Case &c : cases) {
        // The value is pasted in as raw JSON, so the rows with escaped quotes arrive as strings
        // and the others as literals.
        const std::string json =
            std::string(R"({"auto_start_breaks":)") + c.value + R"(,"auto_start_focus":)" + c.value + "}";
        const FocusTimer t = FocusTimer::fromJson(Json::parse(json));
        EXPECT_EQ(t.autoStartBreaks, c.breaks) << c.value;
        EXPECT_EQ(t.autoStartFocus, c.focus) << c.value;
    }
}

// State, start, pause and paused total must agree after reading. Running and paused both need a
// start time; without one the timer becomes idle. Idle carries no start, no pause and a total of
// 0, while running carries no pause time but keeps its total.
TEST(FocusTimerRecord, RunStateRulesHoldAfterReading) {
    struct Case {
        const char *json;
        FocusState state;
        std::optional<qint64> started;
        std::optional<qint64> paused;
        qint64 total;
    };
    // A pause can't lie before the start: with start 100 and pause 40 the pause is raised to 100,
    // and a missing pause is also taken as 100, so no negative time can come out of the pair. A
    // pause at 700 stays. An unknown state such as "stopped" reads as idle and loses its start
    // time too.
    const std::vector<Case> cases = {
        {R"({"state":"running"})", FocusState::idle, {}, {}, 0},
        {R"({"state":"paused","phase_paused_at_ms":50,"phase_paused_total_ms":9})", FocusState::idle, {}, {}, 0},
        {R"({"state":"paused","phase_started_at_ms":100,"phase_paused_at_ms":40})", FocusState::paused, 100, 100, 0},
        {R"({"state":"paused","phase_started_at_ms":100})", FocusState::paused, 100, 100, 0},
        {R"({"state":"paused","phase_started_at_ms":100,"phase_paused_at_ms":700})", FocusState::paused, 100, 700, 0},
        {R"({"state":"running","phase_started_at_ms":100,"phase_paused_at_ms":700,"phase_paused_total_ms":5})",
         FocusState::running,
         100,
         {},
         5},
        {R"({"state":"idle","phase_started_at_ms":100,"phase_paused_at_ms":700,"phase_paused_total_ms":5})",
         FocusState::idle,
         {},
         {},
         0},
        {R"({"state":"stopped","phase_started_at_ms":100})", FocusState::idle, {}, {}, 0},
    };
    for (const Case &c : cases) {
        const FocusTimer t = FocusTimer::fromJson(parsed(c.json));
        EXPECT_EQ(t.state, c.state) << c.json;
        EXPECT_EQ(t.phaseStartedAtMs, c.started) << c.json;
        EXPECT_EQ(t.phasePausedAtMs, c.paused) << c.json;
        EXPECT_EQ(t.phasePausedTotalMs, c.total) << c.json;
    }
}

// Breaks exist only for the pomodoro kind, so the other kinds are put back to the focus phase. A
// stopwatch has no planned length, so 600 becomes 0, whereas a countdown keeps its 600.
TEST(FocusTimerRecord, KindPhaseAndPlannedLengthRules) {
    struct Case {
        const char *json;
        FocusKind kind;
        FocusPhase phase;
        qint64 planned;
    };
    // Names are matched exactly, including case. "Stopwatch" is unknown and falls back to
    // pomodoro, where a break phase would be allowed, so the focus phase in that row comes from
    // "longBreak" not being the wire name `long_break`. The last row shows the cap of one day:
    // 90000 becomes 86400.
    const std::vector<Case> cases = {
        {R"({"kind":"countdown","phase":"long_break","phase_planned_seconds":600})", FocusKind::countdown,
         FocusPhase::focus, 600},
        {R"({"kind":"stopwatch","phase":"short_break","phase_planned_seconds":600})", FocusKind::stopwatch,
         FocusPhase::focus, 0},
        {R"({"kind":"pomodoro","phase":"long_break","phase_planned_seconds":900})", FocusKind::pomodoro,
         FocusPhase::longBreak, 900},
        {R"({"kind":"Stopwatch","phase":"longBreak"})", FocusKind::pomodoro, FocusPhase::focus, 0},
        {R"({"kind":7,"phase_planned_seconds":90000})", FocusKind::pomodoro, FocusPhase::focus, 86400},
    };
    for (const Case &c : cases) {
        const FocusTimer t = FocusTimer::fromJson(parsed(c.json));
        EXPECT_EQ(t.kind, c.kind) << c.json;
        EXPECT_EQ(t.phase, c.phase) << c.json;
        EXPECT_EQ(t.phasePlannedSeconds, c.planned) << c.json;
    }
}

// Each case reads a record and looks at one key of what is written back, so it covers the rule for
// reading and the rule for writing together.
TEST(FocusTimerRecord, OptionalKeysFollowTheirRulesOnTheWayOut) {
    struct Case {
        const char *json;
        const char *key;
        // The text "null" and a null pointer are different expectations: the first wants the key
        // present with a JSON null, the second wants no key at all.
        const char *written;  // nullptr: the key is not written
    };
    // A malformed task id is written as null and not left out, because the record did mention the
    // binding; a malformed view name is dropped with its key, yet an empty one is kept. A goal
    // needs both seconds and a valid period, otherwise both become null. Its seconds are capped at
    // 2678400, which is 31 days of 86400. The color is cut to 20 characters, the "#" and 19 digits
    // here. Blanks around an emoji stay, but a name made only of blanks turns into "Focus".
    const std::vector<Case> cases = {
        {R"({})", "run_todo_ugid", nullptr},
        {R"({"run_todo_ugid":null})", "run_todo_ugid", "null"},
        {R"({"run_todo_ugid":"todo-12345"})", "run_todo_ugid", R"("todo-12345")"},
        {R"({"run_todo_ugid":"bad"})", "run_todo_ugid", "null"},
        {R"({"run_todo_ugid":"todo-12345\n"})", "run_todo_ugid", "null"},
        {R"({"run_label_ugid":"has space1"})", "run_label_ugid", "null"},
        {R"({"run_label_ugid":"label-0001"})", "run_label_ugid", R"("label-0001")"},
        {R"({"minimal_view":""})", "minimal_view", R"("")"},
        {R"({"minimal_view":"timer"})", "minimal_view", R"("timer")"},
        {R"({"minimal_view":"Timer"})", "minimal_view", nullptr},
        {R"({"minimal_view":5})", "minimal_view", nullptr},
        {R"({"minimal_view":null})", "minimal_view", nullptr},
        {R"({"goal_seconds":3600})", "goal_seconds", "null"},
        {R"({"goal_seconds":3600})", "goal_period", "null"},
        {R"({"goal_period":"day"})", "goal_period", "null"},
        {R"({"goal_seconds":3600,"goal_period":"year"})", "goal_seconds", "null"},
        {R"({"goal_seconds":"3600","goal_period":"week"})", "goal_seconds", "3600"},
        {R"({"goal_seconds":9999999,"goal_period":"month"})", "goal_seconds", "2678400"},
        {R"({"goal_seconds":3600,"goal_period":"week"})", "goal_period", R"("week")"},
        {R"({"emoji":"  🍅  "})", "emoji", R"("  🍅  ")"},
        {R"({"color":"#123456789012345678901234"})", "color", R"("#1234567890123456789")"},
        {R"({"name":"   "})", "name", R"("Focus")"},
        {R"({"name":42})", "name", R"("42")"},
    };
    for (const Case &c : cases) {
        // The output is kept in a variable because the iterator below points into it; searching a
        // temporary would leave the iterator dangling.
        const Json out = FocusTimer::fromJson(parsed(c.json)).toJson();
        const auto it = out.find(c.key);
        if (!c.written) {
            EXPECT_EQ(it, out.end()) << c.json << " wrote " << c.key;
        } else {
            // Must be an ASSERT: the next line dereferences the iterator, which is not allowed at
            // the end position.
            ASSERT_NE(it, out.end()) << c.json << " lacks " << c.key;
            EXPECT_EQ(it->dump(), c.written) << c.json;
        }
    }
}

// The limit counts UTF-16 units, as `QString` does, and a cut that would fall inside a pair moves
// back by one unit. The result can therefore be one unit shorter than the limit, or empty when the
// first character is a pair and the limit is 1.
TEST(FocusTimerRecord, TruncateUnitsNeverSplitsASurrogatePair) {
    const QString emoji = QString::fromUtf8("😀");  // two UTF-16 units
    // With 119 letters the pair takes units 120 and 121, so a limit of 120 cuts right through it
    // and a limit of 121 just fits.
    const QString letters(119, QLatin1Char('a'));
    struct Case {
        QString text;
        int max;
        QString expected;
    };
    const std::vector<Case> cases = {
        {letters + emoji, 120, letters},
        {letters + emoji, 121, letters + emoji},
        {QStringLiteral("ab") + emoji + QStringLiteral("c"), 3, QStringLiteral("ab")},
        {QStringLiteral("ab") + emoji + QStringLiteral("c"), 4, QStringLiteral("ab") + emoji},
        {emoji + emoji, 1, QString()},
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("abcd"), 0, QString()},
        // A lone high surrogate is one code point of one unit.
        {QString(QChar(0xD83D)) + QStringLiteral("bc"), 2, QString(QChar(0xD83D)) + QStringLiteral("b")},
    };
    for (const Case &c : cases) EXPECT_EQ(truncateUnits(c.text, c.max), c.expected) << c.text.toStdString();
}

// The order of steps matters: trim, cut to 120 units, trim again, and use the fallback when
// nothing is left.
TEST(FocusTimerRecord, TimerNamesAreTrimmedCutAndNeverEmpty) {
    struct Case {
        QString name;
        QString fallback;
        QString expected;
    };
    // One unit short of the limit, so that in the last row the blank is unit 120 and the "b" is
    // unit 121. The cut drops the "b", and the second trim brings the name back to 119.
    const QString a119(119, QLatin1Char('a'));
    const std::vector<Case> cases = {
        {QStringLiteral("  Reading  "), QStringLiteral("Focus"), QStringLiteral("Reading")},
        {QStringLiteral(" \t\n "), QStringLiteral("Focus"), QStringLiteral("Focus")},
        {QString(), QStringLiteral("Fokus"), QStringLiteral("Fokus")},
        {QString(130, QLatin1Char('x')), QStringLiteral("Focus"), QString(120, QLatin1Char('x'))},
        // The cut leaves a trailing blank, which goes too.
        {a119 + QStringLiteral(" b"), QStringLiteral("Focus"), a119},
    };
    for (const Case &c : cases) EXPECT_EQ(sanitizeTimerName(c.name, c.fallback), c.expected);
    // Called without a fallback, the function uses "Focus".
    EXPECT_EQ(sanitizeTimerName(QStringLiteral("  ")), QStringLiteral("Focus"));
}

// For each optional member there is a value and a clear flag, since an absent value already means
// "keep the old one" and can't also mean "remove it". When both are given the flag wins.
TEST(FocusTimerRecord, CopyWithKeepsWhatIsNotGivenAndClearFlagsWin) {
    const FocusTimer base = FocusTimer::fromJson(
        parsed(R"({"timer_ugid":"timer-0001","emoji":"🍅","color":"#F4674F","goal_seconds":600,"goal_period":"day",)"
               R"("run_label_ugid":"label-0001","minimal_view":"timer"})"));
    // The checks on the task binding further down start from an unknown one, so the base record
    // must not mention it.
    ASSERT_FALSE(base.runTodoKnown);

    EXPECT_FALSE(base.copyWith({.emoji = QStringLiteral("📚"), .clearEmoji = true}).emoji.has_value());
    EXPECT_FALSE(base.copyWith({.color = QStringLiteral("#000"), .clearColor = true}).color.has_value());
    EXPECT_EQ(base.copyWith({.emoji = QStringLiteral("📚")}).emoji, QStringLiteral("📚"));

    // One flag clears both halves of the goal, even with new values given beside it. The seconds
    // go to 0 while the period becomes unset.
    const FocusTimer noGoal =
        base.copyWith({.goalSeconds = 99, .goalPeriod = FocusGoalPeriod::week, .clearGoal = true});
    EXPECT_EQ(noGoal.goalSeconds, 0);
    EXPECT_FALSE(noGoal.goalPeriod.has_value());
    EXPECT_FALSE(base.copyWith({.clearRunLabel = true}).runLabelUgid.has_value());
    EXPECT_FALSE(base.copyWith({.clearMinimalView = true}).minimalView.has_value());

    // The task binding becomes known only when it is set or cleared.
    EXPECT_FALSE(base.copyWith({.name = QStringLiteral("x")}).runTodoKnown);
    const FocusTimer bound = base.copyWith({.runTodoUgid = QStringLiteral("todo-00001")});
    EXPECT_TRUE(bound.runTodoKnown);
    EXPECT_EQ(bound.runTodoUgid, QStringLiteral("todo-00001"));
    // Cleared is a third state beside unknown and bound: `runTodoKnown` stays true with no id,
    // which is what makes the output carry a null for it.
    const FocusTimer cleared = bound.copyWith({.runTodoUgid = QStringLiteral("todo-00002"), .clearRunTodo = true});
    EXPECT_TRUE(cleared.runTodoKnown);
    EXPECT_FALSE(cleared.runTodoUgid.has_value());
    EXPECT_TRUE(base.copyWith({.clearRunTodo = true}).runTodoKnown);

    // Not normalised: out-of-range values stay until `normalized`.
    const FocusTimer raw = base.copyWith({.focusSeconds = 0, .state = FocusState::running});
    EXPECT_EQ(raw.focusSeconds, 0);
    EXPECT_EQ(raw.state, FocusState::running);
    EXPECT_EQ(raw.normalized().focusSeconds, 1);
    EXPECT_EQ(raw.normalized().state, FocusState::idle);
    EXPECT_EQ(raw.timerUgid, base.timerUgid);
}

// The planned length of a new timer follows its focus length after clamping, so 0 gives 1 for both
// and 200000 gives 86400 for both. A stopwatch is the exception: it stores the usual 1500 but
// plans 0.
TEST(FocusTimerRecord, CreateFillsTheDefaultsOfEachKind) {
    struct Case {
        FocusKind kind;
        FocusTimerSettings settings;
        qint64 focus;
        qint64 planned;
    };
    // Without settings the default length depends on the kind: a countdown starts at 600 seconds,
    // a pomodoro at 1500.
    const std::vector<Case> cases = {
        {FocusKind::pomodoro, {}, 1500, 1500},
        {FocusKind::countdown, {}, 600, 600},
        {FocusKind::stopwatch, {}, 1500, 0},
        {FocusKind::countdown, {.focusSeconds = 0}, 1, 1},
        {FocusKind::pomodoro, {.focusSeconds = 200000}, 86400, 86400},
    };
    for (const Case &c : cases) {
        const FocusTimer t =
            FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("Study"), c.kind, 3, 1234, c.settings);
        EXPECT_EQ(t.focusSeconds, c.focus) << wireName(c.kind).toStdString();
        EXPECT_EQ(t.phasePlannedSeconds, c.planned) << wireName(c.kind).toStdString();
        EXPECT_EQ(t.state, FocusState::idle);
        EXPECT_EQ(t.clientUpdatedAtMs, 1234);
        EXPECT_EQ(t.sortOrder, 3);
        // A new timer is known to have no task, unlike a record that was read without the key, so
        // its first output already states the null.
        EXPECT_TRUE(t.runTodoKnown);
        EXPECT_FALSE(t.hasGoal());
    }
    const FocusTimer full =
        FocusTimer::create(QStringLiteral("timer-0002"), QStringLiteral("Study"), FocusKind::pomodoro, 0, 5,
                           {.emoji = QStringLiteral("📚"),
                            .shortBreakSeconds = 0,
                            .autoStartFocus = true,
                            .minimalView = QStringLiteral("BAD")});
    EXPECT_EQ(full.emoji, QStringLiteral("📚"));
    // A break of 0 is a real setting and must not be mistaken for "not given", which would bring
    // back 300.
    EXPECT_EQ(full.shortBreakSeconds, 0);
    EXPECT_TRUE(full.autoStartFocus);
    // An invalid view name is dropped without affecting the rest of the settings.
    EXPECT_FALSE(full.minimalView.has_value());
    EXPECT_EQ(full.toJson().at("run_todo_ugid"), Json(nullptr));
}

// A timer that once had its own view, or already carries an empty one, answers a missing or
// invalid choice with an empty string. One that never had a view answers with nothing. The empty
// string is written out as a value, while nothing would leave the key away and so say nothing
// about the clearing.
TEST(FocusTimerRecord, MinimalViewForKeepsAClearingThatOtherDevicesMustSee) {
    const FocusTimer none;
    const FocusTimer own = none.copyWith({.minimalView = QStringLiteral("timer")});
    // An empty string inside the optional is a given value, so this sets the view to empty and
    // does not keep the old one.
    const FocusTimer clearedBefore = none.copyWith({.minimalView = QString()});
    struct Case {
        const FocusTimer *timer;
        std::optional<QString> picked;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {&none, QStringLiteral("hourglass"), QStringLiteral("hourglass")},
        {&none, QStringLiteral("Not valid"), std::nullopt},
        {&none, std::nullopt, std::nullopt},
        {&own, QStringLiteral("Not valid"), QString()},
        {&own, std::nullopt, QString()},
        {&own, QStringLiteral("hourglass"), QStringLiteral("hourglass")},
        {&clearedBefore, std::nullopt, QString()},
    };
    for (const Case &c : cases) EXPECT_EQ(c.timer->minimalViewFor(c.picked), c.expected);
    EXPECT_TRUE(own.hasOwnMinimalView());
    EXPECT_FALSE(clearedBefore.hasOwnMinimalView());
    EXPECT_FALSE(none.hasOwnMinimalView());
}

// Each entry moves a single field away from its default. A field forgotten in the comparison or in
// the hash fails under its own name.
TEST(FocusTimerRecord, EqualityAndHashCoverEveryField) {
    const FocusTimer base;
    // Several entries put an empty string or 0 into an optional that is unset in the base, so
    // equality must also see the difference between unset and empty.
    const std::vector<std::pair<const char *, std::function<void(FocusTimer &)>>> changes = {
        {"timerUgid", [](FocusTimer &t) { t.timerUgid = QStringLiteral("x"); }},
        {"name", [](FocusTimer &t) { t.name = QStringLiteral("x"); }},
        {"emoji", [](FocusTimer &t) { t.emoji = QString(); }},
        {"color", [](FocusTimer &t) { t.color = QString(); }},
        {"kind", [](FocusTimer &t) { t.kind = FocusKind::countdown; }},
        {"focusSeconds", [](FocusTimer &t) { t.focusSeconds = 1; }},
        {"shortBreakSeconds", [](FocusTimer &t) { t.shortBreakSeconds = 1; }},
        {"longBreakSeconds", [](FocusTimer &t) { t.longBreakSeconds = 1; }},
        {"roundsBeforeLongBreak", [](FocusTimer &t) { t.roundsBeforeLongBreak = 1; }},
        {"autoStartBreaks", [](FocusTimer &t) { t.autoStartBreaks = false; }},
        {"autoStartFocus", [](FocusTimer &t) { t.autoStartFocus = true; }},
        {"sortOrder", [](FocusTimer &t) { t.sortOrder = 1; }},
        {"state", [](FocusTimer &t) { t.state = FocusState::paused; }},
        {"phase", [](FocusTimer &t) { t.phase = FocusPhase::longBreak; }},
        {"round", [](FocusTimer &t) { t.round = 2; }},
        {"phaseStartedAtMs", [](FocusTimer &t) { t.phaseStartedAtMs = 0; }},
        {"phasePausedAtMs", [](FocusTimer &t) { t.phasePausedAtMs = 0; }},
        {"phasePausedTotalMs", [](FocusTimer &t) { t.phasePausedTotalMs = 1; }},
        {"phasePlannedSeconds", [](FocusTimer &t) { t.phasePlannedSeconds = 1; }},
        {"clientUpdatedAtMs", [](FocusTimer &t) { t.clientUpdatedAtMs = 1; }},
        {"runLabelUgid", [](FocusTimer &t) { t.runLabelUgid = QString(); }},
        {"goalSeconds", [](FocusTimer &t) { t.goalSeconds = 1; }},
        {"goalPeriod", [](FocusTimer &t) { t.goalPeriod = FocusGoalPeriod::day; }},
        {"runTodoUgid", [](FocusTimer &t) { t.runTodoUgid = QString(); }},
        {"runTodoKnown", [](FocusTimer &t) { t.runTodoKnown = true; }},
        {"minimalView", [](FocusTimer &t) { t.minimalView = QString(); }},
    };
    // A new member needs its own entry here and a higher number; the count itself only watches
    // this list.
    ASSERT_EQ(changes.size(), 26u);
    for (const auto &[field, change] : changes) {
        FocusTimer other = base;
        change(other);
        EXPECT_NE(other, base) << field;
        // Different values may share a hash in general, but these fixed pairs do not, and that is
        // how a field missing from `qHash` shows up.
        EXPECT_NE(qHash(other), qHash(base)) << field;
    }
    EXPECT_EQ(qHash(FocusTimer(base)), qHash(base));
}

TEST(FocusMinimalViewNames, ParseTheTwoNamesOnly) {
    EXPECT_EQ(tryParseFocusMinimalView(QStringLiteral("hourglass")), FocusMinimalView::hourglass);
    EXPECT_EQ(tryParseFocusMinimalView(QStringLiteral("timer")), FocusMinimalView::timer);
    EXPECT_EQ(tryParseFocusMinimalView(QStringLiteral("Timer")), std::nullopt);
    EXPECT_EQ(tryParseFocusMinimalView(std::nullopt), std::nullopt);
    // Each name that is written must be read back as the same value.
    for (FocusMinimalView v : {FocusMinimalView::hourglass, FocusMinimalView::timer})
        EXPECT_EQ(tryParseFocusMinimalView(focusMinimalViewName(v)), v);
}

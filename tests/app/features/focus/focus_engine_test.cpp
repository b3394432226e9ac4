/*
 * Drives the focus timer engine as plain calculation: a timer value and an explicit time go in,
 * and a new timer plus the sessions that step ended come out. Helpers build timers already running
 * or paused by calling the engine's own start and pause, so a fault in those two shows up in many
 * tests at once. Steps that take just a timer and a time share one table runner, which also checks
 * that the returned record is normalized. Views, resume, stop and the list of upcoming ends have
 * their own tables because they compare other values. The last test runs a clock set far back
 * through several of the functions.
 */
#include "features/focus/focus_engine.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <string>
#include <vector>

#include "focus_test_support.h"

namespace quillory {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// FocusBoundary. Without it a failed comparison of boundary lists would print raw bytes instead of
// readable text.
inline void PrintTo(const FocusBoundary &b, std::ostream *os) {
    *os << b.toString().toStdString();
}
}  // namespace quillory

using namespace quillory;

namespace {

constexpr qint64 T = 1'700'000'000'000;  // a fixed "now" to start from
// Timestamps and the engine's elapsed, remaining and display values are in milliseconds, while
// settings and session lengths are in seconds. The tables multiply by kSec wherever the two meet.
constexpr qint64 kSec = 1000;
constexpr qint64 kMin = 60 * kSec;
constexpr qint64 kHour = 60 * kMin;

using E = FocusEngine;
using Phase = FocusPhase;
using State = FocusState;

// A 25/5/15 pomodoro, long break every 4 rounds, breaks start by themselves.
FocusTimer pomodoro(const FocusTimerSettings &settings = {}) {
    // The time passed is T - 1, not T, so a start at T comes later than creation and the stamp it
    // writes can be told from the one before.
    return FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("Study"), FocusKind::pomodoro, 0, T - 1,
                              settings);
}
// Expected values further down lean on the default settings: a countdown plans 600 s, and a
// stopwatch plans 0 s and never falls due.
FocusTimer ofKind(FocusKind kind, const FocusTimerSettings &settings = {}) {
    return FocusTimer::create(QStringLiteral("timer-0002"), QStringLiteral("Other"), kind, 0, T - 1, settings);
}

// `timer` running `phase` of `round` since `startMs`.
FocusTimer running(const FocusTimer &timer, Phase phase, qint64 round, qint64 startMs) {
    // Phase and round are set while the timer is still idle, then start fills in the rest, such as
    // the planned length. The phase must have a length above zero: asked for a 0 s short break of
    // round 3, start would skip it and return focus round 4 instead.
    FocusTimer at = timer.copyWith({.phase = phase, .round = round});
    return E::start(at, startMs).timer;
}
// pauseMs has to lie before the end of the phase. Later than that, pause first ends the due phase,
// so the result would be in another phase, and the session it made is dropped here because just
// the timer is returned.
FocusTimer pausedAt(const FocusTimer &runningTimer, qint64 pauseMs) {
    return E::pause(runningTimer, pauseMs).timer;
}

// What a step should leave.
struct Outcome {
    State state;
    Phase phase;
    qint64 round;
    // Empty for an idle timer. Pausing and resuming leave the phase's first start in place; the
    // paused time is kept apart from it.
    std::optional<qint64> started;
    // Sessions returned by this one step, not a running total.
    int sessions;
};

// These are EXPECT checks, so one wrong field does not hide the others, and `what` names the table
// row in each message.
void expectOutcome(const FocusResult &r, const Outcome &o, const std::string &what) {
    EXPECT_EQ(r.timer.state, o.state) << what;
    EXPECT_EQ(r.timer.phase, o.phase) << what;
    EXPECT_EQ(r.timer.round, o.round) << what;
    EXPECT_EQ(r.timer.phaseStartedAtMs, o.started) << what;
    EXPECT_EQ(r.sessions.size(), o.sessions) << what;
    // Every step leaves a record that is already normal.
    EXPECT_EQ(r.timer.normalized(), r.timer) << what;
}

struct StepCase {
    const char *what;
    // A function, so the timer is built when its row runs. The lambdas capture the test's locals
    // by reference, which holds because runTable finishes before those locals go away.
    std::function<FocusTimer()> timer;
    qint64 now;
    Outcome outcome;
};

// Takes a plain function pointer, so it fits engine functions with exactly this signature;
// upcoming, with its extra maximum, needs a loop of its own. No state passes from one row to the
// next.
void runTable(const std::vector<StepCase> &cases, FocusResult (*step)(const FocusTimer &, qint64)) {
    for (const StepCase &c : cases) expectOutcome(step(c.timer(), c.now), c.outcome, c.what);
}

}  // namespace

// The long break comes when the round divides evenly by roundsBeforeLongBreak, so 4 and 8 qualify
// and 3 does not. The round goes up when a break is left, not when it is entered, and after 999 it
// wraps to 1. A countdown or stopwatch has a single phase and answers focus 1 whatever its round
// says.
TEST(FocusEngineNextPhase, RoundsBreaksAndTheRoundStep) {
    struct Case {
        const char *what;
        FocusTimer timer;
        Phase phase;
        qint64 round;
    };
    const FocusTimer p = pomodoro();
    const FocusTimer noShort = pomodoro({.shortBreakSeconds = 0});
    // A long break of 0 s is left out altogether: focus 4 leads to focus 5, not to a short break
    // in its place. Skipping it still takes the round step that leaving the break would have made.
    const FocusTimer noLong = pomodoro({.longBreakSeconds = 0});
    const std::vector<Case> cases = {
        {"focus 4 of 4", p.copyWith({.phase = Phase::focus, .round = 4}), Phase::longBreak, 4},
        {"focus 8 of 4", p.copyWith({.phase = Phase::focus, .round = 8}), Phase::longBreak, 8},
        {"focus 3 of 4", p.copyWith({.phase = Phase::focus, .round = 3}), Phase::shortBreak, 3},
        {"short break 3", p.copyWith({.phase = Phase::shortBreak, .round = 3}), Phase::focus, 4},
        {"long break 4", p.copyWith({.phase = Phase::longBreak, .round = 4}), Phase::focus, 5},
        {"break of round 999", p.copyWith({.phase = Phase::shortBreak, .round = 999}), Phase::focus, 1},
        {"0 s short break", noShort.copyWith({.phase = Phase::focus, .round = 3}), Phase::focus, 4},
        {"0 s short break at 999", noShort.copyWith({.phase = Phase::focus, .round = 999}), Phase::focus, 1},
        {"0 s long break", noLong.copyWith({.phase = Phase::focus, .round = 4}), Phase::focus, 5},
        {"every round long", pomodoro({.roundsBeforeLongBreak = 1}), Phase::longBreak, 1},
        {"countdown", ofKind(FocusKind::countdown).copyWith({.round = 7}), Phase::focus, 1},
        {"stopwatch", ofKind(FocusKind::stopwatch), Phase::focus, 1},
    };
    for (const Case &c : cases) {
        const auto [phase, round] = E::nextPhase(c.timer);
        EXPECT_EQ(phase, c.phase) << c.what;
        EXPECT_EQ(round, c.round) << c.what;
    }
}

TEST(FocusEngineViews, ElapsedRemainingAndProgress) {
    const FocusTimer run = running(pomodoro(), Phase::focus, 1, T);  // 1500 s
    // Ten of 25 minutes are used, which gives progress 0.4 and 15 minutes left. An hour after the
    // start the values are still the same, since a paused timer is measured at its pause.
    const FocusTimer paused = pausedAt(run, T + 10 * kMin);
    const FocusTimer watch = running(ofKind(FocusKind::stopwatch), Phase::focus, 1, T);
    struct Case {
        const char *what;
        FocusTimer timer;
        qint64 now;
        qint64 elapsed;
        qint64 remaining;
        qint64 display;
        double progress;
    };
    // Elapsed time is not cut off at the planned end (an hour stays an hour), but remaining stops
    // at 0 and progress at 1. A time before the start gives elapsed 0, not a negative number.
    const std::vector<Case> cases = {
        {"idle", pomodoro(), T + kHour, 0, 1500 * kSec, 1500 * kSec, 0},
        {"running", run, T + 5 * kMin, 5 * kMin, 20 * kMin, 20 * kMin, 0.2},
        {"past its end", run, T + kHour, kHour, 0, 0, 1},
        {"clock stepped back", run, T - kHour, 0, 1500 * kSec, 1500 * kSec, 0},
        {"paused, later", paused, T + kHour, 10 * kMin, 15 * kMin, 15 * kMin, 0.4},
        {"stopwatch", watch, T + 90 * kSec, 90 * kSec, 0, 90 * kSec, 0},
        {"idle at a break", pomodoro().copyWith({.phase = Phase::longBreak}), T, 0, 900 * kSec, 900 * kSec, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(E::elapsedMs(c.timer, c.now), c.elapsed) << c.what;
        EXPECT_EQ(E::remainingMs(c.timer, c.now), c.remaining) << c.what;
        // The display counts down with the remaining time, except on a stopwatch, which has
        // nothing remaining and shows the elapsed time.
        EXPECT_EQ(E::displayMs(c.timer, c.now), c.display) << c.what;
        // Progress is a quotient such as 300000 / 1500000, so it is compared with a tolerance of a
        // few units in the last place.
        EXPECT_DOUBLE_EQ(E::progress(c.timer, c.now), c.progress) << c.what;
    }
}

TEST(FocusEngineViews, StreakCountsFocusOfFiveMinutesOrMore) {
    FocusSession s;
    s.completed = true;
    s.phase = Phase::focus;
    struct Case {
        qint64 elapsed;
        Phase phase;
        bool completed;
        bool counts;
    };
    // The limit is inclusive: 300 s counts and 299 s does not. Length alone is not enough, as 3000
    // s of a break or of an uncompleted focus phase still count for nothing.
    const std::vector<Case> cases = {
        {299, Phase::focus, true, false},       {300, Phase::focus, true, true},
        {3000, Phase::shortBreak, true, false}, {3000, Phase::longBreak, true, false},
        {3000, Phase::focus, false, false},
    };
    for (const Case &c : cases) {
        s.elapsedSeconds = c.elapsed;
        s.phase = c.phase;
        s.completed = c.completed;
        EXPECT_EQ(E::countsForStreak(s), c.counts) << c.elapsed;
    }
}

TEST(FocusEngineAdvance, EndsDuePhasesOnly) {
    const FocusTimer p = pomodoro();
    const FocusTimer manual = pomodoro({.autoStartBreaks = false});
    // Breaks start by themselves by default, so turning on autoStartFocus as well gives a timer
    // that never waits between phases.
    const FocusTimer both = pomodoro({.autoStartFocus = true});
    const FocusTimer countdown = ofKind(FocusKind::countdown);  // 600 s
    const qint64 focusEnd = T + 1500 * kSec;
    // A phase is due once the time equals its end; one millisecond earlier nothing happens. The
    // next phase starts at the old end, not at the time of the call, so a call one minute late
    // does not shift the schedule. Time spent paused moves the end: a pause from T to T + 1 min
    // puts it at 1560 s. Phases are ended one after another until one is not due or the next has
    // to wait.
    runTable(
        {
            {"not yet due",
             [&] { return running(p, Phase::focus, 1, T); },
             focusEnd - 1,
             {State::running, Phase::focus, 1, T, 0}},
            {"due: the break starts at the old end",
             [&] { return running(p, Phase::focus, 1, T); },
             focusEnd + kMin,
             {State::running, Phase::shortBreak, 1, focusEnd, 1}},
            {"due without auto-start",
             [&] { return running(manual, Phase::focus, 1, T); },
             focusEnd,
             {State::idle, Phase::shortBreak, 1, std::nullopt, 1}},
            {"break ends, focus does not start by itself",
             [&] { return running(p, Phase::shortBreak, 1, T); },
             T + 300 * kSec,
             {State::idle, Phase::focus, 2, std::nullopt, 1}},
            {"two phases at once",
             [&] { return running(both, Phase::focus, 1, T); },
             focusEnd + 300 * kSec,
             {State::running, Phase::focus, 2, focusEnd + 300 * kSec, 2}},
            {"pauses push the end out",
             [&] { return E::resume(pausedAt(running(p, Phase::focus, 1, T), T), T + kMin).timer; },
             focusEnd + kMin - 1,
             {State::running, Phase::focus, 1, T, 0}},
            {"countdown at its end exactly",
             [&] { return running(countdown, Phase::focus, 1, T); },
             T + 600 * kSec,
             {State::idle, Phase::focus, 1, std::nullopt, 1}},
            {"paused never advances",
             [&] { return pausedAt(running(p, Phase::focus, 1, T), T + kMin); },
             T + kHour,
             {State::paused, Phase::focus, 1, T, 0}},
            {"stopwatch has no end",
             [&] { return running(ofKind(FocusKind::stopwatch), Phase::focus, 1, T); },
             T + 48 * kHour,
             {State::running, Phase::focus, 1, T, 0}},
            {"clock stepped back",
             [&] { return running(p, Phase::focus, 1, T); },
             T - kHour,
             {State::running, Phase::focus, 1, T, 0}},
            {"idle stays", [&] { return p; }, T + kHour, {State::idle, Phase::focus, 1, std::nullopt, 0}},
        },
        &E::advance);
}

TEST(FocusEngineAdvance, CompletedSessionHasTheNameBasedIdAndThePhaseEnd) {
    const FocusTimer countdown = ofKind(FocusKind::countdown);
    const FocusResult r = E::advance(running(countdown, Phase::focus, 1, T), T + 600 * kSec);
    ASSERT_EQ(r.sessions.size(), 1);
    const FocusSession &s = r.sessions.front();
    // The id is worked out from the timer, phase, round and start, with no part taken from the
    // time of the call. Ending the same phase twice therefore gives one identity, not two
    // sessions.
    EXPECT_EQ(s.sessionUgid, stableSessionUgid(countdown.timerUgid, Phase::focus, 1, T));
    EXPECT_EQ(s.timerUgid, countdown.timerUgid);
    EXPECT_EQ(s.kind, FocusKind::countdown);
    EXPECT_EQ(s.startedAtMs, T);
    EXPECT_EQ(s.endedAtMs, T + 600 * kSec);
    EXPECT_EQ(s.elapsedSeconds, 600);
    EXPECT_EQ(s.plannedSeconds, 600);
    EXPECT_TRUE(s.completed);
    EXPECT_EQ(s.localDate, localDateOfMs(T));
    EXPECT_FALSE(s.labelUgid || s.todoUgid);
    EXPECT_EQ(r.timer.clientUpdatedAtMs, T + 600 * kSec);
    // The same phase ended later, or again, gives the same session.
    EXPECT_EQ(E::advance(running(countdown, Phase::focus, 1, T), T + kHour).sessions, r.sessions);

    // A paused minute moves the end (pauses included) but not the counted time.
    const FocusTimer withPause =
        E::resume(pausedAt(running(countdown, Phase::focus, 1, T), T + kMin), T + 2 * kMin).timer;
    // Focus ran for 1 minute, paused for 1, then needed 9 more, so the end is 600 + 60 = 660 s
    // after the start, while the counted time stays 600 s.
    const FocusResult late = E::advance(withPause, T + kHour);
    ASSERT_EQ(late.sessions.size(), 1);
    EXPECT_EQ(late.sessions.front().endedAtMs, T + 660 * kSec);
    EXPECT_EQ(late.sessions.front().elapsedSeconds, 600);
}

TEST(FocusEngineAdvance, LeftAloneForTwoDaysItEndsAHundredPhasesBackToBack) {
    const FocusTimer both = pomodoro({.autoStartFocus = true});
    const FocusTimer started = running(both, Phase::focus, 1, T);
    const qint64 now = T + 48 * kHour;
    const FocusResult r = E::advance(started, now);

    // An ASSERT, because the checks below assume exactly this many sessions.
    ASSERT_EQ(r.sessions.size(), FocusEngine::kMaxEndsPerAdvance);
    qint64 expectedStart = T;
    QSet<QString> ids;
    for (int i = 0; i < r.sessions.size(); ++i) {
        const FocusSession &s = r.sessions.at(i);
        // Sessions alternate focus and break, two to a round: index 6 is focus 4, and index 7 is
        // the break of round 4, which is a long one.
        const qint64 round = i / 2 + 1;
        const Phase phase = i % 2 == 0 ? Phase::focus : (round % 4 == 0 ? Phase::longBreak : Phase::shortBreak);
        EXPECT_EQ(s.phase, phase) << i;
        EXPECT_EQ(s.startedAtMs, expectedStart) << i;
        // Holds because nothing was paused; a pause would make the span longer than the planned
        // time.
        EXPECT_EQ(s.endedAtMs - s.startedAtMs, s.plannedSeconds * kSec) << i;
        EXPECT_TRUE(s.completed) << i;
        EXPECT_EQ(s.sessionUgid, stableSessionUgid(both.timerUgid, phase, round, s.startedAtMs)) << i;
        ids.insert(s.sessionUgid);
        expectedStart = s.endedAtMs;
    }
    // A set drops duplicates, so 100 entries mean that no two phases share an id.
    EXPECT_EQ(ids.size(), 100);
    // 50 rounds took 27 hours; round 51 was also due but is not counted.
    EXPECT_EQ(expectedStart, T + (50 * 1500 + 38 * 300 + 12 * 900) * kSec);
    // The limit on ends per call leaves the timer idle at focus 51, although auto-start would
    // otherwise have it running. The 100 phases take 75000 + 11400 + 10800 = 97200 s, which is the
    // 27 hours, well short of 48.
    expectOutcome(r, {State::idle, Phase::focus, 51, std::nullopt, 100}, "after 48 h");
    // The stamp is the time of the call, while the sessions keep the ends of their own phases.
    EXPECT_EQ(r.timer.clientUpdatedAtMs, now);
    EXPECT_EQ(r.timer.phasePlannedSeconds, 1500);
}

TEST(FocusEngineStart, StartsFromIdleAndSkipsEmptyBreaks) {
    const FocusTimer p = pomodoro();
    // Start does what the state calls for. On a paused timer it resumes, keeping the start at T;
    // on a running timer that is due it behaves like advance and returns the finished session.
    // From an idle 0 s short break of round 3 it goes on to focus 4.
    runTable(
        {
            {"idle focus", [&] { return p; }, T, {State::running, Phase::focus, 1, T, 0}},
            {"idle at a break",
             [&] { return p.copyWith({.phase = Phase::shortBreak, .round = 2}); },
             T,
             {State::running, Phase::shortBreak, 2, T, 0}},
            {"idle at a 0 s break",
             [&] { return pomodoro({.shortBreakSeconds = 0}).copyWith({.phase = Phase::shortBreak, .round = 3}); },
             T,
             {State::running, Phase::focus, 4, T, 0}},
            {"stopwatch", [&] { return ofKind(FocusKind::stopwatch); }, T, {State::running, Phase::focus, 1, T, 0}},
            {"paused resumes",
             [&] { return pausedAt(running(p, Phase::focus, 1, T), T + kMin); },
             T + 2 * kMin,
             {State::running, Phase::focus, 1, T, 0}},
            {"running and due advances",
             [&] { return running(p, Phase::focus, 1, T); },
             T + 1500 * kSec,
             {State::running, Phase::shortBreak, 1, T + 1500 * kSec, 1}},
        },
        &E::start);
    const FocusTimer started = E::start(p, T).timer;
    EXPECT_EQ(started.phasePlannedSeconds, 1500);
    EXPECT_EQ(started.clientUpdatedAtMs, T);
    EXPECT_EQ(E::start(ofKind(FocusKind::stopwatch), T).timer.phasePlannedSeconds, 0);
}

TEST(FocusEnginePause, PausesRunningTimersAndEndsWhatWasDueFirst) {
    const FocusTimer p = pomodoro();
    const FocusTimer manual = pomodoro({.autoStartBreaks = false});
    // Whatever is due ends before the pause is applied. At 1600 s the focus has ended at 1500 s
    // and the break has run for 100 s, so it is the break that gets paused. If the break does not
    // start by itself there is nothing left to pause, and the timer ends up idle.
    runTable(
        {
            {"mid phase",
             [&] { return running(p, Phase::focus, 1, T); },
             T + kMin,
             {State::paused, Phase::focus, 1, T, 0}},
            {"after the end, break auto-starts",
             [&] { return running(p, Phase::focus, 1, T); },
             T + 1600 * kSec,
             {State::paused, Phase::shortBreak, 1, T + 1500 * kSec, 1}},
            {"after the end, nothing starts",
             [&] { return running(manual, Phase::focus, 1, T); },
             T + 1600 * kSec,
             {State::idle, Phase::shortBreak, 1, std::nullopt, 1}},
            {"idle", [&] { return p; }, T, {State::idle, Phase::focus, 1, std::nullopt, 0}},
            {"already paused",
             [&] { return pausedAt(running(p, Phase::focus, 1, T), T + kMin); },
             T + kHour,
             {State::paused, Phase::focus, 1, T, 0}},
        },
        &E::pause);
    const FocusTimer run = running(p, Phase::focus, 1, T);
    EXPECT_EQ(E::pause(run, T + 1600 * kSec).timer.phasePausedAtMs, T + 1600 * kSec);
    // A clock set back before the start pauses at the start, never before it.
    EXPECT_EQ(E::pause(run, T - kHour).timer.phasePausedAtMs, T);
    const FocusTimer paused = pausedAt(run, T + kMin);
    // Whole records are compared, so a second pause may move neither the moment of the pause nor
    // the edit stamp.
    EXPECT_EQ(E::pause(paused, T + kHour).timer, paused);
    EXPECT_EQ(E::pause(p, T + kHour).timer, p);
}

TEST(FocusEngineResume, PausedTimeIsAddedToTheTotal) {
    const FocusTimer run = running(pomodoro(), Phase::focus, 1, T);
    const FocusTimer paused = pausedAt(run, T + 10 * kMin);
    struct Case {
        const char *what;
        FocusTimer timer;
        qint64 now;
        qint64 total;
        State state;
    };
    // The total grows by the time since the pause: 15 - 10 = 5 minutes. Resuming at T, ten minutes
    // before the recorded pause, would give -10 minutes, and is held at 0.
    const std::vector<Case> cases = {
        {"after 5 minutes", paused, T + 15 * kMin, 5 * kMin, State::running},
        {"clock stepped back", paused, T, 0, State::running},
        {"idle", pomodoro(), T, 0, State::idle},
        {"running", run, T + kMin, 0, State::running},
    };
    for (const Case &c : cases) {
        const FocusResult r = E::resume(c.timer, c.now);
        EXPECT_EQ(r.timer.phasePausedTotalMs, c.total) << c.what;
        EXPECT_EQ(r.timer.state, c.state) << c.what;
        EXPECT_FALSE(r.timer.phasePausedAtMs.has_value()) << c.what;
    }
    const FocusTimer resumed = E::resume(paused, T + 15 * kMin).timer;
    // Elapsed time is now minus start minus paused total, here 15 - 0 - 5 = 10 minutes.
    EXPECT_EQ(E::elapsedMs(resumed, T + 15 * kMin), 10 * kMin);  // goes on where it stopped
    EXPECT_EQ(E::elapsedMs(resumed, T + 16 * kMin), 11 * kMin);
    EXPECT_EQ(resumed.clientUpdatedAtMs, T + 15 * kMin);
    EXPECT_EQ(E::resume(pomodoro(), T).timer, pomodoro());
}

// Toggle chooses between start, pause and resume by the timer's state, so its rows expect the same
// results as the matching rows for start and pause.
TEST(FocusEngineToggle, FollowsTheState) {
    const FocusTimer p = pomodoro();
    runTable(
        {
            {"idle starts", [&] { return p; }, T, {State::running, Phase::focus, 1, T, 0}},
            {"running pauses",
             [&] { return running(p, Phase::focus, 1, T); },
             T + kMin,
             {State::paused, Phase::focus, 1, T, 0}},
            {"paused resumes",
             [&] { return pausedAt(running(p, Phase::focus, 1, T), T + kMin); },
             T + 2 * kMin,
             {State::running, Phase::focus, 1, T, 0}},
        },
        &E::toggle);
}

TEST(FocusEngineStop, LeavesASessionFromTenSecondsOn) {
    const FocusTimer p = pomodoro();
    const FocusTimer watch = ofKind(FocusKind::stopwatch);
    struct Case {
        const char *what;
        FocusTimer timer;
        qint64 now;
        int sessions;
        qint64 elapsed;  // of the last session
        bool completed;
        qint64 ended;
    };
    // Round 2, so that the return to round 1 after a stop is a real change.
    const FocusTimer run = running(p, Phase::focus, 2, T);
    // Seconds are rounded down, so 10.9 s is stored as 10 and 9.999 s stays below the limit. A
    // paused timer ends at its pause, not at the stop. Stopping at 1520 s gives two sessions: the
    // completed focus, then 20 s of the break that had started by itself. A stopwatch session
    // counts as completed, and after 30 hours its length is capped at 86400 s while its end time
    // is not.
    const std::vector<Case> cases = {
        {"after 9.9 s", run, T + 9'900, 0, 0, false, 0},
        {"after 9.999 s", run, T + 9'999, 0, 0, false, 0},
        {"after 10.0 s", run, T + 10'000, 1, 10, false, T + 10'000},
        {"after 10.9 s", run, T + 10'900, 1, 10, false, T + 10'900},
        {"stopwatch", running(watch, Phase::focus, 1, T), T + 95'000, 1, 95, true, T + 95'000},
        {"paused: ends at the pause", pausedAt(run, T + kMin), T + kHour, 1, 60, false, T + kMin},
        {"clock stepped back", run, T - kHour, 0, 0, false, 0},
        {"after the end: completed, then the break's own", run, T + 1500 * kSec + 20 * kSec, 2, 20, false,
         T + 1520 * kSec},
        {"a long stopwatch is capped", running(watch, Phase::focus, 1, T), T + 30 * kHour, 1, 86400, true,
         T + 30 * kHour},
    };
    for (const Case &c : cases) {
        const FocusResult r = E::stop(c.timer, c.now);
        // An ASSERT, since back() below must not be called on an empty list.
        ASSERT_EQ(r.sessions.size(), c.sessions) << c.what;
        EXPECT_EQ(r.timer.state, State::idle) << c.what;
        EXPECT_EQ(r.timer.phase, Phase::focus) << c.what;
        EXPECT_EQ(r.timer.round, 1) << c.what;
        if (c.sessions == 0) continue;
        const FocusSession &s = r.sessions.back();
        EXPECT_EQ(s.elapsedSeconds, c.elapsed) << c.what;
        EXPECT_EQ(s.completed, c.completed) << c.what;
        EXPECT_EQ(s.endedAtMs, c.ended) << c.what;
        // With two sessions the last one is the break, which began 1500 s after the focus did.
        EXPECT_EQ(s.startedAtMs, c.timer.phaseStartedAtMs.value_or(0) + (c.sessions == 2 ? 1500 * kSec : 0)) << c.what;
    }
}

TEST(FocusEngineStop, ClearsTheTaskAndMakesNoEditOfAStoppedTimer) {
    static const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const FocusTimer bound = pomodoro().copyWith({.runTodoUgid = QStringLiteral("todo-00001")});
    const FocusResult stopped = E::stop(running(bound, Phase::focus, 1, T), T + kMin);
    EXPECT_FALSE(stopped.timer.runTodoUgid.has_value());
    EXPECT_TRUE(stopped.timer.runTodoKnown);
    ASSERT_EQ(stopped.sessions.size(), 1);
    EXPECT_TRUE(v4.match(stopped.sessions.front().sessionUgid).hasMatch());  // a cut phase gets a random id
    // The same timer stopped at the same time gets another id on each call, unlike a phase that
    // ran to its end. Calling stop twice on one record therefore yields two distinct sessions.
    EXPECT_NE(E::stop(running(bound, Phase::focus, 1, T), T + kMin).sessions.front().sessionUgid,
              stopped.sessions.front().sessionUgid);

    // Nothing to stop: the very same record, old stamp included.
    const FocusTimer idle = pomodoro();
    EXPECT_EQ(E::stop(idle, T + kHour).timer, idle);
    // An idle pomodoro at a break goes back to focus round 1 with a new stamp.
    const FocusTimer atBreak = idle.copyWith({.phase = Phase::longBreak, .round = 4}).normalized();
    // The timer is idle, so no time is recorded, yet its phase and round change, and that makes it
    // an edit with a new stamp.
    const FocusResult back = E::stop(atBreak, T + kHour);
    EXPECT_EQ(back.timer.phase, Phase::focus);
    EXPECT_EQ(back.timer.round, 1);
    EXPECT_EQ(back.timer.clientUpdatedAtMs, T + kHour);
    EXPECT_TRUE(back.sessions.isEmpty());
}

TEST(FocusEngineSkip, MovesToTheNextPhaseAndNeverCountsTheSkippedOne) {
    const FocusTimer p = pomodoro();
    const FocusTimer manual = pomodoro({.autoStartBreaks = false});
    // The next phase starts at the moment of the skip, not at the planned end of the skipped one.
    // What had run is still recorded from ten seconds on, so 5 s leaves no session and 60 s leaves
    // one. The paused break ran 1 minute before its pause, so it leaves a session too. A countdown
    // has no next phase and goes back to idle.
    runTable(
        {
            {"running focus, break auto-starts",
             [&] { return running(p, Phase::focus, 1, T); },
             T + kMin,
             {State::running, Phase::shortBreak, 1, T + kMin, 1}},
            {"running focus, break waits",
             [&] { return running(manual, Phase::focus, 1, T); },
             T + kMin,
             {State::idle, Phase::shortBreak, 1, std::nullopt, 1}},
            {"too short for a session",
             [&] { return running(p, Phase::focus, 1, T); },
             T + 5 * kSec,
             {State::running, Phase::shortBreak, 1, T + 5 * kSec, 0}},
            {"idle moves on", [&] { return p; }, T, {State::running, Phase::shortBreak, 1, T, 0}},
            {"paused break",
             [&] { return pausedAt(running(p, Phase::shortBreak, 1, T), T + kMin); },
             T + kHour,
             {State::idle, Phase::focus, 2, std::nullopt, 1}},
            {"countdown is stopped",
             [&] { return running(ofKind(FocusKind::countdown), Phase::focus, 1, T); },
             T + kMin,
             {State::idle, Phase::focus, 1, std::nullopt, 1}},
        },
        &E::skip);
    const FocusResult r = E::skip(running(p, Phase::focus, 1, T), T + kMin);
    ASSERT_EQ(r.sessions.size(), 1);
    EXPECT_FALSE(r.sessions.front().completed);
    EXPECT_EQ(r.sessions.front().elapsedSeconds, 60);
    EXPECT_FALSE(
        E::skip(running(ofKind(FocusKind::countdown), Phase::focus, 1, T), T + kMin).sessions.front().completed);
}

TEST(FocusEngineReset, GoesBackToTheFirstFocusKeepingTheTask) {
    const FocusTimer bound = pomodoro().copyWith({.runTodoUgid = QStringLiteral("todo-00001")});
    // Unlike stop, reset throws the running phase away: a minute has passed, which stop would
    // record as a session, but none is returned here.
    const FocusResult r = E::reset(running(bound, Phase::longBreak, 4, T), T + kMin);
    expectOutcome(r, {State::idle, Phase::focus, 1, std::nullopt, 0}, "reset");
    EXPECT_EQ(r.timer.runTodoUgid, QStringLiteral("todo-00001"));
    EXPECT_EQ(r.timer.phasePlannedSeconds, 1500);
    EXPECT_EQ(r.timer.clientUpdatedAtMs, T + kMin);
    // Already idle at focus round 1, so the record comes back unchanged, with its task and old
    // stamp.
    EXPECT_EQ(E::reset(bound, T + kHour).timer, bound);
}

TEST(FocusEngineUpcoming, ListsFuturePhaseEndsOnly) {
    const FocusTimer p = pomodoro();  // breaks start by themselves, focus does not
    const FocusTimer both = pomodoro({.autoStartFocus = true});
    const FocusTimer countdown = ofKind(FocusKind::countdown);
    const qint64 focusEnd = T + 1500 * kSec;
    const qint64 breakEnd = focusEnd + 300 * kSec;
    using B = FocusBoundary;
    struct Case {
        const char *what;
        FocusTimer timer;
        qint64 now;
        int maximum;
        QList<B> expected;
    };
    // Each boundary holds the end time, the phase and round that end, the phase and round that
    // follow, and whether that next phase starts by itself. A false there closes the list, since a
    // phase that waits has no known end. An end equal to now is left out, in line with advance,
    // which treats it as due. In the past-due row the walk passes 1500 s and 1800 s before it
    // lists its first end.
    const std::vector<Case> cases = {
        {"countdown ahead",
         running(countdown, Phase::focus, 1, T),
         T,
         5,
         {B{T + 600 * kSec, Phase::focus, 1, std::nullopt, std::nullopt, false}}},
        {"countdown in the past", running(countdown, Phase::focus, 1, T), T + kHour, 5, {}},
        {"focus then a break that waits",
         running(p, Phase::focus, 1, T),
         T,
         5,
         {B{focusEnd, Phase::focus, 1, Phase::shortBreak, 1, true},
          B{breakEnd, Phase::shortBreak, 1, Phase::focus, 2, false}}},
        {"capped by the maximum",
         running(p, Phase::focus, 1, T),
         T,
         1,
         {B{focusEnd, Phase::focus, 1, Phase::shortBreak, 1, true}}},
        {"past-due phases are walked, not listed",
         running(both, Phase::focus, 1, T),
         breakEnd + kMin,
         2,
         {B{breakEnd + 1500 * kSec, Phase::focus, 2, Phase::shortBreak, 2, true},
          B{breakEnd + 1800 * kSec, Phase::shortBreak, 2, Phase::focus, 3, true}}},
        {"an end at now is past",
         running(p, Phase::focus, 1, T),
         focusEnd,
         5,
         {B{breakEnd, Phase::shortBreak, 1, Phase::focus, 2, false}}},
        {"paused", pausedAt(running(p, Phase::focus, 1, T), T + kMin), T + kMin, 5, {}},
        {"idle", p, T, 5, {}},
        {"stopwatch", running(ofKind(FocusKind::stopwatch), Phase::focus, 1, T), T, 5, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(E::upcoming(c.timer, c.now, c.maximum), c.expected) << c.what;

    // A walk through a long absence stops after 100 steps.
    EXPECT_TRUE(E::upcoming(running(both, Phase::focus, 1, T), T + 48 * kHour, 10).isEmpty());
    // The limit applies to steps walked, whatever maximum is asked for. From T all 100 lie ahead
    // and are listed; after 48 hours the 100 steps reach only 27 hours, so the list above is empty
    // although the timer is running.
    EXPECT_EQ(E::upcoming(running(both, Phase::focus, 1, T), T, 1000).size(), 100);
}

TEST(FocusEngineClockFaults, ANowBeforeThePhaseStartCountsNothing) {
    const FocusTimer run = running(pomodoro(), Phase::focus, 1, T);
    const qint64 before = T - 3 * kHour;
    EXPECT_EQ(E::elapsedMs(run, before), 0);
    EXPECT_EQ(E::remainingMs(run, before), 1500 * kSec);
    EXPECT_DOUBLE_EQ(E::progress(run, before), 0);
    EXPECT_TRUE(E::advance(run, before).sessions.isEmpty());
    // Elapsed time is held at 0, which is under the ten seconds a session needs, so stop and skip
    // record nothing.
    EXPECT_TRUE(E::stop(run, before).sessions.isEmpty());
    EXPECT_TRUE(E::skip(run, before).sessions.isEmpty());
    const FocusTimer paused = E::pause(run, before).timer;
    EXPECT_GE(*paused.phasePausedAtMs, *paused.phaseStartedAtMs);
    // The pause was moved up to T, so resuming three hours before T would add -3 hours. Since the
    // paused total is subtracted, a negative one would make later elapsed times three hours too
    // long.
    EXPECT_EQ(E::resume(paused, before).timer.phasePausedTotalMs, 0);
}

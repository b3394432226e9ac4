/*
 * Exercises the focus repository and the focus switches against a real preference store, checking
 * both the JSON text that lands under each key and what is read back from it. Most tests follow
 * one path: save through the repository or plant raw text with the fixture's store helper, then
 * load and compare values and captured log lines. Damaged input and failing storage must end in
 * defaults and a log line rather than an exception. The fixture picks its store at each access, so
 * one repository object can move from a working store to a broken one in the middle of a test. The
 * last test runs a second process that rewrites the keys until it is killed, then checks that each
 * key holds one whole round.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "features/focus/focus.repository.h"
#include "features/focus/focus_engine.h"
#include "focus_test_support.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/test_child.h"

using namespace quillory;

namespace {

FocusTimer timerNamed(const char *id, const QString &name, qint64 sortOrder = 0) {
    return FocusTimer::create(QString::fromUtf8(id), name, FocusKind::pomodoro, sortOrder, 1000);
}

// Everything derives from n and elapsed, so a test can rebuild an expected session by repeating
// the call instead of keeping a copy. With n = 4 and the default elapsed of 60, the session starts
// at 4000 ms and ends at 64000 ms.
FocusSession sessionNumbered(qint64 n, qint64 elapsed = 60) {
    FocusSession s;
    s.sessionUgid = QStringLiteral("s-%1").arg(n);
    s.timerUgid = QStringLiteral("timer-0001");
    s.startedAtMs = 1000 * n;
    s.endedAtMs = 1000 * n + elapsed * 1000;
    s.elapsedSeconds = elapsed;
    s.plannedSeconds = 1500;
    s.localDate = QStringLiteral("2024-03-09");
    return s;
}

FocusLabel labelNamed(const char *id, const QString &name) {
    FocusLabel l;
    l.labelUgid = QString::fromUtf8(id);
    l.name = name;
    return l;
}

// Returns the keys in the order the parsed object yields them. The tests compare against lists
// that are not alphabetical, such as "v", "timers", "dirty", "deletes", so they depend on Json
// keeping the order of the text. Text that does not parse throws and fails the calling test.
QStringList memberNames(const QString &text) {
    QStringList out;
    const Json parsed = Json::parse(text.toStdString());
    for (const auto &[key, value] : parsed.items()) out << QString::fromStdString(key);
    return out;
}

class FocusRepositoryTest : public test::AppTest {
protected:
    // From here on every write of the preference file fails (a file stands
    // where its folder should be); values still change in memory.
    void breakTheDisk() {
        QFile blocker(tempRoot() + QStringLiteral("/blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        // The blocker must already exist as a plain file here, since a folder of that name would
        // let the writes succeed.
        brokenDisk.emplace(tempRoot() + QStringLiteral("/blocker/preferences.json"));
    }

    // Empty until breakTheDisk runs. The broken store is a separate one at its own path, so keys a
    // test wrote earlier stay behind in preferences(); tests that need keys on the broken disk
    // store them after breaking it.
    std::optional<test::PreferenceFile> brokenDisk;
    // The newest store: the broken one once the disk broke.
    Preferences &prefs() { return brokenDisk ? brokenDisk->store() : preferences(); }
    QString stored(const char *key) { return prefs().getString(QLatin1String(key)); }
    void store(const char *key, const char *text) { prefs().setString(QLatin1String(key), QString::fromUtf8(text)); }
    // The store the test writes: the broken one once the disk broke.
    FocusRepository::PrefsSource written() {
        // The choice is made inside the lambda on every call, not when the source is built. That
        // is why repo, which is constructed before any test body runs, still follows a later
        // breakTheDisk.
        return [this]() -> Preferences & { return brokenDisk ? brokenDisk->store() : preferences(); };
    }
    FocusRepository repo{written()};
};

}  // namespace

TEST_F(FocusRepositoryTest, AStoreWithoutFocusKeysGivesEveryDefault) {
    // Opened before the first load, because a missing key is a normal state and none of the reads
    // below may log anything.
    test::LogCapture log;
    EXPECT_EQ(repo.loadCache(), FocusCache::empty());
    EXPECT_TRUE(repo.loadPendingSessions().isEmpty());
    EXPECT_TRUE(repo.loadHeldSessions().isEmpty());
    EXPECT_EQ(repo.loadLabels(), FocusLabelCache::empty());
    EXPECT_FALSE(repo.loadKeepScreenOn());
    EXPECT_EQ(repo.loadHistoryClearedBefore(), 0);
    EXPECT_TRUE(repo.loadGoalSlots().isEmpty());
    EXPECT_TRUE(repo.loadGoalReached().isEmpty());
    EXPECT_FALSE(repo.loadTodoTotals().has_value());
    EXPECT_FALSE(repo.loadStats(QStringLiteral("2024-03-04"), QStringLiteral("2024-03-10")).has_value());
    const auto switches = FocusSwitches(preferences()).load();
    EXPECT_EQ(switches.size(), 3);
    // The switches are the exception among the defaults: without a stored value they are on,
    // whereas keep-screen-on is off.
    for (bool on : switches) EXPECT_TRUE(on);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(FocusRepositoryTest, TimerCacheIsWrittenInOrderAndReadBack) {
    FocusCache cache;
    // The list order is deliberately the reverse of the sort order (1 before 0), so a save or load
    // that sorted the timers would fail the checks below. One timer has been started, so running
    // state has to survive the round trip too.
    cache.timers = {timerNamed("timer-0002", QStringLiteral("Second"), 1),
                    FocusEngine::start(timerNamed("timer-0001", QStringLiteral("First")), 5000).timer};
    cache.dirty = {QStringLiteral("timer-0002"), QStringLiteral("timer-0001")};
    cache.deletes = {QStringLiteral("timer-0009")};
    repo.saveCache(cache);

    const QString text = stored(FocusRepository::kCacheKey);
    // The order of the members is part of the check, not just their presence.
    EXPECT_EQ(memberNames(text), (QStringList{"v", "timers", "dirty", "deletes"}));
    const Json json = Json::parse(text.toStdString());
    EXPECT_EQ(json.at("v"), 1);
    EXPECT_EQ(json.at("timers").at(0).dump(), cache.timers.at(0).toJson().dump());
    EXPECT_EQ(json.at("dirty").dump(), R"(["timer-0002","timer-0001"])");
    EXPECT_EQ(repo.loadCache(), cache);
}

TEST_F(FocusRepositoryTest, TimerCacheReadsTolerantly) {
    struct Case {
        const char *text;
        int timers;
        QStringList dirty;
        bool logged;
    };
    // Two levels of damage are told apart. A wrong shape at the top or in a whole member (timers
    // as an object, dirty as null, deletes as a string, cut-off text) discards the entire cache,
    // even its good timers, and logs once. Unfit elements inside a proper list vanish silently: 1
    // and the timer with id "abcde" leave 0 timers and no log line. In dirty, scalars become text
    // and repeats collapse, so [5,"a",true,"a"] reads as 5, a, true.
    const std::vector<Case> cases = {
        {R"({"v":1,"timers":{}})", 0, {}, true},
        {R"({"timers":[1,{"timer_ugid":"abcde"}]})", 0, {}, false},
        {R"({"timers":[{"timer_ugid":"timer-0001"},{"timer_ugid":"timer-0002","state":"running"}],)"
         R"("dirty":[5,"a",true,"a"],"v":"whatever"})",
         2,
         {"5", "a", "true"},
         false},
        {R"({"timers":[{"timer_ugid":"timer-0001"}],"deletes":"timer-0001"})", 0, {}, true},
        {R"({"timers":[{"timer_ugid":"timer-0001"}],"dirty":null})", 0, {}, true},
        {R"([{"timer_ugid":"timer-0001"}])", 0, {}, true},
        {R"({"timers":[)", 0, {}, true},
        {R"({})", 0, {}, false},
        {"", 0, {}, false},
    };
    for (const Case &c : cases) {
        store(FocusRepository::kCacheKey, c.text);
        // Starts after the text is planted, so the count below covers the read alone.
        test::LogCapture log;
        const FocusCache cache = repo.loadCache();
        EXPECT_EQ(cache.timers.size(), c.timers) << c.text;
        EXPECT_EQ(cache.dirty.values(), c.dirty) << c.text;
        EXPECT_EQ(log.starting(QStringLiteral("[Focus] cache read failed: ")).size(), c.logged ? 1 : 0) << c.text;
    }
}

TEST_F(FocusRepositoryTest, PendingQueueKeepsTheNewestFiveThousandAndSaysHowManyWent) {
    QList<FocusSession> sessions;
    // Ascending n puts the oldest session at the front. With 5003 entries against a cap of 5000,
    // numbers 1 to 3 are dropped and number 4 becomes the first one kept.
    for (int n = 1; n <= 5003; ++n) sessions << sessionNumbered(n);
    test::LogCapture log;
    repo.savePendingSessions(sessions);
    EXPECT_EQ(
        log.starting(QStringLiteral("[Focus] pending sessions over the cap of 5000: dropped the 3 oldest")).size(), 1);
    const QList<FocusSession> loaded = repo.loadPendingSessions();
    ASSERT_EQ(loaded.size(), 5000);
    EXPECT_EQ(loaded.front(), sessionNumbered(4));
    EXPECT_EQ(loaded.back(), sessionNumbered(5003));

    // Exactly 5000 sessions still fit the cap, so saving them again must neither trim nor log.
    test::LogCapture quiet;
    repo.savePendingSessions(loaded);
    EXPECT_TRUE(quiet.lines().isEmpty());
}

TEST_F(FocusRepositoryTest, SessionListsReadTolerantly) {
    struct Case {
        const char *key;
        const char *text;
        int sessions;
        const char *failure;  // the logged prefix, or nullptr
    };
    // Elements that are not objects are dropped, but an object is kept even when its content is
    // poor: in the first case 1, "x" and null go, while {"session_ugid":"s-1"} and {} stay, giving
    // 2. A bad label id does not cost the session either. A top level that is not a list, or text
    // that is not JSON, loses the whole list and logs under the name of that list.
    const std::vector<Case> cases = {
        {FocusRepository::kPendingKey, R"([1,"x",null,{"session_ugid":"s-1"},{}])", 2, nullptr},
        {FocusRepository::kPendingKey, R"({"session_ugid":"s-1"})", 0, "[Focus] pending sessions read failed: "},
        {FocusRepository::kHeldKey, R"(oops)", 0, "[Focus] held sessions read failed: "},
        {FocusRepository::kHeldKey, R"([{"session_ugid":"s-1","label_ugid":"bad"}])", 1, nullptr},
    };
    for (const Case &c : cases) {
        store(c.key, c.text);
        test::LogCapture log;
        const bool pending = QLatin1String(c.key) == QLatin1String(FocusRepository::kPendingKey);
        const QList<FocusSession> read = pending ? repo.loadPendingSessions() : repo.loadHeldSessions();
        EXPECT_EQ(read.size(), c.sessions) << c.text;
        // Counts every captured line, so an unexpected message of another kind fails the case as
        // well.
        EXPECT_EQ(log.lines().size(), c.failure ? 1 : 0) << c.text;
        // The count above is a non-fatal check, so the list may be empty here and front() needs
        // the guard.
        if (c.failure && !log.lines().isEmpty()) {
            EXPECT_TRUE(log.lines().front().startsWith(c.failure)) << c.text;
        }
    }
}

TEST_F(FocusRepositoryTest, AnEmptyHeldListRemovesItsKey) {
    repo.saveHeldSessions({sessionNumbered(1), sessionNumbered(2)});
    EXPECT_TRUE(prefs().contains(QLatin1String(FocusRepository::kHeldKey)));
    EXPECT_EQ(repo.loadHeldSessions(), (QList<FocusSession>{sessionNumbered(1), sessionNumbered(2)}));
    // An empty list is stored as no key at all rather than as "[]"; loading then takes the same
    // path as on a fresh store.
    repo.saveHeldSessions({});
    EXPECT_FALSE(prefs().contains(QLatin1String(FocusRepository::kHeldKey)));
    EXPECT_TRUE(repo.loadHeldSessions().isEmpty());
}

TEST_F(FocusRepositoryTest, LabelCacheRoundTripsAndReadsTolerantly) {
    FocusLabelCache labels;
    labels.labels = {labelNamed("label-0002", QStringLiteral("Work")),
                     labelNamed("label-0001", QStringLiteral("Home"))};
    labels.dirty = {QStringLiteral("label-0002")};
    labels.deletes = {QStringLiteral("label-0003")};
    labels.timerLabels = {{QStringLiteral("timer-0001"), QStringLiteral("label-0001")}};
    repo.saveLabels(labels);
    EXPECT_EQ(memberNames(stored(FocusRepository::kLabelsKey)),
              (QStringList{"v", "labels", "dirty", "deletes", "timer_labels"}));
    EXPECT_EQ(repo.loadLabels(), labels);

    // Bad entries are dropped one by one: the label with id "short" and the bare 7 go, and so does
    // the null link. The number 5 is turned into the text "5" and kept, although no label has that
    // id, so links are not checked against the label list on reading.
    store(FocusRepository::kLabelsKey,
          R"({"labels":[{"label_ugid":"label-0001","name":"Home"},{"label_ugid":"short"},7],)"
          R"("timer_labels":{"timer-0001":null,"timer-0002":5,"timer-0003":"label-0001"}})");
    const FocusLabelCache read = repo.loadLabels();
    ASSERT_EQ(read.labels.size(), 1);
    EXPECT_EQ(read.labels.front().name, QStringLiteral("Home"));
    EXPECT_EQ(read.timerLabels, (QMap<QString, QString>{{"timer-0002", "5"}, {"timer-0003", "label-0001"}}));

    store(FocusRepository::kLabelsKey, R"({"labels":[],"timer_labels":["x"]})");
    EXPECT_TRUE(repo.loadLabels().timerLabels.isEmpty());

    // A labels member of the wrong type is treated as a failed read of the whole cache, unlike
    // single bad entries.
    store(FocusRepository::kLabelsKey, R"({"labels":{"label_ugid":"label-0001"}})");
    test::LogCapture log;
    EXPECT_EQ(repo.loadLabels(), FocusLabelCache::empty());
    EXPECT_EQ(log.starting(QStringLiteral("[Focus] labels read failed: ")).size(), 1);
}

TEST_F(FocusRepositoryTest, StatsCacheKeepsTheSixNewestRanges) {
    // Pads the day to two digits, so 3 gives 2024-01-03.
    const auto from = [](int i) { return QStringLiteral("2024-01-%1").arg(i, 2, 10, QLatin1Char('0')); };
    const auto stats = [](int i) { return Json{{"total", i}}; };
    for (int i = 1; i <= 6; ++i) repo.saveStats(from(i), QStringLiteral("2024-02-01"), stats(i));
    // Saving range 1 again makes it the newest: range 2 goes first.
    repo.saveStats(from(1), QStringLiteral("2024-02-01"), stats(11));
    // After range 1 was saved again the order is 2, 3, 4, 5, 6, 1. Range 7 would make seven
    // entries, so the front one, range 2, is dropped.
    repo.saveStats(from(7), QStringLiteral("2024-02-01"), stats(7));
    EXPECT_FALSE(repo.loadStats(from(2), QStringLiteral("2024-02-01")).has_value());
    EXPECT_EQ(repo.loadStats(from(1), QStringLiteral("2024-02-01")), stats(11));
    EXPECT_EQ(repo.loadStats(from(7), QStringLiteral("2024-02-01")), stats(7));
    // Age is recorded by nothing but the position of a member in the stored object, oldest first.
    // Saving an existing range must therefore move it to the end; replacing its value in place
    // would leave range 1 as the next to go.
    EXPECT_EQ(memberNames(stored(FocusRepository::kStatsKey)),
              (QStringList{"2024-01-03|2024-02-01", "2024-01-04|2024-02-01", "2024-01-05|2024-02-01",
                           "2024-01-06|2024-02-01", "2024-01-01|2024-02-01", "2024-01-07|2024-02-01"}));

    // A cached value that is not an object counts as absent, without harming its neighbours.
    store(FocusRepository::kStatsKey, R"({"a|b":[1],"c|d":{"total":2}})");
    EXPECT_FALSE(repo.loadStats(QStringLiteral("a"), QStringLiteral("b")).has_value());
    EXPECT_EQ(repo.loadStats(QStringLiteral("c"), QStringLiteral("d")), (Json{{"total", 2}}));
    // When the stored text is not an object, a save starts over with a new one instead of failing.
    store(FocusRepository::kStatsKey, R"([1,2])");
    repo.saveStats(QStringLiteral("e"), QStringLiteral("f"), stats(3));
    EXPECT_EQ(stored(FocusRepository::kStatsKey), QStringLiteral(R"({"e|f":{"total":3}})"));
}

TEST_F(FocusRepositoryTest, TodoTotalsAndGoalMapsKeepOnlyWellFormedEntries) {
    // Only positive numbers survive, rounded to whole ones: 12.6 becomes 13, while 0, -3, null and
    // the text "7" are left out.
    store(FocusRepository::kTodoTotalsKey, R"({"a":0,"b":12.6,"c":"7","d":-3,"e":null})");
    EXPECT_EQ(repo.loadTodoTotals(), (FocusTodoTotals{{"b", 13}}));
    store(FocusRepository::kTodoTotalsKey, R"([1])");
    // A top level of the wrong type gives no value at all, which callers can tell apart from an
    // empty set of totals.
    EXPECT_FALSE(repo.loadTodoTotals().has_value());
    repo.saveTodoTotals({{"todo-00002", 60}, {"todo-00001", 30}});
    EXPECT_EQ(repo.loadTodoTotals(), (FocusTodoTotals{{"todo-00001", 30}, {"todo-00002", 60}}));

    // Filtering works on both levels: the text under "x" is dropped within its date, and the date
    // 2024-03-10 is dropped because it holds a number instead of an object.
    store(FocusRepository::kGoalReachedKey, R"({"2024-03-09":{"goal":18,"x":"text"},"2024-03-10":4})");
    EXPECT_EQ(repo.loadGoalReached(), (FocusGoalMap{{"2024-03-09", {{"goal", 18}}}}));
    store(FocusRepository::kGoalSlotsKey, R"({"2024-03-09":{"goal":2.5}})");
    // Halves round up here, so 2.5 reads as 3.
    EXPECT_EQ(repo.loadGoalSlots(), (FocusGoalMap{{"2024-03-09", {{"goal", 3}}}}));
    store(FocusRepository::kGoalSlotsKey, R"("2024-03-09")");
    EXPECT_TRUE(repo.loadGoalSlots().isEmpty());

    const FocusGoalMap goals{{"2024-03-11", {{"goal", 5}}}};
    repo.saveGoalSlots(goals);
    repo.saveGoalReached(goals);
    EXPECT_EQ(stored(FocusRepository::kGoalSlotsKey), QStringLiteral(R"({"2024-03-11":{"goal":5}})"));
    EXPECT_EQ(repo.loadGoalSlots(), goals);
    EXPECT_EQ(repo.loadGoalReached(), goals);

    // This value is far above the 32-bit limit of 2147483647, so it comes back intact only if it
    // is stored and read as 64 bits.
    repo.saveHistoryClearedBefore(1'700'000'000'123);
    repo.saveKeepScreenOn(true);
    EXPECT_EQ(repo.loadHistoryClearedBefore(), 1'700'000'000'123);
    EXPECT_TRUE(repo.loadKeepScreenOn());
}

TEST_F(FocusRepositoryTest, ClearAllRemovesTheAccountKeysAndLeavesTheSettings) {
    const QStringList kept = {"focus_alerts_on", "focus_exact_alarms_on", "focus_dnd_on", "focus_minimal_view",
                              "focus_keep_screen_hint_shown"};
    // Pins the number of account keys, so adding or removing one means updating this test on
    // purpose.
    ASSERT_EQ(FocusRepository::accountKeys().size(), 13);
    // Every key gets a value first; otherwise its absence after clearAll would prove nothing.
    for (const QString &key : FocusRepository::accountKeys() + kept) prefs().setString(key, QStringLiteral("1"));
    EXPECT_TRUE(repo.clearAll());
    for (const QString &key : FocusRepository::accountKeys()) EXPECT_FALSE(prefs().contains(key)) << key.toStdString();
    for (const QString &key : kept) EXPECT_TRUE(prefs().contains(key)) << key.toStdString();

    // The timer cache is planted as a control: clearStatsCaches has to remove the other two keys
    // and leave this one.
    store(FocusRepository::kStatsKey, "{}");
    store(FocusRepository::kTodoTotalsKey, "{}");
    store(FocusRepository::kCacheKey, "{}");
    repo.clearStatsCaches();
    EXPECT_FALSE(prefs().contains(QLatin1String(FocusRepository::kStatsKey)));
    EXPECT_FALSE(prefs().contains(QLatin1String(FocusRepository::kTodoTotalsKey)));
    EXPECT_TRUE(prefs().contains(QLatin1String(FocusRepository::kCacheKey)));
}

TEST_F(FocusRepositoryTest, ClearAllGoesOnPastAFailedRemovalAndSaysSo) {
    // Comes before the stores below, so that the three keys live in the broken store's memory and
    // their removal has something to fail on.
    breakTheDisk();
    store(FocusRepository::kCacheKey, "{}");
    store(FocusRepository::kPendingKey, "[]");
    store(FocusRepository::kGoalReachedKey, "{}");
    test::LogCapture log;
    EXPECT_FALSE(repo.clearAll());
    // Three keys are reported out of all the account keys, because removing a key that is not
    // there counts as no failure. Seeing the later ones listed shows that the first failure did
    // not end the loop.
    EXPECT_EQ(log.starting(QStringLiteral("[Focus] clear failed: ")),
              (QStringList{"[Focus] clear failed: focus_cache_v1", "[Focus] clear failed: focus_pending_sessions_v1",
                           "[Focus] clear failed: focus_goal_reached_v1"}));
    // Nothing of the old account is handed on in this run.
    EXPECT_TRUE(repo.loadPendingSessions().isEmpty());
}

TEST_F(FocusRepositoryTest, WriteFailuresAreLoggedAndNeverThrow) {
    breakTheDisk();
    struct Case {
        const char *failure;
        std::function<void()> save;
    };
    // The order matters for the two held-session cases: the first leaves its key in memory, so the
    // empty list that follows has a key to remove. That removal reports under the same prefix as a
    // write.
    const std::vector<Case> cases = {
        {"[Focus] cache write failed: ", [&] { repo.saveCache(FocusCache::empty()); }},
        {"[Focus] pending sessions write failed: ", [&] { repo.savePendingSessions({sessionNumbered(1)}); }},
        {"[Focus] held sessions write failed: ", [&] { repo.saveHeldSessions({sessionNumbered(1)}); }},
        {"[Focus] held sessions write failed: ", [&] { repo.saveHeldSessions({}); }},
        {"[Focus] labels write failed: ", [&] { repo.saveLabels(FocusLabelCache::empty()); }},
        {"[Focus] stats write failed: ", [&] { repo.saveStats("a", "b", Json::object()); }},
        {"[Focus] task totals write failed: ",
         [&] {
             repo.saveTodoTotals({{"todo-00001", 1}});
         }},
        {"[Focus] goal slots write failed: ",
         [&] {
             repo.saveGoalSlots({{"2024-03-09", {{"goal", 1}}}});
         }},
        {"[Focus] goal reached write failed: ",
         [&] {
             repo.saveGoalReached({{"2024-03-09", {{"goal", 1}}}});
         }},
    };
    for (const Case &c : cases) {
        test::LogCapture log;
        EXPECT_NO_THROW(c.save());
        // Filtered by prefix, so lines logged by other components about the same failure do not
        // disturb the count of one.
        const QStringList ours = log.starting(QStringLiteral("[Focus]"));
        ASSERT_EQ(ours.size(), 1) << c.failure;
        EXPECT_TRUE(ours.front().startsWith(QLatin1String(c.failure))) << ours.front().toStdString();
    }
    // These three calls meet the same broken disk, yet add no line under the repository's own
    // prefix.
    test::LogCapture quiet;
    repo.saveKeepScreenOn(true);
    repo.saveHistoryClearedBefore(5);
    repo.clearStatsCaches();
    EXPECT_TRUE(quiet.starting(QStringLiteral("[Focus]")).isEmpty());
}

TEST_F(FocusRepositoryTest, AnUnavailableStoreBehavesAsAnEmptyOne) {
    // The source throws each time it is asked for the store, which is a different failure from a
    // store that cannot write.
    const FocusRepository broken([]() -> Preferences & { throw std::runtime_error("store gone"); });
    store(FocusRepository::kCacheKey, R"({"timers":[{"timer_ugid":"timer-0001"}]})");
    test::LogCapture log;
    EXPECT_EQ(broken.loadCache(), FocusCache::empty());
    EXPECT_TRUE(broken.loadPendingSessions().isEmpty());
    EXPECT_EQ(broken.loadHistoryClearedBefore(), 0);
    EXPECT_FALSE(broken.loadTodoTotals().has_value());
    EXPECT_NO_THROW(broken.saveCache(FocusCache::empty()));
    EXPECT_NO_THROW(broken.saveStats("a", "b", Json::object()));
    EXPECT_FALSE(broken.clearAll());
    EXPECT_EQ(log.starting(QStringLiteral("[Focus] prefs unavailable: store gone")).size(), log.lines().size());
    // One line for each of the seven calls above. clearAll therefore asks for the store once and
    // gives up, instead of failing again for every key.
    EXPECT_EQ(log.lines().size(), 7);
    EXPECT_EQ(repo.loadCache().timers.size(), 1);  // the store itself was never touched
}

TEST_F(FocusRepositoryTest, SwitchesDefaultOnAndEveryChangeRaisesTheRevision) {
    FocusSwitches switches(written());
    // Later checks are relative to this value, so they do not depend on where the counter starts.
    const int before = switches.revision().value();
    switches.set(FocusPermission::exactAlarms, false);
    EXPECT_EQ(switches.revision().value(), before + 1);
    // Read with a default of true, so a false can come only from a stored value.
    EXPECT_FALSE(prefs().getBool(QStringLiteral("focus_exact_alarms_on"), true));
    const auto read = switches.load();
    EXPECT_TRUE(read.value(FocusPermission::notifications));
    EXPECT_FALSE(read.value(FocusPermission::exactAlarms));
    EXPECT_TRUE(read.value(FocusPermission::doNotDisturb));

    breakTheDisk();
    test::LogCapture log;
    switches.set(FocusPermission::doNotDisturb, false);
    // The revision rises even though the save failed, so whoever watches it still learns of the
    // change, which is held in memory.
    EXPECT_EQ(switches.revision().value(), before + 2);
    EXPECT_EQ(log.starting(QStringLiteral("[FocusPermissions] switch save failed: ")).size(), 1);

    FocusSwitches unreachable([]() -> Preferences & { throw std::runtime_error("store gone"); });
    const auto fallback = unreachable.load();
    EXPECT_EQ(fallback.size(), 3);
    for (bool on : fallback) EXPECT_TRUE(on);
    // Counted before set runs, so the single line belongs to load.
    EXPECT_EQ(log.starting(QStringLiteral("[FocusPermissions] prefs unavailable: store gone")).size(), 1);
    unreachable.set(FocusPermission::notifications, false);
    EXPECT_EQ(unreachable.revision().value(), 1);
}

namespace {

constexpr const char *kWriterVariable = "QUILLORY_FOCUS_WRITER_PREFS";

// The rounds a writer completed in full before it was killed, one per line.
qint64 lastRound(const QByteArray &output) {
    // Text that is not a number converts to 0 and so cannot raise the result. An output without
    // any finished round gives 0.
    qint64 last = 0;
    for (const QByteArray &line : output.split('\n'))
        if (!line.isEmpty()) last = std::max(last, line.toLongLong());
    return last;
}

// Writes the focus keys over and over, round n holding n in each of them.
[[noreturn]] void writeForever(const QString &path) {
    const test::PreferenceFile preferences(path);
    const FocusRepository repo(preferences.store());
    // Each key carries n in a form the parent can read back, and the saves always run in the same
    // order. A kill can therefore leave the earlier keys one round ahead of the later ones.
    for (qint64 n = 1;; ++n) {
        FocusCache cache;
        // The round is stored twice, in the name and in the sort order, so the parent can detect a
        // value mixed from two rounds. The sort order equals n as long as n stays below a million.
        cache.timers = {timerNamed("timer-0001", QStringLiteral("round %1").arg(n), n % 1'000'000)};
        cache.dirty = {QStringLiteral("timer-0001")};
        repo.saveCache(cache);
        QList<FocusSession> sessions;
        // The length changes with the round, n % 7 + 1 sessions: round 20 writes seven, numbered
        // 200 to 206, and round 21 writes one. Since i stays below 10, numbers never repeat
        // between rounds.
        for (int i = 0; i <= n % 7; ++i) sessions << sessionNumbered(n * 10 + i, n);
        repo.savePendingSessions(sessions);
        repo.saveLabels(FocusLabelCache::empty().copyWith(
            {.labels = QList<FocusLabel>{labelNamed("label-0001", QString::number(n))}}));
        repo.saveHistoryClearedBefore(n);
        repo.saveGoalReached({{"2024-03-09", {{"goal", n}}}});
        // Printed after the last save, so a number in the output means that all keys of that round
        // were written.
        std::printf("%lld\n", static_cast<long long>(n));
        // Output to a pipe is normally buffered; without the flush, finished rounds would be lost
        // in the kill and the parent would expect values that are too old.
        std::fflush(stdout);
    }
}

}  // namespace

TEST_F(FocusRepositoryTest, AWriterKilledMidWriteLeavesEachKeyOldOrNew) {
    // The child process runs this same test body, finds its role set and never gets past this
    // line. The parent finds no role and goes on.
    if (const auto path = test::TestChild::role(kWriterVariable)) writeForever(QString::fromLocal8Bit(*path));

    const QString path = tempRoot() + QStringLiteral("/killed/preferences.json");
    test::TestChild writer(kWriterVariable, path.toLocal8Bit());
    ASSERT_TRUE(writer.started());
    // At least one round, best twenty, so the kill lands mid-write.
    writer.waitForOutput("\n20\n");
    // One finished round is enough for a slow machine. It also guarantees that every key exists,
    // which the checks below rely on.
    ASSERT_GE(lastRound(writer.output()), 1) << "the writer never finished a round";
    writer.kill();
    const QByteArray &output = writer.output();
    // Computed again after the kill, because the writer may have finished more rounds since the
    // wait ended.
    const qint64 done = lastRound(output);

    // Like the next start: the file read afresh.
    const test::PreferenceFile stored(path);
    // Hides the fixture's repo, so the loads below read the killed writer's file and not the
    // fixture's store.
    const FocusRepository repo(stored.store());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unreadable")));
    // The kill lands during round done + 1 or before its number was printed. With done = 20, the
    // timer cache may already hold 21 while the goals still hold 20, so each key is judged on its
    // own.
    const auto oldOrNew = [&](qint64 n) { return n == done || n == done + 1; };
    test::LogCapture log;
    FocusCache cache;
    QList<FocusSession> pending;
    FocusLabelCache labels;
    ASSERT_NO_THROW({
        cache = repo.loadCache();
        pending = repo.loadPendingSessions();
        labels = repo.loadLabels();
    });
    ASSERT_EQ(cache.timers.size(), 1);
    // The sort order carries the round number; the name must agree with it.
    const qint64 cacheRound = cache.timers.front().sortOrder;
    EXPECT_TRUE(oldOrNew(cacheRound)) << cacheRound << " after " << done;
    EXPECT_EQ(cache.timers.front().name, QStringLiteral("round %1").arg(cacheRound));
    ASSERT_FALSE(pending.isEmpty());
    const qint64 pendingRound = pending.front().elapsedSeconds;
    EXPECT_TRUE(oldOrNew(pendingRound)) << pendingRound << " after " << done;
    // Ties the length of the list to the round found in its first entry, so a list cut short or
    // left over from another round is noticed.
    EXPECT_EQ(pending.size(), pendingRound % 7 + 1);
    for (const FocusSession &s : pending) EXPECT_EQ(s.elapsedSeconds, pendingRound);
    ASSERT_EQ(labels.labels.size(), 1);
    EXPECT_TRUE(oldOrNew(labels.labels.front().name.toLongLong()));
    const qint64 cleared = repo.loadHistoryClearedBefore();
    EXPECT_TRUE(oldOrNew(cleared)) << cleared << " after " << done;
    // A missing date or goal would read as 0, which cannot pass because done is at least 1.
    const qint64 goal = repo.loadGoalReached().value("2024-03-09").value("goal");
    EXPECT_TRUE(oldOrNew(goal)) << goal << " after " << done;
    // Checked last, so it covers every load above: a key that was unreadable and fell back to its
    // default would have left a line.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

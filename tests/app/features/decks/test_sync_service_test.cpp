// The queue of test answers and finishes, on a manual clock with a scripted
// server and an in-memory store.
#include <QCoreApplication>
#include <deque>
#include <variant>

#include "app/services/database_fixture.h"
#include "features/decks/test_sync.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// The manual clock is moved to this reading before a fixture test starts. It does not fit a 32-bit
// int, so times in these tests are kept as qint64.
constexpr qint64 kStartMs = 1'800'000'000'000;

// Built without a status code, unlike status(): only the message tells the queue what kind of
// failure it was.
ApiException timedOut() {
    return ApiException(QString::fromLatin1(api_messages::kTimedOut));
}
// The message matters as well as the code. A 400 with "No token provided!" leaves an answer
// pending and uncounted, while a 404 with the default text removes it.
ApiException status(int code, const char *message = "Simulated failure") {
    return ApiException(QString::fromLatin1(message), code);
}

// Rows in memory, with the table's rules (ids in order, duplicates ignored).
class MemoryStore : public TestActionStore {
public:
    // Held through a shared pointer so that it outlives the queue and its store. A new MemoryStore
    // over the same Rows finds what the last one wrote, as after a restart.
    struct Rows {
        QList<QVariantMap> rows;
        qint64 nextId = 1;
        // Only insert() looks at this; update() and remove() go on working while it is set.
        bool failInserts = false;
        // While set and not fired, every operation waits for it.
        std::shared_ptr<AsyncEvent> gate;
    };
    explicit MemoryStore(std::shared_ptr<Rows> rows) : _rows(std::move(rows)) {}

    QCoro::Task<QList<QVariantMap>> loadAll() override {
        // The local copy is what co_return gives away, so the shared rows stay whole.
        QList<QVariantMap> rows = _rows->rows;
        co_return rows;
    }
    // The gate comes first, so failInserts and the duplicate check see the rows as they are after
    // the wait. A repeated action_id returns quietly and uses up no id: inserting "a1" twice
    // leaves one row with id 1, and nextId at 2.
    QCoro::Task<void> insert(QVariantMap row) override {
        co_await pass();
        if (_rows->failInserts) throw std::runtime_error("disk full");
        for (const auto &r : _rows->rows)
            if (r.value("action_id") == row.value("action_id")) co_return;
        row.insert("id", _rows->nextId++);
        _rows->rows.append(row);
    }
    // Returns the number of rows changed, 1 or 0. The 0 is how a caller can learn that the row was
    // never stored, the case in AFailedInsertIsMadeGoodByTheNextStateSave.
    QCoro::Task<int> update(QString actionId, QVariantMap columns) override {
        co_await pass();
        for (auto &r : _rows->rows)
            if (r.value("action_id").toString() == actionId) {
                // Merges the given columns into the row, so those not named, such as card_ugid,
                // keep their values.
                for (auto it = columns.begin(); it != columns.end(); ++it) r.insert(it.key(), it.value());
                co_return 1;
            }
        co_return 0;
    }
    QCoro::Task<void> remove(QString actionId) override {
        co_await pass();
        _rows->rows.removeIf([&](const QVariantMap &r) { return r.value("action_id").toString() == actionId; });
        co_return;
    }

private:
    // Takes its own reference to the gate, so the event lives through the wait even if Rows::gate
    // is replaced meanwhile. A gate that has already fired is passed at once, because its signal
    // has been and gone.
    QCoro::Task<void> pass() {
        const std::shared_ptr<AsyncEvent> gate = _rows->gate;
        if (gate && !gate->isFired())
            co_await waitForSignal(gate.get(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    }
    std::shared_ptr<Rows> _rows;
};

// Answers each call with the next scripted result of its kind (success when
// none is left) and records the calls with the time they were made.
class ScriptedTransport : public TestSyncTransport {
public:
    using Result = std::variant<std::monostate, ApiException, Json, TestBoxState, QSet<QString>>;
    // Shared with the test, so it survives make(). Results that one case leaves unused would be
    // handed to the next case.
    struct Script {
        // One queue per kind of call: a test scripts the order within a kind, not between kinds.
        std::deque<Result> answers, finishes, states, opens;
        QStringList calls;
        // times[i] belongs to calls[i] only while neither list is cleared on its own. Tests that
        // compare times therefore leave calls alone.
        QList<qint64> times;
        Clock *clock = nullptr;
        // Runs inside the call, before its result is taken, so it sees the stored rows as they
        // stand when the request goes out.
        std::function<void(const QString &)> onCall;
        TestBoxState state{QStringLiteral("Update"), QStringLiteral("t0")};
        // The default report has a carry count of 3 against a position count of 1. With the order
        // turned round, as 1 against 2, the queue gives its waiter no report.
        Json report = Json::parse(R"([{"countCarryTempOne": 3, "countPositionOne": 1}, {"updateCount": 0}])");
    };
    explicit ScriptedTransport(std::shared_ptr<Script> script) : _s(std::move(script)) {}

    // The recorded text starts with the op, as in "know b1 c1". The unnamed bool is not recorded,
    // so a test of the night flag has to read is_night from the row.
    QCoro::Task<void> sendAnswer(QString box, QString card, bool, QString op) override {
        note(op + " " + box + " " + card);
        const Result r = next(_s->answers);
        if (auto *e = std::get_if<ApiException>(&r)) throw *e;
        co_return;
    }
    QCoro::Task<Json> finish(QString box) override {
        note("finish " + box);
        const Result r = next(_s->finishes);
        if (auto *e = std::get_if<ApiException>(&r)) throw *e;
        if (auto *j = std::get_if<Json>(&r)) co_return *j;
        Json report = _s->report;  // a copy: co_return would move the member out
        co_return report;
    }
    QCoro::Task<TestBoxState> boxState(QString box) override {
        note("state " + box);
        const Result r = next(_s->states);
        if (auto *e = std::get_if<ApiException>(&r)) throw *e;
        if (auto *st = std::get_if<TestBoxState>(&r)) co_return *st;
        TestBoxState state = _s->state;
        co_return state;
    }
    // With nothing scripted the set is empty, meaning that no card is open. The queue then takes
    // an uncertain answer as recorded and does not send it again.
    QCoro::Task<QSet<QString>> openCardUgids(QString box) override {
        note("open " + box);
        const Result r = next(_s->opens);
        if (auto *e = std::get_if<ApiException>(&r)) throw *e;
        if (auto *o = std::get_if<QSet<QString>>(&r)) co_return *o;
        co_return QSet<QString>();
    }

private:
    void note(const QString &call) {
        _s->calls.append(call);
        // Without a clock a 0 is added, so that both lists keep the same length.
        _s->times.append(_s->clock ? _s->clock->nowMs() : 0);
        if (_s->onCall) _s->onCall(call);
    }
    // Uses up one scripted result per call. An empty queue gives the empty alternative, which
    // callers treat as success.
    static Result next(std::deque<Result> &results) {
        if (results.empty()) return std::monostate{};
        Result r = results.front();
        results.pop_front();
        return r;
    }
    std::shared_ptr<Script> _s;
};

// Joins a queue to a script and rows that the test can inspect and change at any time. A typical
// test scripts results, records actions through answer(), moves the clock with advance(), then
// compares script->calls, states() and the rows. The two records are separate: states() shows the
// queue's memory, rows what was stored.
class TestSyncTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        clock().advance(0);
        // jump() takes a distance, not a target, so the present reading is subtracted to land
        // exactly on kStartMs.
        clock().jump(kStartMs - clock().nowMs());
        // Must be set before the first request, or that request would be noted at time 0.
        script->clock = &clock();
        make();
    }
    void TearDown() override {
        // The queue's callbacks read token, online and the counters, which are declared after it
        // and so would be destroyed before it. Ending it here also keeps it from outliving the
        // test's clock.
        queue.reset();
        AppTest::TearDown();
    }
    // Builds a fresh queue over the same script and rows. The old one goes first, so two queues
    // never work on the same rows. Nothing else is cleared: a test that wants an empty start must
    // clear rows and calls itself, before calling this.
    void make() {
        queue.reset();
        TestSyncService::Seams seams;
        // Reads the member at call time, so a test can switch accounts under a running queue.
        seams.token = [this] { return token; };
        seams.isOwner = [this]() -> QCoro::Task<bool> { co_return owner; };
        // The owner is the text before the first dot: "acct1.token" belongs to "acct1", and
        // "acct2.token" to someone else.
        seams.ownerOf = [](const QString &t) -> std::optional<QString> { return t.section('.', 0, 0); };
        queue = std::make_unique<TestSyncService>(clock(), std::make_unique<ScriptedTransport>(script),
                                                  std::make_unique<MemoryStore>(rows), seams);
        queue->isOnline = [this] { return online; };
        queue->onFinishResolved = [this] { ++finishesResolved; };
        queue->checkConnection = [this] { ++connectionChecks; };
    }
    // Lets started coroutines run on without asking the manual clock to move, so a back-off or a
    // check window is not crossed here. Use advance() for that.
    void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        settleStartedWork(std::chrono::milliseconds(50));
    }
    void answer(const QString &card, bool know = true, const QString &box = "b1") {
        // The two bools stand side by side: the night flag first, here false, then whether the
        // card was known.
        queue->recordAnswer(box, card, false, know, "s1");
        settle();
    }
    // One text per queued action, in queue order, such as "know:c1:uncertain". A finish has no
    // card and shows a dash: "finish:-:uncertain".
    QStringList states() const {
        QStringList out;
        for (const auto &a : queue->queued()) out << a.op + ":" + a.cardUgid.value_or("-") + ":" + a.state;
        return out;
    }
    // Gives an empty map when there is no such row; its values then read as 0 or empty text.
    QVariantMap row(const QString &actionId) const {
        for (const auto &r : rows->rows)
            if (r.value("action_id").toString() == actionId) return r;
        return {};
    }
    // Advances to the queue's timer and lets what it starts run.
    void advance(qint64 ms) {
        clock().advance(ms);
        settle();
    }

    std::shared_ptr<ScriptedTransport::Script> script = std::make_shared<ScriptedTransport::Script>();
    std::shared_ptr<MemoryStore::Rows> rows = std::make_shared<MemoryStore::Rows>();
    std::unique_ptr<TestSyncService> queue;
    QString token = QStringLiteral("acct1.token");
    bool owner = true;
    bool online = true;
    int finishesResolved = 0;
    int connectionChecks = 0;
};

TEST(TestActionRow, ReadsRowsAsTheTableKeepsThem) {
    TestAction finish;
    finish.op = "finish";
    finish.actionId = "f1";
    finish.sessionId = "s";
    finish.boxUgid = "b";
    finish.createdAt = 5;
    finish.meta = Json::parse(R"({"hadAnswers": false, "know": 0, "dontKnow": 0})");
    // Compared as text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(finish.toRow().value("meta").toString(), R"({"hadAnswers":false,"know":0,"dontKnow":0})");
    TestAction answer;
    answer.op = "know";
    answer.actionId = "a1";
    answer.boxUgid = "b";
    answer.cardUgid = "c";
    // An empty meta is stored as null, not as "{}".
    EXPECT_TRUE(answer.toRow().value("meta").isNull());
    EXPECT_TRUE(answer.toRow().value("uncertain_since").isNull());
    // These are the columns that change while an action waits. Identity columns such as op and
    // box_ugid are not among them, so saving a state cannot alter them. The list is alphabetical
    // because QVariantMap sorts its keys.
    EXPECT_EQ(answer.stateRow().keys(), (QStringList{"attempts", "meta", "next_try_at", "state", "uncertain_since"}));
    const TestAction back = TestAction::fromRow(finish.toRow());
    EXPECT_EQ(back.meta, finish.meta);
    EXPECT_FALSE(back.cardUgid);

    // Some columns are null and others, such as is_night and meta, are missing altogether. Both
    // must read as defaults.
    const QVariantMap base = {{"op", "know"},
                              {"action_id", "a"},
                              {"box_ugid", "b"},
                              {"state", "pending"},
                              {"session_id", QVariant()},
                              {"attempts", QVariant()},
                              {"next_try_at", QVariant()},
                              {"created_at", QVariant()}};
    const TestAction plain = TestAction::fromRow(base);
    EXPECT_EQ(plain.sessionId, "");
    EXPECT_EQ(plain.attempts, 0);
    EXPECT_EQ(plain.nextTryAt, 0);
    EXPECT_EQ(plain.createdAt, 0);
    EXPECT_FALSE(plain.isNight);

    // The cases split into odd values that are tolerated and rows that are refused. An is_night of
    // 2 reads as false and the unknown state "sent" as pending, but a meta that is a list or
    // broken text throws. Refused rows have no check function, so it must not be called for them.
    const struct {
        const char *column;
        QVariant value;
        bool readable;
        std::function<bool(const TestAction &)> check;
    } cases[] = {
        {"is_night", 1, true, [](const TestAction &a) { return a.isNight; }},
        {"is_night", 2, true, [](const TestAction &a) { return !a.isNight; }},
        {"state", "uncertain", true, [](const TestAction &a) { return a.isUncertain(); }},
        {"state", "sent", true, [](const TestAction &a) { return a.state == "pending"; }},
        {"uncertain_since", 7, true, [](const TestAction &a) { return a.uncertainSince == 7; }},
        {"meta", "", true, [](const TestAction &a) { return a.meta.empty(); }},
        {"meta", "[1]", false, {}},
        {"meta", "{nope", false, {}},
        {"op", 3, false, {}},
        {"action_id", QVariant(), false, {}},
    };
    for (const auto &c : cases) {
        QVariantMap r = base;
        r.insert(c.column, c.value);
        if (c.readable) {
            EXPECT_TRUE(c.check(TestAction::fromRow(r))) << c.column << " " << c.value.toString().toStdString();
        } else {
            // The exception is what marks a row as unreadable; the load test at the end stores
            // such a row among readable ones.
            EXPECT_THROW(TestAction::fromRow(r), std::runtime_error) << c.column;
        }
    }
}

// Three groups: an acknowledgement or a definite refusal removes the answer; a time-out, 429 or
// 500 keeps it as uncertain, with one attempt and a timer; a sign-in refusal keeps it pending,
// with no attempt counted and no timer.
TEST_F(TestSyncTest, AnAnswerLeavesTheQueueByEachOutcome) {
    const struct {
        const char *name;
        std::optional<ApiException> error;
        QStringList left;
        int attempts;
        bool timerArmed;
    } cases[] = {
        {"acked", std::nullopt, {}, 0, false},
        {"rejected 404", status(404), {}, 0, false},
        {"rejected 422", status(422), {}, 0, false},
        {"time-out", timedOut(), {"know:c1:uncertain"}, 1, true},
        {"429", status(429), {"know:c1:uncertain"}, 1, true},
        {"500", status(500), {"know:c1:uncertain"}, 1, true},
        {"no token", status(400, "No token provided!"), {"know:c1:pending"}, 0, false},
        {"inactive device", status(400, "Device is not active!"), {"know:c1:pending"}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // make() keeps the rows, so without this a case that leaves its answer queued would pass
        // it on to the next one.
        rows->rows.clear();
        script->calls.clear();
        make();
        if (c.error) script->answers.push_back(*c.error);
        answer("c1");
        EXPECT_EQ(script->calls, QStringList{"know b1 c1"});
        EXPECT_EQ(states(), c.left);
        EXPECT_EQ(rows->rows.size(), c.left.size());
        if (!c.left.isEmpty()) {
            const auto a = queue->queued().first();
            EXPECT_EQ(a.attempts, c.attempts);
            EXPECT_EQ(row(a.actionId).value("attempts").toInt(), c.attempts);
            if (a.isUncertain()) {
                // Exact equality works because the clock has not moved since the request.
                EXPECT_EQ(a.nextTryAt, clock().nowMs() + TestSyncService::kAnswerWindowMs);
            }
        }
        EXPECT_EQ(queue->isTimerArmed(), c.timerArmed);
        EXPECT_EQ(queue->answerCounts().pending, c.left.size());
    }
}

// Looks at the rows from inside the request. If the mark were stored only afterwards, a crash
// during the request would leave a row that looks as if it had never been sent.
TEST_F(TestSyncTest, TheInFlightMarkIsStoredBeforeEachRequest) {
    QStringList seen;
    script->onCall = [&](const QString &call) {
        for (const auto &r : rows->rows)
            seen << call + " " + r.value("op").toString() + ":" + r.value("state").toString() + ":" +
                        r.value("attempts").toString();
    };
    // The time-out keeps the row in the store, so is_night can still be read below.
    script->answers.push_back(timedOut());
    queue->recordAnswer("b1", "c1", true, false, "s1");
    settle();
    EXPECT_EQ(seen, QStringList{"dontknow b1 c1 dontknow:uncertain:1"});
    EXPECT_EQ(rows->rows[0].value("is_night").toInt(), 1);

    seen.clear();
    rows->rows.clear();
    make();
    script->onCall = [&](const QString &call) {
        for (const auto &r : rows->rows)
            seen << call + " " + r.value("state").toString() + " " + r.value("meta").toString();
    };
    queue->enqueueFinish("b1", "s1", 1, 0);
    settle();
    ASSERT_EQ(seen.size(), 2);
    // The pre-check goes out while the finish is still pending. What it learns is then stored in
    // meta together with the uncertain mark, before the finish itself is sent.
    EXPECT_EQ(seen[0], R"(state b1 pending {"hadAnswers":true,"know":1,"dontKnow":0})");
    EXPECT_EQ(seen[1], R"(finish b1 uncertain {"hadAnswers":true,"know":1,"dontKnow":0,"checked":true,)"
                       R"("tlfBefore":"t0","levelBefore":"Update"})");
}

// Times count from the first request. c1 times out at 0, c2 goes at 1000, and the check of c1
// comes exactly at kAnswerWindowMs, not a millisecond sooner.
TEST_F(TestSyncTest, AnUncertainAnswerIsCheckedBeforeItIsSentAgain) {
    for (const bool stillOpen : {true, false}) {
        SCOPED_TRACE(stillOpen ? "card still open" : "card recorded");
        rows->rows.clear();
        script->calls.clear();
        make();
        script->answers.push_back(timedOut());
        // Scripted only for the open case. Otherwise the default empty set says that c1 was
        // recorded.
        if (stillOpen) script->opens.push_back(QSet<QString>{"c1"});
        answer("c1");
        answer("c2");  // waits out the deck's 1 s back-off
        EXPECT_EQ(script->calls, QStringList{"know b1 c1"});
        advance(1000);
        EXPECT_EQ(script->calls, (QStringList{"know b1 c1", "know b1 c2"}));
        // 1000 ms have already passed, so this stops 1 ms short of the window's end.
        advance(TestSyncService::kAnswerWindowMs - 1000 - 1);
        EXPECT_EQ(script->calls.size(), 2);
        advance(1);
        QStringList expected{"know b1 c1", "know b1 c2", "open b1"};
        if (stillOpen) expected << "know b1 c1";
        EXPECT_EQ(script->calls, expected);
        EXPECT_TRUE(queue->queued().isEmpty());
        EXPECT_TRUE(rows->rows.isEmpty());
    }
}

// The eight requests go out at 0, 1, 3, 7, 15, 31, 61 and 91 seconds: the gap doubles up to 16 s,
// and the next step is held at 30 s instead of 32 s.
TEST_F(TestSyncTest, BackOffDoublesToThirtySecondsAndOneDefiniteResultResetsIt) {
    for (int i = 0; i < 8; ++i) {
        script->answers.push_back(timedOut());
        queue->recordAnswer("b1", "c" + QString::number(i), false, true, "s1");
    }
    settle();
    // Pending answers go before the checks.
    for (int i = 0; i < 7; ++i) advance(clock().nextDue() - clock().nowMs());
    ASSERT_EQ(script->times.size(), 8);
    QList<qint64> gaps;
    for (int i = 1; i < 8; ++i) gaps << script->times[i] - script->times[i - 1];
    EXPECT_EQ(gaps, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));

    // The check answers: the next failure waits 1 s again.
    script->opens.push_back(QSet<QString>{"c7"});
    // A single "open" call settles all eight uncertain answers: c0 to c6 are not in the set and
    // leave the queue, while c7 is sent again and times out once more.
    script->answers.push_back(timedOut());
    advance(clock().nextDue() - clock().nowMs());
    ASSERT_EQ(script->calls.mid(8), (QStringList{"open b1", "know b1 c7"}));
    EXPECT_EQ(states(), QStringList{"know:c7:uncertain"});
    const qint64 failedAt = script->times.last();
    answer("c9");
    advance(clock().nextDue() - clock().nowMs());
    EXPECT_EQ(script->calls.last(), "know b1 c9");
    // Without the reset, this gap would still be 30 s.
    EXPECT_EQ(script->times.last() - failedAt, 1000);
}

// A case lists what the pre-check and the finish return, which calls follow, whether the finish
// stays queued and whether its waiter gets a report. Without a scripted state or reply, the
// script's defaults apply: level "Update" and a good report.
TEST_F(TestSyncTest, FinishesLeaveTheQueueByEachOutcome) {
    const Json already = Json::parse(R"([{"countCarryTempOne": 0, "countPositionOne": 0, "alreadyFinished": true}])");
    const Json inverted = Json::parse(R"([{"countCarryTempOne": 1, "countPositionOne": 2}])");
    const struct {
        const char *name;
        int know;
        std::optional<TestBoxState> state;
        std::optional<ScriptedTransport::Result> reply;
        QStringList calls;
        bool left;
        bool report;
    } cases[] = {
        {"confirmed", 2, TestBoxState{"Update", "t0"}, std::nullopt, {"state b1", "finish b1"}, false, true},
        {"continue", 2, TestBoxState{"Continue", "t0"}, std::nullopt, {"state b1", "finish b1"}, false, true},
        {"no test open", 2, TestBoxState{"Start", "t0"}, std::nullopt, {"state b1"}, false, false},
        {"no answers, level Start",
         0,
         TestBoxState{"Start", "t0"},
         std::nullopt,
         {"state b1", "finish b1"},
         false,
         true},
        {"level absent", 2, TestBoxState{std::nullopt, "t0"}, std::nullopt, {"state b1", "finish b1"}, false, true},
        {"level Study", 2, TestBoxState{"Study", "t0"}, Json(already), {"state b1", "finish b1"}, false, false},
        {"already finished", 2, std::nullopt, Json(already), {"state b1", "finish b1"}, false, false},
        {"counts inverted", 2, std::nullopt, Json(inverted), {"state b1", "finish b1"}, false, false},
        {"empty data", 2, std::nullopt, Json::array(), {"state b1", "finish b1"}, false, false},
        {"refused", 2, std::nullopt, status(404), {"state b1", "finish b1"}, false, false},
        {"time-out", 2, std::nullopt, timedOut(), {"state b1", "finish b1"}, true, false},
        {"deck gone", 2, std::nullopt, std::nullopt, {"state b1"}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rows->rows.clear();
        script->calls.clear();
        finishesResolved = 0;
        make();
        if (c.state) script->states.push_back(*c.state);
        // The state column can hold only a box state, so the error for this case is scripted by
        // its name.
        if (std::string(c.name) == "deck gone") script->states.push_back(status(404, "Box not found!"));
        if (c.reply) script->finishes.push_back(*c.reply);
        // A know of 2 goes with one unknown card; a know of 0 goes with 0, which makes a test
        // without answers.
        auto waiter = queue->enqueueFinish("b1", "s1", c.know, c.know > 0 ? 1 : 0);
        settle();
        EXPECT_EQ(script->calls, c.calls);
        EXPECT_EQ(!queue->queued().isEmpty(), c.left);
        // The waiter ends whenever the finish leaves the queue, even with nothing to report.
        // Callers must look at report() to tell the two apart.
        EXPECT_EQ(waiter->isDone(), !c.left);
        EXPECT_EQ(waiter->report().has_value(), c.report);
        EXPECT_EQ(finishesResolved, c.left ? 0 : 1);
        EXPECT_EQ(rows->rows.size(), c.left ? 1 : 0);
    }
}

// The second "state" call is the check after the time-out. It is compared with the values stored
// before the first attempt, so a finish that was not applied goes out again directly, with no
// third "state" call.
TEST_F(TestSyncTest, AnUncertainFinishIsCheckedAndSentAgainWithoutANewPreCheck) {
    const struct {
        const char *name;
        TestBoxState after;
        bool sentAgain;
    } cases[] = {
        {"applied", {"Study", "t1"}, false},
        {"answers, no test open", {"Start", "t0"}, false},
        {"not applied", {"Update", "t0"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rows->rows.clear();
        script->calls.clear();
        make();
        script->finishes.push_back(timedOut());
        auto waiter = queue->enqueueFinish("b1", "s1", 1, 0);
        settle();
        ASSERT_EQ(states(), QStringList{"finish:-:uncertain"});
        // Read from the row, not from memory: the values to compare with must still be there after
        // a restart.
        const auto stored = TestAction::fromRow(row(queue->queued().first().actionId));
        EXPECT_EQ(stored.meta.value("tlfBefore", ""), "t0");
        EXPECT_EQ(stored.meta.value("levelBefore", ""), "Update");
        EXPECT_TRUE(stored.meta.value("checked", false));
        script->states.push_back(c.after);
        advance(TestSyncService::kFinishWindowMs);
        QStringList expected{"state b1", "finish b1", "state b1"};
        if (c.sentAgain) expected << "finish b1";
        EXPECT_EQ(script->calls, expected);
        EXPECT_TRUE(queue->queued().isEmpty());
        // A finish found to be applied ends without a report, since the reply that carried it was
        // lost.
        EXPECT_EQ(waiter->report().has_value(), c.sentAgain);
    }
}

// c1 is uncertain and holds back the finish of b1, which in turn holds back c2. Deck b2 is not
// held up by any of this. Once the check clears c1, the rest of b1 follows in the order it was
// queued.
TEST_F(TestSyncTest, EachDecksAnswersGoBeforeItsFinishAndLaterAnswersWait) {
    script->answers.push_back(timedOut());
    answer("c1");
    auto waiter = queue->enqueueFinish("b1", "s1", 1, 0);
    settle();
    answer("c2");              // a new test of b1, behind the finish
    answer("x1", true, "b2");  // another deck goes on
    EXPECT_EQ(script->calls, (QStringList{"know b1 c1", "know b2 x1"}));
    script->opens.push_back(QSet<QString>{});
    advance(TestSyncService::kAnswerWindowMs);
    EXPECT_EQ(script->calls,
              (QStringList{"know b1 c1", "know b2 x1", "open b1", "state b1", "finish b1", "know b1 c2"}));
    EXPECT_TRUE(waiter->isDone());
    EXPECT_TRUE(queue->queued().isEmpty());
}

TEST_F(TestSyncTest, OfflineAnswersWaitWithoutRequestOrTimerUntilTheDrain) {
    online = false;
    // Odd cards are known and even ones are not, which gives the 3 and 2 passed to
    // enqueueFinish().
    for (int i = 1; i <= 5; ++i) answer("c" + QString::number(i), i % 2);
    auto waiter = queue->enqueueFinish("b1", "s1", 3, 2);
    settle();
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_FALSE(queue->isTimerArmed());
    EXPECT_EQ(clock().pendingTimers(), 0);
    // The first number is the answers still waiting, the second those recorded in this run. After
    // the drain the first falls to 0 and the second stays at 5.
    EXPECT_EQ(queue->answerCounts(), (TestAnswerCounts{5, 5}));
    // Five answers and the finish: box counts include finishes, answer counts do not.
    EXPECT_EQ(queue->boxCounts().value("b1"), 6);

    online = true;
    await(queue->drain());
    settle();
    EXPECT_EQ(script->calls, (QStringList{"know b1 c1", "dontknow b1 c2", "know b1 c3", "dontknow b1 c4", "know b1 c5",
                                          "state b1", "finish b1"}));
    EXPECT_EQ(waiter->report(), script->report);
    EXPECT_TRUE(queue->boxCounts().isEmpty());
    EXPECT_EQ(queue->answerCounts(), (TestAnswerCounts{0, 5}));
    EXPECT_TRUE(rows->rows.isEmpty());
}

TEST_F(TestSyncTest, ASignInRefusalStopsTheLoopUntilTheNextWake) {
    script->answers.push_back(status(400, "Provided token is not correct!"));
    answer("c1");
    answer("c2");  // a new answer wakes it: both go
    // c1 appears twice because its first sending was refused. It kept its place, so it goes again
    // ahead of c2.
    EXPECT_EQ(script->calls, (QStringList{"know b1 c1", "know b1 c1", "know b1 c2"}));
    EXPECT_TRUE(queue->queued().isEmpty());

    script->calls.clear();
    script->answers.push_back(status(400, "No token provided!"));
    answer("c3");
    // A minute passes without a request: time alone does not wake the queue after a sign-in
    // refusal.
    advance(60000);
    EXPECT_EQ(script->calls, QStringList{"know b1 c3"});
    EXPECT_EQ(queue->queued().first().attempts, 0);
    await(queue->drain());
    settle();
    EXPECT_EQ(script->calls, (QStringList{"know b1 c3", "know b1 c3"}));
}

// The answer is still marked uncertain and is not returned to pending, even though the failure
// names the connection.
TEST_F(TestSyncTest, ANoConnectionFailureAsksForACheck) {
    script->answers.push_back(ApiException(QString::fromLatin1(api_messages::kNoInternet)));
    answer("c1");
    EXPECT_EQ(connectionChecks, 1);
    EXPECT_EQ(states(), QStringList{"know:c1:uncertain"});
}

// The limit is exceeded by a single millisecond: at the drain "old" and the finish are kMaxAgeMs +
// 1 old and go without a request, while "new" is 1 ms old and is sent.
TEST_F(TestSyncTest, ActionsOlderThanSevenDaysAreDroppedAtTheNextScan) {
    online = false;
    answer("old");
    auto waiter = queue->enqueueFinish("b2", std::nullopt, 0, 0);
    settle();
    clock().jump(TestSyncService::kMaxAgeMs);
    answer("new");
    online = true;
    clock().jump(1);
    await(queue->drain());
    settle();
    EXPECT_EQ(script->calls, QStringList{"know b1 new"});
    EXPECT_TRUE(waiter->isDone());
    EXPECT_FALSE(waiter->report());
    // A finish dropped for its age counts as resolved, just like one that was sent, so whoever
    // waits for it is released.
    EXPECT_EQ(finishesResolved, 1);
    EXPECT_TRUE(rows->rows.isEmpty());
}

// c1 leaves the deck in back-off. c2 and c3 are recorded offline so that they are still unsent
// when drainBox() starts.
TEST_F(TestSyncTest, DrainBoxSkipsTheBackOffOnceAndEndsAtItsDeadline) {
    script->answers.push_back(timedOut());
    answer("c1");
    EXPECT_TRUE(queue->isTimerArmed());  // the check at 20 s
    script->answers.push_back(timedOut());
    online = false;
    answer("c2");
    answer("c3");
    online = true;
    std::optional<bool> done;
    // Started without waiting, because the test must move the clock while the drain runs. The
    // lambda has a name so that its captures outlive the coroutine that uses them.
    auto run = [&]() -> QCoro::Task<void> { done = co_await queue->drainBox("b1"); };
    auto task = run();
    settle();
    // c2 at once despite the back-off; c3 after the new one.
    EXPECT_EQ(script->calls, (QStringList{"know b1 c1", "know b1 c2"}));
    // The time-out of c2 is the second in a row for this deck, so c3 waits for the second back-off
    // step.
    advance(TestSyncService::backoffStep(1));
    EXPECT_EQ(script->calls, (QStringList{"know b1 c1", "know b1 c2", "know b1 c3"}));
    // The windows end after the deadline: it does not wait for them.
    ASSERT_TRUE(done.has_value());
    // False means that something of the deck is still queued, here the two uncertain answers.
    EXPECT_FALSE(*done);
    EXPECT_EQ(states(), (QStringList{"know:c1:uncertain", "know:c2:uncertain"}));

    // A deck with nothing queued is done at once.
    EXPECT_TRUE(await(queue->drainBox("other")));
}

// A second finish for the same deck adds no row. It only updates the stored one: hadAnswers turns
// true and the session is filled in, while the counts stay as first given.
TEST_F(TestSyncTest, OneFinishPerDeckSharesItsWaiterAndLearnsOfAnswers) {
    online = false;
    auto first = queue->enqueueFinish("b1", std::nullopt, 0, 0);
    settle();
    auto second = queue->enqueueFinish("b1", "s2", 2, 1);
    settle();
    EXPECT_EQ(first, second);
    ASSERT_EQ(queue->queued().size(), 1);
    const auto stored = TestAction::fromRow(rows->rows.first());
    EXPECT_TRUE(stored.meta.value("hadAnswers", false));
    EXPECT_EQ(stored.meta.value("know", -1), 0);  // the first counts stay
    EXPECT_FALSE(stored.sessionId.isEmpty());
}

TEST_F(TestSyncTest, ResetEndsWaitersAndSkipsWritesAlreadyRequested) {
    online = false;
    answer("c1");
    auto waiter = queue->enqueueFinish("b1", "s1", 1, 0);
    settle();
    // Two rows at this point: c1 and the finish.
    const int rowsBefore = rows->rows.size();
    rows->gate = std::make_shared<AsyncEvent>();
    // There is no settle() from here to reset(), so both writes are still open when the queue is
    // emptied. The one already started is completed and adds one row; the other must not be
    // written.
    queue->recordAnswer("b1", "c2", false, true, "s1");  // its insert starts and waits
    queue->recordAnswer("b1", "c3", false, true, "s1");  // its insert has not started
    queue->reset();
    rows->gate->fire();
    settle();
    EXPECT_TRUE(waiter->isDone());
    EXPECT_FALSE(waiter->report());
    EXPECT_TRUE(queue->boxCounts().isEmpty());
    // The reset clears what is waiting but not the number recorded in this run: c1, c2 and c3.
    EXPECT_EQ(queue->answerCounts(), (TestAnswerCounts{0, 3}));
    EXPECT_EQ(rows->rows.size(), rowsBefore + 1);
    for (const auto &r : rows->rows) EXPECT_NE(r.value("card_ugid").toString(), "c3");
}

TEST_F(TestSyncTest, AnotherAccountsTokenResetsTheQueue) {
    online = true;
    script->answers.push_back(timedOut());
    answer("c1");
    token = "acct2.token";
    // reset() leaves stored rows in place, as the test above shows, so the test has to remove them
    // itself.
    rows->rows.clear();  // the account wipe
    await(queue->drain());
    settle();
    EXPECT_TRUE(queue->queued().isEmpty());
}

// The answer lives only in memory after the failed insert. Marking it uncertain before the request
// then has no row to update, and the whole row is written, card included.
TEST_F(TestSyncTest, AFailedInsertIsMadeGoodByTheNextStateSave) {
    rows->failInserts = true;
    script->answers.push_back(timedOut());
    online = false;
    answer("c1");
    EXPECT_TRUE(rows->rows.isEmpty());
    rows->failInserts = false;
    online = true;
    await(queue->drain());
    settle();
    ASSERT_EQ(rows->rows.size(), 1);
    EXPECT_EQ(rows->rows[0].value("state").toString(), "uncertain");
    EXPECT_EQ(rows->rows[0].value("card_ugid").toString(), "c1");
}

TEST_F(TestSyncTest, TheBackgroundCancelsTheTimerAndTheReturnDrains) {
    script->answers.push_back(timedOut());
    answer("c1");
    answer("c2");
    EXPECT_TRUE(queue->isTimerArmed());
    queue->didChangeAppLifecycleState(AppLifecycleState::Hidden);
    EXPECT_FALSE(queue->isTimerArmed());
    // Well past the 1 s back-off that c2 waits for, yet short of the window of c1. The call after
    // the return is therefore c2.
    advance(5000);
    EXPECT_EQ(script->calls.size(), 1);
    queue->didChangeAppLifecycleState(AppLifecycleState::Resumed);
    settle();
    EXPECT_EQ(script->calls.size(), 2);
}

TEST_F(TestSyncTest, CountsNotifyOnlyOnChange) {
    int answerNotes = 0, boxNotes = 0;
    // Connected to this one queue object; a call to make() would silently end the counting.
    QObject::connect(queue.get(), &TestSyncService::answerCountsChanged, [&] { ++answerNotes; });
    QObject::connect(queue.get(), &TestSyncService::boxCountsChanged, [&] { ++boxNotes; });
    online = false;
    answer("c1");
    EXPECT_EQ(answerNotes, 1);
    EXPECT_EQ(boxNotes, 1);
    // Offline, the drain sends nothing, so no count changes and no signal may follow.
    await(queue->drain());  // nothing changes
    EXPECT_EQ(answerNotes, 1);
    EXPECT_EQ(boxNotes, 1);
}

// On the real table: stored rows first, then this run's, each once.
using TestSyncStoreTest = DatabaseTest;

// The two answers are recorded before the load has finished, so the load meets rows that may
// already be in the table as well as in memory. They must appear once, after c0.
TEST_F(TestSyncStoreTest, TheLoadPutsStoredRowsFirstAndSkipsWhatThisRunRecorded) {
    await(answers().insertTestAction({{"op", "know"},
                                      {"action_id", "stored"},
                                      {"box_ugid", "b1"},
                                      {"card_ugid", "c0"},
                                      {"created_at", clock().nowMs()}}));
    // The meta is valid JSON but a list, which fromRow() refuses.
    await(answers().insertTestAction(
        {{"op", "know"}, {"action_id", "bad"}, {"box_ugid", "b1"}, {"created_at", clock().nowMs()}, {"meta", "[1]"}}));
    TestSyncService::Seams seams;
    seams.token = [] { return QStringLiteral("t"); };
    seams.isOwner = []() -> QCoro::Task<bool> { co_return true; };
    auto script = std::make_shared<ScriptedTransport::Script>();
    TestSyncService queue(clock(), std::make_unique<ScriptedTransport>(script),
                          std::make_unique<DbTestActionStore>(db()), seams);
    // Offline, so no answer is sent and removed before the order is compared.
    queue.isOnline = [] { return false; };
    queue.recordAnswer("b1", "c1", false, true, "s");
    queue.recordAnswer("b1", "c2", false, true, "s");
    await(queue.ensureLoaded());
    settleStartedWork();
    QStringList cards;
    for (const auto &a : queue.queued()) cards << a.cardUgid.value_or("");
    EXPECT_EQ(cards, (QStringList{"c0", "c1", "c2"}));
    // The unreadable row stays where it is.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM test_action").toInt(), 4);

    // A second service (a restart) reads the same three, once each.
    TestSyncService again(clock(), std::make_unique<ScriptedTransport>(script),
                          std::make_unique<DbTestActionStore>(db()), seams);
    await(again.ensureLoaded());
    EXPECT_EQ(again.queued().size(), 3);
    // The queue is a plain object here, so this is its own reset() and not that of a smart
    // pointer. The work it started is settled before the locals are destroyed.
    queue.reset();
    settleStartedWork();
}

}  // namespace
}  // namespace quillory::test

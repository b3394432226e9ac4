// The test-answer queue against the stand-in service: what reaches it and in
// which order (read through its request log), and that it survives being
// killed: a child process (this test program again) runs it and is killed
// with SIGKILL at a chosen point; a fresh queue over the same store then
// delivers every answer and the finish, each applied exactly once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/decks/test_sync.service.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/stores/test_action.store.h"
#include "store.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Tells the child at which point it is to be killed. When it is unset the child's test skips
// itself, so running the disabled tests by hand does not hang.
constexpr const char *kPointVar = "QUILLORY_QUEUE_KILL_POINT";

// Reads the table and not the queue's memory, since only stored rows survive a kill.
QList<QVariantMap> storedRows() {
    return await(TestActionRows(DatabaseService::instance()).getTestActions());
}

// Polls the store until `done` holds (at most ~20 s of real time).
bool waitForRows(const std::function<bool(const QList<QVariantMap> &)> &done) {
    for (int i = 0; i < 400; ++i) {
        if (done(storedRows())) return true;
        // Runs the event loop while waiting; the writes being waited for need it to make progress.
        settleStartedWork(std::chrono::milliseconds(50));
    }
    return false;
}

void ready() {
    std::fputs("READY\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent would wait for a mark that
    // never arrives.
    std::fflush(stdout);
}

// The child's side: runs only when the parent starts it.
TEST(TestQueueKillChild, DISABLED_Run) {
    const QByteArray point = qgetenv(kPointVar);
    if (point.isEmpty()) GTEST_SKIP();
    // The child takes over the parent's token and device id, so the service sees the same sign-in
    // before and after the kill.
    ApiService::setToken(qEnvironmentVariable("QUILLORY_QUEUE_KILL_TOKEN"));
    ApiService::setDeviceId(qEnvironmentVariable("QUILLORY_QUEUE_KILL_DEVICE"));
    AppContext context;
    TestSyncService &queue = context.testSync();
    // At "insert" the queue is offline, so the rows are stored and nothing is sent. The other two
    // points go online and differ by the fault the parent has set on the service.
    bool online = point != "insert";
    queue.isOnline = [&] { return online; };
    queue.recordAnswer("d1", "d1-card-1", false, true, "s1");
    if (point == "insert") {
        queue.recordAnswer("d1", "d1-card-2", false, false, "s1");
        queue.enqueueFinish("d1", "s1", 1, 1);
        // Two answers and the finish make three rows; the mark must not be given before they are
        // stored.
        ASSERT_TRUE(waitForRows([](const auto &rows) { return rows.size() == 3; }));
    } else {
        // The wait below is for the "uncertain" state in the table, not just in memory, because
        // that is what tells the next start that the answer may have reached the service.
        queue.enqueueFinish("d1", "s1", 1, 0);
        ASSERT_TRUE(waitForRows(
            [](const auto &rows) { return !rows.isEmpty() && rows[0].value("state").toString() == "uncertain"; }));
    }
    ready();
    // Waits to be killed.
    for (;;) settleStartedWork(std::chrono::milliseconds(200));
}

// A due deck of five cards whose test is open, and the app signed in.
class TestSyncServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        nlohmann::json deck = {{"box_ugid", "d1"},
                               {"box_title", "Verbs"},
                               {"box_image", "math"},
                               {"box_theme", "math"},
                               {"card_count", 5}};
        nlohmann::json account = {{"email", "ada@example.com"}, {"decks", nlohmann::json::array({deck})}};
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
        who = signInWithGoogle("ada@example.com");
        // Opens the test on the service and keeps its five cards, whose ids the offline test
        // answers.
        cards = call(who, "GET", "/v1/test/start/d1")["data"];
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
    }
    void TearDown() override {
        _context.reset();
        AppServerTest::TearDown();
    }
    // Made on first use, so the kill tests have no second queue in the parent working on the store
    // while the child runs.
    AppContext &context() {
        if (!_context) _context = std::make_unique<AppContext>();
        return *_context;
    }
    // Starts the child, waits for its mark (and `until`), kills it.
    void runChildAndKill(const char *point, const std::function<bool()> &until = {}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPointVar, point);
        env.insert("QUILLORY_QUEUE_KILL_TOKEN", QString::fromStdString(who.token));
        env.insert("QUILLORY_QUEUE_KILL_DEVICE", QString::fromStdString(who.deviceId));
        child.setProcessEnvironment(env);
        // Keeps the error output out of the text that is searched for the mark.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=TestQueueKillChild.DISABLED_Run", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted(20000));
        QByteArray out;
        // Also ends when the child exits early; the assertion after it then prints both outputs.
        while (!out.contains("READY\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(500);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("READY\n")) << out.toStdString() << child.readAllStandardError().toStdString();
        // Waits for a condition on the service's side, which the child's mark says nothing about.
        if (until)
            for (int i = 0; i < 400 && !until(); ++i) QThread::msleep(50);
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(20000));
        // Closes the parent's own connection, so the next read opens the store as the killed child
        // left it.
        DatabaseService::instance().closeAndReset();
    }

    // A fresh queue over the same store, its clock past every window.
    std::optional<Json> restartAndDrain() {
        // Lifts the faults first, or the new queue would meet the same hang or lost reply.
        server->services().faults.set({});
        // Requests time out on this clock too: it stands still.
        ManualClock later(QDateTime::currentMSecsSinceEpoch() + TestSyncService::kFinishWindowMs + 1000);
        AppContext context(later);
        TestSyncService &queue = context.testSync();
        // Joins the finish already stored for the deck: the tests see one finish request, and its
        // report carries the real answers rather than these zeros.
        auto waiter = queue.enqueueFinish("d1", std::nullopt, 0, 0);  // the deck's main button, say
        // One drain may not get through the whole queue. The limit of five makes a stuck queue
        // fail the check below instead of hanging the test.
        for (int i = 0; i < 5 && !waiter->isDone(); ++i) {
            await(queue.drain());
            settleStartedWork();
        }
        EXPECT_TRUE(queue.queued().isEmpty());
        // Taken before the context goes out of scope. It is empty if the finish was not completed,
        // which the callers assert on.
        std::optional<Json> report = waiter->isDone() ? waiter->report() : std::nullopt;
        return report;
    }

    // Looks through the whole log, the child's requests included, and matches entire lines, so
    // "know" does not count "dontknow".
    int requests(const QString &what) const { return int(requestsSince(0).count(what)); }
    // Gives an empty string both for a card without a row and for one not answered yet.
    std::string answerOf(const std::string &card) {
        const auto row =
            server->services().store->queryOne("SELECT answer FROM deck_test_cards WHERE card_ugid = ?", {card});
        return row && !qserver::isNull((*row)[0]) ? qserver::asText((*row)[0]) : std::string();
    }

    qserver::test::SignedIn who;
    nlohmann::json cards;
    std::unique_ptr<AppContext> _context;
};

// Cards 0, 2 and 4 are known and 1 and 3 are not, which is why the finish says 3 and 2. Offline,
// the five answers and the finish make six rows, of which five count as pending answers.
TEST_F(TestSyncServerTest, OfflineAnswersGoInOrderOnceBackOnlineThenTheFinish) {
    ASSERT_EQ(cards.size(), 5u);
    TestSyncService &queue = context().testSync();
    bool online = false;
    queue.isOnline = [&] { return online; };
    // Taken after the setup, whose own request opened the test.
    const size_t from = logSize();
    QStringList expected;
    for (size_t i = 0; i < cards.size(); ++i) {
        const bool know = i % 2 == 0;
        queue.recordAnswer("d1", QString::fromStdString(cards[i]["card_ugid"].get<std::string>()), false, know, "s1");
        expected << (know ? "PUT /v1/test/card/know" : "PUT /v1/test/card/dontknow");
    }
    auto waiter = queue.enqueueFinish("d1", "s1", 3, 2);
    settleStartedWork();
    EXPECT_TRUE(requestsSince(from).isEmpty());
    EXPECT_FALSE(queue.isTimerArmed());
    EXPECT_EQ(storedRows().size(), 6);
    EXPECT_EQ(queue.answerCounts().pending, 5);

    online = true;
    await(queue.drain());
    settleStartedWork();
    // The deck list is fetched between the last answer and the finish.
    expected << "GET /v1/box/list/all"
             << "PUT /v1/test/finish";
    EXPECT_EQ(requestsSince(from), expected);
    EXPECT_EQ(storedRows().size(), 0);
    ASSERT_TRUE(waiter->isDone());
    // The report agrees with what was sent: 5 for the five answers and 2 for the two that were not
    // known.
    EXPECT_EQ(waiter->report(), Json::parse(R"([{"countCarryTempOne": 5, "countPositionOne": 2},
                                                 {"updateCount": 0}])"));
    EXPECT_TRUE(queue.boxCounts().isEmpty());
}

// A reply that cannot be read does not tell whether the answer was applied, so it may neither be
// dropped nor counted as sent. It stays both in the queue and in the table.
TEST_F(TestSyncServerTest, ANonJsonOrErrorReplyLeavesTheAnswerUncertain) {
    TestSyncService &queue = context().testSync();
    for (const char *outcome : {"badjson", "error200"}) {
        SCOPED_TRACE(outcome);
        server->services().faults.set({*qserver::parseFaultRule(std::string("PUT /v1/test/card/* ") + outcome)});
        queue.recordAnswer("d1", "d1-card-1", false, true, "s1");
        await(queue.drain());
        settleStartedWork();
        ASSERT_EQ(queue.queued().size(), 1);
        EXPECT_TRUE(queue.queued()[0].isUncertain());
        EXPECT_EQ(storedRows().size(), 1);
        // Empties memory and tables, so the second outcome starts with the same card and no
        // leftover row.
        queue.reset();
        await(DatabaseService::instance().clearAllTables());
    }
}

// The child was offline, so the requests counted here all come from the restarted queue. Two
// answers, one of them not known, give 2 and 1 in the report.
TEST_F(TestSyncServerTest, KilledAfterTheInsertsEverythingIsSentOnce) {
    runChildAndKill("insert");
    EXPECT_EQ(storedRows().size(), 3);
    const auto report = restartAndDrain();
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)[0]["countCarryTempOne"], 2);
    EXPECT_EQ((*report)[0]["countPositionOne"], 1);
    EXPECT_EQ(requests("PUT /v1/test/card/know"), 1);
    EXPECT_EQ(requests("PUT /v1/test/card/dontknow"), 1);
    EXPECT_EQ(requests("PUT /v1/test/finish"), 1);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(TestSyncServerTest, KilledWithTheAnswerInFlightItIsCheckedAndSentAgain) {
    server->services().faults.set({*qserver::parseFaultRule("PUT /v1/test/card/* hang")});
    runChildAndKill("inflight");
    // The answer and the finish waiting behind it. The empty answer checked below shows that the
    // service had not applied it when the child died.
    ASSERT_EQ(storedRows().size(), 2);
    EXPECT_EQ(storedRows()[0].value("state").toString(), "uncertain");
    EXPECT_EQ(answerOf("d1-card-1"), "");
    const auto report = restartAndDrain();
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)[0]["countCarryTempOne"], 1);
    EXPECT_EQ(requests("PUT /v1/test/finish"), 1);
    EXPECT_TRUE(storedRows().isEmpty());
}

// The service applies the answer and the reply is lost, so the stored row looks the same as in the
// hanging case. Asking the service first is what keeps the answer from being sent twice.
TEST_F(TestSyncServerTest, KilledAfterTheServiceAppliedTheAnswerItIsNotSentAgain) {
    server->services().faults.set({*qserver::parseFaultRule("PUT /v1/test/card/* drop-reply")});
    // The extra condition holds the kill back until the service has stored "know".
    runChildAndKill("applied", [&] { return answerOf("d1-card-1") == "know"; });
    EXPECT_EQ(answerOf("d1-card-1"), "know");
    // Counts what the child sent, so the equal count after the restart proves that nothing was
    // added.
    const int sent = requests("PUT /v1/test/card/know");
    const auto report = restartAndDrain();
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)[0]["countCarryTempOne"], 1);
    EXPECT_EQ(requests("PUT /v1/test/card/know"), sent);  // found applied, not sent again
    EXPECT_EQ(requests("PUT /v1/test/finish"), 1);
    EXPECT_TRUE(storedRows().isEmpty());
}

}  // namespace
}  // namespace quillory::test

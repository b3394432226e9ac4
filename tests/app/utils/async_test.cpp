/*
 * Exercises the coroutine helpers for detached work, signal waits, owner-bound sleeps and network
 * replies, plus the hand-driven clock that several of them take. Most tests follow one path: a
 * coroutine stores its result in an optional in the test's frame, the test starts it, triggers one
 * event (an emission, a step of the clock, the end of an object), and waitUntil runs until the
 * optional is filled. An optional that is still empty straight after the trigger shows that the
 * resumption did not happen inside it.
 */
#include "utils/async.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

// Something with signals of one and of two values.
class Emitter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void one(int value);
    void two(int a, const QString &b);
};

// Keeps the warnings logged while it lives.
class LogCatcher {
public:
    // Qt returns the handler it replaces, which the destructor puts back. Nothing is forwarded to
    // it meanwhile, so catchers have to end in the reverse order of their creation.
    LogCatcher() { _previous = qInstallMessageHandler(&LogCatcher::handle); }
    ~LogCatcher() { qInstallMessageHandler(_previous); }
    // Static because Qt takes a plain function pointer with no context argument. The list outlives
    // each catcher, so a test clears it before counting.
    static QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg) lines << text;
    }
    QtMessageHandler _previous;
};
QStringList LogCatcher::lines;

TEST(AsyncTest, DetachLogsWhatEscapesAndLetsTheRestRun) {
    LogCatcher catcher;
    LogCatcher::lines.clear();
    auto failing = []() -> QCoro::Task<int> {
        // Besides waiting, this co_await makes the lambda a coroutine. Without any co_ keyword it
        // would be an ordinary function, and the throw would leave failing() before detach
        // received a task.
        co_await sleepWhileAlive(nullptr, 0ms);
        throw std::runtime_error("lost connection");
    };
    bool finished = false;
    // The closure has a name because a coroutine reads its captures through the closure object,
    // which must outlive the suspended body.
    auto fine = [&finished]() -> QCoro::Task<void> {
        co_await sleepWhileAlive(nullptr, 0ms);
        finished = true;
    };
    QObject owner;
    detach(failing(), &owner, "Test: failing work");
    detach(fine(), &owner, "Test: fine work");
    // Waits for both outcomes, so the test does not depend on which task ends first.
    ASSERT_TRUE(test::waitUntil([&] { return finished && !LogCatcher::lines.isEmpty(); }));
    ASSERT_EQ(LogCatcher::lines.size(), 1);
    EXPECT_EQ(LogCatcher::lines[0], QStringLiteral("[Test: failing work] failed: lost connection"));

    // Work whose owner went first says so.
    LogCatcher::lines.clear();
    // The owner is destroyed before the test next waits, so the failure is reported when there is
    // no owner left.
    auto gone = std::make_unique<QObject>();
    detach(failing(), gone.get(), "Test: orphan");
    gone.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !LogCatcher::lines.isEmpty(); }));
    EXPECT_TRUE(LogCatcher::lines[0].contains(QStringLiteral("its owner is gone")));
}

TEST(AsyncTest, WaitForSignalGivesTheValuesAndResumesOutsideTheEmission) {
    Emitter emitter;
    // The outer optional tells whether the coroutine has finished, the inner one whether the wait
    // brought a value. An empty inner optional is thus a result, not a missing one.
    std::optional<std::optional<int>> got;
    auto one = [&]() -> QCoro::Task<void> { got = co_await waitForSignal(&emitter, &Emitter::one, nullptr, -1ms); };
    // A QCoro task runs at once up to its first suspension, so the wait is already listening when
    // the signal is emitted on the next line.
    auto task = one();
    Q_EMIT emitter.one(7);
    Q_EMIT emitter.one(8);  // only the first counts
    EXPECT_FALSE(got.has_value()) << "resumed inside the emission";
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, std::optional<int>(7));

    std::optional<std::tuple<int, QString>> pair;
    auto two = [&]() -> QCoro::Task<void> {
        // A signal with two arguments arrives as a tuple. If the wait ended empty, the fallback
        // (0, "") would fail the comparison with (3, "x") below.
        pair = (co_await waitForSignal(&emitter, &Emitter::two, nullptr, -1ms)).value_or(std::tuple<int, QString>());
    };
    auto task2 = two();
    Q_EMIT emitter.two(3, QStringLiteral("x"));
    ASSERT_TRUE(test::waitUntil([&] { return pair.has_value(); }));
    EXPECT_EQ(*pair, std::make_tuple(3, QStringLiteral("x")));
}

TEST(AsyncTest, WaitForSignalEndsEmptyAtTheTimeOutOrWhenEitherObjectGoes) {
    test::ManualClock clock;
    struct Case {
        const char *name;
        bool emitterGoes, ownerGoes;
        qint64 advance;
    } cases[] = {
        {"time-out", false, false, 1000},
        {"emitter goes", true, false, 0},
        {"owner goes", false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto emitter = std::make_unique<Emitter>();
        auto owner = std::make_unique<QWidget>();
        std::optional<std::optional<int>> got;
        auto wait = [&]() -> QCoro::Task<void> {
            got = co_await waitForSignal(emitter.get(), &Emitter::one, owner.get(), 1000ms, clock);
        };
        auto task = wait();
        // One millisecond short of the limit, so all three rows are still waiting here. Only the
        // time-out row then steps the last one (999 + 1 = 1000); the others advance by 0 and can
        // end only through the lost object.
        clock.advance(999);
        EXPECT_FALSE(got.has_value());
        if (c.emitterGoes) emitter.reset();
        if (c.ownerGoes) {
            owner.reset();
            EXPECT_FALSE(got.has_value()) << "not inside the owner's destructor";
        }
        clock.advance(c.advance ? 1 : 0);
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }, 1s));
        EXPECT_FALSE(got->has_value());
        // Matters most for the two rows that end at 999 ms, when the time-out is still 1 ms away
        // and would otherwise stay queued.
        EXPECT_EQ(clock.pendingTimers(), 0) << "the time-out is cancelled";
    }
}

TEST(AsyncTest, SleepWhileAliveEndsWithTheTimeOrSoonAfterTheOwnerGoes) {
    test::ManualClock clock;
    // The owner stays: the whole time passes and the owner is reported alive.
    {
        QObject owner;
        std::optional<bool> alive;
        auto sleep = [&]() -> QCoro::Task<void> { alive = co_await sleepWhileAlive(&owner, 60ms, clock); };
        auto task = sleep();
        clock.advance(59);
        EXPECT_FALSE(alive.has_value());
        clock.advance(1);
        ASSERT_TRUE(test::waitUntil([&] { return alive.has_value(); }));
        EXPECT_TRUE(*alive);
    }
    // No owner: a plain wait.
    EXPECT_TRUE(test::await(sleepWhileAlive(nullptr, 1ms)));

    // The owner goes mid-wait: the coroutine resumes on the next turn of the
    // loop, when the owner is gone for good.
    auto owner = std::make_unique<QWidget>();
    // The manual clock is not advanced from here on, so the ten seconds cannot pass and only the
    // loss of the owner can end the sleep.
    std::optional<bool> alive;
    auto waiter = [&]() -> QCoro::Task<void> { alive = co_await sleepWhileAlive(owner.get(), 10s, clock); };
    auto task = waiter();
    EXPECT_FALSE(alive.has_value());
    owner.reset();
    EXPECT_FALSE(alive.has_value()) << "not inside the destructor";
    ASSERT_TRUE(test::waitUntil([&] { return alive.has_value(); }, 1s));
    EXPECT_FALSE(*alive);
}

// The url is taken by value because the caller passes a temporary, which a suspended coroutine
// must not refer to. The other arguments are references or pointers, so the caller keeps those
// objects alive until out is filled.
QCoro::Task<void> fetch(QNetworkAccessManager &network, QUrl url, const QObject *owner, Clock &clock,
                        std::optional<ReplyWait> &out, QPointer<QNetworkReply> &watch) {
    // The coroutine's frame owns the reply and waitForReply only borrows it. The QPointer turns
    // null when the reply is destroyed, which lets the tests observe the deletion from outside.
    ReplyPtr reply(network.get(QNetworkRequest(url)));
    watch = reply.get();
    out = co_await waitForReply(reply.get(), owner, 5000ms, clock);
}

TEST(AsyncTest, ReplyHeldOpenIsAbortedAtTheTimeOutOrWithItsOwner) {
    test::HttpFixture http;
    test::ScriptedReply held;
    held.hang = true;
    http.reply("GET", "/held", held);
    http.reply("GET", "/quick", 200, "{}");
    QNetworkAccessManager network;
    test::ManualClock clock;
    const QUrl base(QString::fromStdString(http.baseUrl()));

    const auto start = [&](const char *path, const QObject *owner, std::optional<ReplyWait> &out,
                           QPointer<QNetworkReply> &watch) {
        return fetch(network, base.resolved(QUrl(QString::fromLatin1(path))), owner, clock, out, watch);
    };

    std::optional<ReplyWait> quick;
    QPointer<QNetworkReply> quickReply;
    auto t1 = start("/quick", nullptr, quick, quickReply);
    ASSERT_TRUE(test::waitUntil([&] { return quick.has_value(); }));
    EXPECT_EQ(*quick, ReplyWait::Finished);
    // Deleted from the loop, after the coroutine let go of it.
    EXPECT_TRUE(test::waitUntil([&] { return quickReply.isNull(); }));

    std::optional<ReplyWait> late;
    QPointer<QNetworkReply> lateReply;
    auto t2 = start("/held", nullptr, late, lateReply);
    // Makes sure the request has reached the server before time moves, so the time-out falls on a
    // reply that is really open.
    ASSERT_TRUE(test::waitUntil([&] { return http.requestCount("GET", "/held") == 1; }));
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return late.has_value(); }));
    EXPECT_EQ(*late, ReplyWait::TimedOut);

    auto owner = std::make_unique<QObject>();
    std::optional<ReplyWait> orphan;
    QPointer<QNetworkReply> orphanReply;
    auto t3 = start("/held", owner.get(), orphan, orphanReply);
    // The count runs over the whole fixture: the time-out case above made the first request, this
    // is the second.
    ASSERT_TRUE(test::waitUntil([&] { return http.requestCount("GET", "/held") == 2; }));
    owner.reset();
    ASSERT_TRUE(test::waitUntil([&] { return orphan.has_value(); }));
    EXPECT_EQ(*orphan, ReplyWait::OwnerGone);
    EXPECT_TRUE(test::waitUntil([&] { return orphanReply.isNull(); }));
}

TEST(ManualClockTest, WallClockJumpsLeaveTimersTheirRemainingTime) {
    test::ManualClock clock(1'000'000);
    int fired = 0;
    clock.callLater(100, [&] { ++fired; });
    clock.jump(3'600'000);  // the machine slept an hour
    EXPECT_EQ(clock.nowMs(), 4'600'000);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.nextDue(), 4'600'100);
    // Wall time becomes 4,600,000 - 7,200,000 = -2,600,000, while the timer still has its full 100
    // ms to go: 99 do not fire it, one more does.
    clock.jump(-7'200'000);  // the user set the clock back
    clock.advance(99);
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.nowMs(), 1'000'000 + 3'600'000 - 7'200'000 + 100);
}

}  // namespace
}  // namespace quillory

#include "async_test.moc"

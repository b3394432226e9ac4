#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "features/common/answer_counts.h"
#include "services/api.service.h"
#include "utils/app_lifecycle.h"
#include "utils/clock_fwd.h"

namespace quillory {

class ApiClient;
class AsyncEvent;
class DatabaseService;
class TestActionRows;

// One queued test answer ("know", "dontknow") or test finish ("finish").
struct TestAction {
    QString op;
    QString actionId;
    QString sessionId;
    QString boxUgid;
    std::optional<QString> cardUgid;
    bool isNight = false;
    qint64 createdAt = 0;
    QString state = QStringLiteral("pending");
    int attempts = 0;
    qint64 nextTryAt = 0;
    std::optional<qint64> uncertainSince;
    Json meta = Json::object();

    bool isFinish() const { return op == QLatin1String("finish"); }
    bool isUncertain() const { return state == QLatin1String("uncertain"); }

    // The whole row, and the columns that change after creation.
    QVariantMap toRow() const;
    QVariantMap stateRow() const;
    // Throws std::runtime_error (the reason) for a row that cannot be read.
    static TestAction fromRow(const QVariantMap &row);
};

// Where the queued actions are kept across runs.
class TestActionStore {
public:
    virtual ~TestActionStore() = default;
    // Ordered by id; any failure gives an empty list.
    virtual QCoro::Task<QList<QVariantMap>> loadAll() = 0;
    // A row whose action_id is stored already is ignored.
    virtual QCoro::Task<void> insert(QVariantMap row) = 0;
    // Gives the number of rows changed.
    virtual QCoro::Task<int> update(QString actionId, QVariantMap columns) = 0;
    virtual QCoro::Task<void> remove(QString actionId) = 0;
};

// Over the local database's test_action table.
class DbTestActionStore : public TestActionStore {
public:
    explicit DbTestActionStore(DatabaseService &database);
    ~DbTestActionStore() override;
    QCoro::Task<QList<QVariantMap>> loadAll() override;
    QCoro::Task<void> insert(QVariantMap row) override;
    QCoro::Task<int> update(QString actionId, QVariantMap columns) override;
    QCoro::Task<void> remove(QString actionId) override;

private:
    std::unique_ptr<TestActionRows> _rows;
};

enum class TestSyncOutcome { acked, uncertain, rejected, authWait };

// What the server says of a deck before and after a finish.
struct TestBoxState {
    std::optional<QString> level;
    std::optional<QString> timeLastFinish;
};

// The four calls the queue makes; failures are thrown (ApiException).
class TestSyncTransport {
public:
    virtual ~TestSyncTransport() = default;
    virtual QCoro::Task<void> sendAnswer(QString boxUgid, QString cardUgid, bool isNight, QString op) = 0;
    // The reply's data (the report).
    virtual QCoro::Task<Json> finish(QString boxUgid) = 0;
    virtual QCoro::Task<TestBoxState> boxState(QString boxUgid) = 0;
    virtual QCoro::Task<QSet<QString>> openCardUgids(QString boxUgid) = 0;
};

// Over the REST client, silently, with the time-outs it picks by path.
class ApiTestSyncTransport : public TestSyncTransport {
public:
    explicit ApiTestSyncTransport(ApiClient &api) : _api(api) {}
    QCoro::Task<void> sendAnswer(QString boxUgid, QString cardUgid, bool isNight, QString op) override;
    QCoro::Task<Json> finish(QString boxUgid) override;
    QCoro::Task<TestBoxState> boxState(QString boxUgid) override;
    QCoro::Task<QSet<QString>> openCardUgids(QString boxUgid) override;

    // The deck's state out of a /v1/box/list/all reply's data.
    static TestBoxState boxStateIn(const Json &data, const QString &boxUgid);
    static QSet<QString> openCardsIn(const Json &data);

private:
    ApiClient &_api;
};

// The end of one deck's queued finish, shared by everyone who waits for it:
// the report list, or nothing (refused, dropped, applied already, reset).
class FinishWaiter : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return _done; }
    const std::optional<Json> &report() const { return _report; }
    void complete(std::optional<Json> report);
    // The report once done, or nothing when `timeout` passes first.
    static QCoro::Task<std::optional<Json>> wait(std::shared_ptr<FinishWaiter> waiter,
                                                 std::chrono::milliseconds timeout, Clock &clock);

Q_SIGNALS:
    void completed();

private:
    bool _done = false;
    std::optional<Json> _report;
};

// The durable queue of test answers and finishes: stored until the server
// confirms them, sent one at a time, each deck's answers before its finish,
// with per-deck back-off, and checked with the server before an uncertain
// one is sent again. One per app context.
class TestSyncService : public AnswerCountSource {
    Q_OBJECT
public:
    struct Seams {
        // The REST client's bearer token ("" when signed out).
        std::function<QString()> token;
        // Whether the local data belongs to the token's account.
        std::function<QCoro::Task<bool>()> isOwner;
        // The account a token names.
        std::function<std::optional<QString>(const QString &)> ownerOf;
    };

    TestSyncService(Clock &clock, std::unique_ptr<TestSyncTransport> transport, std::unique_ptr<TestActionStore> store,
                    Seams seams, QObject *parent = nullptr);
    ~TestSyncService() override;

    // Hooks set by the start-up.
    std::function<bool()> isOnline = [] { return true; };
    std::function<void()> checkConnection;
    std::function<void()> onFinishResolved;

    void recordAnswer(QString boxUgid, QString cardUgid, bool isNight, bool know, QString sessionId);
    // One finish per deck; every caller for the deck gets the same waiter.
    std::shared_ptr<FinishWaiter> enqueueFinish(QString boxUgid, std::optional<QString> sessionId = std::nullopt,
                                                int know = 0, int dontKnow = 0);

    bool hasQueued(const QString &boxUgid) const;
    bool hasQueuedFinish(const QString &boxUgid) const;
    QSet<QString> queuedCardUgids(const QString &boxUgid) const;
    QCoro::Task<void> ensureLoaded();

    // Drops everything of the current account (logout, account switch).
    void reset();

    const QMap<QString, int> &boxCounts() const { return _boxCounts; }
    TestAnswerCounts answerCounts() const override { return _answerCounts; }

    // Wakes the loop; completes when the loop it started or joined ends.
    QCoro::Task<void> drain();
    // Works the deck now, for at most 5 s; true when nothing of it is left.
    QCoro::Task<bool> drainBox(QString boxUgid);
    void didChangeAppLifecycleState(AppLifecycleState state);

    static std::optional<Json> serverReport(const Json &data);
    static TestSyncOutcome outcomeFor(std::exception_ptr error);

    // The actions queued, in order (copies).
    QList<TestAction> queued() const { return _queue; }
    bool isTimerArmed() const { return _timer != 0; }

    static constexpr qint64 kAnswerWindowMs = 20000;
    static constexpr qint64 kFinishWindowMs = 90000;
    static constexpr qint64 kMaxAgeMs = 604800000;
    static constexpr qint64 kMinTimerMs = 100;
    static constexpr qint64 kDrainBoxMs = 5000;
    static qint64 backoffStep(int failures);

Q_SIGNALS:
    void boxCountsChanged();

private:
    enum class StepKind { SendAnswer, SendFinish, CheckFinish, CheckAnswers };
    struct Step {
        StepKind kind;
        QString boxUgid;
        QString actionId;
        qint64 dueAt = 0;
    };
    struct Scan {
        std::optional<Step> due;
        std::optional<qint64> earliest;
    };
    struct LoadState;
    struct Write;

    qint64 now() const;
    int indexOf(const QString &actionId) const;
    TestAction *find(const QString &actionId);
    QString accountOf(const QString &token) const;

    QCoro::Task<void> runEnqueueFinish(QString boxUgid, std::optional<QString> sessionId, int know, int dontKnow,
                                       std::shared_ptr<FinishWaiter> waiter);
    QCoro::Task<void> load(std::shared_ptr<LoadState> state);

    std::shared_ptr<AsyncEvent> write(std::function<QCoro::Task<void>(TestActionStore &)> op, QString what);
    QCoro::Task<void> runWrites();
    void insertRow(const TestAction &action);
    std::shared_ptr<AsyncEvent> save(const TestAction &action);
    void removeAction(const QString &actionId);
    void publish();

    void observe();
    void kick();
    std::shared_ptr<AsyncEvent> pump();
    QCoro::Task<void> loop(std::shared_ptr<AsyncEvent> done);
    void armTimer();
    QCoro::Task<void> pass();
    Scan scan(qint64 at);
    void expire(qint64 at);
    std::optional<Step> boxWork(const QString &boxUgid) const;
    QCoro::Task<void> runStep(Step step);

    void markInFlight(TestAction &action);
    void markUncertain(TestAction &action, qint64 window);
    void backToPending(TestAction &action, bool giveBackAttempt);
    QCoro::Task<void> sendAnswer(QString actionId);
    QCoro::Task<void> sendFinish(QString actionId);
    // What the outcome of a send does to its action; `refusal` is logged
    // when it is refused.
    void settleSend(const QString &actionId, TestSyncOutcome outcome, const QString &refusal,
                    std::optional<Json> report);
    // A check request of a deck: its answer, or nothing when it failed (the
    // failure is applied to the deck), the service went or a reset came.
    template <typename T>
    QCoro::Task<std::optional<T>> check(QString boxUgid, QCoro::Task<T> request);
    QCoro::Task<void> checkAnswers(QString boxUgid);
    QCoro::Task<void> checkFinish(QString actionId);
    TestSyncOutcome failureOf(std::exception_ptr error);
    void checkFailed(const QString &boxUgid, TestSyncOutcome outcome);
    void failed(const QString &boxUgid);
    void succeeded(const QString &boxUgid);
    void resolveFinish(const QString &actionId, std::optional<Json> report);

    Clock &_clock;
    std::unique_ptr<TestSyncTransport> _transport;
    std::unique_ptr<TestActionStore> _store;
    Seams _seams;

    QMap<QString, int> _boxCounts;
    TestAnswerCounts _answerCounts;
    int _recorded = 0;
    QList<TestAction> _queue;
    QMap<QString, int> _boxFailures;
    QMap<QString, qint64> _boxDueAt;
    QMap<QString, std::shared_ptr<FinishWaiter>> _finishWaiters;
    std::shared_ptr<LoadState> _loading;
    std::optional<QString> _account;
    QList<std::shared_ptr<Write>> _writes;
    bool _writing = false;
    QSet<QString> _insertedOnSave;

    std::shared_ptr<AsyncEvent> _running;
    bool _again = false;
    bool _authWait = false;
    bool _paused = false;
    bool _observing = false;
    ClockTimerId _timer = 0;
    int _generation = 0;
};

}  // namespace quillory

/*
 * Queues the answers and finishes of card tests in memory, mirrors them to a local store and sends
 * them to the server one step at a time, deck by deck. A recorded action goes into `_queue`, gets
 * a row and wakes the loop, which runs passes; a pass scans for the first due step, runs it and
 * scans again. An action is saved as "uncertain" before its request leaves, so an interrupted one
 * is checked against the server's state instead of being sent again blindly. `_generation` ties
 * suspended work and queued writes to the current account: reset() raises it, and code resuming
 * from a wait compares it before touching the queue.
 */
#include "features/decks/test_sync.service.h"

#include <QDebug>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

#include "services/api_paths.h"
#include "services/stores/test_action.store.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

void syncLog(const QString &line) {
    qDebug().noquote() << "[TestSync] " + line;
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Strict on the stored type: a number is refused here although QVariant could convert it to a
// string.
bool isText(const QVariant &value) {
    return value.isValid() && !value.isNull() && value.metaType().id() == QMetaType::QString;
}

// NULL, a missing column and text that is no number all come out as 0.
qint64 integerOr0(const QVariant &value) {
    return value.isValid() && !value.isNull() ? value.toLongLong() : 0;
}

// Only a JSON true counts; a missing key, a null meta, the number 1 or the text "true" gives
// false.
bool metaTrue(const Json &meta, const char *key) {
    const auto it = meta.find(key);
    return it != meta.end() && it->is_boolean() && it->get<bool>();
}

// A missing key and a JSON null both give nullopt, so a value written with textOrNull reads back
// the same.
std::optional<QString> metaText(const Json &meta, const char *key) {
    const auto it = meta.find(key);
    if (it == meta.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Json textOrNull(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// A value in the text form the server's fields are compared in.
std::optional<QString> textForm(const Json &value) {
    // Null becomes no value, which makes a null field equal to a missing one when two states are
    // compared.
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // A number takes its JSON spelling, so 5 and "5" both become the text 5 and compare equal
    // whichever type the server uses.
    return QString::fromStdString(value.dump());
}

// Waits for an event that code fires; at once when it has fired.
QCoro::Task<void> awaitEvent(std::shared_ptr<AsyncEvent> event) {
    // A null event counts as fired. The event is passed by value, so the coroutine frame keeps it
    // alive while suspended.
    if (!event || event->isFired()) co_return;
    co_await waitForSignal(event.get(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
}

}  // namespace

// ---- TestAction ----

QVariantMap TestAction::toRow() const {
    // Builds on stateRow(), so the first insert and later updates write the changing columns in
    // the same form.
    QVariantMap row = stateRow();
    row.insert(QStringLiteral("op"), op);
    row.insert(QStringLiteral("action_id"), actionId);
    row.insert(QStringLiteral("session_id"), sessionId);
    row.insert(QStringLiteral("box_ugid"), boxUgid);
    row.insert(QStringLiteral("card_ugid"), cardUgid ? QVariant(*cardUgid) : QVariant());
    row.insert(QStringLiteral("is_night"), isNight ? 1 : 0);
    row.insert(QStringLiteral("created_at"), createdAt);
    return row;
}

// The columns that change after the insert; save() updates just these and leaves the identity
// columns alone.
QVariantMap TestAction::stateRow() const {
    QVariantMap row;
    row.insert(QStringLiteral("state"), state);
    row.insert(QStringLiteral("attempts"), attempts);
    row.insert(QStringLiteral("next_try_at"), nextTryAt);
    row.insert(QStringLiteral("uncertain_since"), uncertainSince ? QVariant(*uncertainSince) : QVariant());
    // An empty meta is stored as NULL, and fromRow() then leaves the field at its default.
    row.insert(QStringLiteral("meta"), meta.empty() ? QVariant() : QVariant(QString::fromStdString(meta.dump())));
    return row;
}

// Throws when op, action_id or box_ugid is not text or when meta is unreadable; load() catches
// that per row, so one bad row does not cost the others.
TestAction TestAction::fromRow(const QVariantMap &row) {
    TestAction a;
    const auto requireText = [&](const char *column) {
        const QVariant value = row.value(QLatin1String(column));
        if (!isText(value)) throw std::runtime_error(std::string(column) + " is not text");
        return value.toString();
    };
    a.op = requireText("op");
    a.actionId = requireText("action_id");
    a.boxUgid = requireText("box_ugid");
    const QVariant session = row.value(QStringLiteral("session_id"));
    a.sessionId = session.isNull() ? QString() : session.toString();
    const QVariant card = row.value(QStringLiteral("card_ugid"));
    if (isText(card)) a.cardUgid = card.toString();
    const QVariant night = row.value(QStringLiteral("is_night"));
    a.isNight = night.isValid() && !night.isNull() && night.toLongLong() == 1;
    // A row without a creation time reads as 0, which is older than the age limit, so expire()
    // drops it at the next scan.
    a.createdAt = integerOr0(row.value(QStringLiteral("created_at")));
    // Any text but "uncertain" reads as pending. A row left uncertain when the app ended in
    // mid-request stays so, and the server is asked about it first.
    a.state = row.value(QStringLiteral("state")).toString() == QLatin1String("uncertain") ? QStringLiteral("uncertain")
                                                                                          : QStringLiteral("pending");
    a.attempts = int(integerOr0(row.value(QStringLiteral("attempts"))));
    a.nextTryAt = integerOr0(row.value(QStringLiteral("next_try_at")));
    const QVariant since = row.value(QStringLiteral("uncertain_since"));
    if (since.isValid() && !since.isNull()) a.uncertainSince = since.toLongLong();
    const QVariant meta = row.value(QStringLiteral("meta"));
    const QString metaText = meta.isNull() ? QString() : meta.toString();
    if (!metaText.isEmpty()) {
        // Parsing runs with exceptions off, so bad text yields a discarded value; the test below
        // turns that, and valid JSON that is no object, into the one error the loader logs.
        Json parsed = Json::parse(metaText.toStdString(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) throw std::runtime_error("meta is not a JSON object");
        a.meta = std::move(parsed);
    }
    return a;
}

// ---- the store ----

DbTestActionStore::DbTestActionStore(DatabaseService &database) : _rows(std::make_unique<TestActionRows>(database)) {}
// Defined here, where TestActionRows is a complete type, as the unique_ptr needs for deleting it.
DbTestActionStore::~DbTestActionStore() = default;

QCoro::Task<QList<QVariantMap>> DbTestActionStore::loadAll() {
    co_return co_await _rows->getTestActions();
}
QCoro::Task<void> DbTestActionStore::insert(QVariantMap row) {
    co_await _rows->insertTestAction(std::move(row));
}
// The result is the number of rows changed; save() takes 0 as the sign that the row was never
// inserted.
QCoro::Task<int> DbTestActionStore::update(QString actionId, QVariantMap columns) {
    co_return co_await _rows->updateTestAction(std::move(actionId), std::move(columns));
}
QCoro::Task<void> DbTestActionStore::remove(QString actionId) {
    co_await _rows->deleteTestAction(std::move(actionId));
}

// ---- the transport ----

QCoro::Task<void> ApiTestSyncTransport::sendAnswer(QString boxUgid, QString cardUgid, bool isNight, QString op) {
    Json body = Json::object();
    body["boxUgid"] = boxUgid.toStdString();
    body["cardUgid"] = cardUgid.toStdString();
    body["isNight"] = isNight;
    ApiRequestOptions options;
    options.method = QStringLiteral("PUT");
    options.body = std::move(body);
    options.silent = true;
    // The op is the last path segment, so "know" goes to /v1/test/card/know.
    co_await _api.get(QStringLiteral("/v1/test/card/") + op, std::move(options));
}

QCoro::Task<Json> ApiTestSyncTransport::finish(QString boxUgid) {
    Json body = Json::object();
    body["boxUgid"] = boxUgid.toStdString();
    ApiRequestOptions options;
    options.method = QStringLiteral("PUT");
    options.body = std::move(body);
    options.silent = true;
    const Json reply = co_await _api.get(QStringLiteral("/v1/test/finish"), std::move(options));
    const auto it = reply.find("data");
    // A reply without "data" becomes null, which serverReport() reads as a finish without a
    // report; the finish itself still counts as accepted.
    Json data = it == reply.end() ? Json(nullptr) : *it;
    co_return data;
}

// Finds one deck in the full list. A malformed entry is skipped, while a list that is no array is
// an error, since nothing can be concluded from it.
TestBoxState ApiTestSyncTransport::boxStateIn(const Json &data, const QString &boxUgid) {
    if (!data.is_array()) throw ApiException(QString::fromLatin1(api_messages::kInvalidResponse));
    const std::string wanted = boxUgid.toStdString();
    for (const Json &deck : data) {
        if (!deck.is_object()) continue;
        const auto id = deck.find("box_ugid");
        if (id == deck.end() || !id->is_string() || id->get<std::string>() != wanted) continue;
        TestBoxState state;
        const auto status = deck.find("boxStatus");
        if (status != deck.end() && status->is_object()) {
            const auto level = status->find("mainButtonLevel");
            if (level != status->end()) state.level = textForm(*level);
        }
        const auto finished = deck.find("time_last_finish");
        if (finished != deck.end()) state.timeLastFinish = textForm(*finished);
        return state;
    }
    // The 404 matters: outcomeFor() classes it as rejected, and checkFailed() then drops all
    // queued rows of the deck instead of retrying.
    throw ApiException(QStringLiteral("Box not found!"), 404);
}

// The result is the set of cards still open in the test. Ids go through textForm(), so a numeric
// id matches the text id held in the queue.
QSet<QString> ApiTestSyncTransport::openCardsIn(const Json &data) {
    if (!data.is_array()) throw ApiException(QString::fromLatin1(api_messages::kInvalidResponse));
    QSet<QString> out;
    for (const Json &card : data) {
        if (!card.is_object()) continue;
        const auto id = card.find("card_ugid");
        if (id == card.end() || id->is_null()) continue;
        // textForm() has a value here because null ids were skipped above.
        out.insert(*textForm(*id));
    }
    return out;
}

// Reads the list of all decks and picks one from it; missing "data" is passed on as null, which
// boxStateIn() refuses.
QCoro::Task<TestBoxState> ApiTestSyncTransport::boxState(QString boxUgid) {
    ApiRequestOptions options;
    options.silent = true;
    const Json reply = co_await _api.get(QStringLiteral("/v1/box/list/all"), std::move(options));
    const auto it = reply.find("data");
    co_return boxStateIn(it == reply.end() ? Json(nullptr) : *it, boxUgid);
}

QCoro::Task<QSet<QString>> ApiTestSyncTransport::openCardUgids(QString boxUgid) {
    ApiRequestOptions options;
    options.silent = true;
    const Json reply = co_await _api.get(api_paths::withId("/v1/test/start/", boxUgid), std::move(options));
    const auto it = reply.find("data");
    co_return openCardsIn(it == reply.end() ? Json(nullptr) : *it);
}

// ---- the finish waiter ----

void FinishWaiter::complete(std::optional<Json> report) {
    // The first result wins; later calls change nothing and emit nothing.
    if (_done) return;
    // The flag and the report are set before the signal, so a slot or a resumed wait() already
    // sees them.
    _done = true;
    _report = std::move(report);
    Q_EMIT completed();
}

// The waiter is taken by shared pointer, so it lives through the wait even when the service drops
// its own reference on resolving the finish.
QCoro::Task<std::optional<Json>> FinishWaiter::wait(std::shared_ptr<FinishWaiter> waiter,
                                                    std::chrono::milliseconds timeout, Clock &clock) {
    if (!waiter) co_return std::nullopt;
    if (!waiter->isDone()) co_await waitForSignal(waiter.get(), &FinishWaiter::completed, nullptr, timeout, clock);
    // A timeout and a completion without a report both give nullopt. A timeout leaves the finish
    // queued, and the waiter can still be completed later.
    std::optional<Json> report = waiter->isDone() ? waiter->report() : std::nullopt;
    co_return report;
}

// ---- the service ----

struct TestSyncService::LoadState {
    // Fires after a load that ran and after one that was called off, so those waiting go on either
    // way; `ran` tells the two apart.
    std::shared_ptr<AsyncEvent> done = std::make_shared<AsyncEvent>();
    bool ran = false;
};

struct TestSyncService::Write {
    // The generation at the time of queueing; runWrites() skips the write when a reset has come in
    // between.
    int generation = 0;
    QString what;
    std::function<QCoro::Task<void>(TestActionStore &)> op;
    // Also fires for a skipped or failed write: it says the write is over, not that the row was
    // stored.
    std::shared_ptr<AsyncEvent> done = std::make_shared<AsyncEvent>();
};

// Takes over the transport and the store. The clock is held by reference and used again in the
// destructor, so it must outlive the service.
TestSyncService::TestSyncService(Clock &clock, std::unique_ptr<TestSyncTransport> transport,
                                 std::unique_ptr<TestActionStore> store, Seams seams, QObject *parent)
    : AnswerCountSource(parent),
      _clock(clock),
      _transport(std::move(transport)),
      _store(std::move(store)),
      _seams(std::move(seams)) {}

TestSyncService::~TestSyncService() {
    // Work still suspended stops at its next generation check.
    ++_generation;
    // The timer's callback captures this, so it must not fire after the service is gone.
    if (_timer) _clock.cancel(_timer);
}

// `failures` is the count before the current one: 0 waits 1000 ms, 2 waits 4000 ms, and 5 or more
// stay at 30000 ms. The clamp keeps the index inside the table.
qint64 TestSyncService::backoffStep(int failures) {
    static constexpr qint64 kSteps[] = {1000, 2000, 4000, 8000, 16000, 30000};
    return kSteps[std::clamp(failures, 0, 5)];
}

qint64 TestSyncService::now() const {
    return _clock.nowMs();
}

int TestSyncService::indexOf(const QString &actionId) const {
    for (int i = 0; i < _queue.size(); ++i)
        if (_queue[i].actionId == actionId) return i;
    return -1;
}

// The pointer goes stale when the queue is changed, so callers look the action up again after a
// wait instead of keeping it.
TestAction *TestSyncService::find(const QString &actionId) {
    const int i = indexOf(actionId);
    return i < 0 ? nullptr : &_queue[i];
}

// With a known owner, a renewed token of the same person maps to the same account and the queue is
// kept. Without one the token stands for the account, so a new token makes pass() reset.
QString TestSyncService::accountOf(const QString &token) const {
    if (_seams.ownerOf)
        if (const auto owner = _seams.ownerOf(token)) return *owner;
    return token;
}

// Runs without waiting for the load or the store: the answer counts as queued on return. Rows
// loaded later are put in front of it, so the order of recording holds.
void TestSyncService::recordAnswer(QString boxUgid, QString cardUgid, bool isNight, bool know, QString sessionId) {
    TestAction a;
    a.op = know ? QStringLiteral("know") : QStringLiteral("dontknow");
    a.actionId = newUuid();
    a.sessionId = std::move(sessionId);
    a.boxUgid = std::move(boxUgid);
    a.cardUgid = std::move(cardUgid);
    a.isNight = isNight;
    a.createdAt = now();
    _queue.append(a);
    // Grows with each answer and is not lowered when one is sent or when reset() runs, unlike the
    // number of queued answers it is published with.
    ++_recorded;
    insertRow(a);
    publish();
    kick();
}

std::shared_ptr<FinishWaiter> TestSyncService::enqueueFinish(QString boxUgid, std::optional<QString> sessionId,
                                                             int know, int dontKnow) {
    // The waiter is the deck's from the start, so a reset during the load
    // completes it with nothing.
    std::shared_ptr<FinishWaiter> &entry = _finishWaiters[boxUgid];
    // A second finish of the same deck, asked for while the first is unresolved, shares the first
    // one's waiter.
    if (!entry) entry = std::make_shared<FinishWaiter>();
    // A copy, because the coroutine started below runs at once up to its first wait and may change
    // the map that `entry` refers into.
    std::shared_ptr<FinishWaiter> waiter = entry;
    detach(runEnqueueFinish(std::move(boxUgid), std::move(sessionId), know, dontKnow, waiter), this,
           "TestSync: finish");
    return waiter;
}

QCoro::Task<void> TestSyncService::runEnqueueFinish(QString boxUgid, std::optional<QString> sessionId, int know,
                                                    int dontKnow, std::shared_ptr<FinishWaiter> waiter) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    const int generation = _generation;
    // The stored rows must be in first: a finish of this deck left from an earlier run has to be
    // found below, or the deck would get two.
    co_await ensureLoaded();
    if (!self) co_return;
    // A reset came during the load, so this finish belongs to the former account and must not
    // enter the new queue.
    if (generation != _generation) {
        waiter->complete(std::nullopt);
        co_return;
    }
    const bool hadAnswers = know + dontKnow > 0;
    TestAction *existing = nullptr;
    for (TestAction &a : _queue)
        if (a.boxUgid == boxUgid && a.isFinish()) {
            existing = &a;
            break;
        }
    if (!existing) {
        TestAction a;
        a.op = QStringLiteral("finish");
        a.actionId = newUuid();
        a.sessionId = sessionId.value_or(newUuid());
        a.boxUgid = boxUgid;
        a.createdAt = now();
        a.meta = Json::object();
        a.meta["hadAnswers"] = hadAnswers;
        a.meta["know"] = know;
        a.meta["dontKnow"] = dontKnow;
        _queue.append(a);
        insertRow(a);
    } else if (hadAnswers && !metaTrue(existing->meta, "hadAnswers")) {
        // Raises only the flag. If the queued finish was made with 0 and 0 and this one has 3 and
        // 1, the deck now had answers, and sendFinish() and checkFinish() may take the level
        // "Start" as proof that the test is over.
        existing->meta["hadAnswers"] = true;
        save(*existing);
    }
    // An earlier finish of the deck that resolved while this one waited for
    // the load has completed the caller's waiter; the new finish gets its own.
    std::shared_ptr<FinishWaiter> &entry = _finishWaiters[boxUgid];
    if (!entry) entry = waiter->isDone() ? std::make_shared<FinishWaiter>() : waiter;
    publish();
    kick();
}

// Uncertain actions count too, since the server has not yet confirmed them; drainBox() uses this
// as its test of being done.
bool TestSyncService::hasQueued(const QString &boxUgid) const {
    return std::any_of(_queue.begin(), _queue.end(), [&](const TestAction &a) { return a.boxUgid == boxUgid; });
}

bool TestSyncService::hasQueuedFinish(const QString &boxUgid) const {
    return std::any_of(_queue.begin(), _queue.end(),
                       [&](const TestAction &a) { return a.boxUgid == boxUgid && a.isFinish(); });
}

// The cards whose answers are still unconfirmed, both pending and uncertain ones.
QSet<QString> TestSyncService::queuedCardUgids(const QString &boxUgid) const {
    QSet<QString> out;
    for (const TestAction &a : _queue)
        if (a.boxUgid == boxUgid && !a.isFinish() && a.cardUgid) out.insert(*a.cardUgid);
    return out;
}

// ---- loading ----

QCoro::Task<void> TestSyncService::ensureLoaded() {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    // Callers share one load through this pointer. After a load that ran it stays set with its
    // event fired, so later calls pass straight through.
    std::shared_ptr<LoadState> state = _loading;
    if (!state) {
        state = std::make_shared<LoadState>();
        // Set before the load starts, because load() may run a good way, or to its end, inside the
        // call; a nested caller then joins it instead of starting a second one.
        _loading = state;
        detach(load(state), this, "TestSync: load");
    }
    co_await awaitEvent(state->done);
    if (!self) co_return;
    // A load that did not run is tried again by the next call.
    if (!state->ran && _loading == state) _loading.reset();
}

QCoro::Task<void> TestSyncService::load(std::shared_ptr<LoadState> state) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    const int generation = _generation;
    const QString token = _seams.token ? _seams.token() : QString();
    bool run = !token.isEmpty();
    if (run) run = _seams.isOwner ? co_await _seams.isOwner() : true;
    if (!self) co_return;
    // Asking for ownership can take time. If a reset or another token came meanwhile, the load is
    // called off so that rows are not read under the wrong account.
    if (run) run = generation == _generation && (_seams.token ? _seams.token() : QString()) == token;
    if (!run) {
        state->done->fire();
        co_return;
    }
    QList<QVariantMap> rows;
    try {
        rows = co_await _store->loadAll();
        if (!self) co_return;
    } catch (...) {
        // A failed read is logged and the load goes on with no rows, so the waiting callers
        // continue with what this run has recorded.
        syncLog(QStringLiteral("load failed: ") + errorText(std::current_exception()));
    }
    // The queue was reset during the read; these rows must not be added to the new one.
    if (generation != _generation) {
        state->done->fire();
        co_return;
    }
    QList<TestAction> loaded;
    for (const QVariantMap &row : rows) {
        try {
            TestAction a = TestAction::fromRow(row);
            if (indexOf(a.actionId) >= 0) continue;  // recorded in this run before the load ended
            loaded.append(std::move(a));
        } catch (const std::exception &e) {
            syncLog(QStringLiteral("unreadable row skipped: ") + QString::fromUtf8(e.what()));
        }
    }
    // Stored rows are older and go first, because boxWork() reads the queue as the order of
    // events: stored A, B and a fresh C give A, B, C.
    _queue = loaded + _queue;
    // Remembered only once a load has run; pass() compares it with the current token's account and
    // resets on a difference.
    _account = accountOf(token);
    state->ran = true;
    publish();
    // Fired last, so those waiting see the merged queue, the account and `ran`.
    state->done->fire();
}

// ---- writing ----

std::shared_ptr<AsyncEvent> TestSyncService::write(std::function<QCoro::Task<void>(TestActionStore &)> op,
                                                   QString what) {
    // Writes run one after another in the order of these calls, so the insert of an action comes
    // before its updates and its delete. The returned event lets a caller wait for its own write.
    auto w = std::make_shared<Write>();
    w->generation = _generation;
    w->what = std::move(what);
    w->op = std::move(op);
    _writes.append(w);
    // One runner at a time: while it runs, its loop picks up what was appended here.
    if (!_writing) detach(runWrites(), this, "TestSync: writes");
    return w->done;
}

QCoro::Task<void> TestSyncService::runWrites() {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    _writing = true;
    while (!_writes.isEmpty()) {
        // This reference keeps the Write alive through the wait below. The op made by save() is a
        // coroutine lambda, and its captures live in the stored function, not in the coroutine
        // frame.
        std::shared_ptr<Write> w = _writes.takeFirst();
        // A write queued before a reset is skipped, so it does not change the store on behalf of
        // the former account.
        if (w->generation == _generation) {
            try {
                co_await w->op(*_store);
                if (!self) co_return;
            } catch (...) {
                // The failure ends here. A sender waiting for its save goes on with the request,
                // and the action still lives in memory.
                syncLog(QStringLiteral("db write failed: ") + errorText(std::current_exception()));
            }
        }
        // Fired for skipped and failed writes as well, or a sender waiting for them would stay
        // suspended.
        w->done->fire();
    }
    _writing = false;
}

// The row is built at the time of the call; later changes to the action reach the store through
// save().
void TestSyncService::insertRow(const TestAction &action) {
    write([row = action.toRow()](TestActionStore &store) { return store.insert(row); }, QStringLiteral("insert"));
}

std::shared_ptr<AsyncEvent> TestSyncService::save(const TestAction &action) {
    // Snapshots: the state at the time of the call, not the later one. A row
    // that is missing (its insert failed) is inserted whole, so the action
    // still survives a restart.
    return write(
        [self = QPointer<TestSyncService>(this), id = action.actionId, columns = action.stateRow(),
         full = action.toRow(), generation = _generation](TestActionStore &store) -> QCoro::Task<void> {
            const int changed = co_await store.update(id, columns);
            // Looked at again after the update, because a reset or the end of the service may have
            // come during it; the insert would then bring back a row nobody owns.
            if (changed == 0 && self && generation == self->_generation) {
                syncLog(QStringLiteral("no row for ") + id + QStringLiteral(", inserted"));
                co_await store.insert(full);
            }
        },
        QStringLiteral("update"));
}

// The action leaves the queue at once, while its row goes when the earlier writes are done. If the
// app ends before that, the row is loaded again next time. Callers publish the new counts
// themselves.
void TestSyncService::removeAction(const QString &actionId) {
    const int i = indexOf(actionId);
    if (i >= 0) _queue.removeAt(i);
    write([actionId](TestActionStore &store) { return store.remove(actionId); }, QStringLiteral("delete"));
}

// Recounts from the queue and emits only on a difference, so calling it once too often costs no
// signal. Two answers and a finish of one deck give that deck 3 and the answer count 2.
void TestSyncService::publish() {
    QMap<QString, int> perBox;
    int answers = 0;
    for (const TestAction &a : _queue) {
        ++perBox[a.boxUgid];
        if (!a.isFinish()) ++answers;
    }
    const TestAnswerCounts counts{answers, _recorded};
    if (!(counts == _answerCounts)) {
        // Stored before the signal, so a slot that reads the counts gets the new ones.
        _answerCounts = counts;
        Q_EMIT answerCountsChanged(counts);
    }
    if (perBox != _boxCounts) {
        _boxCounts = perBox;
        Q_EMIT boxCountsChanged();
    }
}

// Forgets the account in memory and deletes no rows; a later load reads the store afresh.
void TestSyncService::reset() {
    // Comes first: from here on, suspended requests and queued writes of the former account find
    // themselves out of date.
    ++_generation;
    if (_timer) _clock.cancel(_timer);
    _timer = 0;
    _queue.clear();
    _boxFailures.clear();
    _boxDueAt.clear();
    _loading.reset();
    _account.reset();
    _authWait = false;
    // The map is emptied before the waiters complete, since code reacting to a completion may
    // enqueue a new finish and add to it.
    const auto waiters = std::exchange(_finishWaiters, {});
    for (const auto &waiter : waiters) waiter->complete(std::nullopt);
    publish();
}

// ---- the loop ----

void TestSyncService::observe() {
    // Reached from kick(), drain() and drainBox(), so the lifecycle is connected once, on first
    // use.
    if (_observing) return;
    _observing = true;
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
            [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

void TestSyncService::kick() {
    observe();
    // A stop for a refused token ends here: new work is reason enough to try again, perhaps with
    // another token.
    _authWait = false;
    pump();
}

QCoro::Task<void> TestSyncService::drain() {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    observe();
    _authWait = false;
    co_await awaitEvent(pump());
    if (!self) co_return;
}

// Returns the event of the loop that will do the work. A call during a run joins that run and asks
// it for one more pass.
std::shared_ptr<AsyncEvent> TestSyncService::pump() {
    if (_running) {
        _again = true;
        return _running;
    }
    auto done = std::make_shared<AsyncEvent>();
    // Set before the loop starts, since the loop may reach its end inside the call and clear it
    // again. The returned event can therefore already be fired.
    _running = done;
    detach(loop(done), this, "TestSync: loop");
    return done;
}

QCoro::Task<void> TestSyncService::loop(std::shared_ptr<AsyncEvent> done) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    for (;;) {
        // Cleared before the pass, so a pump() arriving during it is noticed afterwards and not
        // lost.
        _again = false;
        try {
            co_await pass();
            if (!self) co_return;
        } catch (...) {
            syncLog(QStringLiteral("pass failed: ") + errorText(std::current_exception()));
            break;
        }
        if (!_again || _authWait) break;
    }
    // A reset keeps the running loop; it ends here and the next pump starts
    // afresh.
    if (_running == done) _running.reset();
    armTimer();
    // `_running` is cleared before this, so a waiter that calls pump() on waking starts a new loop
    // instead of joining the ended one.
    done->fire();
}

void TestSyncService::armTimer() {
    if (_timer) _clock.cancel(_timer);
    _timer = 0;
    // No timer while nothing could be sent; a kick or the return to the foreground runs the loop
    // again.
    if (_queue.isEmpty() || _authWait || _paused || !isOnline() ||
        (_seams.token ? _seams.token() : QString()).isEmpty())
        return;
    const qint64 at = now();
    const Scan s = scan(at);
    qint64 delay;
    // Work can still be due when a pass ended early, for instance after an error; it is retried
    // after the shortest timer.
    if (s.due)
        delay = 0;
    else if (s.earliest)
        delay = *s.earliest - at;
    else
        return;
    // With the earliest step 4000 ms away, the timer is the larger of 4000 and kMinTimerMs. The
    // lower bound keeps work that is due again and again from spinning the loop.
    _timer = _clock.callLater(std::max(delay, kMinTimerMs), [this] {
        // The handle is spent; cleared so that it is not cancelled later.
        _timer = 0;
        pump();
    });
}

QCoro::Task<void> TestSyncService::pass() {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    const auto token = [this] { return _seams.token ? _seams.token() : QString(); };
    const QString started = token();
    if (started.isEmpty()) co_return;
    const bool owner = _seams.isOwner ? co_await _seams.isOwner() : true;
    if (!self) co_return;
    // The token may have changed while ownership was asked for; the pass then ends before anything
    // is sent.
    if (!owner || token() != started) co_return;
    // Another account is signed in: its token must not send the former account's actions, so the
    // queue goes before the new rows are loaded.
    if (_account && *_account != accountOf(started)) reset();
    // Taken after the possible reset above; a value from before it would end the loop below at
    // once.
    const int generation = _generation;
    co_await ensureLoaded();
    if (!self) co_return;
    while (generation == _generation && !_authWait) {
        if (!isOnline() || token() != started) break;
        // Scanned afresh for every step, because the last one may have changed the queue, the due
        // times or the order.
        const Scan s = scan(now());
        if (!s.due) break;
        co_await runStep(*s.due);
        if (!self) co_return;
    }
}

TestSyncService::Scan TestSyncService::scan(qint64 at) {
    // Old actions go first, so that none is picked as a step just before it would be dropped.
    expire(at);
    Scan out;
    QSet<QString> seen;
    const QList<TestAction> copy = _queue;
    for (const TestAction &a : copy) {
        // A deck is looked at once, at its first queued action, so the deck waiting longest comes
        // first, and one that is backing off does not hold up the others.
        if (seen.contains(a.boxUgid)) continue;
        seen.insert(a.boxUgid);
        std::optional<Step> step = boxWork(a.boxUgid);
        if (!step) continue;
        // The later of the action's own time and the deck's backoff: a new answer with 0 in a deck
        // due at 5000 waits until 5000.
        step->dueAt = std::max(step->dueAt, _boxDueAt.value(a.boxUgid, 0));
        if (at >= step->dueAt) {
            out.due = step;
            return out;
        }
        if (!out.earliest || step->dueAt < *out.earliest) out.earliest = step->dueAt;
    }
    return out;
}

// The next step of one deck, read in queue order: pending answers are sent first, then uncertain
// ones are checked, and a finish waits until no answer stands before it. Take an uncertain answer
// due at 9000, a pending one and a finish: the pending one is sent now, then the uncertain ones
// are checked from 9000, and only when both are gone is the finish sent.
std::optional<TestSyncService::Step> TestSyncService::boxWork(const QString &boxUgid) const {
    bool collected = false;
    qint64 earliest = 0;
    for (const TestAction &a : _queue) {
        if (a.boxUgid != boxUgid) continue;
        if (!a.isFinish()) {
            if (!a.isUncertain()) return Step{StepKind::SendAnswer, boxUgid, a.actionId, 0};
            // The answers of a deck are checked together, so the earliest time among them decides
            // when.
            earliest = collected ? std::min(earliest, a.nextTryAt) : a.nextTryAt;
            collected = true;
            continue;
        }
        // Unsettled answers stand before this finish, and they come first. What was queued after
        // the finish waits for it too.
        if (collected) break;
        // A finish can be checked only once sendFinish() has stored the deck's earlier state to
        // compare with.
        const bool check = a.isUncertain() && metaTrue(a.meta, "checked");
        return Step{check ? StepKind::CheckFinish : StepKind::SendFinish, boxUgid, a.actionId, a.nextTryAt};
    }
    if (collected) return Step{StepKind::CheckAnswers, boxUgid, QString(), earliest};
    return std::nullopt;
}

void TestSyncService::expire(qint64 at) {
    const qint64 limit = at - kMaxAgeMs;
    // Collected first, because dropping an action changes the queue being walked.
    QList<TestAction> old;
    for (const TestAction &a : _queue)
        if (a.createdAt < limit) old.append(a);
    for (const TestAction &a : old) {
        syncLog(QStringLiteral("dropped %1 %2 after 7 days")
                    .arg(a.op, a.isFinish() ? a.boxUgid : a.cardUgid.value_or(QString())));
        // A dropped finish still completes its waiter, with no report, so its caller is not left
        // waiting.
        if (a.isFinish())
            resolveFinish(a.actionId, std::nullopt);
        else
            removeAction(a.actionId);
    }
    if (!old.isEmpty()) publish();
}

QCoro::Task<void> TestSyncService::runStep(Step step) {
    // Each step checks for itself that the service is still there after its
    // awaits; nothing follows them here.
    switch (step.kind) {
        case StepKind::SendAnswer:
            co_await sendAnswer(step.actionId);
            break;
        case StepKind::SendFinish:
            co_await sendFinish(step.actionId);
            break;
        case StepKind::CheckFinish:
            co_await checkFinish(step.actionId);
            break;
        case StepKind::CheckAnswers:
            co_await checkAnswers(step.boxUgid);
            break;
    }
}

// Marked uncertain before the request leaves: should the app end in mid-request, the stored row
// says that the server may already have the action.
void TestSyncService::markInFlight(TestAction &action) {
    ++action.attempts;
    markUncertain(action, action.isFinish() ? kFinishWindowMs : kAnswerWindowMs);
}

void TestSyncService::markUncertain(TestAction &action, qint64 window) {
    const qint64 at = now();
    action.state = QStringLiteral("uncertain");
    action.uncertainSince = at;
    // The time before which the action is not checked: at 100000 with a window of 5000 it is
    // 105000. This changes memory only; callers save it.
    action.nextTryAt = at + window;
}

void TestSyncService::backToPending(TestAction &action, bool giveBackAttempt) {
    action.state = QStringLiteral("pending");
    // A try refused over the token does not count against the action: 3 attempts go back to 2, and
    // 0 stays 0.
    if (giveBackAttempt && action.attempts > 0) --action.attempts;
    // Zero means due at once, apart from any backoff of the deck.
    action.nextTryAt = 0;
    action.uncertainSince.reset();
    save(action);
}

QCoro::Task<void> TestSyncService::sendAnswer(QString actionId) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    const int generation = _generation;
    TestAction *a = find(actionId);
    if (!a) co_return;
    markInFlight(*a);
    // Copied, because the pointer may be stale after the waits below.
    const QString box = a->boxUgid, card = a->cardUgid.value_or(QString()), op = a->op;
    const bool night = a->isNight;
    // The uncertain state has to reach the store before the request does, or a restart could send
    // the answer twice.
    co_await awaitEvent(save(*a));
    if (!self) co_return;
    if (generation != _generation) co_return;
    TestSyncOutcome outcome = TestSyncOutcome::acked;
    std::exception_ptr error;
    try {
        co_await _transport->sendAnswer(box, card, night, op);
        if (!self) co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) outcome = failureOf(error);
    // Looked up again: a reset or a removal during the request leaves nothing to settle.
    if (generation != _generation || !(a = find(actionId))) co_return;
    settleSend(actionId, outcome, op + QLatin1Char(' ') + card + QStringLiteral(" rejected, dropped"), std::nullopt);
}

QCoro::Task<void> TestSyncService::sendFinish(QString actionId) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    const int generation = _generation;
    TestAction *a = find(actionId);
    if (!a) co_return;
    const QString box = a->boxUgid;
    // The deck's state is read once per finish. The flag stays in the stored meta, so a resend
    // after a restart still compares with the state before the first try.
    if (!metaTrue(a->meta, "checked")) {
        const std::optional<TestBoxState> state = co_await check(box, _transport->boxState(box));
        if (!self || !state || !(a = find(actionId))) co_return;
        // Only a deck back at "Start" has surely no test of these answers in
        // progress; any other or a missing level is sent, and the server
        // tells when it was needless.
        if (metaTrue(a->meta, "hadAnswers") && state->level == QStringLiteral("Start")) {
            resolveFinish(actionId, std::nullopt);
            co_return;
        }
        // Set before markInFlight(), so the single save below stores the uncertain state together
        // with what checkFinish() needs to judge it.
        a->meta["checked"] = true;
        a->meta["tlfBefore"] = textOrNull(state->timeLastFinish);
        a->meta["levelBefore"] = textOrNull(state->level);
    }
    markInFlight(*a);
    co_await awaitEvent(save(*a));
    if (!self) co_return;
    if (generation != _generation) co_return;
    TestSyncOutcome outcome = TestSyncOutcome::acked;
    std::exception_ptr error;
    Json data;
    try {
        data = co_await _transport->finish(box);
        if (!self) co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) outcome = failureOf(error);
    if (generation != _generation || !(a = find(actionId))) co_return;
    settleSend(actionId, outcome, QStringLiteral("finish ") + box + QStringLiteral(" rejected, dropped"),
               outcome == TestSyncOutcome::acked ? serverReport(data) : std::nullopt);
}

void TestSyncService::settleSend(const QString &actionId, TestSyncOutcome outcome, const QString &refusal,
                                 std::optional<Json> report) {
    TestAction *a = find(actionId);
    if (!a) return;
    // Copied before the action is removed, which invalidates the pointer.
    const QString box = a->boxUgid;
    const bool finish = a->isFinish();
    switch (outcome) {
        case TestSyncOutcome::acked:
        // A refusal is final: the same request would be refused again, so the action is dropped
        // like an accepted one, and the deck's backoff is cleared as the server did answer.
        case TestSyncOutcome::rejected:
            if (outcome == TestSyncOutcome::rejected) syncLog(refusal);
            succeeded(box);
            if (finish)
                resolveFinish(actionId, std::move(report));
            else
                removeAction(actionId);
            break;
        case TestSyncOutcome::uncertain:
            // The window starts anew from the end of the request. The next step is then a check
            // and not a resend.
            markUncertain(*a, finish ? kFinishWindowMs : kAnswerWindowMs);
            save(*a);
            failed(box);
            break;
        case TestSyncOutcome::authWait:
            backToPending(*a, true);
            // Stops the sending for all decks, not just this one, until a kick or a drain clears
            // it.
            _authWait = true;
            break;
    }
    publish();
}

// Runs a read request and settles its failure here: backoff, stop or dropping the deck's rows.
// Callers get nullopt for a failure, a reset or a service that is gone, and simply return.
template <typename T>
QCoro::Task<std::optional<T>> TestSyncService::check(QString boxUgid, QCoro::Task<T> request) {
    QPointer<TestSyncService> self(this);
    const int generation = _generation;
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != _generation) co_return std::nullopt;
    if (failure) {
        checkFailed(boxUgid, failureOf(failure));
        co_return std::nullopt;
    }
    succeeded(boxUgid);
    co_return answer;
}

QCoro::Task<void> TestSyncService::checkAnswers(QString boxUgid) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    const qint64 at = now();
    QStringList taken;
    // Only answers whose window is over are judged; a newer one may still be on its way to the
    // server.
    for (const TestAction &a : _queue)
        if (a.boxUgid == boxUgid && !a.isFinish() && a.isUncertain() && a.nextTryAt <= at) taken.append(a.actionId);
    if (taken.isEmpty()) co_return;
    const std::optional<QSet<QString>> open = co_await check(boxUgid, _transport->openCardUgids(boxUgid));
    if (!self || !open) co_return;
    for (const QString &id : taken) {
        TestAction *a = find(id);
        if (!a) continue;
        // A card still open in the test has no recorded answer. With c1 and c2 taken and only c2
        // open, c1 is removed as recorded and c2 is sent again.
        if (open->contains(a->cardUgid.value_or(QString())))
            backToPending(*a, false);  // the server has not recorded it
        else
            removeAction(id);
    }
    publish();
}

QCoro::Task<void> TestSyncService::checkFinish(QString actionId) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    TestAction *a = find(actionId);
    if (!a) co_return;
    const QString box = a->boxUgid;
    const std::optional<TestBoxState> state = co_await check(box, _transport->boxState(box));
    if (!self || !state || !(a = find(actionId))) co_return;
    // A changed finish time means that the finish arrived: "100" stored and "250" now resolves it,
    // while equal or twice missing values do not. For a test with answers, the level "Start" is
    // proof as well.
    if (state->timeLastFinish != metaText(a->meta, "tlfBefore") ||
        (metaTrue(a->meta, "hadAnswers") && state->level == QStringLiteral("Start"))) {
        resolveFinish(actionId, std::nullopt);
    } else {
        // The meta keeps its "checked" flag, so the finish is sent next without reading the state
        // again.
        backToPending(*a, false);
    }
    publish();
}

TestSyncOutcome TestSyncService::outcomeFor(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        // No status means no answer from the server, which may still have processed the request.
        if (!e.status()) return TestSyncOutcome::uncertain;
        const int status = *e.status();
        // These refusals concern the token or the device, not the action, so it is kept. They are
        // told apart by their exact text; any other 400 drops the action.
        if (status == 400 && (e.message() == QLatin1String("No token provided!") ||
                              e.message() == QLatin1String("Provided token is not correct!") ||
                              e.message() == QLatin1String("Device is not active!")))
            return TestSyncOutcome::authWait;
        // 404 is final, while 408, 429 and 503 leave the action uncertain, so it is checked later.
        if (status >= 400 && status <= 499 && status != 408 && status != 429) return TestSyncOutcome::rejected;
        return TestSyncOutcome::uncertain;
    } catch (...) {
        return TestSyncOutcome::uncertain;
    }
}

// Classifies like outcomeFor(), and on a missing connection also asks for a connection check when
// a handler is set.
TestSyncOutcome TestSyncService::failureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        if (!e.status() && e.message() == QLatin1String(api_messages::kNoInternet) && checkConnection)
            checkConnection();
    } catch (...) {
    }
    return outcomeFor(error);
}

void TestSyncService::checkFailed(const QString &boxUgid, TestSyncOutcome outcome) {
    switch (outcome) {
        case TestSyncOutcome::uncertain:
            failed(boxUgid);
            break;
        case TestSyncOutcome::authWait:
            _authWait = true;
            break;
        case TestSyncOutcome::rejected: {
            syncLog(QStringLiteral("box ") + boxUgid + QStringLiteral(" rejected, its rows dropped"));
            // The ids are gathered first, since removing actions changes the queue. One finish id
            // is enough, as runEnqueueFinish() keeps one finish per deck.
            QStringList answers;
            QString finish;
            for (const TestAction &a : _queue) {
                if (a.boxUgid != boxUgid) continue;
                if (a.isFinish())
                    finish = a.actionId;
                else
                    answers.append(a.actionId);
            }
            if (!finish.isEmpty()) resolveFinish(finish, std::nullopt);
            for (const QString &id : answers) removeAction(id);
            succeeded(boxUgid);
            break;
        }
        // Not reached from check(): failureOf() has no result "acked" for an error.
        case TestSyncOutcome::acked:
            break;
    }
    publish();
}

void TestSyncService::failed(const QString &boxUgid) {
    const int n = _boxFailures.value(boxUgid, 0);
    // The first failure in a row delays the deck by 1000 ms, the second by 2000 ms; succeeded()
    // starts the count over.
    _boxDueAt[boxUgid] = now() + backoffStep(n);
    _boxFailures[boxUgid] = n + 1;
}

void TestSyncService::succeeded(const QString &boxUgid) {
    _boxFailures.remove(boxUgid);
    _boxDueAt.remove(boxUgid);
}

void TestSyncService::resolveFinish(const QString &actionId, std::optional<Json> report) {
    const int i = indexOf(actionId);
    // Read before the removal, since the waiter is found by deck.
    const QString box = i >= 0 ? _queue[i].boxUgid : QString();
    removeAction(actionId);
    // The counts go out before the waiter completes, so code woken by it no longer sees this
    // finish as queued.
    publish();
    // Taken out of the map, so the deck's next finish gets its own waiter. A finish loaded from an
    // earlier run may have none.
    if (const auto waiter = _finishWaiters.take(box)) waiter->complete(std::move(report));
    if (onFinishResolved) onFinishResolved();
}

// Returns the whole data when its first entry can serve as a report, and nullopt otherwise; the
// finish is resolved in both cases.
std::optional<Json> TestSyncService::serverReport(const Json &data) {
    if (!data.is_array() || data.empty() || !data[0].is_object()) return std::nullopt;
    const Json &first = data[0];
    const auto already = first.find("alreadyFinished");
    if (already != first.end() && already->is_boolean() && already->get<bool>()) return std::nullopt;
    const auto carry = first.find("countCarryTempOne");
    const auto positionOne = first.find("countPositionOne");
    // Both counts must be JSON integers; 5.0 or "5" is refused.
    if (carry == first.end() || positionOne == first.end() || !carry->is_number_integer() ||
        !positionOne->is_number_integer())
        return std::nullopt;
    // Counts of 5 and 3 pass, as do equal ones; 2 and 3 give no report.
    if (carry->get<std::int64_t>() < positionOne->get<std::int64_t>()) return std::nullopt;
    return data;
}

// ---- working one deck, the lifecycle ----

QCoro::Task<bool> TestSyncService::drainBox(QString boxUgid) {
    // The service may go (its context closing) while this waits.
    QPointer<TestSyncService> self(this);
    observe();
    const int generation = _generation;
    co_await ensureLoaded();
    if (!self) co_return false;
    if (generation == _generation && hasQueued(boxUgid)) {
        // The caller wants this deck done now, so its backoff and a stop over the token are lifted
        // for one immediate try.
        _boxDueAt.remove(boxUgid);
        _authWait = false;
        const qint64 deadline = now() + kDrainBoxMs;
        for (;;) {
            if (generation != _generation || !hasQueued(boxUgid) || !isOnline() || _authWait) break;
            const qint64 left = deadline - now();
            if (left <= 0) break;
            const std::shared_ptr<AsyncEvent> loopDone = pump();
            // The loop may have ended inside pump(); waiting for a signal that has already gone
            // out would use up the time left.
            if (!loopDone->isFired()) {
                const auto ended = co_await waitForSignal(loopDone.get(), &AsyncEvent::fired, this,
                                                          std::chrono::milliseconds(left), _clock);
                if (!self) co_return false;
                if (!ended) break;
            }
            if (generation != _generation) break;
            const std::optional<Step> step = boxWork(boxUgid);
            if (!step) break;
            const qint64 due = std::max(step->dueAt, _boxDueAt.value(boxUgid, 0));
            // The next step comes too late: with the deadline at 10000 and the step due at 12000,
            // it gives up now instead of waiting in vain.
            if (due > deadline) break;
            const qint64 wait = due - now();
            if (wait > 0 && !co_await sleepWhileAlive(this, std::chrono::milliseconds(wait), _clock)) co_return false;
            if (!self) co_return false;
        }
    }
    // True means that nothing of the deck is queued any more, which also holds after a reset or
    // after its rows were dropped.
    co_return !hasQueued(boxUgid);
}

void TestSyncService::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::Resumed:
            _paused = false;
            detach(drain(), this, "TestSync: drain on resume");
            break;
        case AppLifecycleState::Paused:
        case AppLifecycleState::Hidden:
        case AppLifecycleState::Detached:
            // Keeps armTimer() from setting a new timer; a loop already running is not stopped by
            // it.
            _paused = true;
            if (_timer) _clock.cancel(_timer);
            _timer = 0;
            break;
        // Neither pauses nor resumes: the timer and `_paused` stay as they are.
        case AppLifecycleState::Inactive:
            break;
    }
}

}  // namespace quillory

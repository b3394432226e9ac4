/*
 * Walks a focus sync round through its stages: cutting a capped batch from the local cache,
 * writing the request body, reading the reply, and merging that reply back. The merge tests pass
 * in both the batch as sent and the cache as it stands later, because comparing the two is what
 * shows which records changed while the request was under way. The API tests run real requests
 * against a scripted transport, so the exact path, query and body can be checked. Small builders
 * give records predictable ids and stamps, and the expectations rely on those numbers.
 */
#include <gtest/gtest.h>

#include "features/focus/focus.sync.h"
#include "focus_test_support.h"
#include "support/app_test.h"

using namespace quillory;

namespace {

// Pads the number to four digits, so timer(1) gets the id "timer-0001" and ids sort as text in
// numeric order. A sortOrder of 0 means "use n", so this builder cannot make a timer whose order
// really is 0 unless n is 0 too.
FocusTimer timer(int n, qint64 stamp = 100, qint64 sortOrder = 0) {
    FocusTimer t = FocusTimer::create(QStringLiteral("timer-%1").arg(n, 4, 10, QLatin1Char('0')),
                                      QStringLiteral("T%1").arg(n), FocusKind::pomodoro, sortOrder ? sortOrder : n, 0);
    t.clientUpdatedAtMs = stamp;
    return t;
}

// Times stay in the low thousands: session(2) runs from 1002 to 2002, well before the 5000 ms
// clear marks used further down.
FocusSession session(int n, const QString &timerUgid, const QString &date = QStringLiteral("2024-03-09")) {
    FocusSession s;
    s.sessionUgid = QStringLiteral("session-%1").arg(n, 5, 10, QLatin1Char('0'));
    s.timerUgid = timerUgid;
    s.localDate = date;
    s.startedAtMs = 1000 + n;
    s.endedAtMs = 2000 + n;
    return s;
}

FocusLabel label(int n, qint64 stamp = 100) {
    FocusLabel l;
    l.labelUgid = QStringLiteral("label-%1").arg(n, 4, 10, QLatin1Char('0'));
    l.name = QStringLiteral("L%1").arg(n);
    l.clientUpdatedAtMs = stamp;
    return l;
}

// Mostly used to mark a whole list as dirty, which makes each of its timers a candidate for
// upload.
FocusIdSet idsOf(const QList<FocusTimer> &timers) {
    FocusIdSet ids;
    for (const FocusTimer &t : timers) ids.insert(t.timerUgid);
    return ids;
}

TEST(FocusSyncBatch, CapsAndHeldBackTimersDecideWhatGoesAndWhetherMoreIsLeft) {
    // `upserts` and `sent` are the timers and sessions expected in one batch; `more` tells whether
    // another round is needed.
    struct Case {
        const char *name;
        int dirtyTimers;
        int sessions;
        QString date;
        int upserts, sent;
        bool more;
    };
    // The batch holds at most 100 timers and 500 sessions, so 600 pending sessions send 500 and
    // leave more. The three sessions dated "2024-3-09" are held back without setting `more`;
    // otherwise a record that can't be sent would keep asking for another round.
    const Case cases[] = {
        {"nothing", 0, 0, "2024-03-09", 0, 0, false},         {"500 sessions", 1, 500, "2024-03-09", 1, 500, false},
        {"600 sessions", 1, 600, "2024-03-09", 1, 500, true}, {"unpadded date", 1, 3, "2024-3-09", 1, 0, false},
        {"101 timers", 101, 0, "2024-03-09", 100, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<FocusTimer> timers;
        for (int i = 1; i <= c.dirtyTimers; ++i) timers << timer(i);
        QList<FocusSession> pending;
        // Reads timers[0], so a row with sessions needs at least one dirty timer.
        for (int i = 0; i < c.sessions; ++i) pending << session(i, timers[0].timerUgid, c.date);
        const FocusCache cache{timers, idsOf(timers), {}};
        const FocusSyncRequest batch = buildFocusSyncRequest(cache, pending, FocusLabelCache::empty());
        EXPECT_EQ(batch.upserts.size(), c.upserts);
        EXPECT_EQ(batch.sessions.size(), c.sent);
        EXPECT_EQ(batch.more, c.more);
        if (c.upserts) EXPECT_EQ(batch.upserts[0].timerUgid, timers[0].timerUgid);  // display order
    }
}

TEST(FocusSyncBatch, ALaterTimersSessionsWaitAndADeletedTimerGoesAsADeleteOnly) {
    QList<FocusTimer> timers;
    for (int i = 1; i <= 101; ++i) timers << timer(i);
    // timer-0001 is now both dirty and deleted, and the delete has to win.
    FocusIdSet deletes{QStringLiteral("timer-0001")};
    const FocusCache cache{timers, idsOf(timers), deletes};
    // With timer-0001 gone, timer-0101 is the 100th and last upsert, so its session may travel in
    // the same batch.
    const QList<FocusSession> pending{session(1, QStringLiteral("timer-0101")),
                                      session(2, QStringLiteral("timer-0050"))};
    const FocusSyncRequest batch = buildFocusSyncRequest(cache, pending, FocusLabelCache::empty());
    // The delete makes room: timer-0001 is not upserted, so all others fit.
    EXPECT_EQ(batch.upserts.size(), 100);
    EXPECT_EQ(batch.deletes, QStringList{QStringLiteral("timer-0001")});
    EXPECT_EQ(batch.sessions.size(), 2);
    EXPECT_FALSE(batch.more);

    timers << timer(102);
    // With no deletes, timers 1 to 100 fill the batch and 101 and 102 wait. The session of
    // timer-0102 must wait with its timer.
    const FocusCache full{timers, idsOf(timers), {}};
    const QList<FocusSession> late{session(3, QStringLiteral("timer-0102"))};
    const FocusSyncRequest capped = buildFocusSyncRequest(full, late, FocusLabelCache::empty());
    EXPECT_TRUE(capped.sessions.isEmpty());
    EXPECT_TRUE(capped.more);
}

TEST(FocusSyncBatch, TheBodyHoldsOnlyTheListsThatHaveEntries) {
    EXPECT_EQ(FocusSyncRequest{}.toBody(), Json::object());
    FocusSyncRequest batch;
    batch.deletes << QStringLiteral("timer-0001");
    batch.labels << label(1);
    const Json body = batch.toBody();
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body.begin().key(), "deletes");
    EXPECT_EQ(body["labels"][0]["label_ugid"], "label-0001");
}

TEST(FocusSyncReply, ReadsLenientlyAndFailsOnlyOnWrongListKinds) {
    // A wrong kind for the whole reply or for one of its lists throws, whereas a bad entry inside
    // a list is merely dropped, as the next reply shows.
    for (const char *bad : {R"([])", R"({"timers": {}})", R"({"skipped": "x"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(FocusSyncResponse::fromData(Json::parse(bad)), FocusFormatError);
    }
    const FocusSyncResponse r = FocusSyncResponse::fromData(Json::parse(R"({
        "timers": [{"timer_ugid": "timer-0001"}, {"timer_ugid": ""}, 5],
        "skipped": [{"timer_ugid": "timer-0002", "reason": "limit"}, {"reason": "x"}, {"timer_ugid": 7}],
        "server_now_ms": 1234.6, "limit_reached": "true", "sessions_accepted": "12",
        "sessions_cleared_before_ms": -1,
        "session_scope_clears": [
            {"scope": "label", "cleared_before_ms": 50},
            {"scope": "timer", "cleared_before_ms": 50},
            {"scope": "timer", "scope_ugid": "timer-0001", "cleared_before_ms": 0},
            {"scope": "todo", "scope_ugid": "x", "cleared_before_ms": 50}],
        "stars": {"total": 7}})"));
    ASSERT_EQ(r.timers.size(), 1);
    EXPECT_EQ(r.skipped.value(QStringLiteral("timer-0002")), QStringLiteral("limit"));
    EXPECT_EQ(r.skipped.value(QStringLiteral("7")), QString());
    // The size is what proves the numeric id 7 was kept as "7": value() above would return an
    // empty string for a missing key as well.
    EXPECT_EQ(r.skipped.size(), 2);
    EXPECT_EQ(r.serverNowMs, 1235);
    EXPECT_FALSE(r.limitReached);
    EXPECT_EQ(r.sessionsAccepted, 12);
    EXPECT_FALSE(r.sessionsClearedBeforeMs.has_value());
    ASSERT_TRUE(r.sessionScopeClears.has_value());
    // Only the label mark survives. The others lack the timer id, have a mark of 0, or name an
    // unknown scope. A label scope without an id is valid and means sessions with no label.
    ASSERT_EQ(r.sessionScopeClears->size(), 1);
    EXPECT_EQ(r.sessionScopeClears->at(0), (FocusScopeClear{false, std::nullopt, 50}));
    EXPECT_EQ(r.stars, FocusStarsAward{7});
    // No label list is not an empty one.
    EXPECT_FALSE(r.labels.has_value());
    EXPECT_TRUE(FocusSyncResponse::fromData(Json::parse(R"({"labels": []})")).labels->isEmpty());
}

TEST(FocusSyncReply, AScopeMarkCoversItsScopeUpToItsMillisecond) {
    const FocusScopeClear unlabelled{false, std::nullopt, 5000};
    const FocusScopeClear byTimer{true, QStringLiteral("timer-0001"), 5000};
    FocusSession s = session(1, QStringLiteral("timer-0001"));
    s.endedAtMs = 5000;
    EXPECT_TRUE(unlabelled.covers(s));
    EXPECT_TRUE(byTimer.covers(s));
    s.endedAtMs = 5001;
    EXPECT_FALSE(unlabelled.covers(s));
    s.endedAtMs = 0;  // judged by its start
    s.startedAtMs = 4000;
    EXPECT_TRUE(unlabelled.covers(s));
    // The session still starts at 4000, inside the mark, so only the differing timer id can rule
    // it out.
    EXPECT_FALSE((FocusScopeClear{true, QStringLiteral("timer-0002"), 5000}.covers(s)));
    EXPECT_FALSE(unlabelled.covers(s.withLabel(QStringLiteral("label-0001"))));
    EXPECT_TRUE(
        (FocusScopeClear{false, QStringLiteral("label-0001"), 5000}.covers(s.withLabel(QStringLiteral("label-0001")))));
}

// The batch as it was cut, the local cache as it is when the reply comes.
TEST(FocusSyncMerge, TheServerWinsUnlessTheLocalCopyChangedSinceTheBatch) {
    const FocusTimer editedDuring = timer(1, 100);
    const FocusTimer confirmed = timer(2, 100);
    const FocusTimer notSent = timer(3, 100);
    const FocusTimer cleanGone = timer(4, 100);
    const FocusTimer sentGone = timer(5, 100);
    const FocusTimer refused = timer(6, 100);
    FocusSyncRequest batch;
    batch.upserts = {editedDuring, confirmed, sentGone, refused};
    batch.deletes = {QStringLiteral("timer-0090")};
    batch.sessions = {session(1, confirmed.timerUgid)};

    FocusTimer edited = editedDuring;
    edited.name = QStringLiteral("edited meanwhile");
    // 150 against the 100 in the batch is how the merge sees that this copy changed after sending.
    edited.clientUpdatedAtMs = 150;
    const QList<FocusTimer> local{edited, confirmed, notSent, cleanGone, sentGone, refused};
    // cleanGone is left out: a clean timer missing from the reply is dropped, while notSent is
    // dirty and was never sent, so it stays.
    FocusIdSet dirty = idsOf({edited, confirmed, notSent, sentGone, refused});
    const FocusCache cache{local, dirty, FocusIdSet{QStringLiteral("timer-0090"), QStringLiteral("timer-0091")}};
    const QList<FocusSession> pending{session(1, confirmed.timerUgid), session(2, confirmed.timerUgid)};

    FocusSyncResponse reply;
    FocusTimer serverConfirmed = confirmed;
    serverConfirmed.name = QStringLiteral("server");
    FocusTimer serverEdited = editedDuring;
    serverEdited.sortOrder = 100;
    // timer-0091 comes back from the server but has a local delete waiting, so it must not
    // reappear. timer-0007 is unknown locally and is added.
    reply.timers = {serverEdited, serverConfirmed, timer(91), timer(7, 5)};
    reply.skipped.insert(refused.timerUgid, QStringLiteral("limit"));

    const FocusMergeResult m = mergeFocusSyncResponse(cache, pending, reply, batch);
    QStringList ids;
    for (const FocusTimer &t : m.cache.timers) ids << t.timerUgid;
    // The local copy keeps its own place; the server's moved one does not count.
    EXPECT_EQ(ids, (QStringList{"timer-0001", "timer-0002", "timer-0003", "timer-0006", "timer-0007"}));
    EXPECT_EQ(m.cache.timers[0].name, QStringLiteral("edited meanwhile"));
    EXPECT_EQ(m.cache.timers[1].name, QStringLiteral("server"));
    // timer-0002 was confirmed unchanged and is no longer dirty; the refused timer-0006 stays
    // dirty.
    EXPECT_EQ(m.cache.dirty, (FocusIdSet{"timer-0001", "timer-0003", "timer-0006"}));
    // The sent delete is done; the one added during the request still waits.
    EXPECT_EQ(m.cache.deletes, FocusIdSet{QStringLiteral("timer-0091")});
    EXPECT_TRUE(m.limitReached);
    ASSERT_EQ(m.sessions.size(), 1);
    // Session 1 was in the batch and leaves the queue; session 2 was not and remains.
    EXPECT_EQ(m.sessions[0].sessionUgid, pending[1].sessionUgid);

    // Without its skip entry, timer-0006 counts as sent yet missing from the reply, so it is
    // dropped like timer-0005. The 5000 mark also clears session 2, which ended at 2002 and was
    // never sent.
    reply.skipped.clear();
    reply.sessionsClearedBeforeMs = 5000;
    const FocusMergeResult cleared = mergeFocusSyncResponse(cache, pending, reply, batch);
    EXPECT_FALSE(cleared.limitReached);
    EXPECT_TRUE(cleared.sessions.isEmpty());
    EXPECT_FALSE(std::any_of(cleared.cache.timers.begin(), cleared.cache.timers.end(),
                             [](const FocusTimer &t) { return t.timerUgid == QLatin1String("timer-0006"); }));
}

TEST(FocusSyncMerge, LabelsFollowTheSameRuleAndNoListLeavesThemAlone) {
    const FocusLabel clean = label(1), dirtyLocal = label(2, 200), sentOnce = label(3, 100);
    FocusSyncRequest batch;
    batch.labels = {sentOnce};
    batch.labelDeletes = {QStringLiteral("label-0009")};
    const FocusLabelCache cache{
        {clean, dirtyLocal, sentOnce},
        FocusIdSet{dirtyLocal.labelUgid, sentOnce.labelUgid},
        FocusIdSet{QStringLiteral("label-0009")},
        {{QStringLiteral("timer-0001"), clean.labelUgid}, {QStringLiteral("timer-0002"), sentOnce.labelUgid}}};
    // Even the sent label delete stays queued when the reply has no label list.
    EXPECT_EQ(mergeFocusLabels(cache, std::nullopt, batch), cache);

    const FocusLabelCache empty = mergeFocusLabels(cache, QList<FocusLabel>{}, batch);
    // Unlike a sent timer, a sent label that the reply leaves out is kept.
    EXPECT_EQ(empty.labels, (QList<FocusLabel>{dirtyLocal, sentOnce}));
    EXPECT_TRUE(empty.deletes.isEmpty());
    // A timer's link goes when its label goes, here timer-0001 with the clean label.
    EXPECT_EQ(empty.timerLabels.keys(), QStringList{QStringLiteral("timer-0002")});

    FocusLabel bad = label(4);
    bad.labelUgid = QStringLiteral("x");
    const FocusLabelCache merged = mergeFocusLabels(cache, QList<FocusLabel>{sentOnce, bad, clean}, batch);
    // Server labels come first in the server's order, then the local one it did not return. The
    // label with id "x" is rejected.
    EXPECT_EQ(merged.labels, (QList<FocusLabel>{sentOnce, clean, dirtyLocal}));
    EXPECT_EQ(merged.dirty, FocusIdSet{dirtyLocal.labelUgid});
}

// A transport that answers from a script and notes what it was asked.
struct Script {
    QStringList asked;
    Json body;
    Json reply;
    // The lambda keeps a pointer to this Script, which must therefore outlive the API object and
    // its running tasks.
    FocusSyncApi api() {
        return FocusSyncApi([this](QString path, QString method, std::optional<Json> sent) -> QCoro::Task<Json> {
            asked << method + QLatin1Char(' ') + path;
            // Recorded before replying, so the body can be checked even when the caller then
            // rejects the reply. A call without a body leaves null here.
            body = sent.value_or(Json());
            Json out = reply;
            co_return out;
        });
    }
};

TEST(FocusSyncApiTest, QueriesAreOrderedEncodedAndClampedAndRepliesChecked) {
    Script script;
    script.reply = Json::parse(R"({"data": {"sessions": [{"session_ugid": "session-00001"}, 3]}})");
    const FocusSyncApi api = script.api();
    for (const auto &[asked, sent] : {std::pair{0, 1}, std::pair{1000, 500}}) {
        const auto list = test::await(api.sessions(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-09"), asked,
                                                   QStringLiteral("a b&c"), std::nullopt));
        EXPECT_EQ(list.size(), 1);
        // arg() fills only the lowest numbered marker, %1, so the encoded %20 and %26 survive. A
        // second arg() call would overwrite %20.
        EXPECT_EQ(script.asked.last(),
                  QStringLiteral("GET /v1/timer/sessions?from=2024-03-01&to=2024-03-09&limit=%1&label=a%20b%26c&"
                                 "phase=focus")
                      .arg(sent));
    }

    script.reply = Json::parse(
        R"({"data": {"totals": [{"todo_ugid": "t-1", "focus_seconds": 0.4}, {"todo_ugid": "t-2", "focus_seconds": "61"},
            {"todo_ugid": "", "focus_seconds": 9}, {"focus_seconds": 9}]}})");
    // 0.4 seconds leaves no entry for t-1, "61" is read as a number, and the rows with an empty or
    // absent id are dropped.
    EXPECT_EQ(test::await(api.todoTotals()), (QMap<QString, qint64>{{QStringLiteral("t-2"), 61}}));

    script.reply = Json::parse(R"({"data": {"deleted": 2}})");  // no mark
    EXPECT_THROW(test::await(api.clearScope(std::nullopt, std::nullopt)), FocusFormatError);
    // With neither scope given, the request names the unlabelled sessions explicitly as "none".
    EXPECT_EQ(script.body, Json::parse(R"({"label_ugid": "none"})"));
}

}  // namespace

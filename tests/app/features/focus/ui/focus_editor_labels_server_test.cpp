// The editor, the ask sheet and the delete dialog against the in-process
// stand-in, on the test's manual clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_label_picker.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// The server runs inside the test process, so a test can check its tables directly as well as the
// log of requests it received.
class FocusEditorLabelsServerTest : public AppServerTest {
protected:
    // The request log is switched on here; logSize() and requestsSince() have nothing to read
    // without it.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // Moves the clock to the next whole second. A time ending in 250 ms jumps by 750; one
        // already ending in 000 jumps by a full 1000.
        _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
    }
    // Sheets hold on to the context, so the window has to go before the base class ends it.
    void TearDown() override {
        settleStartedWork();
        nav.reset();
        AppServerTest::TearDown();
    }
    // Builds a new window each time and gives up the earlier one. The empty page is there for the
    // sheets to open over.
    Navigator &window() {
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        new OverlayHost(nav.get());
        nav->push(new QWidget);
        nav->show();
        return *nav;
    }
    template <typename W>
    W *find(const QString &name) {
        // Settling first lets a sheet that was only just started build its widgets. The result is
        // null if there is still no such widget.
        settleStartedWork();
        return nav->findChild<W *>(name);
    }
    // Returns nothing when the server has no row. A deleted timer keeps its row, so it still comes
    // back, with the flag from the deleted column added to the body as __deleted.
    std::optional<nlohmann::json> serverTimer(const QString &id) {
        const auto row = server->services().store->queryOne(
            "SELECT body, deleted FROM focus_timers WHERE timer_ugid = ?", {id.toStdString()});
        if (!row) return std::nullopt;
        auto body = nlohmann::json::parse(qserver::asText((*row)[0]));
        body["__deleted"] = qserver::asInt((*row)[1]) != 0;
        return body;
    }
    // COUNT(*) gives one row even when nothing matches, so the result can be used without a check.
    std::int64_t sessionsOf(const QString &timer) {
        return qserver::asInt((*server->services().store->queryOne(
            "SELECT COUNT(*) FROM focus_sessions WHERE timer_ugid = ?", {timer.toStdString()}))[0]);
    }
    // Runs a stopped minute of focus and sends it.
    FocusTimer sentMinute(FocusProvider &focus) {
        // Sixty of the 1500 seconds are run, so the stop leaves a partial session, which the sync
        // then sends. Callers wait for the row to appear on the server.
        FocusNewTimer options;
        options.settings.focusSeconds = 1500;
        options.start = true;
        const FocusTimer t = *await(focus.createTimer(QStringLiteral("Study"), options));
        _env.clock().advance(60'000);
        await(focus.stop(t.timerUgid));
        await(focus.syncNow(true));
        settleStartedWork();
        return t;
    }

    std::unique_ptr<Navigator> nav;
};

TEST_F(FocusEditorLabelsServerTest, ABlankNameSavesTheFunPomodoroAsStoredAndTheServerHoldsIt) {
    FocusProvider &focus = _env.context().focusProvider();
    await(focus.initialize());
    // A timer already in the list gives the new one a place after it, and sending it now leaves
    // only the new timer for the later upload.
    const FocusTimer first = *await(focus.createTimer(QStringLiteral("First")));
    await(focus.syncNow(true));
    window();
    bool done = false;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    detach(
        [](QWidget *w, AppContext *app, bool *done) -> QCoro::Task<void> {
            co_await showFocusEditor(w, *app);
            *done = true;
        }(nav.get(), &_env.context(), &done),
        nav.get(), "editor");
    settleStartedWork();
    auto *editor = dynamic_cast<FocusEditor *>(nav->findChild<QWidget *>("focusEditor"));
    ASSERT_NE(editor, nullptr);
    // Read before the save, since the editor may be gone once it has closed.
    const FocusFunName fun = editor->funName();
    find<QAbstractButton>("focus-editor-save")->click();
    settleStartedWork();
    ASSERT_TRUE(done);
    ASSERT_EQ(focus.timers().size(), 2);
    FocusTimer made;
    // The editor's task hands back no timer here, so the new one is found as the one that isn't
    // the first.
    for (const FocusTimer &t : focus.timers())
        if (t.timerUgid != first.timerUgid) made = t;
    // The form of a version 4 UUID: the third group begins with 4, and the fourth with 8, 9, a or
    // b.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(made.timerUgid)
                    .hasMatch())
        << made.timerUgid.toStdString();
    // Each fallback passed to value() differs from the value expected, so a missing key fails the
    // check and can't pass as a default. For auto_start_focus the fallback is true and false is
    // expected.
    const Json stored = made.toJson();
    EXPECT_EQ(stored.value("name", ""), fun.name.toStdString());
    EXPECT_EQ(stored.value("kind", ""), "pomodoro");
    EXPECT_EQ(stored.value("focus_seconds", 0), 1500);
    EXPECT_EQ(stored.value("short_break_seconds", 0), 300);
    EXPECT_EQ(stored.value("long_break_seconds", 0), 900);
    EXPECT_EQ(stored.value("rounds_before_long_break", 0), 4);
    EXPECT_EQ(stored.value("auto_start_breaks", false), true);
    EXPECT_EQ(stored.value("auto_start_focus", true), false);
    EXPECT_EQ(stored.value("sort_order", 0), 2048);
    EXPECT_EQ(stored.value("state", ""), "idle");
    EXPECT_EQ(stored.value("phase", ""), "focus");
    EXPECT_EQ(stored.value("round", 0), 1);
    EXPECT_EQ(stored.value("phase_planned_seconds", 0), 1500);
    // The key has to be there and hold null. It is asserted first because reading a missing key of
    // a const JSON object with [] is undefined.
    ASSERT_TRUE(stored.contains("run_todo_ugid"));
    EXPECT_TRUE(stored["run_todo_ugid"].is_null());
    EXPECT_FALSE(stored.contains("minimal_view"));
    // No goal may be written in three ways: no key, null or zero.
    EXPECT_TRUE(!stored.contains("goal_seconds") || stored["goal_seconds"].is_null() || stored["goal_seconds"] == 0);
    // After the debounce the stand-in holds it.
    EXPECT_FALSE(serverTimer(made.timerUgid));
    // The upload waits on the manual clock, so it can't start until the clock is moved. The answer
    // then takes real time, which is why the next line polls.
    _env.clock().advance(1500);
    ASSERT_TRUE(waitUntil([&] { return serverTimer(made.timerUgid).has_value(); }));
    EXPECT_EQ(serverTimer(made.timerUgid)->value("name", ""), fun.name.toStdString());
}

TEST_F(FocusEditorLabelsServerTest, DeleteWithItsTimeClearsTheServerFirst) {
    FocusProvider &focus = _env.context().focusProvider();
    await(focus.initialize());
    await(focus.syncNow(true));
    const FocusTimer t = sentMinute(focus);
    ASSERT_TRUE(waitUntil([&] { return sessionsOf(t.timerUgid) == 1; }));
    window();
    // Marked after the first minute was sent, so those syncs are not taken for ones made by the
    // deletion.
    const size_t from = logSize();
    bool deleted = false;
    detach(
        [](QWidget *w, AppContext *app, FocusTimer t, bool *deleted) -> QCoro::Task<void> {
            *deleted = co_await deleteFocusTimerAsking(w, app->focusProvider(), FocusPalette::of(*app), t);
        }(nav.get(), &_env.context(), t, &deleted),
        nav.get(), "delete");
    find<QRadioButton>("focus-delete-withTime")->click();
    find<QAbstractButton>("focus-delete-confirm")->click();
    ASSERT_TRUE(waitUntil([&] { return deleted; }));
    EXPECT_FALSE(focus.timerById(t.timerUgid));
    // Already zero before the next sync: the sessions are cleared by a request of the dialog's
    // own.
    EXPECT_EQ(sessionsOf(t.timerUgid), 0);
    // The timer's own deletion travels with a sync, and the server keeps the row and marks it.
    await(focus.syncNow(true));
    settleStartedWork();
    ASSERT_TRUE(waitUntil([&] {
        const auto s = serverTimer(t.timerUgid);
        return s && s->value("__deleted", false);
    }));
    const QStringList log = requestsSince(from);
    const qsizetype clear = log.indexOf("POST /v1/timer/sessions/clear-scope");
    const qsizetype sync = log.indexOf("POST /v1/timer/sync");
    ASSERT_GE(clear, 0) << log.join(", ").toStdString();
    // indexOf() gives -1 for a missing entry, so this allows no sync at all but none ahead of the
    // clearing. The next line then asks for at least one sync after it.
    EXPECT_TRUE(sync < 0 || sync > clear) << log.join(", ").toStdString();
    EXPECT_GT(log.lastIndexOf("POST /v1/timer/sync"), clear);
}

TEST_F(FocusEditorLabelsServerTest, AHeldSessionLabelledInTheAskSheetReachesTheServerWithItsLabel) {
    FocusProvider &focus = _env.context().focusProvider();
    await(focus.initialize());
    const FocusLabel work = *await(focus.createLabel(QStringLiteral("Work"), QStringLiteral("#10B981")));
    FocusNewTimer options;
    options.start = true;
    const FocusTimer t = *await(focus.createTimer(QStringLiteral("Study"), options));
    _env.clock().advance(120'000);
    // The stopped run is held back with no label until the sheet files it, so the ids needed for
    // the server check come from this value.
    const auto held = await(focus.stopAndAsk(t.timerUgid));
    ASSERT_TRUE(held);
    window();
    bool done = false;
    detach(
        [](QWidget *w, AppContext *app, FocusUnfiled u, bool *done) -> QCoro::Task<void> {
            co_await askFocusLabel(w, *app, u, QStringLiteral("Study"));
            *done = true;
        }(nav.get(), &_env.context(), *held, &done),
        nav.get(), "ask");
    find<QAbstractButton>("focus-pick-" + work.labelUgid)->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    await(focus.syncNow(true));
    const std::string id = held->sessions.first().sessionUgid.toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const auto row =
            server->services().store->queryOne("SELECT label_ugid FROM focus_sessions WHERE session_ugid = ?", {id});
        // The column stays null until a label arrives, so null is ruled out before the text is
        // compared.
        return row && !qserver::isNull((*row)[0]) && qserver::asText((*row)[0]) == work.labelUgid.toStdString();
    }));
}

TEST_F(FocusEditorLabelsServerTest, KilledRightAfterASaveTheNewTimerIsBackOnceAndStillDirty) {
    ManualClock &clock = _env.clock();
    QString id;
    {
        // A context of its own, apart from the fixture's, can be ended inside the test. The second
        // one below then has to load the timer from what the first one saved.
        AppContext first(clock);
        FocusProvider &focus = first.focusProvider();
        await(focus.initialize());
        window();
        std::optional<FocusTimer> created;
        detach(
            [](QWidget *w, AppContext *app, std::optional<FocusTimer> *created) -> QCoro::Task<void> {
                // The name is handed in ready, so the save needs no typing. The callback gives the
                // test the new timer as soon as it exists.
                co_await showFocusEditor(w, *app, std::nullopt, QStringLiteral("Thesis"),
                                         [created](const FocusTimer &t) { *created = t; });
            }(nav.get(), &first, &created),
            nav.get(), "editor");
        find<QAbstractButton>("focus-editor-save")->click();
        ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
        id = created->timerUgid;
        // Waits only for the local save and sends nothing, which leaves the timer marked as
        // unsent. The window goes next, as its sheet still uses this context.
        await(focus.flushSaves());
        nav.reset();
        focus.dispose();
    }
    AppContext second(clock);
    FocusProvider &focus = second.focusProvider();
    await(focus.initialize());
    int count = 0;
    // Counted, because a lookup by id would find the timer just as well if it had been loaded
    // twice.
    for (const FocusTimer &t : focus.timers()) count += t.timerUgid == id ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(focus.timerById(id)->name, "Thesis");
    EXPECT_TRUE(focus.cache().dirty.contains(id));
}

}  // namespace
}  // namespace quillory::test

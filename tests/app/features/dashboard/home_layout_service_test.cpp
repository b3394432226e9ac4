// The home layout service against the stand-in on a manual clock: one push
// for a run of edits, a pull that never beats an unconfirmed edit, and
// nothing resumed across a logout.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/dashboard/home_layout.service.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using K = HomeWidgetKind;

// Drives the service through edits, syncs, loads and logouts, with a manual clock deciding when
// its push timer fires. The tests compare three things: the layout and dirty flag the service
// reports, the copy it keeps in the preferences, and the layout requests in the server's log. A
// test takes logSize() before the step it measures, so that earlier traffic does not count. Where
// a request or a reply must not have an effect, settleStartedWork() runs before the check.
class HomeLayoutServiceTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the options name it.
        std::ofstream(dir.path() / "seed.json") << R"json({"accounts": [
            {"email": "ada@example.org"},
            {"email": "bo@example.org", "home_layout": {"items": [{"on": true, "id": "todos", "size": "large"}],
                                                        "v": 3}}]})json";
        options.seedFile = (dir.path() / "seed.json").string();
    }
    void TearDown() override {
        // The service was built on the context's clock, preferences and API, so it goes before the
        // base fixture's teardown.
        service.reset();
        AppServerTest::TearDown();
    }
    // A second call stands for a restart: the new service replaces the old one, and what carries
    // over is the preferences' copy. References from an earlier call dangle afterwards.
    HomeLayoutService &make() {
        service = std::make_unique<HomeLayoutService>(_env.context().clock(), _env.context().preferences(),
                                                      _env.context().api());
        return *service;
    }
    // Log entries read as method and path, so matching the end of the entry keeps both GET and
    // POST and leaves the method for the test to check.
    QStringList layoutRequests(size_t from) const {
        QStringList out;
        for (const QString &r : requestsSince(from))
            if (r.endsWith(QLatin1String("/v1/home/layout"))) out << r;
        return out;
    }
    // Exceptions are switched off here, so text that is no JSON gives a discarded value and no
    // throw from the parse.
    Json stored() {
        return Json::parse(_env.context().preferences().getString(QLatin1String(HomeLayoutService::kKey)).toStdString(),
                           nullptr, false);
    }
    // The rule names one method on the layout path; setting an empty list later takes it away
    // again.
    void failLayout(const char *method, qserver::FaultRule::Outcome outcome) {
        server->services().faults.set({qserver::FaultRule{method, "/v1/home/layout", false, outcome, 503}});
    }
    // The default island is large and on, so withIsland(true) equals the default and
    // withIsland(false) is a real edit.
    static HomeLayout withIsland(bool large) { return HomeLayout::defaults().replace({K::goalIsland, large, true}); }
    std::unique_ptr<HomeLayoutService> service;
};

// The edits come at 0, 300 and 600 ms. If the first edit's timer were kept, the push would go at
// 800; since each real edit restarts the 800 ms wait, nothing is sent at 1399 and one push goes at
// 1400.
TEST_F(HomeLayoutServiceTest, ARunOfEditsIsOnePushAfterTheLastAndAnEqualEditDoesNothing) {
    useSessionOf("ada@example.org");
    HomeLayoutService &layouts = make();
    layouts.load();
    QSignalSpy changes(&layouts, &HomeLayoutService::changed);
    const size_t from = logSize();
    layouts.update(withIsland(false));
    _env.clock().advance(300);
    // There are eleven kinds, so target 11 is the end of the list: places goes from first to last.
    layouts.update(HomeLayout::defaults().move(0, 11));
    _env.clock().advance(300);
    const HomeLayout third = HomeLayout::defaults().move(0, 11).replace({K::analytics, false, false});
    layouts.update(third);
    layouts.update(third);  // equal: no notice, no new timer
    EXPECT_EQ(changes.size(), 3);
    // The dirty mark is stored with the edit, ahead of any push, so a restart in between still
    // knows there is something to send.
    EXPECT_EQ(stored()["dirty"], true);
    _env.clock().advance(799);
    settleStartedWork();
    EXPECT_TRUE(layoutRequests(from).isEmpty());
    _env.clock().advance(1);
    // The flag clears once the push is confirmed, so this waits for the reply and not just for the
    // request.
    ASSERT_TRUE(waitUntil([&] { return !layouts.dirty(); }));
    EXPECT_EQ(layoutRequests(from), QStringList{QStringLiteral("POST /v1/home/layout")});
    EXPECT_EQ(stored()["dirty"], false);
    EXPECT_EQ(HomeLayout::fromJson(stored()["layout"]), third);
    // The service keeps the posted text as it came.
    const auto reply = qserver::test::ServerTest::call(signInWithGoogle("ada@example.org"), "GET", "/v1/home/layout");
    // Going through text lets the reply's JSON type differ from the one the reader takes.
    EXPECT_EQ(HomeLayout::fromJson(Json::parse(reply["data"]["layout"].dump())), third);
}

// The first push carries the first edit, so its success must not mark the second one as sent. The
// second edit at 800 ms starts its own wait and goes out at 1600, which makes two requests.
TEST_F(HomeLayoutServiceTest, AnEditDuringThePushKeepsItDirtyUntilItsOwnPush) {
    useSessionOf("ada@example.org");
    HomeLayoutService &layouts = make();
    const size_t from = logSize();
    layouts.update(withIsland(false));
    _env.clock().advance(800);  // the push is on its way, its reply not yet taken
    layouts.update(withIsland(true).replace({K::todos, true, true}));
    ASSERT_TRUE(waitUntil([&] { return layoutRequests(from).size() == 1; }));
    settleStartedWork();
    EXPECT_TRUE(layouts.dirty());
    _env.clock().advance(800);
    ASSERT_TRUE(waitUntil([&] { return !layouts.dirty(); }));
    EXPECT_EQ(layoutRequests(from).size(), 2);
}

// A clean service sends a GET and takes the reply; a dirty one sends its POST and no GET, since a
// pull would put the server's older layout over the edit.
TEST_F(HomeLayoutServiceTest, SyncPushesADirtyCopyAndOtherwisePullsOnlyWhatDiffers) {
    useSessionOf("bo@example.org");
    HomeLayoutService &layouts = make();
    QSignalSpy changes(&layouts, &HomeLayoutService::changed);
    size_t from = logSize();
    await(layouts.sync());
    EXPECT_EQ(layoutRequests(from), QStringList{QStringLiteral("GET /v1/home/layout")});
    // Bo's single stored item comes first; the reader fills in the other kinds after it.
    EXPECT_EQ(layouts.layout().slotList().first(), (HomeSlot{K::todos, true, true}));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(stored()["dirty"], false);
    await(layouts.sync());  // the same layout again: no notice
    EXPECT_EQ(changes.size(), 1);

    // The pulled layout is current by now, so going back to the default is a change and makes the
    // service dirty.
    layouts.update(HomeLayout::defaults());
    from = logSize();
    await(layouts.sync());
    EXPECT_EQ(layoutRequests(from), QStringList{QStringLiteral("POST /v1/home/layout")});
    EXPECT_FALSE(layouts.dirty());
    _env.clock().advance(800);  // the edit's own timer was taken by the sync
    settleStartedWork();
    EXPECT_EQ(layoutRequests(from).size(), 1);
}

// Finding no layout on the server is not an edit: the default stays, no notice goes out and no
// local copy is written.
TEST_F(HomeLayoutServiceTest, AServiceWithoutALayoutChangesNothing) {
    useSessionOf("ada@example.org");
    HomeLayoutService &layouts = make();
    QSignalSpy changes(&layouts, &HomeLayoutService::changed);
    await(layouts.sync());
    EXPECT_EQ(layouts.layout(), HomeLayout::defaults());
    EXPECT_EQ(changes.size(), 0);
    EXPECT_FALSE(_env.context().preferences().contains(QLatin1String(HomeLayoutService::kKey)));
}

TEST_F(HomeLayoutServiceTest, AFailedPushStaysDirtyAcrossARestartAndTheNextSyncSendsIt) {
    useSessionOf("ada@example.org");
    failLayout("POST", qserver::FaultRule::Outcome::Status);
    const HomeLayout edited = withIsland(false);
    make().update(edited);
    _env.clock().advance(800);
    size_t from = logSize();
    ASSERT_TRUE(waitUntil([&] { return layoutRequests(from).size() == 1 || logSize() > from; }));
    settleStartedWork();
    EXPECT_TRUE(service->dirty());
    EXPECT_EQ(stored()["dirty"], true);

    server->services().faults.set({});
    // The failed service is dropped here, so the edit and its dirty mark can come from the
    // preferences alone.
    HomeLayoutService &restarted = make();
    restarted.load();
    EXPECT_EQ(restarted.layout(), edited);
    EXPECT_TRUE(restarted.dirty());
    from = logSize();
    // The clock does not move before this push: a sync sends a dirty copy at once.
    await(restarted.sync());
    EXPECT_EQ(layoutRequests(from), QStringList{QStringLiteral("POST /v1/home/layout")});
    EXPECT_EQ(stored()["dirty"], false);
}

TEST_F(HomeLayoutServiceTest, NothingThatStartedBeforeALogoutLandsAfterIt) {
    useSessionOf("bo@example.org");
    HomeLayoutService &layouts = make();
    // A pull whose reply comes after the logout.
    auto pull = layouts.sync();
    layouts.onLogout();
    await(std::move(pull));
    EXPECT_EQ(layouts.layout(), HomeLayout::defaults());
    EXPECT_FALSE(_env.context().preferences().contains(QLatin1String(HomeLayoutService::kKey)));

    // A push whose success comes after the logout writes nothing back.
    layouts.update(withIsland(false));
    // The edit has just stored its copy. Removing it by hand means that a key found at the end was
    // written after this point.
    _env.context().preferences().remove(QLatin1String(HomeLayoutService::kKey));
    const size_t from = logSize();
    _env.clock().advance(800);
    layouts.onLogout();
    // The request still reaches the server after the logout; what must not happen is that its
    // success is written back.
    ASSERT_TRUE(waitUntil([&] { return layoutRequests(from).size() == 1; }));
    settleStartedWork();
    EXPECT_FALSE(_env.context().preferences().contains(QLatin1String(HomeLayoutService::kKey)));
    EXPECT_FALSE(layouts.dirty());
}

// Loading text that is no JSON sends no notice and leaves the bad copy where it is, neither
// removed nor overwritten.
TEST_F(HomeLayoutServiceTest, AnUnreadableLocalCopyLeavesTheDefault) {
    _env.context().preferences().setString(QLatin1String(HomeLayoutService::kKey), QStringLiteral("{layout"));
    HomeLayoutService &layouts = make();
    QSignalSpy changes(&layouts, &HomeLayoutService::changed);
    layouts.load();
    EXPECT_EQ(layouts.layout(), HomeLayout::defaults());
    EXPECT_EQ(changes.size(), 0);
    EXPECT_TRUE(_env.context().preferences().contains(QLatin1String(HomeLayoutService::kKey)));
}

}  // namespace
}  // namespace quillory::test

// The feed link and the subscriptions of the planner settings against the
// in-process stand-in, its requests read from the service's log.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/features/focus/focus_test_support.h"
#include "app/features/planner/ui/planner_ui_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/common/sync_errors.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_settings_sheet.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "seed.h"
#include "store.h"
#include "support/build_info.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Shows the feed and subscription sections of the settings in a plain host widget, presses their
// buttons by object name and compares the result with the section's state, the server's database
// and its request log. The sections share one PlannerProvider, whose replies a test can rewrite
// before they are read. Addresses meant for other programs go to an opener that records them and
// answers as the test wishes. Rows are rebuilt from the event loop, so the helpers wait for a
// visible widget before they use it. The two table tests at the end need no server.
const std::string kFeedFixtures = std::string(quillory::test::sourceDir()) + "/tests/fuzz/corpus/ical_feed/";

class PlannerSettingsServerTest : public AppServerTest {
protected:
    // Five is low enough to reach: three calendars are seeded, two are added and the next is
    // refused.
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        options.maxCalendarSubscriptions = 5;
    }
    void SetUp() override {
        AppServerTest::SetUp();
        nlohmann::json feeds = nlohmann::json::array();
        // Six feeds, c1 to c6, of which c1 to c3 are subscribed below and the others are left to
        // add. Odd numbers get the class file and even ones the mixed file, so c4 is mixed.ics.
        for (int i = 1; i <= 6; ++i)
            feeds.push_back({{"url", "https://cal.example.org/c" + std::to_string(i) + ".ics"},
                             {"file", i % 2 ? "weekly_class.ics" : "mixed.ics"}});
        // The three colours are the first of the palette, the last one in lower case and one
        // outside it, which the recolour test relies on.
        qserver::applySeed(server->services(),
                           {{"calendar_feeds", feeds},
                            {"accounts",
                             {{{"email", "ada@example.org"},
                               {"calendar_subscriptions",
                                {{{"url", "https://cal.example.org/c1.ics"}, {"color", "#F4674F"}},
                                 {{"url", "https://cal.example.org/c2.ics"}, {"color", "#ec4899"}},
                                 {{"url", "https://cal.example.org/c3.ics"}, {"color", "#123456"}}}}}}}},
                           kFeedFixtures);
        useSessionOf("ada@example.org");
        PlannerProvider::Seams seams;
        seams.transport = [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            Json reply = co_await silentApiCall(path, method, body);
            // Without a rewrite the reply passes unchanged. A rewrite that is set stays in force
            // for later replies too.
            if (rewrite) rewrite(reply);
            co_return reply;
        };
        planner = std::make_unique<PlannerProvider>(_env.context().clock(), _env.context().preferences(),
                                                    _env.context().sessionCleanup(), std::move(seams));
        host = std::make_unique<QWidget>();
        host->resize(480, 900);
        host->show();
    }
    // The sections under the host use the planner, so the host goes first. Work they started is
    // settled before the planner follows.
    void TearDown() override {
        host.reset();
        settleStartedWork();
        planner.reset();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    // The values are matched by position, so their order has to follow the struct's fields.
    PlannerSettingsSeams seams() {
        return {*planner,
                _env.clock(),
                TodoPalette::make(true, false, "en"),
                "en",
                "2024-03-20",
                [this](const QUrl &url) {
                    // Recorded even when the opener reports a failure, so the list shows what was
                    // asked for and not what was opened.
                    opened << url;
                    return openerWorks;
                },
                {}};
    }
    // The host owns the section, so a test must not delete it. The first load may still be running
    // on return, which is why the tests wait for its data.
    template <typename T>
    T *make() {
        auto *w = new T(seams(), host.get());
        w->resize(460, 700);
        w->show();
        settleStartedWork();
        return w;
    }
    void fail(const std::string &rule) { server->services().faults.set({*qserver::parseFaultRule(rule)}); }
    // The visible child of that name.
    template <typename W = QWidget>
    W *shown(const QString &name) {
        // isVisibleTo asks whether the widget would show if the host did, so the answer does not
        // depend on the window itself.
        for (W *w : host->findChildren<W *>(name))
            if (w->isVisibleTo(host.get())) return w;
        return nullptr;
    }
    // Waits for the button, then insists that it is enabled, since click() on a disabled button
    // does nothing and the test would fail later for no clear reason. A failed ASSERT here leaves
    // this helper, not the test that called it.
    void click(const QString &name) {
        QAbstractButton *b = nullptr;
        waitUntil([&] { return (b = shown<QAbstractButton>(name)) != nullptr; });
        ASSERT_NE(b, nullptr) << name.toStdString();
        ASSERT_TRUE(b->isEnabled()) << name.toStdString();
        b->click();
        settleStartedWork();
    }
    // Read from the database and not from the section, in the order the rows were added, so back()
    // is the newest calendar.
    std::vector<std::string> serverColors() {
        std::vector<std::string> out;
        for (const auto &r : server->services().store->query("SELECT color FROM calendar_subscriptions ORDER BY rowid"))
            out.push_back(qserver::asText(r[0]));
        return out;
    }
    // A button of a subscription's row once the rebuilt row is shown.
    QAbstractButton *rowButton(const QString &id, const char *name) {
        QWidget *row = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(waitUntil([&] { return (row = shown(QStringLiteral("plannerSub:") + id)) != nullptr; }));
        auto *b = row ? row->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // A list that has not been loaded gives no ids, the same as an empty one.
    QStringList rowIds(PlannerSubscriptionsSection *s) {
        QStringList out;
        for (const OutsideCalendar &c : s->calendars().value_or(QList<OutsideCalendar>{})) out << c.subUgid;
        return out;
    }

    // Declared before the host, so it also outlives the host if the members are destroyed in their
    // normal reverse order.
    std::unique_ptr<PlannerProvider> planner;
    std::unique_ptr<QWidget> host;
    QList<QUrl> opened;
    bool openerWorks = true;
    // Empty unless a test sets it; it gets the whole reply, including the part around "data".
    std::function<void(Json &)> rewrite;
};

TEST_F(PlannerSettingsServerTest, AddingTakesTheColourByCountAndTheLimitTextNamesTheServersMaximum) {
    auto *subs = make<PlannerSubscriptionsSection>();
    ASSERT_TRUE(waitUntil([&] { return subs->calendars().has_value(); }));
    EXPECT_EQ(subs->calendars()->size(), 3);
    // The seed has three calendars, so this 5 can only be the limit that adjust gave the server.
    EXPECT_EQ(subs->max(), 5);
    // Only spaces: the button stays off and Enter sends nothing.
    const size_t before = logSize();
    subs->addressField()->setText("   ");
    EXPECT_FALSE(subs->addButton()->isEnabled());
    QTest::keyClick(subs->addressField()->editor(), Qt::Key_Return);
    settleStartedWork();
    // The log has not grown, so nothing was sent for the spaces.
    EXPECT_EQ(logSize(), before);

    // The spaces around the address must not stop it from being accepted.
    subs->addressField()->setText("  https://cal.example.org/c4.ics ");
    click("plannerSubsAdd");
    ASSERT_TRUE(waitUntil([&] { return subs->calendars()->size() == 4; }));
    // The colour follows the number of calendars: with three there, the one at index 3 is taken.
    // The seeded colours, one of them outside the palette, have no say.
    EXPECT_EQ(serverColors().back(), "#14B8A6") << "the fourth colour for the fourth calendar";
    EXPECT_TRUE(subs->addressField()->text().isEmpty()) << "cleared on success";
    subs->addressField()->setText("https://cal.example.org/c5.ics");
    // The button added the fourth calendar and Enter adds the fifth, so both ways are shown to
    // work.
    QTest::keyClick(subs->addressField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return subs->calendars()->size() == 5; }));
    EXPECT_EQ(serverColors().back(), "#0EA5E9");

    subs->addressField()->setText("https://cal.example.org/c6.ics");
    click("plannerSubsAdd");
    // A refusal does not change the list, so the end of the attempt is the thing to wait for.
    ASSERT_TRUE(waitUntil([&] { return !subs->adding(); }));
    EXPECT_EQ(subs->errorCode(), "limit");
    auto *error = shown<QLabel>("plannerSubsError");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "You can add up to 5 calendars.");
    EXPECT_EQ(subs->addressField()->text(), "https://cal.example.org/c6.ics") << "kept for a correction";

    // An address the stand-in does not hold, then one it refuses outright.
    subs->addressField()->setText("https://elsewhere.example.org/x.ics");
    click("plannerSubsAdd");
    ASSERT_TRUE(waitUntil([&] { return !subs->adding(); }));
    // The list is still full at five, yet the answer is about the address, so that is looked at
    // before the limit. The same label is read again with its new text.
    EXPECT_EQ(error->text(), "Couldn't reach this link.");
}

TEST_F(PlannerSettingsServerTest, RecolourHideRefreshAndStatusLinesShowAndReachTheServer) {
    // The status codes are written straight into the database, which gives the rows states that
    // the seeded feeds are not asked to produce. The first has a text of its own, while "gremlins"
    // is unknown and falls back to the general one.
    server->services().store->exec("UPDATE calendar_subscriptions SET last_status = 'parse_timeout' WHERE url = ?",
                                   {"https://cal.example.org/c1.ics"});
    server->services().store->exec("UPDATE calendar_subscriptions SET last_status = 'gremlins' WHERE url = ?",
                                   {"https://cal.example.org/c3.ics"});
    auto *subs = make<PlannerSubscriptionsSection>();
    ASSERT_TRUE(waitUntil([&] { return subs->calendars().has_value(); }));
    const QStringList ids = rowIds(subs);
    ASSERT_EQ(ids.size(), 3);
    // Waits for the row, as it may be in the middle of a rebuild. The "no row" text makes a
    // missing one readable in the failure message.
    const auto status = [&](const QString &id) {
        QWidget *row = nullptr;
        waitUntil([&] { return (row = shown(QStringLiteral("plannerSub:") + id)) != nullptr; });
        return row ? row->findChild<QLabel *>("plannerSubStatus")->text() : QString("no row");
    };
    EXPECT_EQ(status(ids[0]), "cal.example.org · This calendar is too big.");
    EXPECT_EQ(status(ids[1]), "cal.example.org") << "ok shows the host alone";
    EXPECT_EQ(status(ids[2]), "cal.example.org · Something went wrong. Try again.");

    // "#ec4899" is the last colour, in lower case: the first comes next; one
    // outside the palette also starts at the first.
    rowButton(ids[1], "plannerSubColor")->click();
    settleStartedWork();
    rowButton(ids[2], "plannerSubColor")->click();
    settleStartedWork();
    // The section shows the new colour before the server is known to have it; the wait on the next
    // line covers the request.
    EXPECT_EQ(subs->calendars()->at(1).color, "#F4674F") << "at once";
    ASSERT_TRUE(waitUntil([&] { return serverColors()[1] == "#F4674F" && serverColors()[2] == "#F4674F"; }));

    auto *eye = rowButton(ids[0], "plannerSubShown");
    // The tooltip names what a click will do, so a calendar that is shown offers "Hide".
    EXPECT_EQ(eye->toolTip(), "Hide");
    eye->click();
    settleStartedWork();
    EXPECT_FALSE(subs->calendars()->at(0).isEnabled);
    // The button is looked up again, because the row may have been rebuilt since the click and the
    // old pointer with it.
    EXPECT_EQ(rowButton(ids[0], "plannerSubShown")->toolTip(), "Show");
    ASSERT_TRUE(waitUntil([&] {
        return qserver::asInt((*server->services().store->queryOne(
                   "SELECT is_enabled FROM calendar_subscriptions WHERE sub_ugid = ?", {ids[0].toStdString()}))[0]) ==
               0;
    }));

    // A refresh reads the feed again and clears the old status.
    rowButton(ids[0], "plannerSubRefresh")->click();
    // This calendar was hidden just above, so a refresh works on hidden ones too.
    ASSERT_TRUE(waitUntil([&] { return subs->calendars()->at(0).lastStatus == "ok"; }));
    EXPECT_EQ(status(ids[0]), "cal.example.org");
}

TEST_F(PlannerSettingsServerTest, AFailedRemoveComesBackWithTheReload) {
    auto *subs = make<PlannerSubscriptionsSection>();
    ASSERT_TRUE(waitUntil([&] { return subs->calendars().has_value(); }));
    const QStringList ids = rowIds(subs);
    fail("POST /v1/calendar/subscriptions/delete 500");
    // Called directly and left running, because the click helper would let work settle and could
    // miss the moment in which the row is gone.
    detach(subs->remove(ids[1]), subs, "remove");
    EXPECT_FALSE(rowIds(subs).contains(ids[1])) << "gone at once";
    EXPECT_EQ(shown(QStringLiteral("plannerSub:") + ids[1]), nullptr);
    // Compares the whole list, so the calendar has to return to its old place as well.
    ASSERT_TRUE(waitUntil([&] { return rowIds(subs) == ids; }));
    // The data is back before the widget is, so the row gets a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("plannerSub:") + ids[1]) != nullptr; }));
    server->services().faults.set({});
    rowButton(ids[1], "plannerSubRemove")->click();
    // One row per subscription comes back, so the seeded three minus the removed one give 2.
    ASSERT_TRUE(
        waitUntil([&] { return server->services().store->query("SELECT 1 FROM calendar_subscriptions").size() == 2; }));
    EXPECT_EQ(rowIds(subs), (QStringList{ids[0], ids[2]}));
}

TEST_F(PlannerSettingsServerTest, TheFeedIsCreatedCopiedOpenedResetOnlyWhenConfirmedAndTurnedOff) {
    const TodoTexts &l = todoTexts();
    auto *feed = make<PlannerFeedSection>();
    ASSERT_TRUE(waitUntil([&] { return feed->feed().has_value(); }));
    EXPECT_FALSE(feed->feed()->enabled);
    click("plannerFeedCreate");
    ASSERT_TRUE(waitUntil([&] { return feed->feed()->enabled; }));
    // The address can be read here because the feed is known to be enabled.
    const QString url = *feed->feed()->url;
    // A rebuilt row is shown from the event loop, after the feed changed.
    QLabel *box = nullptr;
    // The pointer is filled inside the condition, so it is set as soon as the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (box = shown<QLabel>("plannerFeedUrl")) != nullptr; }));
    EXPECT_EQ(box->text(), url);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);

    // Copied for 2 s after the last copy.
    click("plannerFeedCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    EXPECT_EQ(shown<QAbstractButton>("plannerFeedCopy")->text(), l.plannerFeedCopied());
    _env.clock().advance(1500);
    click("plannerFeedCopy");
    // 3000 ms after the first copy but 1500 ms after the second. Had the second click not
    // restarted the 2 s, the label would have changed back by now. The next 600 ms bring it to
    // 2100 ms.
    _env.clock().advance(1500);
    settleStartedWork();
    EXPECT_TRUE(feed->copied()) << "2 s from the second copy";
    EXPECT_EQ(shown<QAbstractButton>("plannerFeedCopy")->text(), l.plannerFeedCopied());
    _env.clock().advance(600);
    settleStartedWork();
    EXPECT_FALSE(feed->copied());
    EXPECT_EQ(shown<QAbstractButton>("plannerFeedCopy")->text(), l.plannerFeedCopy());

    // The three services, with the feed as one encoded component.
    click("plannerFeedGoogle");
    click("plannerFeedApple");
    click("plannerFeedOutlook");
    ASSERT_EQ(opened.size(), 3);
    const QString webcal = *feed->feed()->webcalUrl;
    // The link has a colon and slashes of its own, so it is percent-encoded to stay one query
    // value. FullyEncoded keeps the comparison from decoding it again.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              "https://calendar.google.com/calendar/render?cid=" + QUrl::toPercentEncoding(webcal));
    // This button hands over the webcal link itself, with nothing around it.
    EXPECT_EQ(opened[1], QUrl(webcal));
    // Unlike the first service, this one gets the feed's url and not its webcal form.
    EXPECT_EQ(opened[2].toString(QUrl::FullyEncoded),
              "https://outlook.live.com/calendar/0/addfromweb?url=" + QUrl::toPercentEncoding(url) + "&name=Quillory");

    // "New link" only asks; cancelling sends nothing.
    const size_t before = logSize();
    click("plannerFeedReset");
    EXPECT_TRUE(feed->confirming());
    EXPECT_NE(shown("plannerFeedResetConfirm"), nullptr);
    click("plannerFeedResetCancel");
    EXPECT_FALSE(feed->confirming());
    EXPECT_EQ(requestsSince(before), QStringList{});
    click("plannerFeedReset");
    click("plannerFeedResetConfirmed");
    ASSERT_TRUE(waitUntil([&] { return !feed->busy(); }));
    // Counted from before the cancelled attempt, so the single entry belongs to the confirmed one.
    EXPECT_EQ(requestsSince(before), QStringList{"POST /v1/calendar/feed/reset"});
    EXPECT_NE(*feed->feed()->url, url) << "a new address";
    EXPECT_FALSE(feed->confirming());

    // A failed action keeps the feed and shows the error line.
    fail("POST /v1/calendar/feed/disable 500");
    click("plannerFeedOff");
    // A failure leaves the feed as it was, so the test waits for the action to end and not for a
    // change.
    ASSERT_TRUE(waitUntil([&] { return !feed->busy(); }));
    settleStartedWork();
    EXPECT_TRUE(feed->feed()->enabled);
    EXPECT_NE(shown("plannerFeedError"), nullptr);
    server->services().faults.set({});
    click("plannerFeedOff");
    ASSERT_TRUE(waitUntil([&] { return !feed->feed()->enabled; }));
    settleStartedWork();
    EXPECT_NE(shown("plannerFeedCreate"), nullptr) << "Create link again";
    // The error line from the failed attempt goes away with the next success.
    EXPECT_EQ(shown("plannerFeedError"), nullptr);
}

TEST_F(PlannerSettingsServerTest, AnAddressTheOpenerMustNotGetLaunchesNothingAndShowsTheError) {
    // Both addresses are replaced, because two of the buttons use the webcal link and the third
    // uses the url. Replies without a webcal_url, such as those with no data object, are left
    // alone.
    rewrite = [](Json &reply) {
        if (reply.contains("data") && reply["data"].is_object() && reply["data"].contains("webcal_url")) {
            reply["data"]["url"] = "file:///home/ada/.ssh/id_rsa";
            reply["data"]["webcal_url"] = "javascript:alert(1)";
        }
    };
    auto *feed = make<PlannerFeedSection>();
    ASSERT_TRUE(waitUntil([&] { return feed->feed().has_value(); }));
    click("plannerFeedCreate");
    // The feed still counts as created with these addresses; they are refused at the moment of
    // opening.
    ASSERT_TRUE(waitUntil([&] { return feed->feed()->enabled; }));
    for (const char *service : {"plannerFeedGoogle", "plannerFeedApple", "plannerFeedOutlook"})
        click(QString::fromLatin1(service));
    // The opener notes each call it gets, so an empty list means that it was not called for any of
    // the three buttons.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(feed->error());
    EXPECT_NE(shown("plannerFeedError"), nullptr);
}

TEST_F(PlannerSettingsServerTest, AFailedOpenIsLoggedWithTheSchemeAndHostOnly) {
    openerWorks = false;
    auto *feed = make<PlannerFeedSection>();
    ASSERT_TRUE(waitUntil([&] { return feed->feed().has_value(); }));
    click("plannerFeedCreate");
    ASSERT_TRUE(waitUntil([&] { return feed->feed()->enabled; }));
    // The last part of the feed's path, which is what makes the link private.
    const QString token = QUrl(*feed->feed()->url).fileName();
    // Started after the feed was created, so the lines come from the two clicks below.
    LogCapture log;
    click("plannerFeedApple");
    click("plannerFeedGoogle");
    const QStringList lines = log.starting(QStringLiteral("[Planner] open "));
    ASSERT_EQ(lines.size(), 2);
    // The colon and space come right after the host, so neither a port nor a path is written.
    EXPECT_TRUE(lines[0].startsWith("[Planner] open webcal://127.0.0.1: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("[Planner] open https://calendar.google.com: ")) << lines[1].toStdString();
    // Goes through everything captured, not just the two lines about opening.
    for (const QString &line : log.lines()) EXPECT_FALSE(line.contains(token)) << "the private link stays out";
    EXPECT_FALSE(feed->error()) << "a failed launch shows nothing";
}

TEST(PlannerNextColorTest, TheNextPaletteColourIgnoringCase) {
    // The last colour wraps round to the first, and so does whatever is not in the palette: an
    // unknown value, an empty string or a colour name. "#14b8a6" is found in spite of its lower
    // case and gives "#0EA5E9".
    const struct {
        const char *from, *next;
    } cases[] = {{"#F4674F", "#F59E0B"}, {"#14b8a6", "#0EA5E9"}, {"#ec4899", "#F4674F"},
                 {"#123456", "#F4674F"}, {"", "#F4674F"},        {"red", "#F4674F"}};
    for (const auto &c : cases)
        EXPECT_EQ(PlannerSubscriptionsSectionTestAccess::nextColor(QString::fromLatin1(c.from)),
                  QString::fromLatin1(c.next))
            << c.from;
}

TEST(PlannerErrorTextTest, EachKnownCodeHasItsTextAndTheRestAreGeneric) {
    const TodoTexts &l = todoTexts();
    // Codes are matched with their case, unlike the colours above: "limit" has a text but "LIMIT"
    // gets the general one. Two codes share the text about size.
    const struct {
        const char *code, *text;
    } cases[] = {
        {"invalid_url", "This link can't be used. Copy the calendar's iCal or .ics link."},
        {"blocked_address", "This link can't be used."},
        {"unreachable", "Couldn't reach this link."},
        {"timeout", "The calendar took too long to answer."},
        {"bad_status", "The calendar's server refused the request."},
        {"too_large", "This calendar is too big."},
        {"parse_timeout", "This calendar is too big."},
        {"not_calendar", "This link isn't a calendar."},
        {"limit", "You can add up to 7 calendars."},
        {"generic", "Something went wrong. Try again."},
        {"LIMIT", "Something went wrong. Try again."},
        {"", "Something went wrong. Try again."},
    };
    // The 7 is passed in here and returns in the limit text, so the number comes from the caller
    // and is not fixed in the wording.
    for (const auto &c : cases) EXPECT_EQ(plannerErrorText(l, QString::fromLatin1(c.code), 7), c.text) << c.code;
    // An unknown code is reduced to "generic", while a known one passes through unchanged.
    EXPECT_EQ(plannerErrorCode("gremlins"), "generic");
    EXPECT_EQ(plannerErrorCode("timeout"), "timeout");
}

}  // namespace
}  // namespace quillory::test

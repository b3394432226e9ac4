// The planner settings sheet's choices, with a fake runner that offers a
// few calendar systems; every choice saves through the planner at once.
#include "features/planner/ui/planner_settings_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_feed_links.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/shared_texts.h"
#include "services/preferences.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Drives the settings body, its sheet and the link and value helpers beside them. The fixture
// tests use the provider from the app context, while a fake calendar channel answers for the
// platform. They open the body bare through open(), or as a real sheet on a navigator from
// sheetWindow(); both get the same seams(), so a choice made in a row goes through the provider
// into preferences. Saving and the arrival of names may finish later, so settleStartedWork() has
// to run before anything that depends on them is checked.
class PlannerSettingsSheetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The handler offers five ids but names only one of them, so both sources of a calendar
        // name are exercised: the runner's and the built-in one. Any other method gets an empty
        // map.
        MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &call) {
            if (call.method == QLatin1String("supported"))
                return MethodResult::success(
                    QVariantList{"persian", "islamic", "islamic-civil", "islamic-umalqura", "hebrew"});
            if (call.method == QLatin1String("names"))
                return MethodResult::success(QVariantMap{{"persian", "Persian calendar"}});
            return MethodResult::success(QVariantMap{});
        });
    }
    void TearDown() override {
        // The widgets hold a reference to the provider through their seams, so they go first, then
        // the work they started is settled, and only then does the base fixture take its turn.
        nav.reset();
        // The body has no parent, so the fixture owns it. Deleting null is harmless for tests that
        // never call open().
        delete body;
        settleStartedWork();
        AppTest::TearDown();
    }
    PlannerProvider &planner() { return context().plannerProvider(); }
    PlannerSettingsBody *open() {
        // A test may open the body several times. Pointers got from row() belong to the old body
        // and must not be used after this.
        delete body;
        body = new PlannerSettingsBody(seams());
        body->resize(480, 900);
        body->show();
        // Lets the calendar names arrive before the caller reads the rows. It does not load the
        // provider's settings: a test that needs them awaits ensureLoaded() first.
        settleStartedWork();
        return body;
    }
    // Saves under the language that seams() passes too; under another one the opened body would
    // not show these settings.
    void store(const PlannerSettings &s) {
        planner().saveSettings("en", s);
        settleStartedWork();
    }
    // Null when the sheet leaves that row out, which the Islamic shift test relies on.
    PlannerChoice *row(const char *name) { return body->choice(name); }
    // The link opener is a stub that reports success and opens nothing.
    PlannerSettingsSeams seams() {
        return {planner(), clock(),      TodoPalette::make(true, false, "en"),
                "en",      "2024-03-20", [](const QUrl &) { return true; },
                {}};
    }
    // A shown window of that size that opens sheets; the page to open them from.
    QWidget *sheetWindow(QSize size) {
        // The fixture keeps the navigator, so the page and any sheet opened on it last until
        // TearDown resets it.
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        new OverlayHost(nav.get());
        auto *host = new QWidget;
        nav->push(host);
        nav->show();
        return host;
    }

    PlannerSettingsBody *body = nullptr;
    std::unique_ptr<Navigator> nav;
};

TEST_F(PlannerSettingsSheetTest, ChoosingTheSecondCalendarAsMainClearsItAndNamesArriveFromTheRunner) {
    await(planner().ensureLoaded());
    open();
    // The order is the sheet's, not the runner's: gregory comes first though the runner did not
    // list it, and umalqura and civil move ahead of plain islamic.
    EXPECT_EQ(row("plannerMainCalendar")->values(),
              (QStringList{"gregory", "persian", "islamic-umalqura", "islamic-civil", "islamic", "hebrew"}));
    EXPECT_EQ(row("plannerMainCalendar")->texts()[1], "Persian calendar");
    EXPECT_EQ(row("plannerMainCalendar")->texts()[5], "Hebrew") << "the built-in name for the rest";
    row("plannerSecondCalendar")->choose("persian");
    EXPECT_EQ(body->settings().second, "persian");
    EXPECT_EQ(row("plannerSecondCalendar")->selected(), "persian");
    EXPECT_FALSE(row("plannerSecondCalendar")->values().contains("gregory")) << "never the main one";
    // The main and second calendar may not be the same. Going in, the pair is gregory and persian;
    // making persian the main one would give persian twice, so the second is dropped.
    row("plannerMainCalendar")->choose("persian");
    EXPECT_EQ(body->settings().calendar, "persian");
    EXPECT_EQ(body->settings().second, std::nullopt);
    // None is an offered choice whose value is an empty string. A nullopt from selected() means
    // something else: the current value is not among the choices.
    EXPECT_EQ(row("plannerSecondCalendar")->selected(), QString()) << "shown as None";
    // Choice values are strings, and the settings hold the number: "6" is stored as the integer 6.
    row("plannerWeekStart")->choose("6");
    EXPECT_EQ(body->settings().weekStart, 6);
    EXPECT_EQ(row("plannerWeekStart")->texts()[0], "Sunday");
    EXPECT_EQ(row("plannerWeekStart")->texts()[6], "Saturday");
    // Nothing is settled between the last choice and this read, so the text must already be in
    // preferences when choose() returns. The last argument turns exceptions off, so malformed text
    // does not throw here.
    const Json stored = Json::parse(preferences().getString(PlannerSettingsStore::kKey).toStdString(), nullptr, false);
    EXPECT_EQ(stored["en"]["calendar"], "persian") << "saved at once";
    EXPECT_EQ(stored["en"]["weekStart"], 6);
}

TEST_F(PlannerSettingsSheetTest, TheIslamicShiftRowIsForTheThreeIslamicIdsAsMainOrSecond) {
    await(planner().ensureLoaded());
    const struct {
        const char *calendar;
        std::optional<QString> second;
        bool shown;
    } cases[] = {
        {"islamic", std::nullopt, true},
        {"islamic-civil", std::nullopt, true},
        {"islamic-umalqura", std::nullopt, true},
        {"gregory", "islamic", true},
        {"persian", "islamic-civil", true},
        {"gregory", std::nullopt, false},
        {"hebrew", "persian", false},
        {"islamic", "islamic", true},
    };
    // Each case is stored first and the body then opened anew, so the rows are built from that
    // case. With gregory and islamic the row appears because of the second calendar alone; with
    // hebrew and persian neither id is Islamic and it is absent.
    for (const auto &c : cases) {
        PlannerSettings s;
        s.calendar = QString::fromLatin1(c.calendar);
        s.second = c.second;
        // Set in the cases without the row too, to show that hiding the row does not reset the
        // value.
        s.islamicShift = 1;
        store(s);
        open();
        PlannerChoice *shift = row("plannerIslamicShift");
        EXPECT_EQ(shift != nullptr, c.shown) << c.calendar << " " << c.second.value_or("-").toStdString();
        EXPECT_EQ(body->findChild<QLabel *>("plannerIslamicShiftHint") != nullptr, c.shown);
        EXPECT_EQ(body->settings().islamicShift, 1) << "the stored shift stays";
        if (shift) {
            EXPECT_EQ(shift->selected(), "1");
            // The label carries the typographic minus sign U+2212, while the value given to
            // choose() uses the plain ASCII hyphen. Mixing them up would match no choice.
            EXPECT_EQ(shift->texts()[0], QStringLiteral("\u22121"));
            shift->choose("-1");
            EXPECT_EQ(body->settings().islamicShift, -1);
        }
    }
}

TEST_F(PlannerSettingsSheetTest, TheSameValueWritesNothingAndAChangeBeforeTheLoadIsDropped) {
    open();  // the provider has not read its settings yet
    ASSERT_FALSE(planner().isLoaded());
    row("plannerWeekStart")->choose("3");
    await(planner().ensureLoaded());
    settleStartedWork();
    // Proves something only while the default week start is not 3. The next check is the stronger
    // one: neither the dropped choice nor the load wrote the key.
    EXPECT_NE(body->settings().weekStart, 3) << "not applied";
    EXPECT_FALSE(preferences().contains(PlannerSettingsStore::kKey));

    store(body->settings().copyWith(2));
    // The spy is made after store() has settled, so the notification of that save is not counted.
    QSignalSpy notified(&planner(), &PlannerProvider::changed);
    const QString before = preferences().getString(PlannerSettingsStore::kKey);
    // Week start is already 2 and there is no second calendar, so both choices repeat the current
    // state and must neither notify nor write.
    row("plannerWeekStart")->choose("2");
    row("plannerSecondCalendar")->choose(QString());
    // Gives a late write or signal the time to show up before the checks.
    settleStartedWork();
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(preferences().getString(PlannerSettingsStore::kKey), before);
}

TEST_F(PlannerSettingsSheetTest, TheSheetTakesTheKeyboardAndEscapeClosesIt) {
    await(planner().ensureLoaded());
    QWidget *host = sheetWindow({1100, 780});
    bool closed = false;
    // The lambda captures nothing and takes all it needs as parameters. Those are kept in the
    // coroutine's frame, while captures would live in the lambda object, a temporary that is gone
    // once the coroutine has suspended.
    detach(
        [](QWidget *w, PlannerSettingsSeams seams, bool *closed) -> QCoro::Task<void> {
            co_await showPlannerSettings(w, std::move(seams));
            *closed = true;
        }(host, seams(), &closed),
        host, "settings");
    PlannerSettingsBody *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = nav->findChild<PlannerSettingsBody *>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()) || sheet->hasFocus(); }));
    // The key goes to the widget that has the focus, not to the sheet, so Escape must work from
    // wherever the keyboard landed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

// In a window tall enough the sheet shows whole, without scrolling.
TEST_F(PlannerSettingsSheetTest, TheSheetIsAsTallAsItsContentWhereTheWindowHasRoom) {
    await(planner().ensureLoaded());
    QWidget *host = sheetWindow({1100, 1000});
    // Not awaited, since nobody closes this sheet; it goes with the navigator in TearDown.
    detach(showPlannerSettings(host, seams()), host, "settings");
    PlannerSettingsBody *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = nav->findChild<PlannerSettingsBody *>()) != nullptr; }));
    settleStartedWork();
    stepAnimations(std::chrono::milliseconds(50));  // the sheet grows
    auto *scroll = nav->findChild<QScrollArea *>(QStringLiteral("todoSheetScroll"));
    ASSERT_NE(scroll, nullptr);
    // The calendar names arrive after the sheet opened, and it grew with them.
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // The height the content asks for depends on its width, so it is worked out for the viewport's
    // actual width.
    EXPECT_GE(scroll->viewport()->height(), sheet->heightForWidth(scroll->viewport()->width()));
}

TEST_F(PlannerSettingsSheetTest, AChoiceWhoseValueIsNotOfferedShowsNoSelectionAndOffersAll) {
    PlannerChoice choice(TodoPalette::make(false, false, "en"), "Pick", "zzz", {{"a", "A"}, {"b", "B"}},
                         [](const QString &) {});
    // The stored value zzz is neither a nor b. The row keeps its choices but shows a blank button
    // and does not pretend that one is picked.
    EXPECT_EQ(choice.selected(), std::nullopt);
    EXPECT_TRUE(choice.button()->text().isEmpty());
    EXPECT_EQ(choice.values(), (QStringList{"a", "b"}));
}

TEST(PlannerSettingsValueTest, CopyWithKeepsTheCalendarAndTheViewsAndEqualSettingsHashAlike) {
    PlannerSettings s;
    s.calendar = "persian";
    s.second = "islamic";
    s.weekStart = 6;
    s.view = PlannerView::month;
    s.calendarView = PlannerView::month;
    // The arguments are week start, Islamic shift, second calendar and a flag that clears the
    // second. A nullopt means keep, so it cannot also mean none; that is why the flag exists, and
    // it beats a value given with it.
    EXPECT_EQ(s.copyWith(1).weekStart, 1);
    EXPECT_EQ(s.copyWith(std::nullopt, -1).islamicShift, -1);
    EXPECT_EQ(s.copyWith(std::nullopt, std::nullopt, "hebrew").second, "hebrew");
    EXPECT_EQ(s.copyWith(std::nullopt, std::nullopt, "hebrew", true).second, std::nullopt) << "clear wins";
    const PlannerSettings same = s.copyWith();
    EXPECT_EQ(same, s);
    // Equal values must hash alike, or hashed containers would miss them.
    EXPECT_EQ(qHash(same), qHash(s));
    EXPECT_EQ(same.calendar, "persian");
    EXPECT_EQ(same.view, PlannerView::month);
    PlannerSettings noSecond = s.copyWith(std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_NE(noSecond, s);
    PlannerSettings empty = noSecond;
    empty.second = QString();
    EXPECT_NE(qHash(empty), qHash(noSecond)) << "an empty second is not none";
}

TEST(PlannerFeedLinksTest, OnlyWebAndCalendarAddressesReachTheOpener) {
    const struct {
        const char *url;
        bool openable;
    } cases[] = {
        {"https://cal.example.org/feeds/abc.ics", true},
        {"webcal://cal.example.org/feeds/abc.ics", true},
        {"webcals://cal.example.org/feeds/abc.ics", true},
        {"http://127.0.0.1:8787/feeds/abc.ics", true},
        {"http://localhost/feeds/abc.ics", true},
        {"http://[::1]/feeds/abc.ics", true},
        {"http://cal.example.org/feeds/abc.ics", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://cal.example.org/x.ics", false},
        {"https:///no-host", false},
        {"", false},
        {"smb://server/share", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(planner::isOpenableFeedAddress(QUrl(QString::fromLatin1(c.url))), c.openable) << c.url;
}

TEST(PlannerFeedLinksTest, TheWebLinksCarryTheFeedAsOneEncodedComponentOnTheirHosts) {
    CalendarFeed feed;
    feed.enabled = true;
    // The & and = are there on purpose. Left unencoded inside a link's query, n=1.ics would be
    // read as a parameter of its own and the feed address would be cut short.
    feed.url = "https://q.example.org/feeds/t0k&n=1.ics";
    feed.webcalUrl = "webcal://q.example.org/feeds/t0k&n=1.ics";
    // Google is handed the webcal address and Outlook the https one. FullyEncoded keeps the
    // escapes visible in the comparison.
    EXPECT_EQ(planner::googleCalendarLink(feed, "calendar.google.com")->toString(QUrl::FullyEncoded),
              "https://calendar.google.com/calendar/render?cid=webcal%3A%2F%2Fq.example.org%2Ffeeds%2Ft0k%26n%3D1.ics");
    EXPECT_EQ(planner::outlookLink(feed, "outlook.live.com")->toString(QUrl::FullyEncoded),
              "https://outlook.live.com/calendar/0/addfromweb?url=https%3A%2F%2Fq.example.org%2Ffeeds%2Ft0k%26n%3D1.ics"
              "&name=Quillory");
    EXPECT_EQ(planner::appleCalendarLink(feed)->toString(), "webcal://q.example.org/feeds/t0k&n=1.ics");
    // A host preference that is not a plain host falls back to the service's own.
    EXPECT_EQ(planner::googleCalendarLink(feed, "evil.example/x?y=")->host(), "calendar.google.com");
    // A port is allowed in a host preference. The check uses authority() because host() leaves the
    // port out.
    EXPECT_EQ(planner::outlookLink(feed, "mail.example.org:8443")->authority(), "mail.example.org:8443");
    // Without a webcal address the https one serves.
    feed.webcalUrl.reset();
    EXPECT_EQ(planner::appleCalendarLink(feed)->scheme(), "https");
    // An address the opener must not get gives no link at all.
    feed.url = "file:///home/ada/.ssh/id_rsa";
    // The webcal address was reset above, so this file address is all that the three builders have
    // left.
    EXPECT_FALSE(planner::googleCalendarLink(feed, "calendar.google.com"));
    EXPECT_FALSE(planner::appleCalendarLink(feed));
    EXPECT_FALSE(planner::outlookLink(feed, "outlook.live.com"));
    // The path of a feed address holds its token, so only the scheme and host may reach a log.
    EXPECT_EQ(planner::addressForLog(QUrl("https://q.example.org/feeds/secret-token.ics")), "https://q.example.org");
}

}  // namespace
}  // namespace quillory::test

// The deck's interval and study settings sheets against the seeded stand-in
// service, read through its request log: what each button sends, what the
// preferences hold afterwards, and what the user is told when a request fails
// or never comes back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/decks/deck_requests.h"
#include "features/decks/ui/balance_cards_setting_dialog.h"
#include "features/decks/ui/time_till_test.h"
#include "features/settings/test.settings.h"
#include "l10n/current_text.h"
#include "providers/locale.provider.h"
#include "seed.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Each sheet test opens a real sheet over a window, clicks its buttons and judges the result by
// what it leaves behind: request log lines after a mark taken with logSize(), the callback
// counters, the notices in clientToasts and the current toast. A test takes its mark just before
// the action it counts, then waits with waitUntil() or settleStartedWork() before reading, since
// requests finish later than the click that starts them.
class DeckSettingsSheetsTest : public AppServerTest {
protected:
    // requestsSince() opens this same path, so the two must change together.
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = (dir.path() / "requests.jsonl").string();
    }
    // The texts compared below are English, hence the fixed locale. The session and the seeded
    // account must name the same address, or the sheets would ask about a deck that is not the
    // signed-in user's.
    void SetUp() override {
        AppServerTest::SetUp();
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        useSessionOf("ada@example.com");
        const std::string finished =
            QDateTime::fromSecsSinceEpoch(kStart, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
        // A last finish at kStart makes the deck report "Study" until its time is subtracted. The
        // balance of 35 is none of the sheet's options, so loading it has to round.
        nlohmann::json deck = {{"box_ugid", "d1"},
                               {"box_title", "Verbs"},
                               {"box_image", "math"},
                               {"box_theme", "math"},
                               {"time_last_finish", finished},
                               {"test_time_interval", 0},
                               {"balance_cards", 35},
                               {"card_count", 3}};
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", {deck}}}})}});
        window = std::make_unique<QWidget>();
        window->resize(900, 760);
        overlay = new OverlayHost(window.get());
        window->show();
        Notices &notices = _env.context().notices();
        // The window is the context object of both connections, so Qt drops them when it is
        // destroyed and the lambdas cannot run after that. They collect the client's own messages,
        // kept apart from what the sheets show through ToastService.
        QObject::connect(&notices, &Notices::error, window.get(), [this](const QString &m) { clientToasts << m; });
        QObject::connect(&notices, &Notices::offline, window.get(), [this](const QString &m) { clientToasts << m; });
    }
    void TearDown() override {
        // The widgets go before the base class takes down the rest. The next line dereferences the
        // server, so a test that stops it has to start it again before it ends.
        window.reset();
        server->services().faults.set({});
        AppServerTest::TearDown();
    }

    // The log's lines since `from` as {"method", "path", "body"}.
    std::vector<nlohmann::json> requestsSince(size_t from) const {
        // The file is read from the start on each call and `from` is a zero-based line index: with
        // three lines, from = 2 returns just the last. A missing file or an index past the end
        // gives an empty result, and a line that is not JSON makes parse() throw.
        std::ifstream in(dir.path() / "requests.jsonl");
        std::vector<nlohmann::json> out;
        std::string line;
        for (size_t i = 0; std::getline(in, line); ++i)
            if (i >= from) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    size_t logSize() const { return requestsSince(0).size(); }
    // One string per request, as in "PUT /v1/box/balance", lets a single comparison check the
    // number, the order and the targets of the requests.
    static QStringList paths(const std::vector<nlohmann::json> &lines) {
        QStringList out;
        for (const auto &l : lines)
            out << QString::fromStdString(l["method"].get<std::string>() + " " + l["path"].get<std::string>());
        return out;
    }
    // This read is a request too and adds a line to the log: a test that calls it after taking its
    // mark has to count it. The result is null JSON when d1 is not in the list.
    Json serverDeck() {
        for (const Json &d : await(deck_requests::deckList(_env.context().api())))
            if (d["box_ugid"] == "d1") return d;
        return nullptr;
    }
    // The rule replaces those set before it, so one fault is active at a time. Its text gives
    // method, path and outcome, and must be one parseFaultRule() accepts, because the result is
    // dereferenced at once.
    void failWith(const char *rule) { server->services().faults.set({*qserver::parseFaultRule(rule)}); }

    // The entry exists only once the host has shown the sheet, so handing it over comes second.
    // Each call overwrites `entry`, and closed() then speaks of the newest sheet.
    template <typename Sheet>
    Sheet *open(Sheet *sheet) {
        entry = overlay->showBottomSheet(sheet);
        sheet->setEntry(entry);
        return sheet;
    }
    // The marked interval comes from the argument and not from the seeded deck, so a test can open
    // the sheet on a value the service does not hold.
    TestIntervalSettings *intervalSheet(int current) {
        return open(new TestIntervalSettings(_env.context(), QStringLiteral("d1"), current, QStringLiteral("default"),
                                             [this] { ++updates; }));
    }
    BalanceCardsSettingDialog *balanceSheet(bool reserve) {
        return open(new BalanceCardsSettingDialog(_env.context(), QStringLiteral("d1"), QStringLiteral("default"),
                                                  reserve, [this] { ++saves; }));
    }
    // The QPointer turns null when the entry is deleted, so a deleted entry counts as closed just
    // as one that reports itself not open. It is also true before a sheet has been opened.
    bool closed() const { return !entry || !entry->isOpen(); }

    std::unique_ptr<QWidget> window;
    OverlayHost *overlay = nullptr;
    QPointer<OverlayEntry> entry;
    QStringList clientToasts;
    int updates = 0;
    int saves = 0;
};

TEST_F(DeckSettingsSheetsTest, SaveSendsTheMarkedIntervalAndTheDeckThenListsIt) {
    TestIntervalSettings *sheet = intervalSheet(0);
    // An interval of 0 opens with 24 marked, so saving untouched sends 24 and not 0.
    EXPECT_TRUE(sheet->optionButton(24)->isChecked());
    EXPECT_FALSE(sheet->optionButton(12)->isChecked());
    const size_t from = logSize();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);  // the second tap finds it busy
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    const auto lines = requestsSince(from);
    // This has to be an ASSERT: with an empty log the next line would index past the end of the
    // vector.
    ASSERT_EQ(paths(lines), QStringList{"POST /v1/box/change-test-interval"});
    EXPECT_EQ(lines[0]["body"], (nlohmann::json{{"boxUgid", "d1"}, {"testTimeInterval", 24}}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Test interval updated successfully"));
    EXPECT_EQ(TestCountdown::intervalHoursOf(serverDeck()["test_time_interval"]), 24);

    // An interval that is none of the options is sent as it stands; a choice
    // only marks.
    sheet = intervalSheet(6);
    for (const int h : TestIntervalSettings::kOptions) EXPECT_FALSE(sheet->optionButton(h)->isChecked());
    QTest::mouseClick(sheet->optionButton(12), Qt::LeftButton);
    EXPECT_TRUE(sheet->optionButton(12)->isChecked());
    EXPECT_EQ(sheet->selectedInterval(), 12);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    // To show that nothing was sent, the test must first let started work finish, or a late
    // request would miss the count.
    settleStartedWork();
    EXPECT_EQ(requestsSince(from).size(), lines.size() + 1);  // only the list read above
    EXPECT_EQ(updates, 1);
}

TEST_F(DeckSettingsSheetsTest, ExamNowMakesTheTestDue) {
    EXPECT_EQ(serverDeck()["boxStatus"]["mainButtonLevel"], "Study");
    TestIntervalSettings *sheet = intervalSheet(24);
    // Taken after the deck was read, so that read is not among the counted requests.
    const size_t from = logSize();
    QTest::mouseClick(sheet->examNowButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    const auto lines = requestsSince(from);
    ASSERT_EQ(paths(lines), QStringList{"PUT /v1/box/subtract-time"});
    EXPECT_EQ(lines[0]["body"], (nlohmann::json{{"boxUgid", "d1"}}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Test Ready"));
    EXPECT_EQ(serverDeck()["boxStatus"]["mainButtonLevel"], "Start");
}

TEST_F(DeckSettingsSheetsTest, ADefiniteFailureKeepsTheClientsMessageAndATimeOutAsksToCheck) {
    const QString mayHave = QStringLiteral("Test interval updated successfully. Please check.");
    struct Case {
        const char *rule;
        bool examNow;
    } cases[] = {{"POST /v1/box/change-test-interval 500", false}, {"PUT /v1/box/subtract-time 500", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        // A toast or notice left from the previous case would otherwise be judged as this one's.
        ToastService::hideCurrentToast();
        clientToasts.clear();
        updates = 0;
        failWith(c.rule);
        TestIntervalSettings *sheet = intervalSheet(24);
        QTest::mouseClick(c.examNow ? sheet->examNowButton() : sheet->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return closed(); }));
        EXPECT_EQ(updates, 1);  // the deck is reloaded all the same
        EXPECT_EQ(clientToasts.size(), 1);
        EXPECT_NE(ToastService::currentMessage(), mayHave);
    }

    // No answer at all: the outcome is open.
    for (const char *rule : {"POST /v1/box/change-test-interval hang", "PUT /v1/box/subtract-time hang"}) {
        SCOPED_TRACE(rule);
        updates = 0;
        failWith(rule);
        TestIntervalSettings *sheet = intervalSheet(12);
        // Counted after the sheet is open and before the click, so a rise means that the click's
        // request has set its timer. Advancing the clock earlier would pass before that timer
        // existed, and the sheet would stay open.
        const int before = _env.clock().pendingTimers();
        QTest::mouseClick(QString::fromLatin1(rule).startsWith("PUT") ? sheet->examNowButton() : sheet->saveButton(),
                          Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return _env.clock().pendingTimers() > before; }));
        // The sheet waits as long as the request is open; it is the advance of the clock that ends
        // it.
        EXPECT_FALSE(closed());
        _env.clock().advance(5000);
        ASSERT_TRUE(waitUntil([&] { return closed(); }));
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(ToastService::currentMessage(), mayHave);
    }
}

// With the service stopped: the interval sheet's two requests close it as
// they do on any definite failure, with the client's "No internet
// connection" and never the text that the change may have gone through;
// the balance sheet keeps its choice open with its error. Nothing of these
// is queued offline.
TEST_F(DeckSettingsSheetsTest, OfflineTheSheetsSayNoConnectionAndClaimNothing) {
    // The reading succeeds here while the service runs. The sheet opened later for the same deck
    // has no loaded balance, so this earlier reading is not carried over.
    BalanceCardsSettingDialog *balance = balanceSheet(true);
    ASSERT_TRUE(waitUntil([&] { return balance->loadedBalance().has_value(); }));
    entry->close();
    // Settled first, so that no request is under way when the client and the server are dropped.
    settleStartedWork();
    client.reset();
    server.reset();
    for (const bool examNow : {false, true}) {
        SCOPED_TRACE(examNow ? "Exam Now" : "Save Settings");
        ToastService::hideCurrentToast();
        clientToasts.clear();
        updates = 0;
        TestIntervalSettings *sheet = intervalSheet(24);
        QTest::mouseClick(examNow ? sheet->examNowButton() : sheet->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return closed(); }));
        EXPECT_EQ(clientToasts, QStringList{"No internet connection"});
        EXPECT_EQ(updates, 1) << "the deck screen reloads from what it holds";
        EXPECT_NE(ToastService::currentMessage(), QStringLiteral("Test interval updated successfully. Please check."));
        EXPECT_NE(ToastService::currentMessage(), QStringLiteral("Test interval updated successfully"));
    }

    clientToasts.clear();
    BalanceCardsSettingDialog *sheet = balanceSheet(true);
    ASSERT_TRUE(waitUntil([&] { return !clientToasts.isEmpty(); }));
    // The list is compared exactly, so a second notice arriving late must have its chance to show
    // up.
    settleStartedWork();
    EXPECT_EQ(clientToasts, QStringList{"No internet connection"}) << "its reading on opening";
    EXPECT_FALSE(sheet->loadedBalance());
    clientToasts.clear();
    sheet->chooseBalance(20);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Both conditions are needed: the notice shows that the request failed, and isSaving() turning
    // false shows that the sheet has dealt with the failure and set its own toast.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving() && !clientToasts.isEmpty(); }));
    settleStartedWork();
    EXPECT_EQ(clientToasts, QStringList{"No internet connection"});
    EXPECT_EQ(ToastService::currentMessage(), deckTexts().balanceCardsError());
    EXPECT_FALSE(closed()) << "the sheet stays with the choice";
    EXPECT_EQ(sheet->balanceCards(), 20);
    EXPECT_EQ(saves, 0);
    start();  // for the tear-down
}

TEST_F(DeckSettingsSheetsTest, AnUntouchedBalanceSendsNothingButTheListsAreWritten) {
    // Each setting is a list of deck ids, and a deck's switch is on when its id is listed. The
    // foreign id "other" is there to show that saving d1 leaves other decks alone.
    _env.preferences().setStringList(TestSettingsKeys::kShuffleTest, {"other", "d1"});
    const size_t from = logSize();
    BalanceCardsSettingDialog *sheet = balanceSheet(true);
    // The switches are flipped after the load, so each flip starts from the stored value: test
    // shuffle goes from on to off, study shuffle from off to on.
    ASSERT_TRUE(waitUntil([&] { return sheet->loadedBalance().has_value(); }));
    EXPECT_EQ(*sheet->loadedBalance(), 30);  // 35 lies halfway: the smaller option
    EXPECT_EQ(sheet->balanceCards(), 30);
    EXPECT_TRUE(sheet->shuffleTest());
    EXPECT_FALSE(sheet->shuffleStudy());
    sheet->toggleSwitch(0);  // shuffle in study mode on
    sheet->toggleSwitch(1);  // shuffle in test mode off
    // The choice ends on 30, which equals the rounded loaded value, so no PUT follows. The
    // comparison is with the rounded value: the service keeps its 35 although the sheet shows 30.
    sheet->chooseBalance(40);
    sheet->chooseBalance(30);  // and back
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(paths(requestsSince(from)), QStringList{"GET /v1/box/balance/d1"});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Settings saved successfully"));
    const Preferences &prefs = _env.preferences();
    EXPECT_EQ(prefs.getStringList(TestSettingsKeys::kShuffleStudy), QStringList{"d1"});
    EXPECT_EQ(prefs.getStringList(TestSettingsKeys::kShuffleTest), QStringList{"other"});
    // Settings that were not touched are written as well, as empty lists. contains() tells such a
    // list from a key that was never written.
    for (const char *key : {TestSettingsKeys::kFlipStudy, TestSettingsKeys::kFlipTest}) {
        EXPECT_TRUE(prefs.contains(QLatin1String(key))) << key;
        EXPECT_TRUE(prefs.getStringList(QLatin1String(key)).isEmpty()) << key;
    }
    EXPECT_TRUE(getShuffleStudyEnabled(_env.preferences(), QStringLiteral("d1")));
    EXPECT_FALSE(getShuffleTestEnabled(_env.preferences(), QStringLiteral("d1")));
    EXPECT_FALSE(getFlipStudyEnabled(_env.preferences(), QStringLiteral("d1")));
}

TEST_F(DeckSettingsSheetsTest, AMovedBalanceIsPutAndAFailedPutKeepsTheSheetOpen) {
    BalanceCardsSettingDialog *sheet = balanceSheet(true);
    ASSERT_TRUE(waitUntil([&] { return sheet->loadedBalance().has_value(); }));
    sheet->toggleSwitch(3);
    sheet->chooseBalance(40);
    failWith("PUT /v1/box/balance 500");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The wait is for the end of saving and not for closing, because a failed save leaves the
    // sheet open.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving(); }));
    EXPECT_FALSE(closed());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Failed to save settings"));
    EXPECT_TRUE(getFlipTestEnabled(_env.preferences(), QStringLiteral("d1")));  // written before the request

    server->services().faults.set({});
    // Marked after the failed attempt, so just the retry is counted. The choice of 40 still
    // differs from the loaded 30, since a failed PUT does not count as saved, and the second press
    // sends it again.
    const size_t from = logSize();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    const auto lines = requestsSince(from);
    ASSERT_EQ(paths(lines), QStringList{"PUT /v1/box/balance"});
    EXPECT_EQ(lines[0]["body"], (nlohmann::json{{"boxUgid", "d1"}, {"balanceCards", 40}}));
    EXPECT_EQ(saves, 1);
}

TEST_F(DeckSettingsSheetsTest, WithoutReserveCardsTheBalanceIsNeitherAskedNorSent) {
    // The mark comes before the sheet opens, so a balance request made on opening would be caught
    // as well as one made on saving.
    const size_t from = logSize();
    BalanceCardsSettingDialog *sheet = balanceSheet(false);
    EXPECT_FALSE(sheet->hasBalanceBlock());
    sheet->chooseBalance(50);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    settleStartedWork();
    EXPECT_TRUE(requestsSince(from).empty());
    EXPECT_EQ(saves, 1);
}

TEST_F(DeckSettingsSheetsTest, ASwitchFlippedBeforeTheLoadKeepsTheUsersValue) {
    _env.preferences().setStringList(TestSettingsKeys::kShuffleTest, {"other"});
    _env.preferences().setStringList(TestSettingsKeys::kFlipStudy, {"d1"});
    BalanceCardsSettingDialog *sheet = balanceSheet(true);
    sheet->toggleSwitch(1);  // on, before the preferences are read
    // Chosen before the load has delivered anything. The load then fills in what the user has not
    // touched: flip in study mode comes from the preferences, while the switch and the 60 stay,
    // and loadedBalance() still records 30 for the later comparison.
    sheet->chooseBalance(60);
    ASSERT_TRUE(waitUntil([&] { return sheet->loadedBalance().has_value(); }));
    EXPECT_EQ(*sheet->loadedBalance(), 30);
    EXPECT_TRUE(sheet->shuffleTest());
    EXPECT_TRUE(sheet->flipStudy());
    EXPECT_EQ(sheet->balanceCards(), 60);
}

TEST(BalanceOptions, NearestOptionGoesToTheSmallerOnATie) {
    // Ties go down, 35 to 30 and 45 to 40; otherwise the shorter distance wins, so 12 is 2 from 10
    // and 3 from 15, and 13 the reverse. Values outside the range end at its limits: 100 gives 80,
    // and 0 and -5 give 10.
    struct Case {
        qint64 value;
        int option;
    } cases[] = {{35, 30}, {12, 10}, {13, 15}, {100, 80}, {0, 10}, {-5, 10}, {45, 40}, {80, 80}, {27, 25}};
    for (const Case &c : cases) EXPECT_EQ(BalanceCardsSettingDialog::nearestOption(c.value), c.option) << c.value;
    EXPECT_EQ(BalanceCardsSettingDialog::persianNumber(40), QStringLiteral("۴۰"));
    // Switching on a deck that is already listed adds no second entry and keeps the order.
    EXPECT_EQ(withDeckSwitched({"a", "d1", "b"}, QStringLiteral("d1"), true), (QStringList{"a", "d1", "b"}));
    // Switching off removes the first match only, so an id listed twice is still there once
    // afterwards.
    EXPECT_EQ(withDeckSwitched({"a", "d1", "b", "d1"}, QStringLiteral("d1"), false), (QStringList{"a", "b", "d1"}));
    EXPECT_EQ(withDeckSwitched({}, QStringLiteral("d1"), false), QStringList{});
}

}  // namespace
}  // namespace quillory::test

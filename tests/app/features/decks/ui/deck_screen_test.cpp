// The deck screen against the seeded stand-in service: the entry load and
// its offline fallback, the main button's levels, count and finish, the
// action buttons and their lock, the module host, delete and edit; and the
// rules of titles, stars, centre sizes and story decks as tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTest>

#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app/features/decks/ui/decks_access.h"
#include "app/features/study/test_tts_engines.h"
#include "app_context.h"
#include "features/ai/story/story_models.h"
#include "features/ai/story/ui/story_screen.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/action_buttons_layout.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/decks/ui/field.box.h"
#include "features/decks/ui/main_button.h"
#include "features/decks/ui/main_content_widget.h"
#include "features/decks/ui/module_factory.h"
#include "features/decks/ui/online_main_button.h"
#include "features/decks/ui/pie_chart_painter.h"
#include "features/decks/ui/stars.box.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/decks/ui/time_till_test.h"
#include "features/home/ui/home_decks_tab.h"
#include "features/settings/test.settings.h"
#include "features/study/ui/main.module.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "providers/theme.provider.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/toast.service.h"
#include "widgets/common/deck_look.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// ---- rules ----

TEST(DeckScreenRules, HostTitles) {
    // The titles here sit on either side of the limit: 20 letters stay whole, 21 are cut to the
    // first 20 plus three dots. The cut applies to the title alone, so "Study " or "Test for " in
    // front of it does not shorten it further.
    const DecksTexts &l = deckTexts();
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    const QString twentyOne = twenty + QLatin1Char('u');
    const QString cut = twenty + QStringLiteral("...");
    // The optional level keeps "no level at all" apart from a level with text. The edits flag
    // matters for the addedit type, where it swaps "Add to" for "Edit Card in".
    struct Case {
        const char *type;
        std::optional<QString> level;
        QString title;
        bool edits;
        QString expected;
    };
    // The prefix depends on type and level together. "Start" gives "Test for", "Continue" and
    // "Update" give "Test", and a level without wording of its own, such as "Later", becomes the
    // prefix itself. A main host without a level, ai_pdf and an unknown type return the title
    // uncut. In the last row 19 letters plus a surrogate pair make 21 units, so the cut falls
    // inside the pair and the expected text keeps just its first half.
    const std::vector<Case> cases = {
        {"main", QStringLiteral("Study"), twenty, false, "Study " + twenty},
        {"main", QStringLiteral("Study"), twentyOne, false, "Study " + cut},
        {"main", QStringLiteral("Study"), "", false, "Study "},  // a deck missing locally
        {"main", QStringLiteral("Start"), twentyOne, false, "Test for " + cut},
        {"main", QStringLiteral("Continue"), "Verbs", false, "Test Verbs"},
        {"main", QStringLiteral("Update"), "Verbs", false, "Test Verbs"},
        {"main", QStringLiteral("Later"), twentyOne, false, "Later " + cut},
        {"main", std::nullopt, twentyOne, false, twentyOne},  // no level: the whole title
        {"addedit", std::nullopt, twentyOne, false, "Add to " + cut},
        {"addedit", std::nullopt, "Verbs", true, "Edit Card in Verbs"},
        {"manage", std::nullopt, "Verbs", false, "Manage Verbs"},
        {"ai", std::nullopt, "Verbs", false, "AI Verbs"},
        {"ai_pdf", std::nullopt, twentyOne, false, twentyOne},
        {"other", std::nullopt, twentyOne, false, twentyOne},
        // Counted in UTF-16 units: a character outside the BMP counts two.
        {"manage", std::nullopt, QString(19, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"), false,
         "Manage " + QString(19, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80").left(1) + "..."},
    };
    // One expectation serves the whole table, so type, level and title are streamed to tell which
    // row failed.
    for (const Case &c : cases)
        EXPECT_EQ(DialogHandlerBox::formattedTitle(l, QLatin1String(c.type), c.level, c.title, c.edits), c.expected)
            << c.type << " " << c.level.value_or("-").toStdString() << " " << c.title.toStdString();
}

// Stars come from the highest section whose count is above zero. With section_6 and section_5 at 0
// and section_3 at 7 the result is 3. The first key is spelled section_one while the others end in
// a digit, so code that builds keys from a number has to treat the first position apart.
TEST(DeckScreenRules, StarsReachTheHighestPositionHeld) {
    struct Case {
        Json sections;
        int stars;
    };
    // Null, an empty object and a count that is not a number give zero stars rather than an
    // exception, because sections arrive as loosely typed JSON.
    const std::vector<Case> cases = {
        {Json::object(), 0},
        {Json(nullptr), 0},
        {{{"section_one", 3}}, 1},
        {{{"section_4", 2}}, 4},  // the highest reached, not how many hold cards
        {{{"section_one", 5}, {"section_2", 1}, {"section_6", 1}}, 6},
        {{{"section_6", 0}, {"section_5", 0}, {"section_3", 7}}, 3},
        {{{"section_2", "x"}}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StarsBoxTestAccess::calculateFilledStars(c.sections), c.stars) << c.sections.dump();
}

// The centre's size is a share of the side that depends on theme and layout, and it never comes
// out below 150 in this table. For the default theme 300 gives 285, a ratio of 0.95; 158 by that
// ratio gives 150.1, just above the floor, while 100 would give 95 and is raised to 150.
TEST(DeckScreenRules, CentreSizes) {
    struct Case {
        qreal side;
        bool wide;
        const char *theme;
        qreal value;
    };
    // In the narrow layout anime takes 300 to 675, a ratio of 2.25. The same ratio would make 900
    // of 400, yet 800 is expected, so the growth is capped; and it would make 135 of 60, which the
    // floor lifts to 150. The wide layout gives anime 300 for 400. A theme without a rule of its
    // own, here papercraft, is sized like default.
    const std::vector<Case> cases = {
        {300, false, "anime", 675},      {400, false, "anime", 800},     {300, false, "fantasy", 224.7},
        {300, false, "default", 285},    {400, true, "anime", 300},      {100, false, "default", 150},
        {100, true, "fantasy", 150},     {158, false, "default", 150.1}, {60, false, "anime", 150},
        {300, false, "papercraft", 285},
    };
    // The sizes are floating-point products, so they are compared within 0.01 and not for
    // equality.
    for (const Case &c : cases)
        EXPECT_NEAR(MainContentWidget::centreValue(c.side, c.wide, QLatin1String(c.theme)), c.value, 0.01)
            << c.side << " " << c.wide << " " << c.theme;
    // The picture's side is derived from the centre value and not from the available side, again
    // by theme: for anime it is smaller than the centre, for fantasy slightly larger. The expected
    // numbers are rounded to two decimals, which the tolerance absorbs.
    EXPECT_NEAR(MainContentWidget::mediaSide(675, QStringLiteral("anime")), 380.77, 0.01);
    EXPECT_NEAR(MainContentWidget::mediaSide(200, QStringLiteral("fantasy")), 209.64, 0.01);
}

TEST(DeckScreenRules, StoryDecks) {
    // The name is compared whole, ignoring case and outer white space, including a tab. A longer
    // word that merely starts with a language, or a space inside the word, does not match.
    for (const char *yes : {"english", " English ", "NORSK", "elvish\t"}) EXPECT_TRUE(isStoryDeck(QLatin1String(yes)));
    for (const char *no : {"", "math", "englishes", "en glish"}) EXPECT_FALSE(isStoryDeck(QLatin1String(no)));
}

// ---- against the stand-in ----

class DeckScreenTest : public DeckUiTest {
protected:
    // The widgets go first, while the context they use still exists; then the work they started is
    // run down. The address is put back before the base class tears down, so a test that ended
    // offline does not leave the dead address behind. Both pointers may be null here, which delete
    // accepts.
    void TearDown() override {
        delete screen;
        delete tab;
        settleStartedWork();
        qputenv("QUILLORY_API_BASE_URL", _base);
        DeckUiTest::TearDown();
    }
    void SetUp() override {
        DeckUiTest::SetUp();
        // Read after the base SetUp, so that the address restored later is the one in force once
        // the fixture is ready.
        _base = qgetenv("QUILLORY_API_BASE_URL");
    }
    // Puts the decks under a single account on the service. It writes nothing to the local
    // database; tests that need a local row save it themselves.
    void seed(std::vector<nlohmann::json> decks) {
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
    }
    // Builds a deck with one card for each entry of positions, so {1, 1, 3} means three cards, two
    // of them at position one. An empty list makes a deck without cards. The theme also serves as
    // the picture name, and the title is "Deck " plus the id, which later title checks rely on.
    static nlohmann::json deckAt(const std::string &id, const std::string &level, std::vector<int> positions,
                                 const std::string &theme = "math") {
        nlohmann::json d = {{"box_ugid", id},
                            {"box_title", "Deck " + id},
                            {"box_image", theme},
                            {"box_theme", theme},
                            {"cards", cardsAt(id, positions)}};
        // An empty level leaves the key out altogether, so the seed does not dictate a level for
        // that deck.
        if (!level.empty()) d["level"] = level;
        return d;
    }
    // The deck as the list gives it.
    Json listed(const std::string &id) {
        // This goes through the app's own client and so adds one to the count of list requests.
        // Tests that count those requests either include this call or take their starting count
        // after it. An unknown id yields an empty object instead of a failure.
        const Json reply = await(_env.context().api().get(QStringLiteral("/v1/box/list/all")));
        for (const Json &d : reply["data"])
            if (d.value("box_ugid", "") == id) return d;
        return Json::object();
    }
    // Creates the screen as a route on the navigator and returns once its entry load and the work
    // that followed have finished. The reference is good only until the screen is deleted or its
    // route closes. A test that opens a second screen must first get rid of the earlier one, since
    // the pointer kept for TearDown is overwritten.
    FieldBox &open(Json deck) {
        FieldBox::Config config;
        config.boxData = std::move(deck);
        // Both callbacks write to one list, so a test can check their order as well as whether
        // they ran.
        config.onBoxUpdated = [this] { calls << "updated"; };
        config.onBoxRemoved = [this] { calls << "removed"; };
        screen = new FieldBox(_env.context(), std::move(config));
        nav->push(screen, QStringLiteral("deck"));
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a reference.
        EXPECT_TRUE(waitUntil([&] { return screen->isEntryLoaded(); }));
        settleStartedWork();
        return *screen;
    }
    void goOffline() {
        // The context is not rebuilt, so the switch works through requests made after this point.
        // Whatever a test needs from the service, such as listed(), has to be fetched before it.
        qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:9");  // nothing listens there
    }
    void comeBack() { qputenv("QUILLORY_API_BASE_URL", _base); }
    // Null when the page on top is something other than a host, so a null check tells whether a
    // tap really opened one.
    DialogHandlerBox *host() const { return qobject_cast<DialogHandlerBox *>(nav->currentRoute()->page()); }

    // QPointer turns null when Qt destroys the widget, for instance when its route closes. That
    // lets TearDown delete it without knowing whether the test or the navigator already did.
    QPointer<FieldBox> screen;
    QPointer<HomeDecksTab> tab;
    QStringList calls;
    QByteArray _base;
};

TEST_F(DeckScreenTest, OpeningRefreshesTheDeckAndItsRowFromTheListElseFromTheDeckItself) {
    seed({deckAt("d1", "Study", {1, 2, 4}), deckAt("gone", "Study", {1})});
    // The old title goes both into the local row and into the data handed to the screen, so "Deck
    // d1" can appear in either place only if the refresh wrote it there.
    Json stale = listed("d1");
    stale["box_title"] = "Stale";
    await(DeckStore(DatabaseService::instance()).saveBoxes(Json::array({stale})));
    FieldBox &s = open(stale);
    EXPECT_EQ(count("GET", "/v1/box/list/all"), 2);  // ours and the fixture's look-up
    EXPECT_EQ(s.boxData()["box_title"], "Deck d1");
    EXPECT_EQ(s.boxInfo()["boxTitle"], "Deck d1");
    EXPECT_EQ(s.boxStatus()["mainButtonLevel"], "Study");
    const Json rows = await(DeckStore(DatabaseService::instance()).getBoxes());
    // The service's list holds two decks, but the refresh stores just the one that was opened:
    // "gone" must not turn up as a second row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["box_title"], "Deck d1");
    const QString stamp = QString::fromStdString(rows[0]["last_update"].get<std::string>());
    EXPECT_FALSE(stamp.endsWith('Z') || stamp.contains('+')) << stamp.toStdString();  // local, without a zone
    // The stamp has to parse as an ISO date, with or without milliseconds, because it is kept as
    // text in the row.
    EXPECT_TRUE(QDateTime::fromString(stamp, Qt::ISODateWithMs).isValid()) << stamp.toStdString();
    // Deleted by hand because the next open() assigns the same pointer.
    delete screen;

    // A deck the list no longer holds: its own path, and the data it came with stays.
    Json missing = {{"box_ugid", "nowhere"}, {"box_title", "Kept"}, {"box_image", "math"}, {"total_cards_count", 2}};
    FieldBox &t = open(missing);
    EXPECT_EQ(count("GET", "/v1/box/nowhere"), 1);
    EXPECT_EQ(t.boxData()["box_title"], "Kept");
    EXPECT_TRUE(_env.context().connectionProvider().isOnline());  // a refused deck is no offline sign
}

TEST_F(DeckScreenTest, OfflineShowsTheOfflineLayoutWithoutCountdownOrMainButtonAndAGoodLoadFlipsBack) {
    seed({deckAt("d1", "Study", {1, 1})});
    // Fetched while the service can still be reached; the offline screen then has this copy to
    // show.
    const Json deck = listed("d1");
    goOffline();
    FieldBox &s = open(deck);
    // The provider belongs to the context and outlives both screens, so the second half can check
    // that the same object returns to online.
    ConnectionProvider &connection = _env.context().connectionProvider();
    EXPECT_FALSE(connection.isOnline());
    EXPECT_EQ(s.actions()->shownLayout(), "offline");
    EXPECT_NE(s.actions()->findChild<QWidget *>("offlineInfoCard"), nullptr);
    EXPECT_EQ(s.countdown(), nullptr);
    // The MainButton widget itself is present offline; it is its inner button that is missing.
    // Callers therefore check button() for null and not mainButton() alone.
    EXPECT_EQ(s.mainButton()->button(), nullptr);
    EXPECT_EQ(s.boxData()["box_title"], "Deck d1");  // kept

    // "Review All" opens the review; leaving it does not refresh.
    auto *review = s.actions()->findChild<QAbstractButton *>("offlineActionButton");
    ASSERT_NE(review, nullptr);
    review->click();
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(host()->config().type, "review");
    // The review brings its own back button, so the host leaves out its title bar; with both there
    // would be two ways back on one page.
    EXPECT_EQ(host()->findChild<QWidget *>("hostTitleBar"), nullptr);
    auto *close = host()->findChild<QAbstractButton *>("reviewBack");
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == screen; }));
    delete screen;

    // The address must be back before the screen is opened, since it is the entry load that
    // succeeds and sets the provider online again.
    comeBack();
    FieldBox &t = open(deck);
    EXPECT_TRUE(connection.isOnline());
    EXPECT_EQ(t.actions()->shownLayout(), "wide");
    EXPECT_NE(t.countdown(), nullptr);
    EXPECT_NE(t.mainButton()->button(), nullptr);
}

TEST_F(DeckScreenTest, StartCountsTheTestsCardsSilentlyAndFallsBackToPositionOne) {
    seed({deckAt("d1", "Start", {1, 1, 1, 3}), deckAt("e", "Start", {})});
    FieldBox &s = open(listed("d1"));
    OnlineMainButton *button = s.mainButton()->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), "Start Exam");
    EXPECT_TRUE(button->pulses());
    // Waiting for the end of loading alone would not do: a failed count also stops loading but
    // leaves testCardCount() empty, as the second button below shows.
    ASSERT_TRUE(waitUntil([&] { return !button->isLoading() && button->testCardCount(); }));
    settleStartedWork();
    // Asked again only because the refresh gave the deck a new stamp.
    EXPECT_GE(count("GET", "/v1/test/start/d1"), 1);
    EXPECT_LE(count("GET", "/v1/test/start/d1"), 2);
    // The expected number is the length of the service's own test, so the check does not repeat
    // its rule for choosing cards. This direct request also raises the counter, which is why the
    // range above is checked first.
    const Json test = await(_env.context().api().get(QStringLiteral("/v1/test/start/d1")));
    EXPECT_EQ(OnlineMainButtonTestAccess::cardCount(*button), int(test["data"].size()));

    // A failing count keeps the deck's position-one count, without a toast.
    QSignalSpy errors(&_env.context().notices(), &Notices::error);
    // The service has no deck of this id, so the count request fails and the button falls back to
    // the deck data. The position-one count is given as the text "3" to show that numeric strings
    // are read as numbers.
    auto *main = new MainButton(
        _env.context(), Json{{"mainButtonLevel", "Start"}},
        Json{{"box_ugid", "not-ours"}, {"total_cards_count", 4}, {"position_one_cards_count", "3"}}, Json::object(),
        [] {}, page);
    OnlineMainButton *other = main->button();
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !other->isLoading(); }));
    EXPECT_EQ(count("GET", "/v1/test/start/not-ours"), 1);
    EXPECT_FALSE(other->testCardCount());
    EXPECT_EQ(OnlineMainButtonTestAccess::cardCount(*other), 3);
    EXPECT_EQ(errors.count(), 0);
    // A refresh to "Continue" asks again; one to "Study" does not.
    const int asked = count("GET", "/v1/test/start/d1");
    // New inputs go to the existing button: the pointer taken before stays in use, so setInputs
    // must update the inner button in place here and not replace it.
    main->setInputs(Json{{"mainButtonLevel", "Continue"}}, Json{{"box_ugid", "d1"}, {"total_cards_count", 4}},
                    Json::object());
    ASSERT_TRUE(waitUntil([&] { return !other->isLoading() && other->testCardCount(); }));
    EXPECT_EQ(count("GET", "/v1/test/start/d1"), asked + 1);
    main->setInputs(Json{{"mainButtonLevel", "Study"}},
                    Json{{"box_ugid", "d1"}, {"total_cards_count", 4}, {"position_one_cards_count", 2}},
                    Json::object());
    // Checked without waiting: at "Study" the count is the deck's position-one figure, 2, at once,
    // and the number from the earlier test must not linger. Work is then settled so that an
    // unwanted request would have reached the counter.
    EXPECT_FALSE(other->isLoading());
    EXPECT_EQ(OnlineMainButtonTestAccess::cardCount(*other), 2);
    settleStartedWork();
    EXPECT_EQ(count("GET", "/v1/test/start/d1"), asked + 1);
    delete main;
}

TEST_F(DeckScreenTest, LevelsPickLabelsAndATapOpensTheSessionWithThatLevel) {
    struct Case {
        std::optional<std::string> level;
        QString label;
    };
    // A level the button does not know, "Later", is labelled "Error" but still opens a session and
    // passes its level on unchanged. A missing level is a different case: the label says there is
    // nothing to review and a tap stays on the page.
    const std::vector<Case> cases = {
        {"Study", "Study"}, {"Continue", "Continue"}, {"Later", "Error"}, {std::nullopt, "No cards to review"}};
    for (const Case &c : cases) {
        Json status = Json::object();
        // The key is left out for the last case, not set to null or to an empty text.
        if (c.level) status["mainButtonLevel"] = *c.level;
        Json deck = {{"box_ugid", "d1"}, {"total_cards_count", 4}, {"position_one_cards_count", 2}};
        int refreshed = 0;
        auto *main = new MainButton(
            _env.context(), status, deck, Json{{"boxTheme", "math"}}, [&] { ++refreshed; }, page);
        OnlineMainButton *button = main->button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->label(), c.label);
        button->activate();
        if (!c.level) {
            EXPECT_EQ(nav->currentRoute()->page(), page);  // the bar does nothing
        } else {
            ASSERT_NE(host(), nullptr) << *c.level;
            EXPECT_EQ(host()->config().type, "main");
            EXPECT_EQ(host()->config().mainButtonLevel, QString::fromStdString(*c.level));
            // The session leaves by Escape (taken at its window): onDone, then the page closes.
            ASSERT_TRUE(waitUntil([&] { return host()->module()->isVisible(); }));
            QTest::keyClick(host()->module()->window()->windowHandle(), Qt::Key_Escape);
            // Checked before any waiting, which fixes the order: the refresh callback runs while
            // the key is handled, and the route closes afterwards.
            EXPECT_EQ(refreshed, 1);
            ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == page; }));
        }
        delete main;
    }
    // No cards: no button, whatever the level.
    auto *none = new MainButton(
        _env.context(), Json{{"mainButtonLevel", "Start"}}, Json{{"total_cards_count", "0"}}, Json::object(), [] {},
        page);
    EXPECT_EQ(none->button(), nullptr);
    delete none;
}

// At "Update" a tap puts a finish into the sync queue and waits for its confirmation, but no
// longer than kFinishWaitMs. With the queue held offline the confirmation never comes, so it is
// the cap that ends the wait.
TEST_F(DeckScreenTest, UpdateQueuesOneFinishForTwoTapsAndRefreshesAfterTheCapAtTheLatest) {
    TestSyncService &queue = _env.context().testSync();
    queue.isOnline = [] { return false; };  // nothing is sent: the finish stays unconfirmed
    int refreshed = 0;
    auto *main = new MainButton(
        _env.context(), Json{{"mainButtonLevel", "Update"}}, Json{{"box_ugid", "d1"}, {"total_cards_count", 2}},
        Json::object(), [&] { ++refreshed; }, page);
    OnlineMainButton *button = main->button();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->pulses());
    button->activate();
    EXPECT_TRUE(button->isFinishing());
    // The second tap arrives while isFinishing() is true and must neither queue another finish nor
    // start a second wait.
    button->activate();
    // Queueing is not immediate, so the test polls and sums the finish actions; other kinds of
    // action in the queue would not count.
    ASSERT_TRUE(waitUntil([&] {
        int finishes = 0;
        for (const TestAction &a : queue.queued()) finishes += a.isFinish();
        return finishes == 1;
    }));
    settleStartedWork();
    EXPECT_EQ(refreshed, 0);
    // The manual clock stops one millisecond before the cap, where nothing may have happened, and
    // the next step of 1 lands exactly on it.
    _env.clock().advance(OnlineMainButton::kFinishWaitMs - 1);
    settleStartedWork();
    EXPECT_EQ(refreshed, 0);
    _env.clock().advance(1);
    // Waits for at least one refresh and counts after settling, so a second refresh shows up as a
    // wrong number.
    ASSERT_TRUE(waitUntil([&] { return refreshed > 0; }));
    settleStartedWork();
    EXPECT_EQ(refreshed, 1);  // one finish, one refresh
    EXPECT_FALSE(button->isFinishing());
    delete main;
}

TEST_F(DeckScreenTest, AddingIsLockedDuringATestUnlessAllowed) {
    seed({deckAt("d1", "Start", {1, 2})});
    FieldBox &s = open(listed("d1"));
    ASSERT_EQ(s.actions()->shownLayout(), "wide");
    EXPECT_TRUE(s.actions()->isLocked());
    auto *add = s.actions()->findChild<QAbstractButton *>("addCardsButton");
    ASSERT_NE(add, nullptr);
    // The lock is a property on the button, which stays clickable: the click has to get through so
    // that the toast can explain why no sheet opens.
    EXPECT_TRUE(add->property("isLocked").toBool());
    add->click();
    EXPECT_EQ(ToastService::currentMessage(), "Finish the exam first to add cards");
    EXPECT_EQ(overlay->topModal(), nullptr);
    delete screen;

    // Set before the second screen is opened, so that it is built with the preference in place.
    // The deck is still at "Start"; the setting alone lifts the lock.
    _env.preferences().setBool(TestSettingsKeys::kAllowAddCardsDuringTest, true);
    // Makes sure that a local row exists, because the host opened below takes its title from the
    // database.
    await(DeckStore(DatabaseService::instance()).saveBoxes(Json::array({listed("d1")})));
    FieldBox &t = open(listed("d1"));
    EXPECT_FALSE(t.actions()->isLocked());
    t.actions()->findChild<QAbstractButton *>("addCardsButton")->click();
    ASSERT_NE(overlay->topModal(), nullptr);
    EXPECT_EQ(overlay->topModal()->content()->objectName(), "addCardsSheet");
    // "Add Manually": the card editor's host, titled from the local row.
    overlay->topModal()->content()->findChild<QAbstractButton *>("addManually")->click();
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(host()->config().type, "addedit");
    ASSERT_TRUE(waitUntil([&] { return !host()->isLoading(); }));
    EXPECT_EQ(host()->titleText(), "Add to Deck d1");
    // Back: onDone refreshes the deck screen, then the host closes.
    const int lists = count("GET", "/v1/box/list/all");
    host()->findChild<QAbstractButton *>("hostBack")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == screen; }));
    ASSERT_TRUE(waitUntil([&] { return count("GET", "/v1/box/list/all") == lists + 1; }));
}

TEST_F(DeckScreenTest, NarrowButtonsWrapBelow320AndStoryDecksGetTheirBar) {
    // The two widths stand on either side of the limit: at 319 the buttons wrap, at 320 they share
    // a row.
    for (const int width : {319, 320}) {
        root.resize(width, 700);
        // The theme carries spaces and a capital letter, and must still count as a story deck. The
        // null title must reach the story screen as an empty text and not break the conversion
        // from JSON.
        auto *layout = new ActionButtonsLayout(
            _env.context(), Json{{"box_ugid", "d1"}, {"total_cards_count", 3}},
            Json{{"boxTheme", " English "}, {"boxTitle", nullptr}}, Json{{"mainButtonLevel", "Study"}}, [] {}, [] {},
            page);
        layout->resize(width, 300);
        layout->show();
        ASSERT_EQ(layout->shownLayout(), "narrow") << width;
        auto *add = layout->findChild<QWidget *>("addCardsButton");
        auto *manage = layout->findChild<QWidget *>("manageButton");
        ASSERT_TRUE(add && manage);
        // Lets pending layout events run; before that the buttons' positions would not yet reflect
        // the width.
        QApplication::processEvents();
        // Both positions are mapped to the common ancestor, since y() alone is relative to each
        // button's direct parent and could not be compared.
        const bool oneRow = add->mapTo(layout, QPoint()).y() == manage->mapTo(layout, QPoint()).y();
        EXPECT_EQ(oneRow, width >= 320) << width;
        ASSERT_NE(layout->findChild<QWidget *>("storyBar"), nullptr);
        ActionButtonsLayoutTestAccess::openStory(*layout);
        auto *story = qobject_cast<StoryScreen *>(nav->currentRoute()->page());
        ASSERT_TRUE(story);
        EXPECT_EQ(story->boxUgid(), "d1");
        EXPECT_EQ(story->boxTitle(), "");
        nav->pop();
        delete layout;
    }
}

TEST_F(DeckScreenTest, AfterATestTheTileAndTheDeckScreenShowTheSameProgress) {
    seed({deckAt("d1", "Study", {1, 1, 1, 1})});
    tab = new HomeDecksTab(_env.context(), page);
    tab->resize(1100, 780);
    tab->show();
    ASSERT_TRUE(waitUntil([&] { return tab->panel()->data().boxes().size() == 1; }));
    settleStartedWork();
    tab->panel()->findChild<DeckCard *>()->onTap();
    FieldBox *shown = nullptr;
    // The detail view may still be the empty pane or a screen that is loading, so the cast and the
    // entry load are polled together.
    ASSERT_TRUE(waitUntil([&] {
        shown = qobject_cast<FieldBox *>(tab->detailView());
        return shown && shown->isEntryLoaded();
    }));
    const double before = TabletBoxListData::progressOf(tab->panel()->data().boxes()[0]);
    // A finished test moved two cards up; the deck screen reads the deck
    // again as the test closes.
    server->services().store->exec(
        "UPDATE deck_cards SET card_position = 3 WHERE card_ugid IN (SELECT card_ugid FROM deck_cards "
        "WHERE box_ugid = ? ORDER BY card_ugid LIMIT 2)",
        {std::string("d1")});
    // Starting count for the single-fetch check below; listed() is called again only after that
    // check, as it would add a request.
    const int fetches = count("GET", "/v1/box/list/all");
    await(FieldBoxTestAccess::handleRefresh(*shown));
    const double screenProgress = TabletBoxListData::progressOf(shown->boxData());
    EXPECT_GT(screenProgress, before);
    // Exact equality of doubles is meant: both sides run progressOf on the same reply, so any
    // difference means that the tile holds other data.
    ASSERT_TRUE(
        waitUntil([&] { return TabletBoxListData::progressOf(tab->panel()->data().boxes()[0]) == screenProgress; }));
    settleStartedWork();
    DeckCard *tile = nullptr;
    // The panel may also hold cards that are not on display, so the visible one is looked for
    // instead of taking the first child.
    for (DeckCard *c : tab->panel()->findChildren<DeckCard *>())
        if (c->isVisible()) tile = c;
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(TabletBoxListData::progressOf(tile->deck()), screenProgress);
    EXPECT_EQ(count("GET", "/v1/box/list/all") - fetches, 1);  // the tile took the screen's reply

    // The study badge and the ring show the service's counts of the deck.
    const Json served = listed("d1");
    ASSERT_EQ(served["position_one_cards_count"], 2);
    settleStartedWork();
    OnlineMainButton *study = shown->mainButton() ? shown->mainButton()->button() : nullptr;
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->countText(), QString::number(served["position_one_cards_count"].get<int>()));
    auto *chart = shown->findChild<PieChartPainter *>();
    ASSERT_NE(chart, nullptr);
    QStringList shares;
    for (const RingChart::Section &section : PieChartPainterTestAccess::generateSections(*chart))
        shares << section.title;
    QStringList expected;
    // Sections follow the order of the service's reply, which ordered_json keeps, and empty ones
    // get no share. Two of four cards in a section give lround(100.0 * 2 / 4), so "50%".
    for (const auto &[key, value] : served["sections"].items())
        if (value.get<int>() > 0)
            expected << QString::number(
                            std::lround(100.0 * value.get<int>() / served["total_cards_count"].get<int>())) +
                            QLatin1Char('%');
    EXPECT_EQ(shares, expected);
}

// A real test and then a study against the service: each time, the deck
// screen's header, the list's tile, the ring and the study badge show the
// service's figures of the deck.
TEST_F(DeckScreenTest, AfterATestAndAStudyTheHeaderTileRingAndBadgeAgreeWithTheService) {
    seed({deckAt("d1", "", {1, 1, 1, 1, 1})});
    _env.context().setSpeechEngine(std::make_unique<NoEngine>());
    // Runs one session without a host: the module is built, walked through and deleted, and
    // started work is settled before the lambda returns. The closed flag is captured by reference,
    // so it must outlive the module and that work. An ASSERT in here leaves the lambda, not the
    // test.
    const auto session = [&](const char *mode, const std::function<void(MainModule &)> &walk) {
        MainModule::Inputs inputs;
        inputs.boxUgid = QStringLiteral("d1");
        inputs.boxTheme = QStringLiteral("math");
        inputs.mode = QString::fromLatin1(mode);
        bool closed = false;
        inputs.close = [&closed](bool) { closed = true; };
        QPointer<MainModule> module = new MainModule(_env.context(), inputs);
        module->resize(420, 760);
        module->show();
        ASSERT_TRUE(waitUntil([&] { return !module->isLoading(); }));
        walk(*module);
        delete module.data();
        settleStartedWork();
    };
    // Clicks the middle of the first visible widget with this name. If none is visible it records
    // a failure and lets the caller go on, so the waits that follow may fail as well.
    const auto press = [](MainModule &module, const char *name) {
        for (QWidget *w : module.findChildren<QWidget *>(QString::fromLatin1(name)))
            if (w->isVisible()) return QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        ADD_FAILURE() << name << " not shown";
    };
    // Three known, two not: the known ones move up.
    session("Start", [&](MainModule &module) {
        ASSERT_EQ(module.cards().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            press(module, i < 3 ? "knowButton" : "dontKnowButton");
            // The index moves on after each answer but not after the last one, where finishing
            // begins instead; waiting for the index alone would hang on the fifth card.
            ASSERT_TRUE(waitUntil([&] { return module.currentIndex() > i || module.isFinishing(); }));
        }
        ASSERT_TRUE(waitUntil([&] { return module.reportDialog() != nullptr; }));
    });
    // The answers reach the service through the sync queue, so the deck is read only when the
    // queue has emptied. Earlier, the count could still be 5 instead of 5 - 3 = 2.
    ASSERT_TRUE(waitUntil([&] { return _env.context().testSync().queued().isEmpty(); }));
    Json served = listed("d1");
    ASSERT_EQ(served["position_one_cards_count"], 2) << served.dump();

    tab = new HomeDecksTab(_env.context(), page);
    tab->resize(1100, 780);
    tab->show();
    ASSERT_TRUE(waitUntil([&] { return tab->panel()->data().boxes().size() == 1; }));
    settleStartedWork();
    tab->panel()->findChild<DeckCard *>()->onTap();
    FieldBox *shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        shown = qobject_cast<FieldBox *>(tab->detailView());
        return shown && shown->isEntryLoaded();
    }));
    settleStartedWork();
    // Compares the screens with served, which is captured by reference: assigning a new reply to
    // it before the next call is enough to check against newer figures. SCOPED_TRACE tells the two
    // calls apart in a failure.
    const auto agree = [&](const char *after) {
        SCOPED_TRACE(after);
        // The service's deck goes through the same formatter as the screens, so rounding cannot
        // make equal progress look different.
        const QString percent = deckPercentText(deck::listProgress(served), false);
        auto *header = shown->findChild<QLabel *>(QStringLiteral("deckPercent"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text(), percent);
        DeckCard *tile = nullptr;
        for (DeckCard *c : tab->panel()->findChildren<DeckCard *>())
            if (c->isVisible()) tile = c;
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(deckPercentText(TabletBoxListData::progressOf(tile->deck()), false), percent);
        OnlineMainButton *study = shown->mainButton() ? shown->mainButton()->button() : nullptr;
        ASSERT_NE(study, nullptr);
        EXPECT_EQ(study->countText(), QString::number(served["position_one_cards_count"].get<int>()));
        auto *chart = shown->findChild<PieChartPainter *>();
        ASSERT_NE(chart, nullptr);
        QStringList shares, expected;
        for (const RingChart::Section &section : PieChartPainterTestAccess::generateSections(*chart))
            shares << section.title;
        // The ring runs from the first position up.
        for (const char *key : {"section_one", "section_2", "section_3", "section_4", "section_5", "section_6"}) {
            // A section missing from the reply counts as 0 and gets no share. After the test 2 of
            // 5 cards are in section_one, so its share is lround(40.0), "40%".
            const int value = served["sections"].value(key, 0);
            if (value > 0)
                expected << QString::number(std::lround(100.0 * value / served["total_cards_count"].get<int>())) +
                                QLatin1Char('%');
        }
        EXPECT_EQ(shares, expected);
    };
    agree("a test");
    // A fixed figure beside the comparison: agree() uses the app's own progress function for the
    // expected text, so an error in that function alone would pass there.
    EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("deckPercent"))->text(), QStringLiteral("12%"));

    // A study walks every card the service serves and records nothing; the
    // deck reads itself again as it closes.
    session("Study", [&](MainModule &module) {
        EXPECT_EQ(module.cards().size(), 5u);
        press(module, "studyNext");
        EXPECT_EQ(module.currentIndex(), 1);
    });
    // The session ran outside the deck screen, so nothing tells the screen that it closed; the
    // refresh is called by hand.
    await(FieldBoxTestAccess::handleRefresh(*shown));
    settleStartedWork();
    served = listed("d1");
    agree("a study");
}

TEST_F(DeckScreenTest, WideDeleteReportsUpdatedThenRemovedAndThePaneAsksForADeck) {
    seed({deckAt("d1", "Study", {1}), deckAt("d2", "Study", {2})});
    tab = new HomeDecksTab(_env.context(), page);
    tab->resize(1100, 780);
    tab->show();
    ASSERT_TRUE(waitUntil([&] { return tab->panel()->data().boxes().size() == 2; }));
    settleStartedWork();
    DeckCard *card = tab->panel()->findChild<DeckCard *>();
    ASSERT_NE(card, nullptr);
    // The id is read from the card that was found, since the test does not depend on which of the
    // two decks comes first in the panel.
    const std::string id = card->deck()["box_ugid"].get<std::string>();
    card->onTap();
    FieldBox *shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        shown = qobject_cast<FieldBox *>(tab->detailView());
        return shown && shown->isEntryLoaded();
    }));
    EXPECT_EQ(tab->detailKey(), QString::fromStdString(id) + "_0");
    EXPECT_EQ(shown->boxData()["box_ugid"], id);

    // Started without awaiting, because the deletion pauses at its confirmation dialog and the
    // test itself has to press the button. The returned flag turns true once the whole operation
    // has ended.
    auto done = launch(FieldBoxTestAccess::handleDelete(*shown));
    modalButton("confirmAction")->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(last("DELETE", "/v1/box")["body"], nlohmann::json({{"boxUgid", id}}));
    ASSERT_TRUE(waitUntil([&] { return tab->detailView() && tab->detailView()->objectName() == "emptyDetailView"; }));
    EXPECT_FALSE(tab->selectedBox().has_value());
    auto *text = tab->detailView()->findChild<QLabel *>("emptyDetailText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Select a deck to start");
    // The deck has to disappear from both the panel's data and the local database; a row left
    // behind could bring it back at the next local load.
    ASSERT_TRUE(waitUntil([&] { return tab->panel()->data().boxes().size() == 1; }));
    EXPECT_EQ(await(DeckStore(DatabaseService::instance()).getBoxes()).size(), 1u);
}

TEST_F(DeckScreenTest, WideDeleteAndArchiveReportUpdatedThenRemovedAndKeepThePage) {
    seed({deckAt("d1", "Study", {1}), deckAt("d2", "Study", {1})});
    FieldBox &s = open(listed("d1"));
    ASSERT_TRUE(s.isWide());
    auto done = launch(FieldBoxTestAccess::handleDelete(s));
    modalButton("confirmAction")->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(calls, QStringList({"updated", "removed"}));
    // In the wide layout the screen reports and leaves its route alone: what becomes of the pane
    // is up to the owner that gets onBoxRemoved.
    EXPECT_EQ(nav->currentRoute()->page(), screen);
    delete screen;

    calls.clear();
    FieldBox &t = open(listed("d2"));
    auto archived = launch(FieldBoxTestAccess::handleArchive(t));
    modalButton("confirmAction")->click();
    ASSERT_TRUE(waitUntil([&] { return *archived; }));
    EXPECT_EQ(count("PUT", "/v1/box/archive"), 1);
    EXPECT_EQ(calls, QStringList({"updated", "removed"}));
    EXPECT_EQ(nav->currentRoute()->page(), screen);
}

TEST_F(DeckScreenTest, NarrowDeleteAndBackCloseThePageAfterReportingAndAFailedDeleteStays) {
    seed({deckAt("d1", "Study", {1}), deckAt("d2", "Study", {1})});
    // Resized before opening, so that the screen is laid out as narrow from the start.
    root.resize(420, 760);
    FieldBox &s = open(listed("d1"));
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(s.actions()->shownLayout(), "narrow");
    // Back: reported, then closed.
    s.findChild<QAbstractButton *>("deckBack")->click();
    // Checked before waiting for the route, so the report is shown to come ahead of the closing.
    EXPECT_EQ(calls, QStringList({"updated"}));
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == page; }));

    FieldBox &t = open(listed("d2"));
    calls.clear();
    // A refused delete keeps the screen with its toast.
    ApiService::setToken(QStringLiteral("not-a-token"));
    auto failed = launch(FieldBoxTestAccess::handleDelete(t));
    modalButton("confirmAction")->click();
    ASSERT_TRUE(waitUntil([&] { return *failed; }));
    EXPECT_EQ(ToastService::currentMessage(), "Failed to delete deck. Please try again.");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(nav->currentRoute()->page(), screen);
    // With a valid session again, the same screen is used for a second try, which shows that a
    // failed deletion does not leave it stuck.
    useSessionOf("ada@example.com");
    auto done = launch(FieldBoxTestAccess::handleDelete(t));
    modalButton("confirmAction")->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(calls, QStringList({"updated"}));  // no onBoxRemoved in the narrow layout
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == page; }));
}

TEST_F(DeckScreenTest, ASavedEditClearsDecodedPicturesAndShowsTheNewPicture) {
    seed({deckAt("d1", "Study", {1, 2}, "math")});
    FieldBox &s = open(listed("d1"));
    // A marker that has nothing to do with the deck: its disappearance shows that the whole pixmap
    // cache was cleared, not just this deck's picture.
    QPixmapCache::insert(QStringLiteral("sentinel"), QPixmap(4, 4));
    // editBox() ends only after the editor has closed, so it is started here and its flag checked
    // after the save. Awaiting it at once would block before the editor could be used.
    auto done = launch(s.editBox());
    auto *editor = qobject_cast<AddEditBox *>(nav->currentRoute()->page());
    ASSERT_NE(editor, nullptr);
    editor->onIconSelected(int(editor->filteredSubjects().indexOf("physics")));
    await(editor->handleSave());
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    QPixmap found;
    EXPECT_FALSE(QPixmapCache::find(QStringLiteral("sentinel"), &found));
    EXPECT_EQ(s.boxInfo()["boxImage"], "physics");
    EXPECT_EQ(calls, QStringList({"updated"}));
    // Leaving the editor unsaved changes nothing.
    calls.clear();
    auto again = launch(s.editBox());
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return *again; }));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DeckScreenTest, EmptyDeckShowsTheEmptyViewAndItsButtonEvenOffline) {
    // The level is "Start", which would otherwise bring a main button and lock adding. Having no
    // cards takes precedence over both, as the checks below and the sheet opened at the end show.
    seed({deckAt("d0", "Start", {})});
    FieldBox &s = open(listed("d0"));
    EXPECT_EQ(s.content()->centreKind(), "empty");
    EXPECT_EQ(s.actions()->shownLayout(), "empty");
    EXPECT_EQ(s.countdown(), nullptr);
    EXPECT_EQ(s.mainButton()->button(), nullptr);
    EXPECT_EQ(s.findChild<QLabel *>("deckPercent")->text(), "0%");
    // The provider is switched directly, under the open screen, and the empty layout has to win
    // over the offline one.
    _env.context().connectionProvider().setOnline(false);
    EXPECT_EQ(s.actions()->shownLayout(), "empty");
    s.actions()->findChild<QAbstractButton *>("addFirstCard")->click();
    ASSERT_NE(overlay->topModal(), nullptr);
    EXPECT_EQ(overlay->topModal()->content()->objectName(), "addCardsSheet");
}

TEST_F(DeckScreenTest, HostLooksTheTitleUpLocallyAndPlaceholdersLeaveAsTheirModules) {
    // The row is written to the local database alone and nothing is seeded for it, so the hosts
    // cannot get this title from the service. It has 24 characters and is therefore cut wherever
    // the 20-unit limit applies.
    await(DeckStore(DatabaseService::instance())
              .saveBoxes(Json::array({{{"box_ugid", "d1"},
                                       {"box_title", "A rather long deck title"},
                                       {"box_image", "math"},
                                       {"box_theme", "math"}}})));
    int done = 0;
    // Opens a host on the page and returns when the title look-up is over; until then titleText()
    // may not hold the title yet. The counter is shared by the hosts, so later checks expect
    // running totals.
    const auto openHost = [&](const char *type) {
        DialogHandlerBox::Config config;
        config.type = QLatin1String(type);
        config.boxUgid = QStringLiteral("d1");
        config.boxTheme = QStringLiteral("math");
        config.onDone = [&] { ++done; };
        DialogHandlerBox *h = DialogHandlerBox::open(page, _env.context(), std::move(config));
        EXPECT_TRUE(waitUntil([&] { return !h->isLoading(); }));
        return h;
    };
    DialogHandlerBox *pdf = openHost("ai_pdf");
    // formattedTitle returns the bare title for ai_pdf; the heading line in front is added for
    // this host, and the title below it stays uncut.
    EXPECT_EQ(pdf->titleText(), "Create Flashcards\nA rather long deck title");
    EXPECT_EQ(pdf->module()->objectName(), "aiFileProcessorModule") << "the wizard, given the title";
    pdf->goBack();
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == page; }));

    DialogHandlerBox *ai = openHost("ai");
    EXPECT_EQ(ai->titleText(), "AI A rather long deck t...");
    EXPECT_EQ(ai->module()->findChild<QLabel *>("placeholderHeadline")->text(), "This feature is under development");
    EXPECT_EQ(ai->module()->findChild<QLabel *>("placeholderMessage")->text(), "The ai module will be available soon");
    // closeHost() closes without calling onDone, unlike goBack(). The total of 2 expected after
    // the next host relies on this close adding nothing.
    ai->closeHost();
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == page; }));

    // An unknown type still opens a host, with the whole title and a module without children, and
    // can be left like the others.
    DialogHandlerBox *unknown = openHost("nothing");
    EXPECT_EQ(unknown->titleText(), "A rather long deck title");
    EXPECT_EQ(unknown->module()->children().size(), 0);
    unknown->goBack();
    unknown->goBack();  // closing twice is harmless
    EXPECT_EQ(done, 2);

    DialogHandlerBox *manage = openHost("manage");
    EXPECT_EQ(manage->module()->property("moduleKey"), "manage_d1");
    // Escape leaves the card list as its back arrow does, from the list
    // itself and from its search field.
    QWidget *search = manage->module()->findChild<QLineEdit *>();
    // The key goes to the search field if the module has one, as that is where a field could
    // swallow Escape; otherwise it goes to the module itself.
    QTest::keyClick(search ? search : manage->module(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() == page; }));
    EXPECT_EQ(done, 3);
}

}  // namespace
}  // namespace quillory::test

// The review options' categories and selection, the slideshow's bar and its
// timed moves, picture display sizes, and the colour tags of a session card
// reaching the local row and the stand-in service.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QSlider>

#include "app/features/study/test_tts_engines.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/decks/test_sync.service.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/review.module.h"
#include "features/study/ui/review.option.box.h"
#include "features/study/ui/stable_image_widget.h"
#include "l10n/texts/shared_texts.h"
#include "providers/connection.provider.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// Builds a card with just the keys the categories need. The id can be left out where only
// membership is tested.
QVariantMap row(int position, int failed, const QString &id = {}) {
    return {{"card_ugid", id}, {"card_position", position}, {"test_failed_counter", failed}};
}

// The result follows the order of ReviewOptionBox::categories(), not the order of the conditions,
// so the expected lists below must be written in that order too.
QStringList categoriesOf(int position, int failed, const QList<int> &positions) {
    QStringList out;
    for (const QString &id : ReviewOptionBox::categories())
        if (ReviewOptionBox::countsFor(id, position, failed, positions)) out << id;
    return out;
}

// Position 0 and below belong to the library, and positions 1 to 5 have a category each. A
// position past the last bound, such as 9, is long-term memory, but only when five positions
// exist. The failure categories come on top of the position and need more failures than their name
// says: 3 gives none, 4 gives the first, and 11 gives the three of them.
TEST(ReviewCategories, MembershipByPositionAndFailures) {
    const QList<int> defaults{1, 2, 3, 4, 5};
    const struct {
        int position, failed;
        QList<int> positions;
        QStringList expected;
    } cases[] = {
        {0, 0, defaults, {"fromlibrary"}},
        {-2, 0, defaults, {"fromlibrary"}},
        {1, 0, defaults, {"newOrChallenging"}},
        {2, 0, defaults, {"learningProgress"}},
        {3, 0, defaults, {"gettingConfident"}},
        {4, 0, defaults, {"nearMastery"}},
        {5, 0, defaults, {"mastered"}},
        {9, 0, defaults, {"longTermMemory"}},
        {1, 3, defaults, {"newOrChallenging"}},  // 3 failures: none of the failed ones
        {1, 4, defaults, {"newOrChallenging", "failedThreeTimes"}},
        {1, 11, defaults, {"newOrChallenging", "failedThreeTimes", "failedSixTimes", "failedTenTimes"}},
        {3, 0, {1, 2, 3}, {"gettingConfident"}},  // bounds that exist still count
        {9, 0, {1, 2, 3}, {}},
        {2, 0, {}, {}},  // no positions: the position categories count nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(categoriesOf(c.position, c.failed, c.positions), c.expected) << c.position << "/" << c.failed;
}

TEST(ReviewCategories, SelectionRules) {
    // The cards are deliberately out of position order, and b and d have failures, so that
    // position and failure categories overlap: b is at position 1 with 5 failures, d at position 3
    // with 12.
    const QList<ReviewOptionBox::Card> cards{row(2, 0, "a"), row(1, 5, "b"), row(0, 0, "c"), row(3, 12, "d")};
    auto ids = [](const QList<ReviewOptionBox::Card> &list) {
        QStringList out;
        for (const auto &card : list) out << card.value("card_ugid").toString();
        return out;
    };
    const QList<int> defaults{1, 2, 3, 4, 5};
    // An empty selection means no cards, not the whole deck.
    EXPECT_TRUE(ReviewOptionBox::filterCards({}, cards, defaults).isEmpty());
    // A card in two selected categories comes once, in list order.
    EXPECT_EQ(ids(ReviewOptionBox::filterCards({"newOrChallenging", "failedThreeTimes"}, cards, defaults)),
              (QStringList{"b", "d"}));
    EXPECT_EQ(ids(ReviewOptionBox::filterCards({"learningProgress", "fromlibrary"}, cards, defaults)),
              (QStringList{"a", "c"}));
    // Fewer than five positions: the tile counts, but selects nothing.
    const QList<int> three{1, 2, 3};
    // Card a at position 2 is within the three bounds, so the tile shows 1 although the same
    // category selects no card on the next line.
    EXPECT_EQ(ReviewOptionBox::countCards("learningProgress", cards, three), 1);
    EXPECT_TRUE(ReviewOptionBox::filterCards({"learningProgress"}, cards, three).isEmpty());
    // Failure categories do not depend on positions, so they still select with an empty list: only
    // d, with 12 failures, is above ten.
    EXPECT_EQ(ids(ReviewOptionBox::filterCards({"failedTenTimes"}, cards, {})), (QStringList{"d"}));
}

// The value goes to the nearest multiple of three and is held between 3 and 60. For example 4 is
// nearer to 3 and 5 nearer to 6; 1 would round to 0 and is raised to 3, and 70 is brought down to
// 60.
TEST(ReviewCategories, SliderSnapsToMultiplesOfThree) {
    const struct {
        double value;
        int seconds;
    } cases[] = {{3, 3}, {4, 3}, {5, 6}, {8, 9}, {59, 60}, {60, 60}, {1, 3}, {70, 60}};
    for (const auto &c : cases) EXPECT_EQ(ReviewOptionBox::snapSeconds(c.value), c.seconds) << c.value;
}

TEST(ReviewProgressBar, SegmentsUpTo30ThenOneBarWithACounter) {
    // Thirty segments over a width of 300 get 10 each. The track starts 2 in and is 6 wide, which
    // leaves 4 between neighbours; the last one therefore starts at 292.
    auto thirty = StoryProgressPainter::segments(30, 2, 0.5, 300, 4);
    ASSERT_EQ(thirty.size(), 30);
    EXPECT_EQ(thirty[0].track, QRectF(2, 0, 6, 4));
    EXPECT_EQ(thirty[29].track, QRectF(29 * 10 + 2, 0, 6, 4));
    // With card 2 current, the segments before it are full, its own takes the progress of 0.5, and
    // those after it are empty.
    EXPECT_DOUBLE_EQ(thirty[1].fill, 1.0);
    EXPECT_DOUBLE_EQ(thirty[2].fill, 0.5);
    EXPECT_DOUBLE_EQ(thirty[3].fill, 0.0);
    EXPECT_TRUE(StoryProgressPainter::segments(30, 0, 0, 120, 4).isEmpty());  // 120 / 30 − 4 = 0
    // One card more than 30 gives no segments however wide the bar is; the counter and the single
    // bar take over from there.
    EXPECT_TRUE(StoryProgressPainter::segments(31, 0, 0, 300, 4).isEmpty());
    // The index counts from 0 and the text from 1.
    EXPECT_EQ(StoryProgressPainter::counterText(31, 0), "1/31");
    EXPECT_DOUBLE_EQ(StoryProgressPainter::barShare(31, 0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(StoryProgressPainter::barShare(31, 30, 1.0), 1.0);
    // The share is the finished cards plus the progress of the current one, over the count: (15 +
    // 0.5) / 31 = 0.5.
    EXPECT_NEAR(StoryProgressPainter::barShare(31, 15, 0.5), 15.5 / 31, 1e-12);
}

// The picture is scaled by the smaller of the two ratios to fit 300 by 250, and then a side below
// 40 is raised to 40. So 800 by 600 uses 300 / 800 = 0.375 and gives 300 by 225, while 100 by 1000
// uses 0.25 and gives 25 by 250, whose width becomes 40. Raising one side leaves the other alone,
// so very long or tall pictures lose their proportions in the size.
TEST(StableImageSizes, DisplaySizeTable) {
    const struct {
        QSize natural;
        QSizeF shown;
    } cases[] = {
        {{1000, 400}, {300, 120}},   // wide
        {{100, 1000}, {40, 250}},    // tall: the width raised to 40
        {{800, 600}, {300, 225}},    // width-bound
        {{600, 800}, {187.5, 250}},  // height-bound
        {{3000, 100}, {300, 40}},    // the height raised to 40
    };
    for (const auto &c : cases)
        EXPECT_EQ(StableImageWidget::displaySize(c.natural, 300, 250), c.shown) << c.natural.width();
    // No bytes give a null result here, not a blank picture of the asked size.
    EXPECT_EQ(StableImageWidget::provider(QByteArray(), 300, 2).isNull(), true);
}

// The cache drops by order of insertion, not by last use. Reading r0 just before the insert at the
// limit would save it in a cache that tracks use; here it is dropped all the same and r1, stored
// as 2 by 1, stays.
TEST(StableImageSizes, The301stSizeDropsTheFirstInserted) {
    ImageSizeCache cache(300);
    for (int i = 0; i < 300; ++i) cache.insert(QStringLiteral("r%1").arg(i), QSize(i + 1, 1));
    EXPECT_TRUE(cache.find("r0"));  // a read does not refresh it
    cache.insert("r300", QSize(5, 5));
    EXPECT_EQ(cache.count(), 300);
    EXPECT_FALSE(cache.find("r0"));
    EXPECT_EQ(cache.find("r1"), QSize(2, 1));
}

// Opens a slideshow on made-up cards without a service. Time comes from the manual clock and
// speech goes to a fake engine, so a test decides when a delay ends and can read what would have
// been said.
class ReviewSlideshow : public AppTest {
protected:
    ReviewModule *open(int count, const QString &theme = "english") {
        ReviewModule::Inputs inputs;
        inputs.boxUgid = "d1";
        inputs.boxTheme = theme;
        for (int i = 0; i < count; ++i)
            inputs.cards << QVariantMap{{"card_top", QStringLiteral(R"({"text":"Q <b>%1</b>"})").arg(i)},
                                        {"card_bottom", QStringLiteral(R"({"text":"A %1"})").arg(i)}};
        inputs.secondsPerCard = 3;
        auto engine = std::make_unique<FakeTtsEngine>();
        // The engine moves into the inputs on the next line and from there to the module, so the
        // plain pointer is taken first. It owns nothing and must not be used once the engine is
        // gone.
        tts = engine.get();
        inputs.engine = std::move(engine);
        inputs.close = [this] { closed = true; };
        module = std::make_unique<ReviewModule>(context(), std::move(inputs));
        module->resize(400, 700);
        module->show();
        return module.get();
    }
    void key(Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        // The event is delivered directly and handled before the call returns, so the test does
        // not depend on the window having the focus. sendEvent does not take ownership, which is
        // why the event can live on the stack.
        QCoreApplication::sendEvent(module.get(), &press);
    }
    std::unique_ptr<ReviewModule> module;
    FakeTtsEngine *tts = nullptr;
    bool closed = false;
};

TEST_F(ReviewSlideshow, TimeOutRevealsThenMovesOnAfterTwoSecondsUnlessPaused) {
    ReviewModule *m = open(3);
    // Pages are not card indexes: with three cards the show begins at page 3000 and index 0.
    // Starting far from page 0 leaves pages to go back to from the first card.
    EXPECT_EQ(m->currentPage(), 3000);
    settleStartedWork();
    clock().advance(100);  // speech waits 100 ms after stopping
    ASSERT_TRUE(waitUntil([&] { return !tts->said.isEmpty(); }));
    EXPECT_EQ(tts->said.first(), "Q 0");  // tags removed before speaking
    EXPECT_EQ(tts->locales.first(), "en-US");

    m->progressController().setValue(1.0);  // the time runs out
    EXPECT_TRUE(m->isAnswerShown());
    EXPECT_TRUE(m->isAutoAdvancePending());
    // Pausing in the two seconds cancels the move; resuming waits two new ones.
    m->togglePause();
    EXPECT_FALSE(m->isAutoAdvancePending());
    // Five seconds is well past the two-second wait, so a move that was only delayed by the pause,
    // and not cancelled, would show here.
    clock().advance(5000);
    settleStartedWork();
    EXPECT_EQ(m->currentIndex(), 0);
    m->togglePause();
    EXPECT_TRUE(m->isAutoAdvancePending());
    // One millisecond short of two seconds nothing moves, and the next millisecond starts the
    // move. This also proves that the time before the pause was not credited.
    clock().advance(1999);
    EXPECT_EQ(m->currentIndex(), 0);
    clock().advance(1);
    ASSERT_TRUE(waitUntil([&] { return m->currentIndex() == 1; }));
    EXPECT_FALSE(m->isAnswerShown());
    // The bar is already running for the new card, so the check asks for less than half instead of
    // exactly 0.
    EXPECT_LT(m->progress(), 0.5);  // the bar restarts

    // Space reveals and holds; Space again moves on at once.
    key(Qt::Key_Space);
    EXPECT_TRUE(m->isAnswerShown());
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return m->currentIndex() == 2; }));
    // Right wraps to the first card; Left from there back to the last.
    key(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return m->currentIndex() == 0; }));
    key(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return m->currentIndex() == 2; }));
    key(Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_F(ReviewSlideshow, OneCardComesBackAndAnUnknownSubjectIsSilent) {
    ReviewModule *m = open(1, "math");
    EXPECT_FALSE(m->isLanguageSupported());
    EXPECT_EQ(m->findChild<QWidget *>("reviewSpeaker"), nullptr);
    // With a single card the index is 0 before and after the move, so only the signal can show
    // that the page turned.
    QSignalSpy changed(m, &ReviewModule::cardChanged);
    m->goToPage(m->currentPage() + 1);
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(m->currentIndex(), 0);
    settleStartedWork();
    EXPECT_TRUE(tts->said.isEmpty());
    EXPECT_EQ(ReviewModule::spokenText(R"({"images":["p"]})"), "");  // a picture alone is not spoken
    EXPECT_EQ(ReviewModule::spokenText("not json"), "");
}

// Runs the review and study modules against a seeded local server. Deck d1 has three cards, c0 to
// c2, on the service, while the local database starts with whatever a test saves, so the two
// sources can be told apart.
class ReviewAgainstTheService : public AppServerTest {
protected:
    // The request log is what requestsSince reads; it has to be set in the options before the
    // server starts.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        nlohmann::json cards = nlohmann::json::array();
        for (int i = 0; i < 3; ++i)
            cards.push_back({{"card_ugid", "c" + std::to_string(i)},
                             {"card_top", R"({"text":"Front"})"},
                             {"card_bottom", R"({"text":"Back"})"},
                             {"card_position", i}});
        nlohmann::json deck = {{"box_ugid", "d1"}, {"box_title", "Verbs"}, {"box_theme", "english"}, {"cards", cards}};
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", {deck}}}})}});
        who = signInWithGoogle("ada@example.com");
        // The app takes over the session of who, so the modules and the direct calls through who
        // act for the same account and see the same deck.
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
        _env.context().setSpeechEngine(std::make_unique<NoEngine>());
    }
    void TearDown() override {
        // Work that is still running may need the server and the context, so it is finished before
        // the base class takes them down.
        settleStartedWork();
        AppServerTest::TearDown();
    }
    qserver::test::SignedIn who;
};

TEST_F(ReviewAgainstTheService, OfflineTheOptionsUseLocalRowsOnly) {
    DeckStore store(_env.context().database());
    // The row needs its five test positions: without them the position categories would select
    // nothing.
    await(store.saveBoxes(
        ordered_json::parse(R"([{"box_ugid":"d1","box_title":"Verbs","test_positions":[1,2,3,4,5]}])")));
    await(store.saveCards("d1", ordered_json::parse(R"([{"card_ugid":"l1","card_position":0},
        {"card_ugid":"l2","card_position":1,"test_failed_counter":7}])")));
    _env.context().connectionProvider().setOnline(false);
    // Only requests logged after this mark count. The same mark serves the online half below,
    // which is valid because the offline half is shown to add none.
    const size_t from = logSize();
    ReviewOptionBox box(_env.context(), {"d1", "english", "Verbs", [] {}, [] {}, {}});
    QSignalSpy loaded(&box, &ReviewOptionBox::loaded);
    ASSERT_TRUE(waitUntil([&] { return !box.isLoading(); }));
    EXPECT_TRUE(requestsSince(from).isEmpty());
    EXPECT_EQ(box.cards().size(), 2);
    // Card l1 at position 0 is the library card, and l2 with 7 failures is above six.
    EXPECT_EQ(box.getCardCount("fromlibrary"), 1);
    EXPECT_EQ(box.getCardCount("failedSixTimes"), 1);
    // The starting value is not snapped: 8 would become 9. Snapping only concerns values set
    // through the slider.
    EXPECT_EQ(box.secondsPerCard(), 8);
    QWidget *shown = nullptr;
    // The last callback receives the finished slideshow. The test keeps the pointer and deletes
    // the widget itself at the end of this part.
    ReviewOptionBox::Inputs inputs{"d1",  "english", "Verbs",
                                   [] {}, [] {},     [&](QWidget *slideshow) { shown = slideshow; }};
    ReviewOptionBox starting(_env.context(), inputs);
    ASSERT_TRUE(waitUntil([&] { return !starting.isLoading(); }));
    starting.handleStartReview();  // nothing selected: stays
    EXPECT_EQ(shown, nullptr);
    // Only l2 is in this category, hence the single card in the slideshow.
    starting.handleCategoryToggle("failedSixTimes");
    starting.slider()->setValue(3);
    starting.handleStartReview();
    ASSERT_NE(shown, nullptr);
    auto *slideshow = qobject_cast<ReviewModule *>(shown);
    ASSERT_NE(slideshow, nullptr);
    EXPECT_EQ(slideshow->cardCount(), 1);
    EXPECT_DOUBLE_EQ(starting.secondsPerCard(), 3);
    delete slideshow;

    // Online: the deck's cards are refreshed from the service first.
    _env.context().connectionProvider().setOnline(true);
    ReviewOptionBox online(_env.context(), {"d1", "english", "Verbs", [] {}, [] {}, {}});
    ASSERT_TRUE(waitUntil([&] { return !online.isLoading(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(requestsSince(from).contains("GET /v1/card/list/d1"));
    // Three cards mean that the service's list replaced the local rows; if l1 and l2 had been kept
    // beside it, there would be five.
    EXPECT_EQ(online.cards().size(), 3);
}

TEST_F(ReviewAgainstTheService, ATagChangeReachesTheLocalRowAndTheService) {
    MainModule::Inputs inputs;
    inputs.boxUgid = "d1";
    inputs.boxTheme = "english";
    inputs.mode = "Study";
    inputs.close = [](bool) {};
    auto module = std::make_unique<MainModule>(_env.context(), inputs);
    ASSERT_TRUE(waitUntil([&] { return !module->isLoading(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(module->cards().empty());
    const QString card = QString::fromStdString(module->cards()[0].value("card_ugid", std::string()));
    DeckStore store(_env.context().database());
    // Saves a row holding just the id, so that a local row surely exists for the colour change to
    // be written to.
    await(store.saveCards("d1", ordered_json::array({{{"card_ugid", card.toStdString()}}})));
    // Taken after loading, so that the PUT looked for below can only come from the tag change.
    const size_t from = logSize();
    // Asks the service itself and returns the colour value as JSON text, or "missing" when the
    // card is not in the list.
    auto colourOnServer = [&]() {
        const auto list = call(who, "GET", "/v1/card/list/d1")["data"]["cardsList"];
        for (const auto &c : list)
            if (c["card_ugid"] == card.toStdString()) return c.value("cardColor", nlohmann::json()).dump();
        return std::string("missing");
    };
    // Reads the column with plain SQL, past the store, so the stored text itself is compared. An
    // invalid QVariant stands for NULL.
    auto localColumn = [&]() {
        auto db = await(_env.context().database().database());
        return db->scalar("SELECT card_color FROM card WHERE card_ugid = ?", {card});
    };
    module->handleColorTagChanged({"#FF5252", "#4CAF50"});
    // The card in memory changes within the call; the request and the database write follow later,
    // so they are waited for.
    EXPECT_EQ(module->cards()[0]["cardColor"], ordered_json::array({"#FF5252", "#4CAF50"}));
    ASSERT_TRUE(waitUntil([&] { return requestsSince(from).contains("PUT /v1/card"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return localColumn().toString() == R"(["#FF5252","#4CAF50"])"; }));
    EXPECT_NE(colourOnServer().find("#4CAF50"), std::string::npos);

    // No tag left: "[]" to the service, NULL in the row.
    module->handleColorTagChanged({});
    ASSERT_TRUE(waitUntil([&] { return !localColumn().isValid(); }));
    ASSERT_TRUE(waitUntil([&] { return colourOnServer().find("#4CAF50") == std::string::npos; }));
    module.reset();
}

}  // namespace
}  // namespace quillory::test

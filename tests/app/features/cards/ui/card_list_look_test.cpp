// The card list drawn in a window, in English and Arabic: the list, the
// statistics drawer, the filter chips, a search with its marks, an empty
// deck, the papercraft look, the sides' pictures and the removal dialog. Pictures are written
// when QUILLORY_SCREENSHOT_DIR is set; run the binary with QT_QPA_PLATFORM=xcb
// under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/features/cards/ui/card_list_fixture.h"
#include "app_context.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/look_check.h"
#include "widgets/common/card_image_gallery.h"

namespace quillory::test {
namespace {

// Each test runs once per language. A test opens a deck with openHost(), draws the window in
// several states and closes the host before it opens another, so that one list at a time lies on
// the navigator.
class CardListLook : public CardListFixture, public ::testing::WithParamInterface<const char *> {
protected:
    // The base class comes first because it sets up the environment, the server and the navigator
    // used here. Locale and layout direction are set before any list is built, so its texts and
    // layout start out in the test's language.
    void SetUp() override {
        CardListFixture::SetUp();
        lang = QString::fromLatin1(GetParam());
        SharedTexts::setCurrentLocale(lang);
        _env.context().localeProvider().setLocale(lang);
        root.setLayoutDirection(lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        root.resize(720, 860);
        nav->resize(root.size());
        // Each card brings another case to draw: marked-up text, a back that is plain text and not
        // JSON, a front with a picture alone, three pictures over an empty back, Arabic sides, and
        // a sixth card that falls beyond the first page of five.
        nlohmann::json sides =
            nlohmann::json::array({{{"card_ugid", "c1"},
                                    {"card_top", R"({"text":"Which fruit goes into **apple pie**?"})"},
                                    {"card_bottom", R"({"text":"An apple, baked with cinnamon"})"},
                                    {"card_position", 1}},
                                   {{"card_ugid", "c2"},
                                    {"card_top", R"({"text":"Capital of France?"})"},
                                    {"card_bottom", "Paris"},
                                    {"card_position", 2}},
                                   {{"card_ugid", "c3"},
                                    {"card_top", R"({"text":"","image":"r1","images":["r1"]})"},
                                    {"card_bottom", R"({"text":"A red aple tree in autumn"})"},
                                    {"card_position", 3}},
                                   {{"card_ugid", "c4"},
                                    {"card_top", R"({"text":"Three pictures of orchards","images":["a","b","c"]})"},
                                    {"card_bottom", R"({"text":""})"},
                                    {"card_position", 5}},
                                   {{"card_ugid", "c5"},
                                    {"card_top", R"({"text":"ما هي عاصمة مصر؟"})"},
                                    {"card_bottom", R"({"text":"القاهرة"})"},
                                    {"card_position", 6}},
                                   {{"card_ugid", "c6"},
                                    {"card_top", R"({"text":"Green apples taste sour"})"},
                                    {"card_bottom", R"({"text":"Mostly true"})"},
                                    {"card_position", 9}}});
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"},
                                                                 {"decks",
                                                                  {{{"box_ugid", "d1"},
                                                                    {"box_title", "Orchard fruit"},
                                                                    {"box_image", "english"},
                                                                    {"box_theme", "english"},
                                                                    {"cards", sides}},
                                                                   {{"box_ugid", "d2"},
                                                                    {"box_title", "Empty deck"},
                                                                    {"box_image", "english"},
                                                                    {"box_theme", "english"},
                                                                    {"cards", nlohmann::json::array()}}}}}})}});
        // These are the references named by c3 and c4, planted for "d1" before a list opens, so
        // the drawings don't depend on a picture service.
        plantPicture("r1", QColor(0xD3, 0x2F, 0x2F));
        plantPicture("a", QColor(0x7C, 0xB3, 0x42));
        plantPicture("b", QColor(0xFF, 0xB3, 0x00));
        plantPicture("c", QColor(0xC6, 0x28, 0x28));
    }
    void TearDown() override {
        _env.context().themeProvider().setTheme(QStringLiteral("default"));
        // A test stopped by a failed assertion leaves its host on the navigator. This pops back to
        // the page beneath, and gives up when pop() refuses, so the loop can't run forever.
        while (nav->currentRoute() && nav->currentRoute()->page() != page)
            if (!nav->pop()) break;
        settleStartedWork();
        SharedTexts::clearCurrentLocale();
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        CardListFixture::TearDown();
    }
    // The deck's card list in its host page, loaded and refreshed.
    ManageModule *openHost(const char *deck) {
        // Returns null when the host doesn't open, holds another module or doesn't finish loading
        // in time; callers assert on that before they use the list.
        DialogHandlerBox::Config config;
        config.type = QStringLiteral("manage");
        config.boxUgid = QString::fromLatin1(deck);
        config.boxTheme = QStringLiteral("english");
        config.onDone = [] {};
        DialogHandlerBox *host = DialogHandlerBox::open(page, _env.context(), config);
        if (!host) return nullptr;
        auto *module = qobject_cast<ManageModule *>(host->module());
        if (!module) return nullptr;
        // Two reloads mean that the local rows and the server's cards have both been shown. The
        // host has a loading state of its own, which must end as well before the page is drawn.
        if (!waitUntil([&] { return module->reloadCount() >= 2 && !host->isLoading(); })) return nullptr;
        settleStartedWork();
        return module;
    }
    void closeHost() {
        nav->pop();
        settleStartedWork();
    }
    // Keeps the pictures of the two runs apart, for instance "card-list-en" and "card-list-ar".
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + lang; }

    QString lang;
};

TEST_P(CardListLook, ListStatisticsFiltersSearchAndRemoval) {
    ManageModule *m = openHost("d1");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(looksDrawn(root, name("card-list"),
                           {{"cardListItem", {500, 150}},
                            {"cardListSearch", {400, 40}},
                            {"cardListTitle", {40, 14}},
                            {"cardListCount", {30, 14}},
                            {"cardListEdit", {30, 30}}}));
    // The deck has six cards and the list shows a first page of five, so c6 isn't on screen yet.
    EXPECT_EQ(m->displayedCards().size(), 5);

    // The sides' pictures: one across its side, three as tiles.
    auto *list = m->findChild<QScrollArea *>("cardListScroll");
    // The grid belongs to c4, the fourth card by position. It is within the first page, so it
    // exists without paging, but it has to be scrolled into view before it can be drawn.
    auto *grid = m->findChild<QWidget *>("cardListPictureGrid");
    ASSERT_NE(grid, nullptr);
    list->ensureWidgetVisible(grid, 0, 40);
    ASSERT_TRUE(waitUntil([&] {
        for (auto *tile : m->findChildren<CardImageTile *>())
            if (tile->isLoading()) return false;
        return true;
    }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(root, name("card-list-pictures"), {{"card-image-tile-2", {100, 100}}}));
    // Back to the top, so that the following drawings start from the first card again.
    list->verticalScrollBar()->setValue(0);

    m->toggleStatistics();
    ASSERT_TRUE(waitUntil([&] {
        auto *body = m->findChild<QWidget *>("cardListStatisticsBody");
        // QWIDGETSIZE_MAX is Qt's value for "no limit": the drawer has finished opening when its
        // height is no longer held back. The second condition also waits until the body has really
        // been given room.
        return body->maximumHeight() == QWIDGETSIZE_MAX && body->height() > 60;
    }));
    settleStartedWork();
    // The rows inside the drawer lay out a turn after it opens.
    EXPECT_TRUE(looksDrawn(root, name("card-list-statistics"),
                           {{"cardListProgressBar", {300, 8}}, {"cardListSectionStats", {300, 20}}},
                           std::chrono::seconds(3)));
    m->toggleStatistics();

    // The filter is chosen before the chip row opens, so that one drawing shows both the chips and
    // the badge that counts the filter.
    m->toggleFilter(QStringLiteral("section_one"));
    m->toggleFilters();
    ASSERT_TRUE(waitUntil([&] { return m->findChild<QWidget *>("cardListChipRow")->height() == 32; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(root, name("card-list-filters"),
                           {{"cardListChipRow", {200, 32}}, {"cardListFilterBadge", {14, 14}}}));
    m->clearAllFilters();
    // Closing is read from the row's width, opening above from its height; the search must not
    // start while the row is still in the picture.
    ASSERT_TRUE(waitUntil([&] { return m->findChild<QWidget *>("cardListChipRow")->width() == 0; }));

    // The query is in c3's back word for word, "A red aple tree in autumn", and is one letter
    // short of "apple" in other cards. c3 has a picture on its front, which is why the drawing
    // below also expects a picture among the results. Return runs the search without waiting for
    // the typing to pause.
    QTest::keyClicks(m->searchField(), "aple");
    QTest::keyClick(m->searchField(), Qt::Key_Return);
    settleStartedWork();
    EXPECT_TRUE(m->isSearching());
    // The typing's own search may still rebuild the results on a busy machine.
    EXPECT_TRUE(looksDrawn(
        root, name("card-list-search"),
        {{"cardListMarkedText", {100, 14}}, {"cardListClearSearch", {14, 14}}, {"cardListPicture", {300, 120}}},
        std::chrono::seconds(3)));
    m->clearSearch();

    // Whichever remove button is found first will do, since the dialog is cancelled below and the
    // deck stays as it was.
    m->findChild<QPushButton *>("cardListRemove")->click();
    ASSERT_TRUE(waitUntil([&] { return m->removeDialog() && m->removeDialog()->isOpen(); }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(root, name("card-list-remove-dialog"),
                           {{"cardListRemoveDialog", {280, 250}}, {"cardListRemovePreview", {200, 60}}}));
    m->removeDialog()->content()->findChild<QPushButton *>("cancelButton")->click();
    settleStartedWork();
    closeHost();
}

TEST_P(CardListLook, EmptyDeckAndPapercraft) {
    // An empty deck goes through both reloads too, so openHost() can wait for it in the same way.
    ManageModule *empty = openHost("d2");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(looksDrawn(root, name("card-list-empty"), {{"cardListEmpty", {300, 200}}}));
    closeHost();

    // The theme changes while no list is open, so the next one is built in papercraft from the
    // start; TearDown sets the default theme again.
    _env.context().themeProvider().setTheme(QStringLiteral("papercraft"));
    ManageModule *paper = openHost("d1");
    ASSERT_NE(paper, nullptr);
    EXPECT_TRUE(paper->isPapercraft());
    // The title's words differ by language, so the check is on the prefix that both share.
    EXPECT_TRUE(paper->findChild<QLabel *>("cardListTitle")->text().startsWith(QStringLiteral("📋 ")));
    EXPECT_TRUE(looksDrawn(root, name("card-list-papercraft"), {{"cardListItem", {500, 150}}}));
    closeHost();
}

// The parameter itself ends the test's name, as in ".../ar". GoogleTest takes letters, digits and
// underscores there, so a language such as "pt-BR" would need another spelling.
INSTANTIATE_TEST_SUITE_P(Languages, CardListLook, ::testing::Values("en", "ar"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
}  // namespace quillory::test

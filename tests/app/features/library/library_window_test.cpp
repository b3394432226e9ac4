// The library in the app's window against the in-process stand-in: the way in
// from the decks tab, the tree in its served order, a subject's decks, a
// deck's details with its sample cards, and adding it to the user's decks.
#include <gtest/gtest.h>

#include <QTest>

#include "app/features/library/library_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/library/library_module.h"
#include "features/library/library_state.h"
#include "features/library/ui/library_details_view.h"
#include "features/library/ui/library_widget.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/stores/cache.store.h"
#include "services/stores/deck.store.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/shown_widget.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// Runs the real app window against a seeded server in the same process. The helpers look widgets
// up afresh at each call instead of keeping pointers, because screens and layouts are replaced
// while a test runs.
class LibraryWindowTest : public AppServerTest {
protected:
    // Names the log file from which the first test reads back the paths the app requested.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        // The base SetUp has to run first, since the seed goes through its server. Seeding here,
        // before any test calls start, means the first catalogue request already finds the data.
        qserver::applySeed(server->services(), libraryLookSeed());
        useSessionOf("ada@example.org");
    }
    // Work the app has started is settled while the app still exists, then the app goes, and the
    // base takes down the rest last. The check covers a test that ended with no app open.
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }
    // Opens the app on the decks tab and returns once the home screen is shown. It can be called
    // again after app.reset(), as the offline test does.
    void start(QSize size, const QString &language = QStringLiteral("en")) {
        app = std::make_unique<QuilloryApp>(language, QStringLiteral("default"), _env.clock());
        // Set before the window is shown, so that the library gets the silent voice and the result
        // doesn't depend on the speech engines of the machine.
        app->context().library().setSpeechEngines([] { return std::make_unique<SilentVoice>(); });
        app->resize(size);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        ASSERT_TRUE(waitUntil([&] { return shownWidget<HomeScreen>(*app) != nullptr; }, std::chrono::seconds(30)));
    }
    HomeScreen *home() { return shownWidget<HomeScreen>(*app); }
    // Null while the home screen isn't shown or the library tab has no view of this type yet, so
    // tests wait for it before using it.
    LibraryWidget *library() {
        return home() ? dynamic_cast<LibraryWidget *>(home()->tabView(HomeScreen::Library)) : nullptr;
    }
    // Several widgets can share an object name, some in hidden views. isVisible is false also when
    // a parent is hidden, so the first one really on show is returned, or null.
    template <class T = QWidget>
    T *visible(const QString &name) {
        for (T *w : app->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The text tells apart buttons of one name, such as the "libraryCategoryRow" for "Languages";
    // with an empty text the first visible one is taken.
    QAbstractButton *button(const QString &name, const QString &text = {}) {
        for (QAbstractButton *b : app->findChildren<QAbstractButton *>(name))
            if (b->isVisible() && (text.isEmpty() || b->text() == text)) return b;
        return nullptr;
    }
    // Waits for the button, since many appear only after a load. It returns false on a timeout
    // instead of failing by itself, so the ASSERT_TRUE around the call stops the test at the step
    // that went wrong.
    bool click(const QString &name, const QString &text = {}) {
        if (!waitUntil([&] { return button(name, text) != nullptr; }, std::chrono::seconds(20))) return false;
        QAbstractButton *b = button(name, text);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        return true;
    }

    std::unique_ptr<QuilloryApp> app;
};

TEST_F(LibraryWindowTest, FromTheDecksTabToADeckAddedWithAllItsCards) {
    start({1100, 780});
    // The door: the wide deck panel's "New Deck" offers the library.
    ASSERT_TRUE(click("newDeckButton"));
    ASSERT_TRUE(click("addReadyDecks"));
    ASSERT_TRUE(waitUntil([&] { return home()->currentIndex() == HomeScreen::Library && library(); }));
    LibraryWidget *tab = library();
    EXPECT_TRUE(tab->isWide());

    ASSERT_TRUE(click("libraryLanguage_en"));
    // The loading flag alone could also be false before the load begins, so the list must be
    // filled too.
    ASSERT_TRUE(waitUntil([&] { return !tab->state().isLoadingCategories && !tab->state().categories.empty(); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(tab->state().categoryNames(), QStringList({"Sciences", "Languages", "Arts"}));
    // Reads what the app wrote to its own database. Comparing the dumped text also pins the order
    // of the keys and that "Arts" is kept with an empty list.
    const auto stored = await(CacheStore(app->context().database()).getLibraryCategories("en"));
    EXPECT_EQ(stored.dump(), R"({"Sciences":["Math"],"Languages":["Spanish 101","French Basics"],"Arts":[]})");

    ASSERT_TRUE(click("libraryCategoryRow", "Languages"));
    // Taken before the click, so that only requests made after it are searched.
    const size_t before = logSize();
    ASSERT_TRUE(click("librarySubjectTile", "Spanish 101"));
    ASSERT_TRUE(waitUntil([&] { return !tab->state().isLoadingBoxes && !tab->state().sharedBoxes.empty(); },
                          std::chrono::seconds(20)));
    bool sentEncoded = false;
    // The space in "Spanish 101" has to travel as %20. One matching entry is enough, and entries
    // without a path count as empty.
    for (const auto &line : requestLogEntries(requestLogPath(), before))
        sentEncoded |= line.value("sent_path", std::string()) == "/v1/box/shared/list/en/Languages/Spanish%20101/200";
    EXPECT_TRUE(sentEncoded);

    QWidget *details = nullptr;
    // Connected before the click, so the signal can't be missed.
    QObject::connect(tab, &LibraryWidget::detailsShown, tab, [&](QWidget *view) { details = view; });
    ASSERT_TRUE(click("libraryDeckCard", "Everyday Spanish"));
    ASSERT_TRUE(waitUntil([&] { return details != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(details->objectName(), "libraryDetailsDialog");
    EXPECT_EQ(details->findChildren<QWidget *>("librarySampleCard").size(), 6) << "six of the last ten";
    EXPECT_EQ(details->findChildren<LibrarySpeakerButton *>().size(), 6)
        << "a language subject: speakers on the fronts";
    EXPECT_FALSE(details->findChildren<QWidget *>("libraryPicture").isEmpty()) << "a picture";
    EXPECT_FALSE(details->findChildren<QWidget *>("librarySideRich").isEmpty()) << "a formula";

    // Portrait keeps the picks; so does coming back to landscape.
    app->resize(1000, 1000);
    // A square window of 1000 by 1000 counts as portrait. The view's object name tells which
    // layout is in place.
    ASSERT_TRUE(waitUntil([&] { return tab->layoutView() && tab->layoutView()->objectName() == "libraryPortrait"; }));
    EXPECT_EQ(tab->state().selectedSubject, "Spanish 101");
    EXPECT_EQ(tab->state().selectedCategory, "Languages");
    app->resize(1100, 780);
    ASSERT_TRUE(waitUntil([&] { return tab->layoutView()->objectName() == "libraryLandscape"; }));

    bool added = false;
    // A failed add leaves this false, so the wait below runs out and the test fails.
    QObject::connect(tab, &LibraryWidget::addEnded, tab, [&](bool ok) { added = ok; });
    ASSERT_TRUE(click("libraryAddToHome"));
    ASSERT_TRUE(waitUntil([&] { return added; }, std::chrono::seconds(20)));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Successfully added \"Everyday Spanish\" to home"));
    ASSERT_TRUE(waitUntil(
        [&] { return home() && home()->currentIndex() == HomeScreen::Decks && home()->tabView(HomeScreen::Decks); },
        std::chrono::seconds(20)));
    EXPECT_EQ(app->navigator().depth(), 1) << "the stack was replaced";
    // The decks tab fetches the new deck and stores its cards.
    QString ugid;
    // The deck is found by its title, which gives the id needed to ask for its cards. Both are
    // checked in one condition because the deck may be stored before its cards are.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto boxes = await(DeckStore(app->context().database()).getBoxes());
            for (const auto &b : boxes)
                if (b.value("box_title", std::string()) == "Everyday Spanish")
                    ugid = QString::fromStdString(b["box_ugid"]);
            return !ugid.isEmpty() && await(DeckStore(app->context().database()).getCardsForBox(ugid)).size() == 14;
        },
        std::chrono::seconds(30)));
}

// The same picks run twice: first with the server, which fills the local database, then in a new
// app after the server is gone.
TEST_F(LibraryWindowTest, OfflineTheTreeAndADeckListComeFromTheLocalCopy) {
    // Each counter is read before the pick and must then grow, so a load that ended earlier can't
    // pass for the new one. The online flag only labels a failure with the run it came from.
    auto load = [&](LibraryWidget &tab, bool online) {
        const int categories = tab.catalogue().categoryLoadsEnded();
        tab.catalogue().pickLanguage("English");
        ASSERT_TRUE(
            waitUntil([&] { return tab.catalogue().categoryLoadsEnded() > categories; }, std::chrono::seconds(20)));
        EXPECT_EQ(tab.state().categoryNames(), QStringList({"Sciences", "Languages", "Arts"})) << online;
        tab.catalogue().pickCategory("Languages");
        const int boxes = tab.catalogue().boxLoadsEnded();
        tab.catalogue().pickSubject("Spanish 101");
        ASSERT_TRUE(waitUntil([&] { return tab.catalogue().boxLoadsEnded() > boxes; }, std::chrono::seconds(20)));
        EXPECT_EQ(tab.state().sharedBoxes.size(), 3u) << online;
        EXPECT_FALSE(tab.state().isLoadingBoxes);
    };
    start({1100, 780});
    home()->updateIndex(HomeScreen::Library);
    ASSERT_TRUE(waitUntil([&] { return library() != nullptr; }));
    load(*library(), true);
    // Storing the fetched data may still be under way; it has to finish before the app is
    // destroyed, or the second run could find an incomplete copy.
    settleStartedWork();
    app.reset();
    server.reset();  // the stand-in is gone

    start({1100, 780});
    home()->updateIndex(HomeScreen::Library);
    ASSERT_TRUE(waitUntil([&] { return library() != nullptr; }));
    load(*library(), false);
}

TEST_F(LibraryWindowTest, InArabicTheSidePanelStandsOnTheRight) {
    start({1100, 780}, QStringLiteral("ar"));
    home()->updateIndex(HomeScreen::Library);
    // Both panels must be visible before they are used below, because the lookup gives null until
    // then.
    ASSERT_TRUE(waitUntil([&] { return library() && visible("librarySidePanel") && visible("libraryDeckPanel"); }));
    QWidget *side = visible("librarySidePanel");
    QWidget *decks = visible("libraryDeckPanel");
    // Both corners are mapped to the app window, so the two x values can be compared whatever the
    // panels' parents are; the larger one is further right.
    EXPECT_GT(side->mapTo(app.get(), QPoint()).x(), decks->mapTo(app.get(), QPoint()).x());
}

}  // namespace
}  // namespace quillory::test

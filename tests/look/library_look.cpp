// The library tab in English and Arabic against the in-process stand-in:
// the wide layout before any pick, landscape and portrait with picks, a
// deck's details, and the phone layout in a narrow window. Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set.
#include <QTest>

#include "app/features/library/library_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_module.h"
#include "features/library/ui/library_widget.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/shown_widget.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// Each test opens one QuilloryApp on the seeded server, drives the library tab through its states
// and checks a picture of each. The parameter is the language code; it sets the app's language and
// ends each picture's name, so the two languages keep their pictures apart.
class LibraryLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        // This override is static, so it outlives the fixture; TearDown clears it or the next test
        // would inherit it.
        MotionPrefs::setOverride(true);
        // The seed goes in before the session is taken and before an app exists, so the first load
        // already finds the decks.
        qserver::applySeed(server->services(), libraryLookSeed());
        useSessionOf("ada@example.org");
        lang = QString::fromLatin1(GetParam());
    }
    void TearDown() override {
        // app is still null when a test stops before open(). Otherwise its work is settled while
        // it is alive, and it is destroyed before the base class tears down what it was using.
        if (app) {
            settleStartedWork();
            app.reset();
        }
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    LibraryWidget *open(QSize size) {
        app = std::make_unique<QuilloryApp>(lang, QStringLiteral("default"), _env.clock());
        // The factory is set before the home screen is pushed, so it is in place by the time the
        // library tab asks for a voice.
        app->context().library().setSpeechEngines([] { return std::make_unique<SilentVoice>(); });
        app->resize(size);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Library));
        EXPECT_TRUE(waitUntil(
            [&] {
                // The screen and its tab view may be missing in the first rounds, so each is
                // checked before the next is used. The cast also turns down a tab view of another
                // type.
                HomeScreen *home = shownWidget<HomeScreen>(*app);
                return home && home->tabView(HomeScreen::Library) &&
                       dynamic_cast<LibraryWidget *>(home->tabView(HomeScreen::Library));
            },
            std::chrono::seconds(30)));
        return dynamic_cast<LibraryWidget *>(shownWidget<HomeScreen>(*app)->tabView(HomeScreen::Library));
    }
    // Picks the language, category and subject and waits for the decks.
    void pick(LibraryWidget &tab, const char *language, const QString &category, const QString &subject) {
        tab.catalogue().pickLanguage(QString::fromLatin1(language));
        // The flag alone would also read false if no load had begun, so the list must hold
        // something too.
        ASSERT_TRUE(waitUntil([&] { return !tab.state().isLoadingCategories && !tab.state().categories.empty(); },
                              std::chrono::seconds(20)));
        tab.catalogue().pickCategory(category);
        tab.catalogue().pickSubject(subject);
        ASSERT_TRUE(waitUntil([&] { return !tab.state().isLoadingBoxes && !tab.state().sharedBoxes.empty(); },
                              std::chrono::seconds(20)));
    }
    // Returns the view handed over by detailsShown, or null when none comes within 20 seconds. The
    // listener is connected before openDetails runs, so a signal sent during that call is caught
    // as well. The index must be below the size of sharedBoxes, so callers wait for the decks
    // first.
    QWidget *details(LibraryWidget &tab, int index) {
        QWidget *view = nullptr;
        QObject::connect(&tab, &LibraryWidget::detailsShown, &tab, [&](QWidget *v) { view = v; });
        tab.openDetails(tab.state().sharedBoxes[size_t(index)]);
        EXPECT_TRUE(waitUntil([&] { return view != nullptr; }, std::chrono::seconds(20)));
        return view;
    }
    // Work is settled first so that the picture does not catch a half-finished load. EXPECT lets
    // the later pictures be checked after one has failed.
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*app, name, parts, std::chrono::seconds(5))) << name.toStdString();
    }
    // name("start") gives "library-start-en" in English.
    QString name(const char *what) const { return QStringLiteral("library-%1-%2").arg(QLatin1String(what), lang); }

    QString lang;
    std::unique_ptr<QuilloryApp> app;
};

TEST_P(LibraryLook, WideLayoutsAndDetails) {
    LibraryWidget *tab = open({1100, 780});
    ASSERT_TRUE(tab);
    shot(name("start"), {{"librarySidePanel", {200, 400}},
                         {"librarySubjectPanel", {280, 400}},
                         {"libraryPickSubjectText", {100, 10}},
                         {"libraryCategoriesEmptyText", {80, 10}}});
    pick(*tab, "English", QStringLiteral("Languages"), QStringLiteral("Spanish 101"));
    shot(name("landscape"), {{"libraryCategoryRow", {150, 30}},
                             {"librarySubjectTile", {100, 100}},
                             {"librarySubjectHeader", {300, 140}},
                             {"libraryDeckCard", {300, 60}}});
    QWidget *view = details(*tab, 0);
    ASSERT_TRUE(view);
    shot(name("details"), {{"libraryDetailsDialog", {500, 400}},
                           {"librarySampleCard", {150, 150}},
                           {"libraryAddToHome", {300, 40}},
                           {"libraryDownloadsStat", {60, 20}}});
    // The dialog has to be gone before the resize, so that the portrait picture shows the tab
    // itself.
    closeModal(view);
    settleStartedWork();
    app->resize(1000, 1000);
    // The layout view is replaced some time after the resize, so it is asked for again in each
    // round and known by its object name.
    ASSERT_TRUE(waitUntil([&] { return tab->layoutView() && tab->layoutView()->objectName() == "libraryPortrait"; }));
    shot(name("portrait"),
         {{"librarySidePanel", {180, 400}}, {"librarySubjectChip", {60, 30}}, {"libraryDeckCard", {300, 60}}});
}

TEST_P(LibraryLook, PhoneLayoutInANarrowWindow) {
    LibraryWidget *tab = open({420, 860});
    ASSERT_TRUE(tab);
    // The parts named below belong to the phone layout, so there is no point in going on if the
    // tab took 420 pixels as wide.
    ASSERT_FALSE(tab->isWide());
    // The steps of pick() are written out here because a picture is taken between the category and
    // the subject.
    tab->catalogue().pickLanguage("English");
    ASSERT_TRUE(waitUntil([&] { return !tab->state().isLoadingCategories && !tab->state().categories.empty(); },
                          std::chrono::seconds(20)));
    tab->catalogue().pickCategory(QStringLiteral("Languages"));
    shot(name("phone"), {{"libraryLanguageCompact", {300, 60}},
                         {"libraryCategoryChips", {200, 30}},
                         {"libraryPhoneSubject", {120, 100}}});
    tab->catalogue().pickSubject(QStringLiteral("Spanish 101"));
    ASSERT_TRUE(waitUntil([&] { return !tab->state().isLoadingBoxes && !tab->state().sharedBoxes.empty(); },
                          std::chrono::seconds(20)));
    shot(name("phone-decks"),
         {{"libraryBanner", {380, 200}}, {"libraryPhoneGroup", {60, 15}}, {"libraryPhoneDeckRow", {300, 60}}});
    // The same signal brings the details on the phone, but they are drawn as a sheet instead of a
    // dialog.
    QWidget *view = details(*tab, 0);
    ASSERT_TRUE(view);
    shot(name("phone-details"),
         {{"libraryDetailsSheet", {380, 500}}, {"librarySampleCard", {200, 200}}, {"libraryAddToHome", {300, 40}}});
    closeModal(view);
}

// Two tests in two languages make four runs.
INSTANTIATE_TEST_SUITE_P(Languages, LibraryLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test

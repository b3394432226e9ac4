// The settings in the whole app, in a real window on the virtual display,
// signed in at the stand-in: each start is a process of its own that the
// test ends with SIGKILL, so what it shows after a restart is what it
// stored. The account walk runs against the stand-in as a process of its
// own and reads what was sent from its request log. Pictures are written
// when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/settings/ui/account.manager.h"
#include "features/settings/ui/ai.settings.h"
#include "features/settings/ui/legal.links.h"
#include "features/settings/ui/personal.info.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/stores/deck.store.h"
#include "support/animation_frames.h"
#include "support/browser_stand_in.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/server_process.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/app_dirs.h"
#include "widgets/web/legal_web.view.h"

namespace quillory::test {
namespace {

// Each variable names one child role. A test body asks TestChild::role for it first and, when the
// role is there, runs that child's branch instead of the parent's. The value that comes with it is
// the encoded ChildSession.
constexpr const char *kLanguageVariable = "QUILLORY_SETTINGS_WINDOW_LANGUAGE";
constexpr const char *kAllowVariable = "QUILLORY_SETTINGS_WINDOW_ALLOW";
constexpr const char *kAgainVariable = "QUILLORY_SETTINGS_WINDOW_AGAIN";
constexpr const char *kSignOutVariable = "QUILLORY_SETTINGS_WINDOW_SIGN_OUT";
constexpr const char *kDeleteVariable = "QUILLORY_SETTINGS_WINDOW_DELETE";
// The longest a wait may take, not a delay: the waits end as soon as their condition holds.
constexpr auto kPatience = std::chrono::seconds(30);

// Both sides of a test run on this fixture. A child fills `app` and `childPreferences`, the parent
// of the account walk fills `standIn`, and each leaves the other side's members null.
class SettingsWindowTest : public AppServerTest {
protected:
    void TearDown() override {
        settleStartedWork();
        // Closes open dialogs from the top down and lets the work waiting on each one finish while
        // the app still exists. In a parent `app` is null, so the loop ends at once.
        while (OverlayHost *host = app ? OverlayHost::of(&app->navigator()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
        // The window goes before the base fixture is torn down, because it may have been built on
        // that fixture's clock.
        app.reset();
        AppServerTest::TearDown();
    }

    // The child's side: the app as the runner starts it (the stored
    // language, no language given), 1100 × 780, on the home screen.
    void startApp(const QByteArray &role) { startApp(role, _env.clock()); }
    // The assertions leave only this function, so a caller that goes on to use `app` has to check
    // for a fatal failure or for the null results of the helpers that follow.
    void startApp(const QByteArray &role, Clock &clock) {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        // Set before the app is built, so that its start already finds the dialog marked as shown
        // and no modal lies over the controls the test clicks.
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        app = std::make_unique<QuilloryApp>(QString(), QString(), clock);
        app->resize(1100, 780);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        // Replaces the start route instead of stacking on it, so the home screen is the only
        // route. The deletion child relies on this when it waits for the route count to fall back
        // to one.
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        settleStartedWork();
    }
    // Polls for a visible widget with this object name and gives null once kPatience is over.
    // Hidden widgets of the same name are passed over, and callers must check the result.
    QWidget *shown(const QString &name) {
        QWidget *found = nullptr;
        waitUntil(
            [&] {
                // The assignment keeps the match and yields true in one go, which ends the wait.
                for (QWidget *w : app->findChildren<QWidget *>(name))
                    if (w->isVisible()) return (found = w) != nullptr;
                return false;
            },
            kPatience);
        return found;
    }
    // Clicked once a click at its centre reaches it (a page sliding in covers
    // it until it is in place, a control just shown moves).
    static void clickOn(QWidget *w) {
        // childAt gives the innermost widget at that point of the window, so a label inside a row
        // counts as the row, while a page lying over it does not. `w` must not be null, since its
        // window and rectangle are read at once.
        const auto reached = [w] {
            QWidget *top = w->window();
            QWidget *hit = top->childAt(w->mapTo(top, w->rect().center()));
            return hit == w || w->isAncestorOf(hit);
        };
        // Laid out first: a control just shown moves into place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(waitUntil(reached, kPatience)) << w->objectName().toStdString() << " stays covered";
        // QTest hands the click to `w` itself whatever lies above it, so only the wait before it
        // shows that a user's click would have landed there.
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // The rail's settings item, then the sheet's entry `entry`; gives the
    // screen it opened.
    QWidget *openFromTheRail(const char *entry, const char *screen) {
        // Every missing step records a failure and gives null at once, so callers need a single
        // check on the result. For the entry "language" the row looked for is
        // "settings-sheet-language".
        QWidget *item = shown(QStringLiteral("railSettings"));
        EXPECT_NE(item, nullptr) << "the rail's settings item";
        if (!item) return nullptr;
        clickOn(item);
        QWidget *sheet = shown(QStringLiteral("settingsSheet"));
        EXPECT_NE(sheet, nullptr) << "the settings sheet";
        if (!sheet) return nullptr;
        QWidget *row = nullptr;
        // Searched inside the visible sheet only. Should several rows carry the name, the last one
        // found is taken, and clickOn waits until it can be reached.
        for (QWidget *w : sheet->findChildren<QWidget *>(QStringLiteral("settings-sheet-") + QLatin1String(entry)))
            row = w;
        EXPECT_NE(row, nullptr) << entry;
        if (!row) return nullptr;
        clickOn(row);
        QWidget *page = shown(QLatin1String(screen));
        EXPECT_NE(page, nullptr) << screen;
        return page;
    }
    // A null page, a missing row and a widget of another type all give null, so one assertion at
    // the caller covers the three cases.
    SettingsSwitchRow *allowRow(QWidget *page) {
        auto *w = page ? page->findChild<QWidget *>(QStringLiteral("settings-allow-add-cards")) : nullptr;
        return dynamic_cast<SettingsSwitchRow *>(w);
    }
    // Reports to the parent, which waits for exactly this line. After a failure another text is
    // printed, so the parent does not take a failed child for a finished one.
    static void say(const char *line) {
        std::printf("%s\n", ::testing::Test::HasFailure() ? "the child failed" : line);
        // Output to a pipe is buffered, and a process ended with SIGKILL flushes nothing. Without
        // this the parent could wait for a line that never leaves the child.
        std::fflush(stdout);
    }
    static void waitToBeKilled() {
        // A failed child returns instead of waiting, so that the test ends and its failures are
        // reported.
        if (::testing::Test::HasFailure()) return;
        // The app keeps handling events until the parent kills it. The limit is there for a child
        // whose parent has died, which would otherwise run on without end.
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        // Leaves without running destructors or exit handlers, so no orderly shutdown can store
        // anything late, and the exit code tells of the failure.
        std::_Exit(1);
    }
    // False while no catalogue is loaded. The prefix also accepts a regional German locale name.
    static bool inGerman() {
        const SettingsTexts *l = SettingsTexts::current();
        return l && l->localeName().startsWith(QLatin1String("de"));
    }

    // The account walk's parent side: the stand-in as a process of its own
    // with the seed and a request log; the sign-in helpers talk to it.
    void startStandIn(const nlohmann::json &seed) {
        const QString seedPath = _env.tempRoot() + QStringLiteral("/stand-in-seed.json");
        // The temporary stream is closed at the end of this statement, so the seed is completely
        // written before the process that reads it starts.
        std::ofstream(seedPath.toStdString()) << seed.dump();
        standIn = std::make_unique<ServerProcess>(
            QStringList{QStringLiteral("--request-log"), standInLog(), QStringLiteral("--seed"), seedPath});
        ASSERT_TRUE(standIn->isRunning()) << standIn->output().toStdString();
        client = std::make_unique<httplib::Client>("127.0.0.1", QUrl(standIn->baseUrl()).port());
        // A redirect comes back as the response itself, so its status and target can be read.
        client->set_follow_location(false);
    }
    QString standInLog() const { return _env.tempRoot() + QStringLiteral("/stand-in-requests.jsonl"); }
    std::vector<nlohmann::json> standInRequests(size_t from = 0) const {
        return requestLogEntries(standInLog().toStdString(), from);
    }
    // Method and path must both match exactly, and each matching entry adds one. Passing an
    // earlier size of the log as `from` leaves out the requests made before that point.
    int standInSent(const std::string &method, const std::string &path, size_t from = 0) const {
        int n = 0;
        for (const auto &r : standInRequests(from)) n += r["method"] == method && r["path"] == path;
        return n;
    }
    // Both children of the walk get the same preference path, so the deletion child starts on the
    // file the sign-out child left behind. Needs startStandIn first, as it reads the running
    // process's address.
    QByteArray childSession(const qserver::test::SignedIn &who) const {
        return ChildSession{_env.tempRoot() + QStringLiteral("/walk/preferences.json"), standIn->baseUrl(),
                            QString::fromStdString(who.token), QString::fromStdString(who.deviceId)}
            .encoded();
    }
    // The message the stand-in refuses the sign-in with.
    std::string refusal(const qserver::test::SignedIn &who) {
        // No answer at all and any status other than 400 both give the placeholder text, so a
        // comparison with the expected message fails readably instead of reading a body that is
        // not there.
        const auto res = client->Get("/v1/authentication/user-info", credentials(who));
        return res && res->status == 400 ? json(res)["message"].get<std::string>() : "(not refused)";
    }
    // Rows the stand-in keeps of the account, in the tables that hold it.
    int standInRows(const std::string &ugid) const {
        // Opens the service's database read-only beside the running process; a missing file is an
        // error here and is not created. Gives -1 when the database cannot be opened, so that this
        // cannot pass for an account without rows.
        sqlite3 *db = nullptr;
        const std::string path = (standIn->dataDir() + QStringLiteral("/quillory-server.db")).toStdString();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it has to be closed
            // too. Closing a null handle does nothing.
            sqlite3_close(db);
            return -1;
        }
        int rows = 0;
        for (const char *sql :
             {"SELECT COUNT(*) FROM accounts WHERE ugid = ?", "SELECT COUNT(*) FROM ai_usage WHERE account_ugid = ?",
              "SELECT COUNT(*) FROM decks WHERE account_ugid = ?"}) {
            sqlite3_stmt *st = nullptr;
            // A query that cannot be prepared pulls the total far below zero, so a renamed table
            // or column does not look like zero rows. The statement is then null, and the calls
            // after it merely return an error.
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) rows = -1000;
            sqlite3_bind_text(st, 1, ugid.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) rows += sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    }

    // The child's side of the walk: signed in as a start finds it, the
    // app's own data of the account in place, on the clock the service keeps.
    void startSignedIn(const QByteArray &role) {
        // The session is put to use first, so the credentials land where this child's app will
        // look, and they are saved before startApp, so the app finds them as a session left by an
        // earlier run.
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        await(SecureStorageService::saveCredentials(session->deviceId, session->token));
        startApp(role, Clock::system());
        // An assertion inside startApp leaves only startApp; without this check the lines below
        // would go on after a failed start.
        if (::testing::Test::HasFatalFailure()) return;
        DeckStore decks(DatabaseService::instance());
        await(decks.saveBoxes(nlohmann::ordered_json::array({{{"box_ugid", "d-1"}, {"box_title", "Cells"}}})));
        await(decks.saveCards(QStringLiteral("d-1"),
                              nlohmann::ordered_json::array({{{"card_ugid", "c-1"}, {"box_ugid", "d-1"}}})));
        // One box and one card. The same count is expected again after Cancel, and zero after
        // sign-out or deletion.
        ASSERT_EQ(localRows(), 2);
        // Plants a file in each of the app's own folders, one level down, so that the later check
        // also covers the contents of subfolders.
        for (const QString &dir : {app_dirs::documents(), app_dirs::cache(), app_dirs::temp()}) {
            QDir().mkpath(dir + QStringLiteral("/old"));
            QFile f(dir + QStringLiteral("/old/file.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    // Boxes plus the cards of d-1, the one deck startSignedIn saves; cards of another deck would
    // not be counted.
    int localRows() {
        DeckStore decks(DatabaseService::instance());
        return int(await(decks.getBoxes()).size() + await(decks.getCardsForBox(QStringLiteral("d-1"))).size());
    }
    // One route on the stack means that no page of the signed-in account is left underneath to go
    // back to.
    bool onLogin() const {
        const Navigator &nav = app->navigator();
        return nav.currentRoute() && nav.currentRoute()->name() == QLatin1String("/login") && nav.routes().size() == 1;
    }
    // Nothing of the account is left on this computer but what is not the app's.
    void expectLocalDataGone() {
        // The token is looked for in the stored credentials and in the running service class,
        // since clearing one would not clear the other. Expectations rather than assertions, so
        // that one run names every leftover.
        EXPECT_FALSE(await(SecureStorageService::getToken(_env.preferences())));
        EXPECT_FALSE(ApiService::token());
        EXPECT_FALSE(childPreferences->store().contains(QStringLiteral("user_email")));
        EXPECT_FALSE(childPreferences->store().contains(QStringLiteral("username")));
        EXPECT_EQ(localRows(), 0);
        for (const QString &dir : {app_dirs::documents(), app_dirs::cache(), app_dirs::temp()})
            EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/old/file.txt"))) << dir.toStdString();
    }
    // A closed dialog can stay among the app's children, hidden, until it is deleted, so only a
    // visible one counts as open.
    QWidget *visibleDialog() const {
        for (QWidget *d : app->findChildren<QWidget *>(QStringLiteral("deleteAccountDialog")))
            if (d->isVisible()) return d;
        return nullptr;
    }

    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    // Null in a parent, which is how TearDown knows there is nothing to close. Declared after the
    // preference file, so that it is also destroyed before it.
    std::unique_ptr<QuilloryApp> app;
    // Set by startStandIn alone. childSession and standInRows use it without a check, so they may
    // be called only after that.
    std::unique_ptr<ServerProcess> standIn;
};

// The parent starts three children one after the other on one preference path, and kills the first
// two once they have reported. Nothing but what is stored passes between them: the first stores
// the language, the second finds it and stores the switch, the third finds both.
TEST_F(SettingsWindowTest, LanguageAndTheAddCardsSwitchSurviveKillsInARealWindow) {
    const auto german = SettingsTexts::lookup(QStringLiteral("de"));
    if (const auto role = TestChild::role(kLanguageVariable)) {
        startApp(*role);
        QWidget *page = openFromTheRail("language", "languageSettingsScreen");
        ASSERT_NE(page, nullptr);
        auto *deutsch = page->findChild<QWidget *>(QStringLiteral("language-de"));
        ASSERT_NE(deutsch, nullptr);
        EXPECT_EQ(deutsch->accessibleName(), QStringLiteral("Deutsch"));
        clickOn(deutsch);
        // The catalogue changes some time after the click, so the texts below are compared only
        // once German is the current one.
        ASSERT_TRUE(waitUntil([&] { return inGerman(); }, kPatience));
        auto *title = page->findChild<QLabel *>(QStringLiteral("settingsTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(waitUntil([&] { return title->text() == german->settingsBottomSheetLanguage(); }, kPatience))
            << title->text().toStdString();
        // The home screen under the page follows too.
        QWidget *rail = nullptr;
        // Looked up without asking whether it is visible, because the open page lies over the home
        // screen.
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("railSettings"))) rail = w;
        ASSERT_NE(rail, nullptr);
        EXPECT_EQ(rail->accessibleName(), german->commonSettings());
        // Checked before the line is printed, since the parent kills this process as soon as it
        // reads that line.
        EXPECT_EQ(childPreferences->store().getString("app_language"), QStringLiteral("de"));
        stepAnimations(std::chrono::milliseconds(400));  // the mark's easing, only for the picture
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-language-de")));
        say("german");
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kAllowVariable)) {
        startApp(*role);
        EXPECT_TRUE(inGerman()) << "the stored language at start";
        QWidget *page = openFromTheRail("flashcards", "flashcardSettingsScreen");
        SettingsSwitchRow *row = allowRow(page);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->look().title, german->allowAddCardsDuringTest());
        // Work still under way is finished first, so that a late load does not change the state
        // the next line asserts.
        settleStartedWork();
        // Must be off to begin with: the click flips the switch, so one that was already on would
        // be turned off.
        ASSERT_FALSE(row->look().value);
        clickOn(row->toggle());
        ASSERT_TRUE(waitUntil([&] { return row->look().value; }, kPatience));
        // The default is false, so a key that was never written fails here as well.
        EXPECT_TRUE(childPreferences->store().getBool("allow_add_cards_during_test", false));
        say("allowed");
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kAgainVariable)) {
        startApp(*role);
        EXPECT_TRUE(inGerman()) << "still German after the restarts";
        QWidget *page = openFromTheRail("flashcards", "flashcardSettingsScreen");
        SettingsSwitchRow *row = allowRow(page);
        ASSERT_NE(row, nullptr);
        // Nobody has clicked in this process, so a switch that comes on can only have got its
        // state from storage. Waited for, since it may be read after the page is shown.
        EXPECT_TRUE(waitUntil([&] { return row->look().value; }, kPatience)) << "the switch shows on";
        EXPECT_EQ(row->look().title, german->allowAddCardsDuringTest());
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-flashcards-de")));
        say("shown on");
        // This child returns and ends by itself; the parent waits for its exit instead of killing
        // it.
        return;
    }
    // Placed after the role branches, so only the parent decides to skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    useSessionOf("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/window/preferences.json");
    const QByteArray session = ChildSession::current(path).encoded();
    // The file as the next start reads it.
    const auto stored = [&] { return std::make_unique<Preferences>(path); };

    TestChild first(kLanguageVariable, session, {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("german\n")) << first.outputText();
    first.kill();
    // The child had no chance to shut down in order, so a value found here was written while it
    // was still running.
    EXPECT_EQ(stored()->getString("app_language"), QStringLiteral("de"));

    TestChild second(kAllowVariable, session, {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.waitForOutput("allowed\n")) << second.outputText();
    second.kill();
    EXPECT_TRUE(stored()->getBool("allow_add_cards_during_test", false));
    // The second start must not have put the language back while storing the switch.
    EXPECT_EQ(stored()->getString("app_language"), QStringLiteral("de"));

    TestChild third(kAgainVariable, session, {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(third.waitForExit(std::chrono::minutes(3))) << third.outputText();
    EXPECT_NE(third.output().indexOf("shown on\n"), -1) << third.outputText();
}

TEST_F(SettingsWindowTest, TheAccountWalkRenamesSignsOutAndDeletesAgainstTheStandInProcess) {
    if (const auto role = TestChild::role(kSignOutVariable)) {
        startSignedIn(*role);
        if (HasFatalFailure()) return;
        // Collects the addresses that would open in the user's browser, so it has to exist before
        // the first link is clicked.
        BrowserStandIn browser;
        QWidget *page = openFromTheRail("account", "accountSettingsScreen");
        ASSERT_NE(page, nullptr);
        auto *info = dynamic_cast<PersonalInfoWidget *>(page->findChild<QWidget *>(QStringLiteral("personalInfo")));
        auto *manager =
            dynamic_cast<AccountManagerWidget *>(page->findChild<QWidget *>(QStringLiteral("accountManager")));
        ASSERT_TRUE(info && manager);
        // The user info as the service has it.
        QLineEdit *name = info->nameField();
        // The field fills when the service has answered, with the name from the parent's seed.
        ASSERT_TRUE(waitUntil([&] { return name->text() == QLatin1String("Ada"); }, kPatience))
            << name->text().toStdString();
        EXPECT_EQ(info->emailField()->text(), QStringLiteral("ada@example.org"));

        // Renamed with the check mark, typed into the focused window.
        app->activateWindow();
        // Key focus needs an active window, and a window manager may take a while to grant it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), 30'000));
        clickOn(name);
        name->setFocus();
        // The typed text then replaces the old name. Without the selection it would be inserted
        // beside "Ada", and the parent compares the body of the rename exactly.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ada Lovelace"));
        ASSERT_TRUE(info->saveButton()->isVisible());
        clickOn(info->saveButton());
        // Both parts are needed: leaving the edit mode alone would not show that the new name was
        // taken as the saved one.
        ASSERT_TRUE(waitUntil([&] { return !info->isEditing() && info->savedName() == QStringLiteral("Ada Lovelace"); },
                              kPatience))
            << name->text().toStdString() << " editing=" << info->isEditing()
            << " saved=" << info->savedName().value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(name->text(), QStringLiteral("Ada Lovelace"));

        // The site and the contact page go to the browser; a document opens
        // in the app at the service's address.
        for (const char *link : {"legalWebsite", "legalFeedback"})
            clickOn(page->findChild<QWidget *>(QLatin1String(link)));
        // Compared as an ordered list and before the terms are clicked, so a link opened twice or
        // in the wrong order fails.
        EXPECT_EQ(browser.opened, (QList<QUrl>{LegalLinksWidget::websiteUrl(_env.preferences()),
                                               LegalLinksWidget::contactUrl(_env.preferences())}));
        clickOn(page->findChild<QWidget *>(QStringLiteral("legalTerms")));
        Navigator &nav = app->navigator();
        ASSERT_TRUE(waitUntil([&] { return nav.currentRoute()->name() == QLatin1String("/legal"); }, kPatience));
        EXPECT_EQ(nav.currentRoute()->arguments().toMap().value(QStringLiteral("url")).toString(),
                  qEnvironmentVariable("QUILLORY_API_BASE_URL") + QStringLiteral("/terms-and-conditions"));
        auto *legal = dynamic_cast<LegalWebView *>(nav.currentRoute()->page());
        ASSERT_NE(legal, nullptr);
        // Any content will do as long as loading has ended. That the document was really fetched
        // is checked by the parent in the request log.
        ASSERT_TRUE(waitUntil([&] { return legal->content() != LegalWebView::Content::None && !legal->isLoading(); },
                              std::chrono::minutes(1)));
        nav.pop();
        ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }, kPatience));
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-account-en")));

        // Two quick clicks: one sign-out, then the login screen.
        clickOn(manager->logoutTile());
        // The parent expects exactly one DELETE for the active device, so a second click that
        // started another sign-out would show there.
        clickOn(manager->logoutTile());
        ASSERT_TRUE(waitUntil([&] { return onLogin(); }, std::chrono::minutes(1)));
        expectLocalDataGone();
        say("signed out");
        return;
    }
    if (const auto role = TestChild::role(kDeleteVariable)) {
        startSignedIn(*role);
        if (HasFatalFailure()) return;
        // The AI page: one request, the units the service counted.
        QWidget *aiPage = openFromTheRail("ai", "aiSettingsScreen");
        ASSERT_NE(aiPage, nullptr);
        auto *ai = dynamic_cast<AISettingsWidget *>(aiPage->findChild<QWidget *>(QStringLiteral("aiSettings")));
        ASSERT_NE(ai, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !ai->isLoading(); }, kPatience));
        // Asserted because the next line dereferences it; without an answer from the service there
        // would be nothing to read.
        ASSERT_TRUE(ai->usageData());
        // Not compared here. It goes into the printed line, where the parent looks for the 7 units
        // of its seed.
        const int used = (*ai->usageData())["aiGeneration"]["used"].get<int>();
        stepAnimations(std::chrono::seconds(1));  // the cards' easing, only for the picture
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-ai-usage-en")));
        app->navigator().pop();
        // Back to the home screen alone, so that the rail can be clicked again for the next page.
        ASSERT_TRUE(waitUntil([&] { return app->navigator().routes().size() == 1; }, kPatience));

        QWidget *page = openFromTheRail("account", "accountSettingsScreen");
        ASSERT_NE(page, nullptr);
        auto *manager =
            dynamic_cast<AccountManagerWidget *>(page->findChild<QWidget *>(QStringLiteral("accountManager")));
        ASSERT_NE(manager, nullptr);
        // Asked first: Cancel leaves everything.
        clickOn(manager->deleteTile());
        ASSERT_TRUE(waitUntil([&] { return visibleDialog() != nullptr; }, kPatience));
        clickOn(visibleDialog()->findChild<QPushButton *>(QStringLiteral("deleteAccountCancel")));
        // The dialog has to be gone and the manager idle before the next click, or the second
        // request could be mixed up with the end of the first.
        ASSERT_TRUE(waitUntil([&] { return !visibleDialog() && !manager->isDeleting(); }, kPatience));
        // Cancel must not have touched the local deck or its card.
        EXPECT_EQ(localRows(), 2);
        // Then Delete.
        clickOn(manager->deleteTile());
        ASSERT_TRUE(waitUntil([&] { return visibleDialog() != nullptr; }, kPatience));
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-delete-confirm-en")));
        clickOn(visibleDialog()->findChild<QPushButton *>(QStringLiteral("deleteAccountConfirm")));
        ASSERT_TRUE(waitUntil([&] { return onLogin(); }, std::chrono::minutes(1)));
        expectLocalDataGone();
        say(QStringLiteral("deleted used=%1").arg(used).toUtf8().constData());
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    // The account starts with one usage entry of 7 units, read back through the AI page, and one
    // deck, which shows later that the deletion emptied the account.
    startStandIn({{"accounts",
                   {{{"email", "ada@example.org"},
                     {"username", "Ada"},
                     {"ai_usage", {{{"at", -60}, {"units", 7}}}},
                     {"decks", {{{"box_ugid", "d-1"}, {"box_title", "Cells"}, {"card_count", 2}}}}}}}});
    ASSERT_FALSE(HasFatalFailure());
    // The user's own documents folder, outside the app's.
    const QString home = _env.tempRoot() + QStringLiteral("/home");
    const QString thesis = home + QStringLiteral("/Documents/thesis.txt");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    {
        // The inner block closes the file, so its content is written out before a child runs.
        QFile f(thesis);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // Both children get this HOME, so the planted document lies in their user's own folder. It is
    // looked for after the sign-out and again after the deletion.
    const TestChild::Options options{
        .keepErrors = true,
        .realWindow = true,
        .environment = {QStringLiteral("HOME=") + home, QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")}};
    // The sign-out child opens a legal page in the web engine, whose blocks
    // left at exit come with stacks the fast unwinder cuts short, so no
    // suppression can name them; whole stacks make the engine minutes slow
    // under the sanitizers. That child checks memory errors, not leaks; the
    // deletion child, without the engine, checks both.
    TestChild::Options signOutOptions = options;
    // The option is appended after a colon to keep those already set: "halt_on_error=1" becomes
    // "halt_on_error=1:detect_leaks=0". When the variable is not set, nothing is added.
    if (const QByteArray asan = qgetenv("ASAN_OPTIONS"); !asan.isNull())
        signOutOptions.environment << QStringLiteral("ASAN_OPTIONS=") + QString::fromLocal8Bit(asan) +
                                          QStringLiteral(":detect_leaks=0");

    const auto first = signInWithGoogle("ada@example.org");
    ASSERT_EQ(call(first, "GET", "/v1/box/list/all")["data"].size(), 1u) << "the seeded deck";
    TestChild signOut(kSignOutVariable, childSession(first), signOutOptions);
    ASSERT_TRUE(signOut.started());
    ASSERT_TRUE(signOut.waitForOutput("signed out\n", std::chrono::minutes(3)))
        << signOut.outputText() << nlohmann::json(standInRequests()).dump();
    // The line is printed before the child's tear-down, so its exit is checked separately to catch
    // a failure during shutdown.
    EXPECT_TRUE(signOut.waitForExit()) << signOut.outputText();
    EXPECT_GE(standInSent("GET", "/v1/authentication/user-info"), 1);
    std::vector<nlohmann::json> renames;
    for (const auto &r : standInRequests())
        if (r["method"] == "PUT" && r["path"] == "/v1/authentication/user-info") renames.push_back(r["body"]);
    // Exactly one rename, with the user name as the only field of its body.
    EXPECT_EQ(renames, (std::vector<nlohmann::json>{{{"username", "Ada Lovelace"}}}));
    EXPECT_GE(standInSent("GET", "/terms-and-conditions"), 1);
    EXPECT_EQ(standInSent("DELETE", "/v1/authentication/user-active-devices"), 1);
    // After a sign-out the account still exists, and the old token is refused because its device
    // is no longer active. The deletion below gives another message.
    EXPECT_EQ(refusal(first), "Device is not active!");
    EXPECT_TRUE(QFile::exists(thesis));

    // Signed in again, and on a second device.
    const auto second = signInWithGoogle("ada@example.org");
    const auto other = signInWithGoogle("ada@example.org");
    EXPECT_EQ(call(second, "GET", "/v1/authentication/user-info")["data"]["username"], "Ada Lovelace");
    // Taken after the parent's own requests, so the counts below hold only what came later.
    const size_t before = standInRequests().size();
    TestChild deletion(kDeleteVariable, childSession(second), options);
    ASSERT_TRUE(deletion.started());
    // Waits for the start of the line only. A wrong number of units then fails in the next check,
    // which shows the output, instead of running into the time-out.
    ASSERT_TRUE(deletion.waitForOutput("deleted ", std::chrono::minutes(3))) << deletion.outputText();
    EXPECT_TRUE(deletion.output().contains("deleted used=7\n")) << deletion.outputText();
    EXPECT_TRUE(deletion.waitForExit()) << deletion.outputText();
    EXPECT_EQ(standInSent("GET", "/v1/analytics/ai-usage", before), 1);
    EXPECT_EQ(standInSent("DELETE", "/v1/authentication/user-account", before), 1);
    EXPECT_EQ(refusal(second), "Provided token is not correct!");
    // The second device took no part in the deletion, yet its token must be refused as well.
    EXPECT_EQ(refusal(other), "Provided token is not correct!");
    EXPECT_EQ(standInRows(second.ugid), 0);
    // The identity signing in again finds a new, empty account.
    const auto again = signInWithGoogle("ada@example.org");
    // A new id shows that the account was created afresh and not brought back; the empty deck list
    // below shows that nothing was carried over.
    EXPECT_NE(again.ugid, second.ugid);
    EXPECT_TRUE(call(again, "GET", "/v1/box/list/all")["data"].empty());
    EXPECT_TRUE(QFile::exists(thesis));
}

}  // namespace
}  // namespace quillory::test

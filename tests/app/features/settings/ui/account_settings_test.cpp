/*
 * Drives the account page and the personal-information panel through their widgets and checks what
 * reaches the service, the local stores and the screen. Most tests share a fixture that seeds an
 * in-process server, signs in, plants local data and opens the page on a navigator. They click,
 * wait with waitUntil for a route or a state, then count the requests logged since a size noted
 * before the click. The last fixture uses scripted HTTP replies instead, to hand the panel a reply
 * without a user name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "config/api_config.h"
#include "faults.h"
#include "features/settings/ui/account.manager.h"
#include "features/settings/ui/legal.links.h"
#include "features/settings/ui/personal.info.h"
#include "features/settings/ui/settings.screens.h"
#include "features/settings/ui/settings_kit.h"
#include "features/sign_in/ui/login.screen.h"
#include "l10n/texts/settings_texts.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/stores/deck.store.h"
#include "support/http_fixture.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/app_dirs.h"

namespace quillory::test {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, because opening a file for writing does not create them. A
// failed ASSERT_TRUE leaves this helper alone: the caller goes on, with the failure recorded.
void writeFile(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The account page on a navigator beside the in-process stand-in, signed
// in as Ada with local data of hers: a deck, credentials, preferences and
// files in the app's own folders.
class AccountSettingsTest : public AppServerTest {
protected:
    // The request log is what sent() counts from, so it has to be switched on in the server's
    // options.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        // Seeded before the sign-in, because signing in with an unknown address makes a new
        // account without decks, as the deletion test shows.
        qserver::applySeed(server->services(),
                           {{"accounts",
                             {{{"email", "ada@example.org"},
                               {"username", "Ada"},
                               {"decks", {{{"box_ugid", "d-1"}, {"box_title", "Cells"}, {"card_count", 2}}}}}}}});
        who = signInWithGoogle("ada@example.org");
        signInLocally(who);
        nav = std::make_unique<Navigator>();
        nav->resize(900, 760);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, _env.context());
        // A plain label is enough as the login page, since onLogin() looks at the route's name and
        // not at the widget.
        nav->registerRoute(QStringLiteral("/login"), [](const QVariant &) -> QWidget * {
            auto *page = new QLabel(QStringLiteral("login"));
            page->setObjectName(QStringLiteral("loginStandIn"));
            return page;
        });
        // A route below the account page makes the stack two deep. The single route onLogin() asks
        // for then shows that the stack was emptied and not merely added to.
        nav->push(new QWidget, QStringLiteral("/home"));
        nav->show();
        // The name tests depend on focus changes, which need an active window. The wait ends after
        // two seconds and its result is dropped, so a platform that does not activate the window
        // fails no test at this point.
        nav->activateWindow();
        (void)QTest::qWaitForWindowActive(nav.get(), 2000);
        nav->pushNamed(QStringLiteral("/settings/account"));
        ASSERT_TRUE(waitUntil([&] { return page() != nullptr; }));
    }
    // The order matters: the navigator goes first with its widgets, then the work they started
    // runs out while the server and the context still exist, and the base class takes those down
    // last.
    void TearDown() override {
        nav.reset();
        settleStartedWork();
        AppServerTest::TearDown();
    }

    // Plants something in each place localDataGone() looks at: the token in memory, the stored
    // credentials, a preference, a deck row and a file in each of three folders. A new kind of
    // local data belongs in both methods. The stored address is deliberately not Ada's, so a test
    // can see the page replace it.
    void signInLocally(const qserver::test::SignedIn &account) {
        ApiService::setToken(QString::fromStdString(account.token));
        ApiService::setDeviceId(QString::fromStdString(account.deviceId));
        await(SecureStorageService::saveCredentials(QString::fromStdString(account.deviceId),
                                                    QString::fromStdString(account.token)));
        _env.preferences().setString(QStringLiteral("user_email"), QStringLiteral("old@example.org"));
        await(DeckStore(DatabaseService::instance())
                  .saveBoxes(nlohmann::ordered_json::array({{{"box_ugid", "d-1"}, {"box_title", "Cells"}}})));
        for (const QString &dir : {app_dirs::documents(), app_dirs::cache(), app_dirs::temp()})
            writeFile(QDir(dir).filePath(QStringLiteral("old/file.txt")));
    }

    // The classes have no meta-object of their own: found by name.
    QWidget *page() const { return nav->findChild<QWidget *>(QStringLiteral("accountSettingsScreen")); }
    // The cast is unchecked and rests on the object name alone, so that name must stay with this
    // widget class. Without such a child the result is null, for instance once the login page has
    // replaced the account page.
    AccountManagerWidget *manager() const {
        return static_cast<AccountManagerWidget *>(nav->findChild<QWidget *>(QStringLiteral("accountManager")));
    }
    PersonalInfoWidget *info() const {
        return static_cast<PersonalInfoWidget *>(nav->findChild<QWidget *>(QStringLiteral("personalInfo")));
    }
    // Asks for login as the sole route as well as the current one: a login page pushed over the
    // account page would still let the user go back to it.
    bool onLogin() const {
        return nav->currentRoute() && nav->currentRoute()->name() == QLatin1String("/login") &&
               nav->routes().size() == 1;
    }
    // Counts log entries of the form "METHOD /path" from the given position on. Take logSize()
    // before the action, or the default of 0 counts the requests of SetUp too.
    int sent(const QString &request, size_t from = 0) const { return int(requestsSince(from).count(request)); }
    int boxRows() {
        const auto boxes = await(DeckStore(DatabaseService::instance()).getBoxes());
        return int(boxes.size());
    }
    // The token is looked up both in the secure storage and in memory, as emptying one does not
    // empty the other. For the folders the planted files must be gone; the folders themselves may
    // remain.
    bool localDataGone() {
        const auto token = await(SecureStorageService::getToken(_env.preferences()));
        bool folders = true;
        for (const QString &dir : {app_dirs::documents(), app_dirs::cache(), app_dirs::temp()})
            folders = folders && !QFile::exists(QDir(dir).filePath(QStringLiteral("old/file.txt")));
        return !token && !ApiService::token() && !_env.preferences().contains(QStringLiteral("user_email")) &&
               boxRows() == 0 && folders;
    }
    // A signed-out device and a deleted account both get a 400, so the message is what separates
    // them: "Device is not active!" against "Provided token is not correct!". No reply, or another
    // status, comes back as "(not refused)".
    std::string refusal(const qserver::test::SignedIn &account) {
        const auto res = client->Get("/v1/authentication/user-info", credentials(account));
        return res && res->status == 400 ? json(res)["message"].get<std::string>() : "(not refused)";
    }
    // The question on screen (a closed one may linger hidden a moment).
    QWidget *dialog() const {
        for (QWidget *d : nav->findChildren<QWidget *>(QStringLiteral("deleteAccountDialog")))
            if (d->isVisible()) return d;
        return nullptr;
    }
    // Takes the object name of the button, so the same helper can cancel or confirm. It returns
    // right after the click; the caller waits for the effect.
    void confirmDialog(const char *button) {
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        dialog()->findChild<QPushButton *>(QLatin1String(button))->click();
    }

    // The session made in SetUp. The tests keep using its token directly against the service after
    // the app has forgotten it.
    qserver::test::SignedIn who;
    std::unique_ptr<Navigator> nav;
};

TEST_F(AccountSettingsTest, LogoutSendsOneSignOutAndLeavesNothingOfTheAccountButTheUsersOwnFiles) {
    // What is not the app's: a folder of the user's that a link in the
    // app's documents points at.
    const QString users = QDir(_env.tempRoot()).filePath(QStringLiteral("home/Documents"));
    writeFile(QDir(users).filePath(QStringLiteral("thesis.txt")));
    // The wipe has to remove this link without following it; following it would delete the thesis
    // in the user's own folder.
    fs::create_directory_symlink(users.toStdString(),
                                 QDir(app_dirs::documents()).filePath(QStringLiteral("linked")).toStdString());
    // Lets the page finish loading the user info, so that this request is not still running when
    // the logout begins.
    ASSERT_TRUE(waitUntil([&] { return info()->nameField()->text() == QLatin1String("Ada"); }));

    const size_t before = logSize();
    manager()->logoutTile()->click();
    // The second click comes with no wait after the first, while that logout may still be running;
    // the count below must stay at one sign-out.
    manager()->logoutTile()->click();
    ASSERT_TRUE(waitUntil([&] { return onLogin(); }, std::chrono::seconds(20)));
    EXPECT_EQ(sent(QStringLiteral("DELETE /v1/authentication/user-active-devices"), before), 1);
    EXPECT_TRUE(localDataGone());
    // symlink_status looks at the link itself. A plain exists() follows it and would report a
    // left-over link as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(QDir(app_dirs::documents()).filePath("linked").toStdString())));
    EXPECT_TRUE(QFile::exists(QDir(users).filePath(QStringLiteral("thesis.txt"))));
    EXPECT_EQ(refusal(who), "Device is not active!");
}

TEST_F(AccountSettingsTest, LogoutOfflineStillEndsSignedOutWithEverythingRemoved) {
    // The sign-out request gets no answer here, so the wipe and the way to login must not depend
    // on one. Whether the service still accepts the token is left unchecked.
    server->services().faults.set({*qserver::parseFaultRule("DELETE /v1/authentication/user-active-devices drop")});
    manager()->logoutTile()->click();
    ASSERT_TRUE(waitUntil([&] { return onLogin(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(localDataGone());
}

TEST_F(AccountSettingsTest, DeletionAsksFirstAndThenRemovesTheAccountEverywhere) {
    // A second session of the same account. Deleting the account must end it too, although the app
    // holds nothing of it.
    const auto other = signInWithGoogle("ada@example.org");
    const size_t before = logSize();
    // Cancel, and Escape, send nothing.
    manager()->deleteTile()->click();
    confirmDialog("deleteAccountCancel");
    ASSERT_TRUE(waitUntil([&] { return !dialog(); }));
    manager()->deleteTile()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    QTest::keyClick(dialog(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog(); }));
    // Lets work that was already started reach the log first; without this a count of 0 could just
    // mean that the request had not arrived yet.
    settleStartedWork();
    EXPECT_EQ(sent(QStringLiteral("DELETE /v1/authentication/user-account"), before), 0);
    EXPECT_FALSE(manager()->isDeleting());

    manager()->deleteTile()->click();
    confirmDialog("deleteAccountConfirm");
    ASSERT_TRUE(waitUntil([&] { return onLogin(); }, std::chrono::seconds(20)));
    // Counted from before the two dismissed questions, so the 1 covers all three rounds.
    EXPECT_EQ(sent(QStringLiteral("DELETE /v1/authentication/user-account"), before), 1);
    EXPECT_EQ(refusal(who), "Provided token is not correct!");
    EXPECT_EQ(refusal(other), "Provided token is not correct!");
    EXPECT_TRUE(localDataGone());
    // Signing in again finds a new account without decks.
    const auto again = signInWithGoogle("ada@example.org");
    EXPECT_TRUE(call(again, "GET", "/v1/box/list/all")["data"].empty());
}

TEST_F(AccountSettingsTest, AFailedDeletionKeepsEverythingButARefusedSignInWipesAndSaysSo) {
    // The cases share one page and run in this order. The wiped case has to come last, because it
    // ends on the login route with the account page gone.
    struct Case {
        const char *name;
        const char *rule;   // a fault of the service, or none
        bool signOutFirst;  // the device was signed out elsewhere
        bool wiped;
    } cases[] = {
        {"offline", "DELETE /v1/authentication/user-account drop", false, false},
        {"another 400", "DELETE /v1/authentication/user-account 400", false, false},
        {"device signed out", nullptr, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qserver::FaultRule> rules;
        if (c.rule) rules.push_back(*qserver::parseFaultRule(c.rule));
        // Set in each round, also with an empty list: that clears the fault of the round before,
        // so the deletion in the signed-out case reaches the service and is refused there.
        server->services().faults.set(rules);
        // Sent straight to the service with the app's own credentials, so the app still holds its
        // token and learns of the sign-out from the refused deletion.
        if (c.signOutFirst) call(who, "DELETE", "/v1/authentication/user-active-devices");
        // Attached before the click so that no notice is missed. The search below looks for one
        // text among all that were recorded, so other error notices do no harm.
        QSignalSpy notices(&_env.context().notices(), &Notices::error);
        manager()->deleteTile()->click();
        confirmDialog("deleteAccountConfirm");
        if (c.wiped) {
            ASSERT_TRUE(waitUntil([&] { return onLogin(); }, std::chrono::seconds(20)));
            EXPECT_TRUE(localDataGone());
            bool told = false;
            for (const auto &n : notices)
                told = told || n.at(0).toString() == settingsTexts().settingsDeleteAccountSignInAgain();
            EXPECT_TRUE(told) << "the login screen is not shown as a deletion";
            // The account itself was not deleted: a fresh sign-in still finds the one seeded deck,
            // where a new account would have none.
            EXPECT_EQ(call(signInWithGoogle("ada@example.org"), "GET", "/v1/box/list/all")["data"].size(), 1u);
        } else {
            // A failed deletion brings no change of route to wait for, so the end is seen from the
            // flag going back. The tile is enabled again for another try, and the deck, token and
            // files are still there.
            ASSERT_TRUE(waitUntil([&] { return !manager()->isDeleting(); }, std::chrono::seconds(20)));
            EXPECT_TRUE(manager()->deleteTile()->isEnabled());
            EXPECT_FALSE(onLogin());
            EXPECT_EQ(boxRows(), 1);
            EXPECT_TRUE(ApiService::token().has_value());
            EXPECT_TRUE(QFile::exists(QDir(app_dirs::documents()).filePath(QStringLiteral("old/file.txt"))));
        }
    }
}

TEST_F(AccountSettingsTest, TheUserNameSavesOnlyAChangeAndLeavingTheFieldDiscardsIt) {
    PersonalInfoWidget *panel = info();
    QLineEdit *name = panel->nameField();
    ASSERT_TRUE(waitUntil([&] { return name->text() == QLatin1String("Ada"); }));
    EXPECT_EQ(panel->emailField()->text(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(_env.preferences().getString(QStringLiteral("user_email")), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(panel->emailField()->isEnabled());
    const auto puts = [&](size_t from) { return sent(QStringLiteral("PUT /v1/authentication/user-info"), from); };

    // Unchanged: nothing is sent.
    size_t before = logSize();
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_FALSE(name->isReadOnly());
    // Awaited directly rather than clicked, so the save has finished by the time its requests are
    // counted.
    await(panel->updateUsername());
    EXPECT_EQ(puts(before), 0);
    EXPECT_FALSE(panel->isEditing());

    // Typed, then the focus leaves: the saved name comes back unsent.
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral(" L"));
    EXPECT_TRUE(panel->saveButton()->isVisibleTo(panel));
    // No wait follows, so the field must be restored while the loss of focus is being handled.
    name->clearFocus();
    EXPECT_EQ(name->text(), QStringLiteral("Ada"));
    EXPECT_FALSE(panel->saveButton()->isVisibleTo(panel));

    // Cleared and saved: "" is sent and becomes the name.
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    // click() presses the button without moving the focus, so the discarding shown above is not
    // set off here. The test with a real mouse click covers that path.
    panel->saveButton()->click();
    // The log position is still the one from the start of the test, so exactly one PUT also proves
    // that the discarded edit sent nothing.
    ASSERT_TRUE(waitUntil([&] { return puts(before) == 1 && !panel->isEditing(); }));
    EXPECT_EQ(call(who, "GET", "/v1/authentication/user-info")["data"]["username"], "");
    // An optional that holds an empty string: the name is known and empty, which is not the same
    // as no known name.
    EXPECT_EQ(panel->savedName(), std::optional<QString>(QString()));
    // The fallback "x" tells a stored empty name from a missing key, which would return "x".
    EXPECT_EQ(_env.preferences().getString(QStringLiteral("username"), QStringLiteral("x")), QString());
}

// Pressing the button takes the focus from the field, which on its own discards the typed text.
// The save must win over that: "Ada L" has to be sent once and stay.
TEST_F(AccountSettingsTest, AMouseClickOnTheCheckMarkSavesTheTypedName) {
    PersonalInfoWidget *panel = info();
    QLineEdit *name = panel->nameField();
    ASSERT_TRUE(waitUntil([&] { return name->text() == QLatin1String("Ada"); }));
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral(" L"));
    ASSERT_TRUE(panel->saveButton()->isVisibleTo(panel));
    const size_t before = logSize();
    // A real click: the focus goes where a press gives it before the button sees it.
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return panel->savedName() == QStringLiteral("Ada L") && !panel->isEditing(); }))
        << name->text().toStdString();
    EXPECT_EQ(sent(QStringLiteral("PUT /v1/authentication/user-info"), before), 1);
    EXPECT_EQ(call(who, "GET", "/v1/authentication/user-info")["data"]["username"], "Ada L");
}

TEST_F(AccountSettingsTest, TheLegalButtonsOpenTheLoginScreensAddressesInTheApp) {
    // One preference holds the base address for both screens; each legal page adds its own path to
    // it, such as /privacy.
    _env.preferences().setString(QLatin1String(LoginScreen::kLegalBaseKey), QStringLiteral("https://example.org"));
    QVariantMap opened;
    // Takes the place of the legal page and keeps the arguments it was opened with. The map is
    // captured by reference, so the route may only be used while this test runs.
    nav->registerRoute(QStringLiteral("/legal"), [&opened](const QVariant &arguments) -> QWidget * {
        opened = arguments.toMap();
        return new QWidget;
    });
    struct Case {
        const char *button;
        QString title, url;
    } cases[] = {{"legalTerms", settingsTexts().legalTerms(), "https://example.org/terms-and-conditions"},
                 {"legalPrivacy", settingsTexts().legalPrivacy(), "https://example.org/privacy"},
                 {"legalEula", "EULA", "https://example.org/eula"}};
    for (const Case &c : cases) {
        // Emptied for each button, so one that opens nothing fails instead of passing on the
        // arguments of the one before.
        opened.clear();
        page()->findChild<QAbstractButton *>(QLatin1String(c.button))->click();
        EXPECT_EQ(opened.value("title").toString(), c.title) << c.button;
        EXPECT_EQ(opened.value("url").toString(), c.url) << c.button;
        // Puts the path of the expected address behind the login screen's base, which shows that
        // both screens lead to the same place.
        EXPECT_EQ(LoginScreen::legalBaseUrl(_env.preferences()) + QUrl(c.url).path(), c.url)
            << "the login screen's address";
        nav->pop();
    }
    // The contact address has no button in the table above, so it is asked for directly.
    EXPECT_EQ(LegalLinksWidget::contactUrl(_env.preferences()), QUrl(QStringLiteral("https://example.org/contact")));
}

// The personal-information panel against a service whose user info has no
// user name (null), as a scripted server answers it.
class PersonalInfoWithoutNameTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The environment belongs to the whole process, so the old address is kept and put back in
        // TearDown; later tests would otherwise call this fixture's server.
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("t"));
        ApiService::setDeviceId(QStringLiteral("d"));
    }
    // Forgets what was asked and scripts the replies afresh.
    void script() {
        http.clear();
        http.reply("GET", "/v1/authentication/user-info", 200,
                   R"({"data":{"email":"new@example.org","username":null}})");
        http.reply("PUT", "/v1/authentication/user-info", 200, R"({"data":{"username":""}})");
    }
    void TearDown() override {
        // Token and device id are static in the service class and would carry over into the next
        // test.
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    HttpFixture http;
    QByteArray _savedBase;
};

TEST_F(PersonalInfoWithoutNameTest, ANullNameLeavesTheFieldAndPreferencesAndAnEmptyNameCanBeSaved) {
    struct Case {
        const char *name;
        std::optional<QString> stored;  // the name kept from before
    } cases[] = {{"nothing stored", std::nullopt}, {"a name stored", QStringLiteral("Ada")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences &prefs = preferences();
        // The preferences last through both cases, so the name is removed before each one and set
        // again only where the case has one.
        prefs.remove(QStringLiteral("username"));
        prefs.setString(QStringLiteral("user_email"), QStringLiteral("old@example.org"));
        if (c.stored) prefs.setString(QStringLiteral("username"), *c.stored);
        script();
        PersonalInfoWidget panel(context());
        panel.resize(600, 400);
        panel.show();
        // The address in the reply shows: the reply was read up to the name.
        ASSERT_TRUE(waitUntil([&] { return panel.emailField()->text() == QLatin1String("new@example.org"); }));
        // Counting after the started work has settled would also reveal a second GET.
        settleStartedWork();
        EXPECT_EQ(http.requestCount("GET", "/v1/authentication/user-info"), 1u);
        EXPECT_EQ(panel.nameField()->text(), c.stored.value_or(QString()));
        EXPECT_EQ(panel.nameField()->placeholderText(), settingsTexts().settingsUsername());
        // A null name in the reply does not replace what was known: "Ada" stays "Ada", and with
        // nothing stored the name remains unknown instead of becoming empty.
        EXPECT_EQ(panel.savedName(), c.stored);
        EXPECT_EQ(prefs.getString(QStringLiteral("user_email")), QStringLiteral("old@example.org"));
        EXPECT_EQ(prefs.contains(QStringLiteral("username")), c.stored.has_value());
        EXPECT_FALSE(panel.isEditing());
    }

    // No name known, the field left empty: saving sends "".
    preferences().remove(QStringLiteral("username"));
    script();
    PersonalInfoWidget panel(context());
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.emailField()->text() == QLatin1String("new@example.org"); }));
    QTest::mouseClick(panel.nameField(), Qt::LeftButton);
    ASSERT_TRUE(panel.saveButton()->isVisibleTo(&panel));
    // Nothing was typed, yet there is something to save: an empty field differs from an unknown
    // name, whereas an untouched "Ada" is not sent.
    panel.saveButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return panel.savedName() == std::optional<QString>(QString()) && !panel.isEditing(); }));
    EXPECT_EQ(panel.nameField()->text(), QString());
    EXPECT_EQ(http.requestCount("PUT", "/v1/authentication/user-info"), 1u);
    std::string body;
    for (const RecordedRequest &r : http.requests())
        if (r.method == "PUT") body = r.body;
    // Parsing without exceptions turns a missing or malformed body into a discarded value, so the
    // comparison fails normally instead of throwing.
    EXPECT_EQ(nlohmann::json::parse(body, nullptr, false), nlohmann::json({{"username", ""}}));
}

}  // namespace
}  // namespace quillory::test

/*
 * Checks the text-action settings from the stored preference up to the page that edits them, and
 * the start of the desktop's keyboard settings. The fixture builds a real service over a fake
 * runner, fake decks and a token the test can clear. Changes go through the service, which stores
 * valid ones and raises its revision, and the tests read the stored JSON back directly. The
 * launcher tests need no fixture: they hand in a fake that records each program it is asked to
 * start.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "app/features/focus/focus_test_support.h"
#include "app_context.h"
#include "features/text_actions/text_actions.service.h"
#include "features/text_actions/ui/text_actions.settings.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "support/process_state.h"
#include "support/text_action_fakes.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// The service over seams the test holds: a token, and decks whose answers
// wait until the test lets them go.
class TextActionsSettingsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The German catalogue below is the whole process's; it goes back at
        // the end, so that a suite run after this one in its process reads its own.
        language = ProcessState::take();
        // Has to exist before the service is bound below, since the wait at the end of SetUp
        // depends on what it reports.
        runner.emplace(false, true);
        decks.decks = {{QStringLiteral("d-1"), QStringLiteral("Cells"), QStringLiteral("biology")},
                       {QStringLiteral("d-2"), QStringLiteral("Stars"), QString()}};
        TextActionsService::Hooks hooks;
        // Reads the member on every call, so clearing token later signs the user out without
        // building a new service.
        hooks.token = [this] { return token; };
        owned = std::make_unique<TextActionsService>(clock(), context().api(), preferences(), decks,
                                                     BinaryMessenger::instance(), BinaryMessenger::appSide(),
                                                     std::move(hooks));
        service = owned.get();
        // Set before bind(), so the service starts with German as the app language. The default
        // target language "de" checked below comes from here.
        context().localeProvider().setLocale(QStringLiteral("de"));
        service->bind(context().localeProvider());
        // The runner reports its entry points outside the app.
        ASSERT_TRUE(waitUntil([&] { return service->settingsVisible(); }));
    }
    // The service goes before the runner it talks to, and the language is put back last, after
    // everything that could still read it.
    void TearDown() override {
        owned.reset();
        runner.reset();
        AppTest::TearDown();
        language.restore();
    }
    // Reads the preference itself rather than asking the service, so defaults filled into an
    // answer do not show up here. With nothing stored the result is an empty object.
    QJsonObject stored() {
        return QJsonDocument::fromJson(
                   preferences().getString(QLatin1String(TextActionsService::kPreferenceKey)).toUtf8())
            .object();
    }
    ProcessState language;
    std::optional<FakeTextRunner> runner;
    FakeTextActionDecks decks;
    QString token = QStringLiteral("t");
    std::unique_ptr<TextActionsService> owned;
    TextActionsService *service = nullptr;
    // These two are aliases into decks, so they must stay declared after it: members are
    // initialised in the order of declaration.
    QSet<int> &held = decks.held;
    int &asked = decks.asked;
};

TEST_F(TextActionsSettingsTest, OnlyValidValuesAreStoredAndOnlyWhenSignedIn) {
    // Revisions are compared with a reading taken here, as setting up may already have raised the
    // number.
    const int before = service->settingsRevision().value();
    QVariantMap answer = await(service->updateSettings({{QStringLiteral("explainLength"), QStringLiteral("long")}}));
    EXPECT_EQ(answer.value(QStringLiteral("explainLength")), QStringLiteral("long"));
    EXPECT_EQ(stored().value(QStringLiteral("explainLength")).toString(), QStringLiteral("long"));
    EXPECT_EQ(service->settingsRevision().value(), before + 1);
    EXPECT_EQ(answer.value(QStringLiteral("targetLang")), QStringLiteral("de")) << "the app language by default";
    EXPECT_EQ(answer.value(QStringLiteral("boxUgid")), QStringLiteral("d-1")) << "the first deck by default";

    // Each entry breaks a different rule: an unsupported language, a number for a string, an
    // unknown length, an id of 101 characters, an empty id and an unknown key.
    struct Case {
        const char *key;
        QVariant value;
    } ignored[] = {
        {"targetLang", QStringLiteral("pt")}, {"explainLang", 5},     {"explainLength", QStringLiteral("medium")},
        {"boxUgid", QString(101, u'b')},      {"boxUgid", QString()}, {"other", QStringLiteral("x")}};
    for (const Case &c : ignored) {
        const QJsonObject was = stored();
        await(service->updateSettings({{QLatin1String(c.key), c.value}}));
        EXPECT_EQ(stored(), was) << c.key;
    }
    // 100 characters is the longest id accepted. No deck has this id, so storing does not check
    // that the deck exists.
    await(service->updateSettings({{QStringLiteral("boxUgid"), QString(100, u'b')}}));
    EXPECT_EQ(stored().value(QStringLiteral("boxUgid")).toString().size(), 100);

    // An empty token means signed out. The change that follows is valid in itself, so the missing
    // token is what keeps it from being stored. An answer still comes, without decks.
    token.clear();
    const QJsonObject was = stored();
    const int revision = service->settingsRevision().value();
    answer = await(service->updateSettings({{QStringLiteral("explainLength"), QStringLiteral("short")}}));
    EXPECT_EQ(stored(), was);
    EXPECT_EQ(service->settingsRevision().value(), revision);
    EXPECT_FALSE(answer.value(QStringLiteral("signedIn")).toBool());
    EXPECT_TRUE(answer.value(QStringLiteral("boxes")).toList().isEmpty());
}

TEST_F(TextActionsSettingsTest, TheChipsSendOneChangeAndTheLatestAnswerWins) {
    TextActionsSettingsWidget page(context(), *service, false);
    page.resize(600, 700);
    page.show();
    // The page loads its data asynchronously, and the chips can be looked for once it is there.
    ASSERT_TRUE(waitUntil([&] { return page.data().has_value(); }));
    // Finds the chip anew each time instead of keeping a pointer, which could dangle if the page
    // rebuilds its rows after a change.
    auto chip = [&](const char *name) {
        return page.findChild<QAbstractButton *>(QStringLiteral("textActionsLength-") + QLatin1String(name));
    };
    ASSERT_TRUE(chip("long"));
    EXPECT_FALSE(chip("short")->isEnabled()) << "the selected chip cannot be tapped";
    const int revision = service->settingsRevision().value();
    chip("long")->click();
    // Waits for the data and the chips together, since the chips may follow later. The null check
    // comes before the chip is used.
    ASSERT_TRUE(waitUntil([&] {
        return page.data()->value(QStringLiteral("explainLength")) == QLatin1String("long") && chip("short") &&
               chip("short")->isEnabled();
    }));
    EXPECT_EQ(stored().value(QStringLiteral("explainLength")).toString(), QStringLiteral("long"));
    EXPECT_GE(service->settingsRevision().value(), revision + 1);
    settleStartedWork();

    // Two changes: the first answer is held back and arrives last.
    held = {asked + 1};
    detach(page.change({{QStringLiteral("targetLang"), QStringLiteral("fr")}}), &page, "first");
    detach(page.change({{QStringLiteral("targetLang"), QStringLiteral("ja")}}), &page, "second");
    ASSERT_TRUE(waitUntil([&] { return page.data()->value(QStringLiteral("targetLang")) == QLatin1String("ja"); }));
    // Releases the older answer after the newer one has been shown. The page must drop it and stay
    // on "ja".
    held.clear();
    settleStartedWork();
    EXPECT_EQ(page.data()->value(QStringLiteral("targetLang")), QStringLiteral("ja"));
}

TEST_F(TextActionsSettingsTest, RevealLightsTheCardForItsPeriod) {
    TextActionsSettingsWidget page(context(), *service, true);
    page.resize(600, 700);
    QElapsedTimer clock;
    // Started before the page is shown, so the measured time covers the whole highlight. The 50 ms
    // taken off below allow for a timer that fires slightly early.
    clock.start();
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.isHighlighted(); }));
    ASSERT_TRUE(waitUntil([&] { return !page.isHighlighted(); }, std::chrono::seconds(10)));
    EXPECT_GE(clock.elapsed(), TextActionsSettingsWidget::kHighlightMs - 50);

    // Opened from the settings sheet it does not light up.
    TextActionsSettingsWidget plain(context(), *service, false);
    plain.show();
    // Gives the page time to load first, as a check straight after show() would pass even if it
    // lit up a moment later.
    settleStartedWork();
    EXPECT_FALSE(plain.isHighlighted());
}

// The programs a launcher finds: each named one at /usr/bin.
struct FakeLauncher {
    QStringList installed;
    bool starts = true;
    QStringList started;  // "path arg1 arg2"
    // The first callback finds a program and gives an empty path when it is not installed. The
    // second records the start even when it then reports failure. Both capture this, so the fake
    // must outlive the launcher.
    ProgramLauncher launcher() {
        return {[this](const QString &program) {
                    return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
                },
                [this](const QString &path, const QStringList &arguments) {
                    started << (QStringList{path} + arguments).join(u' ');
                    return starts;
                }};
    }
};

// The desktop name can be a list separated by colons: in "ubuntu:GNOME" the first part matches
// nothing and the second decides. A name without a match falls back to the programs that are
// installed.
TEST(KeyboardShortcutsLauncher, StartsTheDesktopsOwnKeyboardSettingsByPathWithFixedArguments) {
    const QStringList all{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
                          QStringLiteral("xfce4-keyboard-settings"), QStringLiteral("mate-keybinding-properties"),
                          QStringLiteral("cinnamon-settings")};
    struct Case {
        const char *desktop;
        QStringList installed;
        const char *started;
    } cases[] = {
        {"GNOME", all, "/usr/bin/gnome-control-center keyboard"},
        {"ubuntu:GNOME", all, "/usr/bin/gnome-control-center keyboard"},
        {"KDE", all, "/usr/bin/systemsettings kcm_keys"},
        {"XFCE", all, "/usr/bin/xfce4-keyboard-settings"},
        {"X-Cinnamon", all, "/usr/bin/cinnamon-settings keyboard"},
        // Its own program missing, or no desktop named: the first one found.
        {"KDE", {QStringLiteral("mate-keybinding-properties")}, "/usr/bin/mate-keybinding-properties"},
        {"", {QStringLiteral("systemsettings")}, "/usr/bin/systemsettings kcm_keys"},
        // A name that would mean something to a shell is only a name.
        {"GNOME; rm -rf ~", {QStringLiteral("systemsettings")}, "/usr/bin/systemsettings kcm_keys"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktop);
        FakeLauncher fake{c.installed};
        EXPECT_TRUE(TextActionsSettingsWidget::openKeyboardShortcuts(QLatin1String(c.desktop), fake.launcher()));
        // Compares the whole list, so a second program started after the first would fail the
        // case.
        EXPECT_EQ(fake.started, QStringList{QLatin1String(c.started)});
    }
}

TEST(KeyboardShortcutsLauncher, AMissingOrFailingProgramIsLoggedAndNothingElseRuns) {
    LogCapture log;
    FakeLauncher none;
    EXPECT_FALSE(TextActionsSettingsWidget::openKeyboardShortcuts(QStringLiteral("GNOME"), none.launcher()));
    EXPECT_TRUE(none.started.isEmpty());
    EXPECT_EQ(
        log.starting(QStringLiteral("[TextActions]")),
        QStringList{QStringLiteral("[TextActions] System Settings not opened: no keyboard settings program found")});

    // The first one found does not start: the failure is told, no other is tried.
    FakeLauncher failing{{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")}, false};
    // Both programs are installed, so systemsettings would be there to fall back on. The recorded
    // list shows that it was not tried.
    EXPECT_FALSE(TextActionsSettingsWidget::openKeyboardShortcuts(QStringLiteral("GNOME"), failing.launcher()));
    EXPECT_EQ(failing.started, QStringList{QStringLiteral("/usr/bin/gnome-control-center keyboard")});
    // The capture still holds the line from the first half, so this one is at index 1. value()
    // gives an empty string rather than failing hard when the line is missing.
    EXPECT_EQ(log.starting(QStringLiteral("[TextActions]")).value(1),
              QStringLiteral("[TextActions] System Settings not opened: /usr/bin/gnome-control-center did not start"));
}

TEST_F(TextActionsSettingsTest, TheHelpRowsButtonStartsTheKeyboardSettingsThroughItsLauncher) {
    // Puts the environment variable back when the test ends, even after a failed ASSERT. before is
    // read ahead of the constructor body, so it holds the old value, and a null one means the
    // variable was not set and is removed again.
    struct DesktopNamed {
        QByteArray before = qgetenv("XDG_CURRENT_DESKTOP");
        DesktopNamed() { qputenv("XDG_CURRENT_DESKTOP", "KDE"); }
        ~DesktopNamed() { before.isNull() ? qunsetenv("XDG_CURRENT_DESKTOP") : qputenv("XDG_CURRENT_DESKTOP", before); }
    } desktop;
    FakeLauncher fake{{QStringLiteral("systemsettings")}};
    // The page gets the fake launcher, so the click starts no real program. The fake is declared
    // first and therefore outlives the page.
    TextActionsSettingsWidget page(context(), *service, false, nullptr, fake.launcher());
    page.resize(600, 900);
    page.show();
    QAbstractButton *manage = nullptr;
    // The button appears once the page has loaded, so it is searched for until it is found.
    ASSERT_TRUE(waitUntil([&] {
        manage = page.findChild<QAbstractButton *>(QStringLiteral("textActionsManage"));
        return manage != nullptr;
    }));
    manage->click();
    EXPECT_EQ(fake.started, QStringList{QStringLiteral("/usr/bin/systemsettings kcm_keys")});
}

}  // namespace
}  // namespace quillory::test

/*
 * Drives the language selection screen through a real navigator and checks what a choice leaves
 * behind. Each test that needs the screen calls open(), which pushes it over a stub login route;
 * select() then marks a language, and a button click or continueToLogin() commits it. The outcome
 * is read from three places: the locale provider, the stored preferences and the navigator's
 * current route. Locale and preferences outlive a single screen, so the tests set them to a known
 * state before opening one.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app_context.h"
#include "features/sign_in/ui/language_selection.screen.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "ui/navigator.h"

namespace quillory {
namespace {

class LanguageSelectionTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
    }
    // Replaces the navigator on every call, so a test that opens the screen twice starts again at
    // depth 1. The login route yields a bare widget, enough for the screen to move on without
    // building the real login.
    LanguageSelectionScreen *open() {
        auto *screen = new LanguageSelectionScreen(_context);
        _navigator = std::make_unique<Navigator>();
        _navigator->registerRoute(QStringLiteral("/login"), [](const QVariant &) { return new QWidget; });
        _navigator->push(screen, QStringLiteral("/language"));
        return screen;
    }
    AppContext _context;
    std::unique_ptr<Navigator> _navigator;
};

TEST_F(LanguageSelectionTest, SystemLanguageGivesTheOfferedDefault) {
    // Both separators occur, nb and nn share "no", and a language not offered, "C" or an empty
    // name falls back to "en".
    const std::pair<const char *, const char *> cases[] = {
        {"de_DE", "de"}, {"nb_NO", "no"}, {"nn-NO", "no"}, {"pt_BR", "en"}, {"fa_IR", "fa"}, {"C", "en"}, {"", "en"},
    };
    for (const auto &[system, expected] : cases)
        EXPECT_EQ(LanguageSelectionScreen::defaultLanguageFor(QString::fromLatin1(system)),
                  QString::fromLatin1(expected))
            << system;
}

TEST_F(LanguageSelectionTest, ContinueUsesTheTappedLanguageAndSkipTheDefault) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "continue");
        _context.localeProvider().setLocale(QStringLiteral("en"));
        preferences().clear();
        LanguageSelectionScreen *screen = open();
        // Must differ from the default, or skip and continue would end alike: with "en" as default
        // this is "fa", with "fa" it is "de".
        const QString other =
            screen->defaultLanguage() == QLatin1String("fa") ? QStringLiteral("de") : QStringLiteral("fa");
        screen->select(other);
        // A tap changes only the selection, not the screen's own language.
        EXPECT_EQ(_context.localeProvider().languageCode(), QStringLiteral("en"));
        EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("languageContinue"))->text(),
                  QStringLiteral("Continue"));
        const QString expected = skip ? screen->defaultLanguage() : other;
        if (skip)
            screen->findChild<QPushButton *>(QStringLiteral("languageSkip"))->click();
        else
            screen->findChild<QPushButton *>(QStringLiteral("languageContinue"))->click();
        EXPECT_EQ(_context.localeProvider().languageCode(), expected);
        EXPECT_TRUE(preferences().getBool(QStringLiteral("language_selected")));
        EXPECT_EQ(preferences().getString(QStringLiteral("ai_language")), expected);
        EXPECT_EQ(_navigator->currentRoute()->name(), QStringLiteral("/login"));
        EXPECT_EQ(_navigator->depth(), 1) << "the choice is replaced, not covered";
    }
}

TEST_F(LanguageSelectionTest, ChoosingTheCurrentLanguageDoesNotStoreItAgain) {
    _context.localeProvider().setLocale(QStringLiteral("it"));
    // Removed after setLocale, so an entry found at the end can only come from the screen's own
    // steps.
    preferences().remove(QStringLiteral("app_language"));
    LanguageSelectionScreen *screen = open();
    screen->select(QStringLiteral("it"));
    screen->continueToLogin();
    EXPECT_FALSE(preferences().contains(QStringLiteral("app_language")));
    EXPECT_EQ(preferences().getString(QStringLiteral("ai_language")), QStringLiteral("it"));
}

}  // namespace
}  // namespace quillory

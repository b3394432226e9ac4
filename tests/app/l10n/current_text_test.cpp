#include "l10n/current_text.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "l10n/app_localizations.h"

using namespace quillory;

namespace {

// Puts back the catalogue and the default locale a test found.
class TextLookup : public ::testing::Test {
protected:
    void SetUp() override {
        if (const AppLocalizations *l = AppLocalizations::current()) _catalogue = l->localeName();
        _locale = QLocale();
    }
    void TearDown() override {
        if (_catalogue.isEmpty())
            AppLocalizations::clearCurrentLocale();
        else
            AppLocalizations::setCurrentLocale(_catalogue);
        QLocale::setDefault(_locale);
    }

private:
    QString _catalogue;
    QLocale _locale;
};

TEST_F(TextLookup, DeckTextsWithoutACatalogueAnswerEnglishAndInstallNothing) {
    AppLocalizations::clearCurrentLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(deckTexts().localeName(), QStringLiteral("en"));
    EXPECT_EQ(deckTexts().ok(), lookupAppLocalizations(QStringLiteral("en"))->ok());
    EXPECT_EQ(AppLocalizations::current(), nullptr);
    EXPECT_EQ(QLocale(), QLocale(QLocale::German, QLocale::Germany));
}

TEST_F(TextLookup, DeckTextsFollowTheInstalledCatalogueAndLeaveTheLocale) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *code : {"fr", "ar"}) {
        AppLocalizations::setCurrentLocale(QLatin1String(code));
        const AppLocalizations *installed = AppLocalizations::current();
        EXPECT_EQ(&deckTexts(), installed) << code;
        EXPECT_EQ(AppLocalizations::current(), installed) << code;
        EXPECT_EQ(QLocale(), QLocale(QLocale::English, QLocale::UnitedStates)) << code;
    }
}

}  // namespace

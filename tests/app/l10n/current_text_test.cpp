/*
 * Checks that the text lookups answer the installed catalogue, or English when none is installed,
 * and leave global state as they found it. The installed catalogue and Qt's default locale are
 * process-wide, so the fixture saves both before a test and puts them back after. The first test
 * crosses a table of lookups with a table of locale cases; the second looks at the identity of the
 * English fallback.
 */
#include "l10n/current_text.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <memory>
#include <string>

#include "l10n/app_localizations.h"

using namespace quillory;

namespace {

// Puts back the catalogue and the default locale a test found.
class TextLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // With no catalogue installed the name stays empty, which TearDown reads as "clear" rather
        // than "install".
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

// Every name the screens use for the lookup answers the same catalogue (as
// texts of one area or another of it).
struct NamedLookup {
    const char *name;
    const l10n::TextsBase &(*lookup)();
};
const NamedLookup kLookups[] = {
    {"currentTexts", []() -> const l10n::TextsBase & { return currentTexts(); }},
    {"deckTexts", []() -> const l10n::TextsBase & { return deckTexts(); }},
};

TEST_F(TextLookup, AnswersTheInstalledCatalogueElseEnglishAndChangesNothing) {
    struct Case {
        const char *installed;  // nullptr: no catalogue installed
        QLocale locale;
        const char *answer;
    };
    // The default locale differs from the expected answer in each row, so a lookup that followed
    // QLocale would fail: German with nothing installed must still give "en".
    const Case cases[] = {
        {nullptr, QLocale(QLocale::German, QLocale::Germany), "en"},
        {nullptr, QLocale(QLocale::French, QLocale::France), "en"},
        {"fr", QLocale(QLocale::English, QLocale::UnitedStates), "fr"},
        {"ar", QLocale(QLocale::English, QLocale::UnitedStates), "ar"},
    };
    const std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QStringLiteral("en"));
    for (const Case &c : cases) {
        if (c.installed)
            AppLocalizations::setCurrentLocale(QLatin1String(c.installed));
        else
            AppLocalizations::clearCurrentLocale();
        QLocale::setDefault(c.locale);
        const AppLocalizations *installed = AppLocalizations::current();
        for (const NamedLookup &named : kLookups) {
            const std::string where = std::string(named.name) + " with " + (c.installed ? c.installed : "none");
            const l10n::TextsBase &texts = named.lookup();
            EXPECT_EQ(texts.localeName(), QLatin1String(c.answer)) << where;
            // An installed catalogue must be answered as the same object, not an equal copy. The
            // cast makes both sides base pointers. The fallback has no known address here, so its
            // text is compared with a separately loaded English catalogue.
            if (installed)
                EXPECT_EQ(&texts, static_cast<const l10n::TextsBase *>(installed)) << where;
            else
                EXPECT_EQ(texts.byName(QStringLiteral("ok")), english->ok()) << where;
            EXPECT_EQ(AppLocalizations::current(), installed) << where;
            EXPECT_EQ(QLocale(), c.locale) << where;
        }
    }
}

TEST_F(TextLookup, EnglishStandInIsOneCatalogueForEveryName) {
    AppLocalizations::clearCurrentLocale();
    EXPECT_EQ(&currentTexts(), &deckTexts());
    EXPECT_EQ(&currentTexts(), &currentTexts());
}

}  // namespace

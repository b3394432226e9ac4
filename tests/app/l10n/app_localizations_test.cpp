/*
 * Checks the text catalogues from the outside: which language a locale string resolves to, which
 * plural form a count takes, and what finished texts come out for given arguments. Most tests take
 * a fresh catalogue from lookupAppLocalizations and read it through typed accessors or by key
 * name. The scope test instead goes through the shared current locale, so it clears that state
 * before and after itself. Expected strings are compared whole, so a change of wording,
 * punctuation or digit style in a quoted text shows up here as a failure.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QWidget>

#include "support/build_info.h"

using namespace quillory;

namespace {

// Gives the whole text the error must carry. It is compared with what() character for character,
// so the message and this copy have to change together.
QString unsupportedMessage(const QString &locale) {
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + locale +
           QStringLiteral(
               "\". This is likely an issue with the localizations generation tool. Please file an "
               "issue on GitHub with a reproducible sample app and the gen-l10n configuration that "
               "was used.");
}

// Forms labelled by their category, so a test sees which one was chosen.
l10n::PluralForms forms(std::initializer_list<const char *> present) {
    // The first five categories start as null, meaning the text lacks that form, while the last is
    // set for every text. So forms({"one"}) leaves two usable labels, "one" and "other".
    l10n::PluralForms f{nullptr, nullptr, nullptr, nullptr, nullptr, "other"};
    for (const char *p : present) {
        // The copy makes the comparisons below go by text instead of by pointer. The fields are
        // given string literals, not pointers into this copy, so they stay valid after the
        // function returns.
        const std::string s(p);
        if (s == "zero") f.zero = "zero";
        if (s == "one") f.one = "one";
        if (s == "two") f.two = "two";
        if (s == "few") f.few = "few";
        if (s == "many") f.many = "many";
    }
    return f;
}

}  // namespace

TEST(AppLocalizationsLookup, FindsTheLanguageOfALocale) {
    // The language part alone decides: region, script and codeset are dropped, "_" and "-" both
    // separate, and case is ignored. So "ja_JP.UTF-8" gives ja and "FA" gives fa.
    const struct {
        const char *locale;
        const char *name;
    } cases[] = {{"en", "en"}, {"de_AT", "de"}, {"de-AT", "de"}, {"zh_Hans_CN", "zh"},
                 {"no", "no"}, {"FA", "fa"},    {"ar_EG", "ar"}, {"ja_JP.UTF-8", "ja"}};
    for (const auto &c : cases) {
        const auto catalogue = lookupAppLocalizations(QString::fromLatin1(c.locale));
        // Has to stop the test here, as the next line dereferences the result.
        ASSERT_TRUE(catalogue) << c.locale;
        EXPECT_EQ(catalogue->localeName(), QString::fromLatin1(c.name)) << c.locale;
    }
    // A matching localeName() doesn't prove which class was built, so two lookups also check the
    // concrete type.
    EXPECT_NE(dynamic_cast<AppLocalizationsDe *>(lookupAppLocalizations("de_AT").get()), nullptr);
    EXPECT_NE(dynamic_cast<AppLocalizationsFa *>(lookupAppLocalizations("fa").get()), nullptr);
}

TEST(AppLocalizationsLookup, RefusesOtherLanguagesNamingTheLocale) {
    // The message shows the locale tidied, not as typed. " pt-BR.UTF-8 " loses its spaces and
    // codeset and becomes pt_BR; "_-pt__br" also drops its empty parts and gets its region in
    // capitals. Replacing a deprecated code doesn't make it supported: iw turns into he and is
    // still refused.
    const struct {
        const char *locale;
        const char *shown;  // after the deprecated code is replaced
    } cases[] = {{"nb", "nb"},
                 {"nn", "nn"},
                 {"pt", "pt"},
                 {"he", "he"},
                 {"iw", "he"},
                 {"in", "id"},
                 {"mo_MD", "ro_MD"},
                 {"pt-br", "pt_BR"},
                 {"", ""},
                 {"sr_RS@latin", "sr_RS"},
                 {" pt-BR.UTF-8 ", "pt_BR"},
                 {"_-pt__br", "pt_BR"}};
    for (const auto &c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        EXPECT_FALSE(isSupportedLocale(locale)) << c.locale;
        try {
            lookupAppLocalizations(locale);
            // Reached only when the lookup returns normally. EXPECT_THROW would notice that too,
            // but the catch gives access to the message.
            ADD_FAILURE() << "no error for " << c.locale;
        } catch (const UnsupportedLocaleError &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), unsupportedMessage(QString::fromLatin1(c.shown)));
        }
    }
}

TEST(AppLocalizationsLookup, LanguageListDirectionAndCodes) {
    const QStringList order = {"en", "de", "es", "fr", "it", "nl", "sv", "no",
                               "tr", "el", "ru", "zh", "ja", "ko", "ar", "fa"};
    // List equality includes the order, so moving a language fails as surely as adding or removing
    // one.
    EXPECT_EQ(supportedLanguageCodes(), order);
    for (const QString &code : order) {
        EXPECT_TRUE(isSupportedLocale(code)) << code.toStdString();
        EXPECT_EQ(lookupAppLocalizations(code)->localeName(), code);
        EXPECT_EQ(isRtl(code), code == "ar" || code == "fa") << code.toStdString();
    }
    EXPECT_TRUE(isRtl("fa_IR"));
    // Hebrew is written right to left, but it has no catalogue here, and the expected answer is
    // false.
    EXPECT_FALSE(isRtl("he"));
    EXPECT_EQ(canonicalLanguageCode("iw_IL"), "he");
    EXPECT_EQ(canonicalLanguageCode("ji"), "yi");
    EXPECT_EQ(canonicalLanguageCode("jw"), "jv");
}

TEST(AppLocalizationsScope, OfReturnsTheInstalledCatalogue) {
    // The installed locale outlives a single test, so one left by an earlier test would keep the
    // next check from throwing.
    AppLocalizations::clearCurrentLocale();
    QWidget view;
    EXPECT_THROW(AppLocalizations::of(&view), MissingLocalizationsError);

    AppLocalizations::setCurrentLocale("ja");
    const AppLocalizations &ja = AppLocalizations::of(&view);
    EXPECT_EQ(ja.localeName(), "ja");
    // A refused language leaves the installed one in place.
    EXPECT_THROW(AppLocalizations::setCurrentLocale("pt"), UnsupportedLocaleError);
    EXPECT_EQ(AppLocalizations::of(&view).localeName(), "ja");
    // A reference taken before a change stays usable afterwards.
    AppLocalizations::setCurrentLocale("en");
    // The Japanese text names the total before the round, so the arguments 2 and 4 appear in
    // reverse order. Getting Japanese here, after the switch to English, shows that the old
    // reference still reads its own catalogue.
    EXPECT_EQ(ja.focusRoundOf(2, 4), QString::fromUtf8("4回中2回目"));
    EXPECT_EQ(AppLocalizations::of(nullptr).focusRoundOf(2, 4), "Round 2 of 4");
    AppLocalizations::clearCurrentLocale();
}

TEST(AppLocalizationsPlural, FollowsTheLanguageRulesWithExactCountsFirst) {
    const auto all = forms({"zero", "one", "two", "few", "many"});
    const auto noZeroNoTwo = forms({"one", "few", "many"});
    const auto oneOther = forms({"one"});
    const auto twoOnly = forms({"one", "two"});
    // Each row expects the label of the form chosen. Russian 112 is many because its last two
    // digits are 12, though 22 is few; Arabic 103 is few through its last two digits, 03, and 100
    // is other. A missing form is replaced from those present: Arabic 2 without a two form takes
    // few if the text has it, else other.
    const struct {
        const char *lang;
        const l10n::PluralForms *forms;
        int count;
        const char *form;
    } cases[] = {
        // Russian: one / few / many by the last digits.
        {"ru", &noZeroNoTwo, 1, "one"},
        {"ru", &noZeroNoTwo, 2, "few"},
        {"ru", &noZeroNoTwo, 5, "many"},
        {"ru", &noZeroNoTwo, 11, "many"},
        {"ru", &noZeroNoTwo, 21, "one"},
        {"ru", &noZeroNoTwo, 22, "few"},
        {"ru", &noZeroNoTwo, 25, "many"},
        {"ru", &noZeroNoTwo, 0, "many"},
        {"ru", &noZeroNoTwo, 112, "many"},
        {"ru", &all, 0, "zero"},
        // Arabic: all six, and the fallbacks of a text that lacks some.
        {"ar", &all, 0, "zero"},
        {"ar", &oneOther, 0, "other"},
        {"ar", &all, 1, "one"},
        {"ar", &all, 2, "two"},
        {"ar", &all, 3, "few"},
        {"ar", &all, 103, "few"},
        {"ar", &all, 11, "many"},
        {"ar", &all, 99, "many"},
        {"ar", &all, 100, "other"},
        {"ar", &noZeroNoTwo, 2, "few"},
        {"ar", &oneOther, 2, "other"},
        {"ar", &oneOther, 11, "other"},
        {"ar", &twoOnly, 3, "other"},
        // French and Persian put 0 in one; English does not.
        {"fr", &oneOther, 0, "one"},
        {"fr", &oneOther, 1, "one"},
        {"fr", &oneOther, 2, "other"},
        {"fr", &all, 1000000, "many"},
        {"fr", &oneOther, 1000000, "other"},
        {"fa", &oneOther, 0, "one"},
        {"fa", &oneOther, 1, "one"},
        {"fa", &oneOther, 2, "other"},
        {"en", &oneOther, 0, "other"},
        {"en", &all, 0, "zero"},
        // Japanese: other for every count, but exact 0/1/2 forms win.
        {"ja", &oneOther, 1, "one"},
        {"ja", &oneOther, 5, "other"},
        {"ja", &all, 0, "zero"},
        {"ja", &all, 2, "two"},
        {"ja", &all, 21, "other"},
    };
    for (const auto &c : cases) {
        // The labels are C strings, so this compares their text; EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(l10n::choosePluralForm(*c.forms, c.count, QString::fromLatin1(c.lang)), c.form)
            << c.lang << " " << c.count;
    }
    // The category comes from the language rule alone, with no forms to look at. Russian 0 is
    // therefore many here, while the table above gets zero for it once a text has that form.
    EXPECT_EQ(l10n::pluralCategory(0, "ru"), "many");
    EXPECT_EQ(l10n::pluralCategory(1000000, "es"), "many");
}

TEST(AppLocalizationsTexts, BuildsTextsFromArguments) {
    const auto en = lookupAppLocalizations("en");
    EXPECT_EQ(en->focusSettingsTitle(), "Focus settings");
    EXPECT_EQ(en->focusRoundOf(2, 4), "Round 2 of 4");
    // Numbers are written plainly, with a minus sign and no grouping separators.
    EXPECT_EQ(en->focusRoundOf(-3, 1234567), "Round -3 of 1234567");
    // An argument that looks like a placeholder must come out as it went in, not be filled in
    // again.
    EXPECT_EQ(en->focusStartedOn("{count}"), QString::fromUtf8("Focusing on “{count}”"));
    EXPECT_EQ(en->focusStartOverBody("Reading", QVariant(42)),
              "\"Reading\" is running. Start it over for \"42\"? The time so far is kept.");
    EXPECT_EQ(en->goalCardsPerDay(1), "1 card a day");
    EXPECT_EQ(en->goalCardsPerDay(0), "0 cards a day");
    EXPECT_EQ(en->goalCardsPerDay(1000), "1000 cards a day");
    // This text has its own wording for zero, unlike goalCardsPerDay, where 0 takes the ordinary
    // plural.
    EXPECT_EQ(en->todoDoneToday(0), "Nothing done yet today");
    EXPECT_EQ(en->todoDoneToday(2), "2 done today");
    EXPECT_EQ(en->todoRepeatSummary(3, "May 4"), "3 tasks, until May 4");
    EXPECT_EQ(en->boxDeleteConfirm(""), "Are you sure you want to delete\n\"\"?");
    EXPECT_EQ(en->focusBreakDoneLine06(), "Nice break. Don't make it a career.");
    // Whole numbers stay ASCII in the right-to-left languages too.
    const QString fa = lookupAppLocalizations("fa")->fileAiLongFile(3, 2);
    EXPECT_TRUE(fa.contains(QLatin1Char('3')) && fa.contains(QLatin1Char('2'))) << fa.toStdString();
    // These are the Persian digits three and two. Catalogue texts don't convert digits;
    // localDigits does that as a separate step.
    EXPECT_FALSE(fa.contains(QChar(0x06F3)) || fa.contains(QChar(0x06F2))) << fa.toStdString();
}

TEST(AppLocalizationsTexts, UntranslatedTextsShowEnglish) {
    const auto en = lookupAppLocalizations("en");
    EXPECT_FALSE(en->isTranslated("noSuchKey"));
    // Look for a text a language still lacks; once every language is complete
    // the stand-in has nothing left to show.
    for (const QString &code : supportedLanguageCodes()) {
        const auto catalogue = lookupAppLocalizations(code);
        for (const QString &key : AppLocalizations::keyNames()) {
            if (catalogue->isTranslated(key)) continue;
            EXPECT_EQ(catalogue->byName(key, {QStringLiteral("0"), QStringLiteral("0")}),
                      en->byName(key, {QStringLiteral("0"), QStringLiteral("0")}))
                << code.toStdString() << " " << key.toStdString();
            // One missing text is enough. Returning leaves both loops, so the skip below is
            // reached only when no language lacks a key.
            return;
        }
    }
    GTEST_SKIP() << "every language is fully translated";
}

TEST(AppLocalizationsTexts, LocalDigitsOnlyForPersian) {
    // Only the digits change; the colon, the dot and the spaces stay.
    EXPECT_EQ(localDigits("12:05 · 3", "fa"), QString::fromUtf8("۱۲:۰۵ · ۳"));
    for (const char *code : {"ar", "en", "no", "ja", "zz"})
        EXPECT_EQ(localDigits("12:05", QString::fromLatin1(code)), "12:05") << code;
}

// The name stays in Latin letters except in Persian, which writes it in its
// own script.
TEST(AppLocalizationsTexts, AppNameIsLatinButInPersianScript) {
    for (const QString &code : supportedLanguageCodes()) {
        const QString name = lookupAppLocalizations(code)->appName();
        if (code != QLatin1String("fa")) {
            EXPECT_EQ(name, QStringLiteral("Quillory")) << code.toStdString();
            continue;
        }
        ASSERT_FALSE(name.isEmpty());
        for (const QChar c : name) {
            // Spaces and joiners belong to no single script, so only letters are held to the
            // Arabic one.
            if (!c.isLetter()) continue;
            EXPECT_EQ(c.script(), QChar::Script_Arabic) << name.toStdString();
        }
    }
}

TEST(AppLocalizationsTexts, EveryKeyAnswersInEveryLanguage) {
    const QStringList keys = AppLocalizations::keyNames();
    // Guards the loops below, which would pass without checking anything if the key list came back
    // empty.
    ASSERT_GT(keys.size(), 1300);
    for (const QString &code : supportedLanguageCodes()) {
        const auto catalogue = lookupAppLocalizations(code);
        // Every key gets three arguments, whatever number its text uses, so surplus ones must be
        // tolerated.
        for (const QString &key : keys)
            ASSERT_FALSE(catalogue->byName(key, {"1", "2", "3"}).isEmpty())
                << code.toStdString() << " " << key.toStdString();
    }
    // An unknown key gives a null string, which is stricter than an empty one: isNull() is false
    // for "".
    EXPECT_TRUE(lookupAppLocalizations("en")->byName("noSuchKey").isNull());
}

// The texts quoted for other languages, built with the quoted arguments.
TEST(AppLocalizationsTexts, QuotedForeignTextsComeOutAsQuoted) {
    QFile file(QString::fromUtf8(quillory::test::sourceDir()) + QStringLiteral("/tests/app/l10n/quoted_texts.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    // Malformed JSON also ends up here, since it parses to a null document whose array is empty.
    ASSERT_FALSE(entries.isEmpty());
    int built = 0;
    for (const auto &v : entries) {
        const QJsonObject e = v.toObject();
        const auto catalogue = lookupAppLocalizations(e["lang"].toString());
        const QString key = e["key"].toString();
        // Checked apart from the text, because byName falls back to English for a missing
        // translation.
        EXPECT_TRUE(catalogue->isTranslated(key)) << e["lang"].toString().toStdString() << " " << key.toStdString();
        // An entry without arguments is checked only for being translated.
        if (!e.contains("args")) continue;
        QStringList args;
        // toString() gives an empty string for a JSON number, so arguments in the file must be
        // quoted: "21", not 21.
        for (const auto &a : e["args"].toArray()) args << a.toString();
        EXPECT_EQ(catalogue->byName(key, args), e["result"].toString())
            << e["lang"].toString().toStdString() << " " << key.toStdString();
        ++built;
    }
    EXPECT_GT(built, 0);
    // The same through the typed accessors.
    EXPECT_EQ(lookupAppLocalizations("ru")->todoDoneToday(21), QString::fromUtf8("Сегодня выполнена 21 задача"));
    EXPECT_EQ(lookupAppLocalizations("ru")->focusStarsEarned(3), QString::fromUtf8("Получено 3 звезды"));
    // The Arabic form for two says "two cards" in the noun itself, so no digit appears.
    EXPECT_EQ(lookupAppLocalizations("ar")->goalCardsPerDay(2), QString::fromUtf8("بطاقتان يوميًا"));
    EXPECT_EQ(lookupAppLocalizations("de")->focusRoundOf(1, 4), "Runde 1 von 4");
}

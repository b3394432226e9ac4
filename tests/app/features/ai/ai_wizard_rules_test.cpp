// The wizard's fixed rules: caps and slider, step checks, focus groups and
// their labels, language codes and the card languages' order.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "features/ai/wizard_rules/wizard_rules.h"
#include "features/common/subjects.data.h"

namespace quillory::test {
namespace {

// Checks the wizard's fixed rules through static functions, mostly with tables of inputs and
// expected results; no test needs a window, a clock or a state left by another. Subjects lead to
// caps and focus groups, focus ids lead to icons and labels, and language names lead to codes.
// Several tests also walk the full subject or translation tables, so a new entry without its
// group, label, translation or picture fails here. Subject names are matched whole for the caps,
// where "Computer Science" gets the default 100, but by the words they contain for the focus
// groups.
TEST(AiWizardRules, CapsAndTheSliderBySubject) {
    struct Case {
        const char *subject;
        int cap;
        // Matches steps of five cards from 5 up to the cap, cap / 5 - 1: 250 gives 49, 40 gives 7
        // and 100 gives 19.
        int divisions;
        bool language;
    } cases[] = {
        {"english", 250, 49, true},  {"Norsk", 250, 49, true},
        {"math", 40, 7, false},      {"Computer", 40, 7, false},
        {"biology", 100, 19, false}, {"", 100, 19, false},
        {"ریاضی", 100, 19, false},   {"Computer Science", 100, 19, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AiCardLimits::capFor(QString::fromUtf8(c.subject)), c.cap) << c.subject;
        EXPECT_EQ(AiCardLimits::sliderDivisions(QString::fromUtf8(c.subject)), c.divisions) << c.subject;
        EXPECT_EQ(AiCardLimits::isLanguage(QString::fromUtf8(c.subject)), c.language) << c.subject;
    }
}

TEST(AiWizardRules, EachStepsCheck) {
    // Only a path; the test creates no such file.
    const std::optional<QString> file = QStringLiteral("/tmp/a.pdf");
    struct Case {
        int step;
        const char *type;
        // Text of nothing but spaces and line breaks counts as empty, and an upload does not make
        // up for it when the type is text.
        const char *text;
        std::optional<QString> upload;
        const char *language;
        int count;
        // Each step looks at its own input only: step 4 passes with no file, no language and a
        // count of 0, while 5 and -1 fail with everything filled in, being outside the steps.
        bool ok;
    } cases[] = {
        {0, "", "", {}, "english", 10, false},
        {0, "pdf", "", {}, "english", 10, true},
        {1, "text", "  \n ", file, "english", 10, false},
        {1, "text", " x ", {}, "english", 10, true},
        {1, "image", "", {}, "english", 10, false},
        {1, "pdf", "", file, "english", 10, true},
        {2, "pdf", "", file, "", 10, false},
        {2, "pdf", "", file, "english", 10, true},
        {3, "pdf", "", file, "english", 0, false},
        {3, "pdf", "", file, "english", 40, true},
        {3, "pdf", "", file, "english", 41, false},
        {4, "pdf", "", {}, "", 0, true},
        {5, "pdf", "", file, "english", 10, false},
        {-1, "pdf", "", file, "english", 10, false},
    };
    // The last argument is the card cap, so with 40 a count of 40 passes and 41 does not; 0 fails
    // as well.
    for (const Case &c : cases)
        EXPECT_EQ(StepValidationUtils::canProceedToNext(c.step, c.type, c.text, c.upload, c.language, c.count, 40),
                  c.ok)
            << c.step << " " << c.type << " " << c.count;
}

TEST(AiWizardRules, FocusGroupsByOrderedWords) {
    // Compares ids alone, so a changed label does not disturb the grouping checks.
    const auto ids = [](const char *subject) {
        QStringList out;
        for (const FocusOption &o : AIOptionsService::getTopicSpecificOptions(QString::fromUtf8(subject), "en"))
            out << o.id();
        return out;
    };
    // The group for an empty subject and for one that matches no word.
    const QStringList defaults = {"detailed", "concepts", "examples", "questions"};
    EXPECT_EQ(ids(""), defaults);
    EXPECT_EQ(ids("languages"), defaults) << "the one subject id of no group";
    EXPECT_EQ(ids("knitting"), defaults);
    EXPECT_EQ(ids("astrophysics"), ids("physics")) << "physics comes before astronomy";
    EXPECT_EQ(ids("art history"), ids("art"));
    // Two groups could claim this subject; the one tried first wins, so reordering the groups
    // changes results like this.
    EXPECT_EQ(ids("english literature"), ids("literature"));
    EXPECT_EQ(ids("ریاضی"), ids("math"));
    EXPECT_EQ(ids("german"), QStringList({"articles", "verbs", "grammar", "vocabulary"}));
    EXPECT_EQ(ids("Japanese"), QStringList({"characters", "tones", "radicals", "culture"}));
    EXPECT_EQ(ids("management"), QStringList({"strategies", "analysis", "consumer", "campaigns"}));
    // Every subject id: four options, each labelled.
    for (const Subject &s : SubjectsData::all()) {
        const QString subject = s.id;
        const auto options = AIOptionsService::getTopicSpecificOptions(subject, "en");
        ASSERT_EQ(options.size(), 4) << subject.toStdString();
        for (const FocusOption &o : options) EXPECT_FALSE(o.label().isEmpty()) << subject.toStdString();
        // A subject added without a group of its own would silently get the defaults, and this
        // check catches it.
        if (subject != QLatin1String("languages"))
            EXPECT_NE(ids(subject.toUtf8().constData()), defaults) << subject.toStdString();
    }
}

TEST(AiWizardRules, LabelsFollowTheCardLanguage) {
    // The label of option `n` for a subject and a card language.
    const auto label = [](const char *subject, const char *cardLanguage, int n) -> QString {
        // An index past the end gives an empty map and so an empty label, which fails the
        // comparison instead of crashing.
        const QList<QVariantMap> options =
            NavigationUtils::getTopicSpecificOptions(QString::fromUtf8(subject), QString::fromUtf8(cardLanguage));
        return options.value(n).value(QStringLiteral("label")).toString();
    };
    EXPECT_EQ(label("electronic", "english", 0), "Circuits and Schematics");
    EXPECT_EQ(label("electronic", "german", 3), "Beispiele und Reparatur");
    EXPECT_EQ(label("electronic", "persian", 3), QString::fromUtf8("حل تمرینات و سوالات"));
    // The escapes are zero-width non-joiners, invisible in most editors; the label must contain
    // them to compare equal.
    EXPECT_EQ(label("law", "arabic", 2), QString::fromUtf8("رویه\u200cها و آیین\u200cدادرسی"))
        << "Arabic cards take the Persian table";
    const QList<FocusOption> politics = AIOptionsService::getTopicSpecificOptions("politics", "en");
    EXPECT_EQ(politics.front(), FocusOption("systems", "Political Systems"));
    EXPECT_EQ(label("", "german", 0), QString::fromUtf8("Detaillierte Erklärungen"));
    // A card language without a table of its own falls back to the English labels.
    EXPECT_EQ(label("", "french", 0), "Detailed Explanations");
    // The map sorts its keys, so this proves that each option holds exactly these two, not the
    // order they were added in.
    EXPECT_EQ(NavigationUtils::getTopicSpecificOptions("", "persian").front().keys(), QStringList({"id", "label"}));
}

TEST(AiWizardRules, EveryLabelKeyIsWrittenInGermanAndPersian) {
    const QMap<QString, QString> &en = AIOptionsService::translations("en");
    const QMap<QString, QString> &de = AIOptionsService::translations("de");
    const QMap<QString, QString> &fa = AIOptionsService::translations("fa");
    // Keys come out sorted, so equal lists mean none missing and none extra. The loop below cannot
    // show a missing key: its lookup gives an empty string, which differs from the English and has
    // no Latin letters.
    EXPECT_EQ(de.keys(), en.keys());
    EXPECT_EQ(fa.keys(), en.keys());
    EXPECT_EQ(de["lang"], "de");
    EXPECT_EQ(fa["lang"], "fa");
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const QString &key : en.keys()) {
        // This entry holds the language code itself, which is written in Latin letters even in the
        // Persian table.
        if (key == QLatin1String("lang")) continue;
        EXPECT_NE(de[key], en[key]) << key.toStdString() << " is left in English";
        EXPECT_FALSE(fa[key].contains(latin)) << key.toStdString() << ": " << fa[key].toStdString();
    }
    EXPECT_EQ(de["codes"], "Gesetze und Vorschriften");
    EXPECT_EQ(fa["texts"], QString::fromUtf8("متون مقدس و احادیث"));
}

TEST(AiWizardRules, FocusIconsByIdOnTheProjectsPictures) {
    struct Case {
        const char *id;
        const char *icon;
    } cases[] = {{"formulas", "functions"},
                 {"systems", "hub"},
                 {"idioms", "format_quote"},
                 {"lab_methods", "biotech"},
                 {"systems_politics", "category"},
                 {"detailed", "category"},
                 {"", "category"}};
    // Ids match whole: "systems" has its own icon, while "systems_politics" falls back to
    // "category" like an empty or unknown id.
    for (const Case &c : cases) EXPECT_EQ(FocusIconUtils::getIconForFocus(c.id), c.icon) << c.id;
    // Every id of every group, and the tiles' own icons, have a picture.
    QStringList names = {"category", "dashboard"};
    // Collects the icon of each option that a subject can offer; repeats in the list do no harm.
    for (const Subject &s : SubjectsData::all())
        for (const FocusOption &o : AIOptionsService::getTopicSpecificOptions(s.id, "en"))
            names << FocusIconUtils::getIconForFocus(o.id());
    for (const QString &name : names) EXPECT_TRUE(QFile::exists(FocusIconUtils::assetFor(name))) << name.toStdString();
}

TEST(AiWizardRules, LanguageCodesAndTheCardLanguagesOrder) {
    struct Case {
        const char *in;
        const char *code;
    } cases[] = {{"persian", "fa"}, {"fa", "fa"},     {"german", "de"}, {"greek", "el"}, {"norsk", "no"},
                 {"English", "en"}, {"German", "en"}, {"", "en"},       {"xx", "en"}};
    // Full names match in lower case only: "german" gives de, but "German" falls back to en.
    // "English" gives en either way.
    for (const Case &c : cases) EXPECT_EQ(LanguageUtils::convertLanguageCode(c.in), c.code) << c.in;

    const auto values = [](const QString &ui) {
        QStringList out;
        for (const QVariantMap &m : AiProcessorConstants::getSortedLanguages(ui)) out << m["value"].toString();
        return out;
    };
    const QStringList own = values("en");
    // Stops here on a wrong size, before the first element is read.
    ASSERT_EQ(own.size(), 16);
    EXPECT_EQ(own.front(), "english");
    EXPECT_EQ(values("xx"), own);
    QStringList persian = own;
    // Builds the expected order by moving one entry to the front. Comparing whole lists also shows
    // that no language was lost or doubled.
    persian.move(persian.indexOf("persian"), 0);
    EXPECT_EQ(values("fa"), persian) << "the rest keep their order";
    // The table's codes are in capitals, unlike the lower-case "fa" that the conversion returns.
    EXPECT_EQ(AiProcessorConstants::languages()[11]["code"], "FA");
}

}  // namespace
}  // namespace quillory::test

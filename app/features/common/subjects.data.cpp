/*
 * Holds a fixed table of subjects and answers lookups by id and by category. Each row ties an id
 * and a category key to a member function of SharedTexts, so the table is built once while a title
 * is worded only when asked for. Unknown ids and categories are no errors: the label functions
 * hand the text back, and the category filter gives an empty list.
 */
#include "features/common/subjects.data.h"

#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"

namespace quillory {

namespace {

// Built on the first call and shared afterwards. The row order is the order of all() and
// inCategory() and sets the positions from indexOf(), so a row inserted in the middle moves those
// after it. Ids have to be unique, since the lookup stops at the first match.
const QList<Subject> &table() {
    static const QList<Subject> subjects = {
        {"english", "Languages", &SharedTexts::libraryLangEnglish},
        {"french", "Languages", &SharedTexts::libraryLangFrench},
        {"german", "Languages", &SharedTexts::libraryLangGerman},
        {"chinese", "Languages", &SharedTexts::subjectsChinese},
        {"spanish", "Languages", &SharedTexts::libraryLangSpanish},
        {"arabic", "Languages", &SharedTexts::subjectsArabic},
        {"japanese", "Languages", &SharedTexts::subjectsJapanese},
        {"russian", "Languages", &SharedTexts::subjectsRussian},
        {"italian", "Languages", &SharedTexts::subjectsItalian},
        {"turkish", "Languages", &SharedTexts::subjectsTurkish},
        {"dutch", "Languages", &SharedTexts::subjectsDutch},
        {"swedish", "Languages", &SharedTexts::subjectsSwedish},
        {"greek", "Languages", &SharedTexts::subjectsGreek},
        {"korean", "Languages", &SharedTexts::subjectsKorean},
        {"elvish", "Languages", &SharedTexts::subjectsElvish},
        {"norsk", "Languages", &SharedTexts::subjectsNorwegian},
        {"law", "SocialScience", &SharedTexts::subjectsLaw},
        {"politics", "SocialScience", &SharedTexts::subjectsPolitics},
        {"philosophy", "SocialScience", &SharedTexts::subjectsPhilosophy},
        {"religion", "SocialScience", &SharedTexts::subjectsReligion},
        {"psychology", "SocialScience", &SharedTexts::subjectsPsychology},
        {"sociology", "SocialScience", &SharedTexts::subjectsSociology},
        {"math", "Science", &SharedTexts::subjectsMath},
        {"physics", "Science", &SharedTexts::subjectsPhysics},
        {"chemistry", "Science", &SharedTexts::subjectsChemistry},
        {"biology", "Science", &SharedTexts::subjectsBiology},
        {"astronomy", "Science", &SharedTexts::subjectsAstronomy},
        {"computer", "Science", &SharedTexts::subjectsComputer},
        {"engineering", "Science", &SharedTexts::subjectsTech},
        {"electronic", "Science", &SharedTexts::subjectsElectronics},
        {"medicine", "Health", &SharedTexts::subjectsMedicine},
        {"fitness", "Health", &SharedTexts::subjectsFitness},
        {"economics", "SocialScience", &SharedTexts::subjectsEconomics},
        {"management", "SocialScience", &SharedTexts::subjectsManagement},
        {"environment", "SocialScience", &SharedTexts::subjectsEco},
        {"geography", "SocialScience", &SharedTexts::subjectsGeography},
        {"history", "SocialScience", &SharedTexts::subjectsHistory},
        {"languages", "Languages", &SharedTexts::subjectsLinguistics},
        {"literature", "SocialScience", &SharedTexts::subjectsLiterature},
        {"art", "Arts", &SharedTexts::categoryArts},
        {"design", "Arts", &SharedTexts::subjectsDesign},
        {"film", "Arts", &SharedTexts::subjectsCinema},
        {"music", "Arts", &SharedTexts::subjectsMusic},
        {"culinary", "Arts", &SharedTexts::subjectsCulinary},
    };
    return subjects;
}

}  // namespace

const QList<Subject> &SubjectsData::all() {
    return table();
}

// The keys are compared exactly and have to agree with the table and with categoryLabel(). A key
// added here alone would select no subjects and show its raw text as its label.
const QStringList &SubjectsData::categoryKeys() {
    static const QStringList keys = {QStringLiteral("All"),     QStringLiteral("Languages"),
                                     QStringLiteral("Science"), QStringLiteral("SocialScience"),
                                     QStringLiteral("Arts"),    QStringLiteral("Health")};
    return keys;
}

// A linear search that respects case: "law" gives 16, "Law" gives -1. Case also keeps the subject
// "languages" apart from the category "Languages".
int SubjectsData::indexOf(const QString &id) {
    const QList<Subject> &subjects = table();
    for (int i = 0; i < subjects.size(); ++i)
        if (subjects[i].id == id) return i;
    return -1;
}

QString SubjectsData::getLocalizedTitle(const QString &id) {
    const int i = indexOf(id);
    if (i < 0) return id;
    // `title` is a pointer to a member function and needs an object to run on; fetching the texts
    // on each call lets the title follow a change of language.
    return (SharedTexts::texts().*table()[i].title)();
}

QList<Subject> SubjectsData::inCategory(const QString &category) {
    // No row has "All" as its category, so the filter below would return nothing for it. "Arts",
    // in contrast, gives art, design, film, music and culinary.
    if (category == QLatin1String("All")) return table();
    QList<Subject> result;
    for (const Subject &s : table())
        if (s.category == category) result.append(s);
    return result;
}

QString SubjectsData::categoryLabel(const QString &category) {
    const SharedTexts &l = SharedTexts::texts();
    if (category == QLatin1String("All")) return l.categoryAll();
    if (category == QLatin1String("Languages")) return l.categoryLanguages();
    if (category == QLatin1String("Science")) return l.categoryScience();
    if (category == QLatin1String("SocialScience")) return l.categorySocialScience();
    if (category == QLatin1String("Arts")) return l.categoryArts();
    if (category == QLatin1String("Health")) return l.categoryHealth();
    return category;
}

// Takes subject ids where categoryLabel() takes category keys: "math" gives that subject's title,
// but "Science" is no id and comes back as it is. "Archive" and "All" are no ids either, so they
// are handled before the lookup, which would return them untranslated.
QString SubjectsData::deckCategoryLabel(const QString &category) {
    if (category == QLatin1String("Archive")) return SharedTexts::texts().homeArchive();
    if (category == QLatin1String("All")) return SharedTexts::texts().categoryAll();
    return getLocalizedTitle(category);
}

}  // namespace quillory

#include "features/common/subjects.data.h"

#include "l10n/app_localizations.h"
#include "l10n/current_text.h"

namespace quillory {

namespace {

const QList<Subject> &table() {
    static const QList<Subject> subjects = {
        {"english", "Languages", &AppLocalizations::libraryLangEnglish},
        {"french", "Languages", &AppLocalizations::libraryLangFrench},
        {"german", "Languages", &AppLocalizations::libraryLangGerman},
        {"chinese", "Languages", &AppLocalizations::subjectsChinese},
        {"spanish", "Languages", &AppLocalizations::libraryLangSpanish},
        {"arabic", "Languages", &AppLocalizations::subjectsArabic},
        {"japanese", "Languages", &AppLocalizations::subjectsJapanese},
        {"russian", "Languages", &AppLocalizations::subjectsRussian},
        {"italian", "Languages", &AppLocalizations::subjectsItalian},
        {"turkish", "Languages", &AppLocalizations::subjectsTurkish},
        {"dutch", "Languages", &AppLocalizations::subjectsDutch},
        {"swedish", "Languages", &AppLocalizations::subjectsSwedish},
        {"greek", "Languages", &AppLocalizations::subjectsGreek},
        {"korean", "Languages", &AppLocalizations::subjectsKorean},
        {"elvish", "Languages", &AppLocalizations::subjectsElvish},
        {"norsk", "Languages", &AppLocalizations::subjectsNorwegian},
        {"law", "SocialScience", &AppLocalizations::subjectsLaw},
        {"politics", "SocialScience", &AppLocalizations::subjectsPolitics},
        {"philosophy", "SocialScience", &AppLocalizations::subjectsPhilosophy},
        {"religion", "SocialScience", &AppLocalizations::subjectsReligion},
        {"psychology", "SocialScience", &AppLocalizations::subjectsPsychology},
        {"sociology", "SocialScience", &AppLocalizations::subjectsSociology},
        {"math", "Science", &AppLocalizations::subjectsMath},
        {"physics", "Science", &AppLocalizations::subjectsPhysics},
        {"chemistry", "Science", &AppLocalizations::subjectsChemistry},
        {"biology", "Science", &AppLocalizations::subjectsBiology},
        {"astronomy", "Science", &AppLocalizations::subjectsAstronomy},
        {"computer", "Science", &AppLocalizations::subjectsComputer},
        {"engineering", "Science", &AppLocalizations::subjectsTech},
        {"electronic", "Science", &AppLocalizations::subjectsElectronics},
        {"medicine", "Health", &AppLocalizations::subjectsMedicine},
        {"fitness", "Health", &AppLocalizations::subjectsFitness},
        {"economics", "SocialScience", &AppLocalizations::subjectsEconomics},
        {"management", "SocialScience", &AppLocalizations::subjectsManagement},
        {"environment", "SocialScience", &AppLocalizations::subjectsEco},
        {"geography", "SocialScience", &AppLocalizations::subjectsGeography},
        {"history", "SocialScience", &AppLocalizations::subjectsHistory},
        {"languages", "Languages", &AppLocalizations::subjectsLinguistics},
        {"literature", "SocialScience", &AppLocalizations::subjectsLiterature},
        {"art", "Arts", &AppLocalizations::categoryArts},
        {"design", "Arts", &AppLocalizations::subjectsDesign},
        {"film", "Arts", &AppLocalizations::subjectsCinema},
        {"music", "Arts", &AppLocalizations::subjectsMusic},
        {"culinary", "Arts", &AppLocalizations::subjectsCulinary},
    };
    return subjects;
}

}  // namespace

const QList<Subject> &SubjectsData::all() {
    return table();
}

const QStringList &SubjectsData::categoryKeys() {
    static const QStringList keys = {QStringLiteral("All"),     QStringLiteral("Languages"),
                                     QStringLiteral("Science"), QStringLiteral("SocialScience"),
                                     QStringLiteral("Arts"),    QStringLiteral("Health")};
    return keys;
}

int SubjectsData::indexOf(const QString &id) {
    const QList<Subject> &subjects = table();
    for (int i = 0; i < subjects.size(); ++i)
        if (subjects[i].id == id) return i;
    return -1;
}

QString SubjectsData::getLocalizedTitle(const QString &id) {
    const int i = indexOf(id);
    if (i < 0) return id;
    return (deckTexts().*table()[i].title)();
}

QList<Subject> SubjectsData::inCategory(const QString &category) {
    if (category == QLatin1String("All")) return table();
    QList<Subject> result;
    for (const Subject &s : table())
        if (s.category == category) result.append(s);
    return result;
}

QString SubjectsData::categoryLabel(const QString &category) {
    const AppLocalizations &l = deckTexts();
    if (category == QLatin1String("All")) return l.categoryAll();
    if (category == QLatin1String("Languages")) return l.categoryLanguages();
    if (category == QLatin1String("Science")) return l.categoryScience();
    if (category == QLatin1String("SocialScience")) return l.categorySocialScience();
    if (category == QLatin1String("Arts")) return l.categoryArts();
    if (category == QLatin1String("Health")) return l.categoryHealth();
    return category;
}

QString SubjectsData::deckCategoryLabel(const QString &category) {
    if (category == QLatin1String("Archive")) return deckTexts().homeArchive();
    if (category == QLatin1String("All")) return deckTexts().categoryAll();
    return getLocalizedTitle(category);
}

}  // namespace quillory

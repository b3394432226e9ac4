/*
 * Answers the wizard's questions from constant tables: how many cards a subject may have, whether
 * a step may be left, which focus options a subject offers, and which icon or language entry
 * belongs to a value. A subject is matched in two ways: the card limits compare the whole
 * cleaned-up name, while the focus options look for a known word anywhere inside it. For the
 * options, the card language first becomes a two-letter code, the code picks a label map, and the
 * subject picks the group whose keys are looked up there. The functions keep no state beyond their
 * tables, which are built on first use, so call order does not matter.
 */
#include "features/ai/wizard_rules/wizard_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace quillory {

namespace {

// Reduces a subject to a comparable id made of lower-case Latin letters and digits, so "Math", "
// math " and "MATH!" all become "math". A name written wholly in another script becomes empty and
// so matches none of the exact lists below. Inner blanks vanish too: "Computer Science" becomes
// "computerscience", which is a different id from "computer".
QString normalised(const QString &subject) {
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    // Lower-casing has to come first. The pattern spares only a to z and digits, so stripping
    // first would cut the capitals away and turn "Math" into "ath".
    return subject.toLower().remove(other);
}

// The subjects that count as languages for the card limits, shared by capFor and isLanguage so
// that the two cannot disagree. Entries must be written as normalised() would leave them, in lower
// case without blanks or signs, or they could never be found.
const QStringList &languageSubjects() {
    static const QStringList ids = {"english",  "french",  "german",  "chinese", "spanish", "arabic",
                                    "japanese", "russian", "italian", "turkish", "dutch",   "swedish",
                                    "greek",    "korean",  "elvish",  "norsk"};
    return ids;
}

// One focus choice as the table stores it. The id is what the choice is known by and may recur in
// several groups; the key names the label in the translation maps. They are kept apart because the
// same id needs different wording by subject: "concepts" is "Fundamental Concepts" for physics but
// "Programming Concepts" for computing.
struct Option {
    const char *id;
    // Must exist in every map of translations(). A key that is absent there gives an empty label,
    // not an error.
    const char *key;
};
// A set of subject words and the options they lead to. One matching word is enough to choose the
// group.
struct Group {
    // Compared with a lower-cased subject, so Latin words have to be in lower case here. They
    // match as parts of the subject, which lets a stem like "psych" also catch "psychiatry".
    QStringList words;
    QList<Option> options;
};

// The three language groups' words, an English subject word and its Persian
// name each.
const QStringList kWithArticles = {"german",  "آلمانی",    "french", "فرانسوی", "spanish", "اسپانیایی",
                                   "italian", "ایتالیایی", "dutch",  "هلندی",   "swedish", "سوئدی",
                                   "norsk",   "نروژی",     "elvish", "الفی"};
// Kept apart from the languages above because this group offers pronunciation and idioms where the
// other offers articles and verbs; grammar and vocabulary are common to both.
const QStringList kWithoutArticles = {"english", "انگلیسی", "turkish", "ترکی",    "arabic",
                                      "عربی",    "greek",   "یونانی",  "russian", "روسی"};
// These subjects share a set of options of their own, from characters to culture, with neither
// grammar nor vocabulary among them.
const QStringList kAsian = {"chinese", "چینی", "japanese", "ژاپنی", "korean", "کره"};

// Tested in order; the first group whose word the subject contains wins.
const QList<Group> &groups() {
    // The order of the rows is part of the rule, since a subject may contain words of several
    // groups. "Art History" gets the Art options because that row stands before History,
    // "Astrophysics" gets those of Physics and not Astronomy, and "Environmental Engineering"
    // those of Engineering. Moving a row, or adding a short word to an early one, can change the
    // options of subjects that belong to later rows. The three language rows copy the word lists
    // above, so those must be initialised before the first call.
    static const QList<Group> table = {
        {{"math", "ریاضی"},
         {{"formulas", "formulas"},
          {"problems", "problems"},
          {"theory", "theory"},
          {"applications", "applications"}}},  // Mathematics
        {{"physics", "فیزیک"},
         {{"laws", "laws"},
          {"experiments", "experiments"},
          {"problems", "problems_physics"},
          {"concepts", "concepts"}}},  // Physics
        {{"chemistry", "شیمی"},
         {{"reactions", "reactions"},
          {"structures", "structures"},
          {"lab_methods", "lab_methods"},
          {"principles", "principles"}}},  // Chemistry
        {{"biology", "زیست"},
         {{"systems", "systems"},
          {"terminology", "terminology"},
          {"diagrams", "diagrams"},
          {"processes", "processes"}}},  // Biology
        {{"computer", "کامپیوتر", "programming", "برنامه"},
         {{"algorithms", "algorithms"},
          {"code_examples", "code_examples"},
          {"concepts", "concepts_cs"},
          {"debugging", "debugging"}}},  // Computing
        {{"electronic", "الکترونیک"},
         {{"circuits", "circuits"},
          {"components", "components"},
          {"formulas", "formulas_electronics"},
          {"examples", "examples"}}},  // Electronics
        {{"engineering", "مهندسی"},
         {{"design", "design"},
          {"calculations", "calculations"},
          {"principles", "principles_eng"},
          {"standards", "standards"}}},  // Engineering
        {{"medicine", "medical", "پزشکی"},
         {{"diseases", "diseases"},
          {"anatomy", "anatomy"},
          {"pharmacology", "pharmacology"},
          {"diagnosis", "diagnosis"}}},  // Medicine
        {{"psychology", "psych", "روانشناسی"},
         {{"theories", "theories"},
          {"disorders", "disorders"},
          {"therapy", "therapy"},
          {"research", "research"}}},  // Psychology
        {{"art", "هنر"},
         {{"techniques", "techniques"},
          {"history", "history"},
          {"analysis", "analysis"},
          {"practice", "practice"}}},  // Art
        {{"history", "تاریخ"},
         {{"events", "events"},
          {"figures", "figures"},
          {"causes_effects", "causes_effects"},
          {"timelines", "timelines"}}},  // History
        {{"economics", "اقتصاد"},
         {{"models", "models"},
          {"calculations", "calculations_econ"},
          {"policies", "policies"},
          {"markets", "markets"}}},  // Economics
        {{"literature", "ادبیات"},
         {{"authors", "authors"},
          {"analysis", "analysis_lit"},
          {"genres", "genres"},
          {"contexts", "contexts"}}},  // Literature
        {kWithArticles,
         {{"articles", "articled"},
          {"verbs", "verbs"},
          {"grammar", "grammar"},
          {"vocabulary", "vocabulary"}}},  // Language with articles
        {kWithoutArticles,
         {{"grammar", "grammar"},
          {"vocabulary", "vocabulary"},
          {"pronunciation", "pronunciation"},
          {"idioms", "idioms"}}},  // Language without articles
        {kAsian,
         {{"characters", "characters"},
          {"tones", "tones"},
          {"radicals", "radicals"},
          {"culture", "culture"}}},  // Asian language
        {{"law", "حقوق"},
         {{"codes", "codes"}, {"cases", "cases"}, {"procedures", "procedures"}, {"terms", "terms"}}},  // Law
        {{"religion", "دین", "مذهب"},
         {{"texts", "texts"},
          {"principles", "principles_religion"},
          {"history", "history_religion"},
          {"interpretations", "interpretations"}}},  // Religion
        {{"geography", "جغرافی"},
         {{"maps", "maps"},
          {"physical", "physical"},
          {"human", "human"},
          {"environmental", "environmental"}}},  // Geography
        {{"politics", "سیاس"},
         {{"systems", "systems_politics"},
          {"theories", "theories_politics"},
          {"institutions", "institutions"},
          {"events", "events_politics"}}},  // Politics
        {{"sociology", "جامعه"},
         {{"theories", "theories_sociology"},
          {"research_methods", "research_methods"},
          {"social_phenomena", "social_phenomena"},
          {"structures", "structures_social"}}},  // Sociology
        {{"philosophy", "فلسفه"},
         {{"philosophers", "philosophers"},
          {"arguments", "arguments"},
          {"schools", "schools"},
          {"concepts", "concepts_philosophy"}}},  // Philosophy
        {{"management", "بازاریابی"},
         {{"strategies", "strategies"},
          {"analysis", "analysis_market"},
          {"consumer", "consumer"},
          {"campaigns", "campaigns"}}},  // Marketing
        {{"film", "cinema", "فیلم", "سینما"},
         {{"directing", "directing"},
          {"cinematography", "cinematography"},
          {"analysis", "analysis_film"},
          {"history", "history_film"}}},  // Film
        {{"music", "موسیقی"},
         {{"theory", "theory_music"},
          {"instruments", "instruments"},
          {"composers", "composers"},
          {"genres", "genres_music"}}},  // Music
        {{"design", "طراحی"},
         {{"principles", "principles_design"},
          {"tools", "tools"},
          {"process", "process"},
          {"critique", "critique"}}},  // Design
        {{"environment", "محیط زیست"},
         {{"ecosystems", "ecosystems"},
          {"pollution", "pollution"},
          {"conservation", "conservation"},
          {"climate", "climate"}}},  // Environment
        {{"fitness", "sport", "ورزش", "تناسب"},
         {{"exercises", "exercises"},
          {"nutrition", "nutrition"},
          {"physiology", "physiology"},
          {"training", "training"}}},  // Fitness
        {{"culinary", "cooking", "آشپزی"},
         {{"recipes", "recipes"},
          {"techniques", "techniques_culinary"},
          {"ingredients", "ingredients"},
          {"equipment", "equipment"}}},  // Cooking
        {{"astronomy", "نجوم"},
         {{"celestial", "celestial"},
          {"physics", "physics_astro"},
          {"observation", "observation"},
          {"cosmology", "cosmology"}}},  // Astronomy
    };
    return table;
}

}  // namespace

// The largest number of cards for a subject: 250 for a language, 40 for the listed exact sciences
// and technical subjects, 100 for the rest. The whole normalised name has to match, so "Chemistry"
// gives 40 but "Organic Chemistry" gives 100, although getTopicSpecificOptions offers both the
// chemistry options. An empty subject, or one without Latin letters and digits, also gets 100.
int AiCardLimits::capFor(const QString &subject) {
    const QString id = normalised(subject);
    if (languageSubjects().contains(id)) return 250;
    // Like the language ids, these are compared after normalising and must be spelled in that
    // form. The list stands on its own: adding a subject to groups() does not change its cap.
    static const QStringList exact = {"math",     "physics",     "chemistry", "astronomy",
                                      "computer", "engineering", "electronic"};
    return exact.contains(id) ? 40 : 100;
}

// Uses the same cleaned-up, whole-name comparison as capFor, so it is true exactly for the
// subjects with a cap of 250. "German" passes, while "German Grammar" becomes "germangrammar" and
// does not.
bool AiCardLimits::isLanguage(const QString &subject) {
    return languageSubjects().contains(normalised(subject));
}

// Counts the steps of five cards between 5 and the subject's cap. The caps give 49 divisions for
// 250, 19 for 100 and 7 for 40.
int AiCardLimits::sliderDivisions(const QString &subject) {
    // Dividing by 5.0 keeps the fraction until lround, so a cap that is not a multiple of five
    // would go to the nearest whole number of divisions instead of being cut down. With the
    // present caps the division is exact: (40 - 5) / 5 is 7.
    return int(std::lround((capFor(subject) - 5) / 5.0));
}

// Decides whether the given step is complete enough to leave. Only the values belonging to that
// step are looked at, so earlier steps are not checked again: a call for step 3 says nothing about
// whether a file was chosen in step 1. The cap comes from the caller and must fit the current
// subject, as capFor gives it; it is not worked out here.
bool StepValidationUtils::canProceedToNext(int step, const QString &contentType, const QString &textContent,
                                           const std::optional<QString> &uploadFile, const QString &cardLanguage,
                                           int cardCount, int cap) {
    switch (step) {
        case 0:
            return !contentType.isEmpty();
        case 1:
            // Text made only of white space counts as missing. For the other content types it is
            // enough that the optional holds a value; neither the path in it nor the file's
            // existence is examined, so a caller has to pass an empty optional, not an empty
            // string, when nothing is chosen.
            return contentType == QLatin1String("text") ? !textContent.trimmed().isEmpty() : uploadFile.has_value();
        case 2:
            return !cardLanguage.isEmpty();
        case 3:
            // Both ends matter: zero and negative counts are refused, and the cap itself is
            // allowed. With a cap of 40, a count of 40 passes and 41 does not. A count chosen
            // under a higher cap therefore fails once the subject's cap is lower.
            return cardCount > 0 && cardCount <= cap;
        case 4:
            // The last step asks for no input of its own, so it does not hold the user back.
            return true;
        default:
            // Step numbers below 0 or above 4 cannot be passed, which keeps a wrong index from
            // counting as complete.
            return false;
    }
}

// Brings a card language to its two-letter code and accepts either form, so "german" and "de" both
// give "de" and converting twice changes nothing. The comparison is exact and case-sensitive:
// "German" is not found and falls back to "en".
QString LanguageUtils::convertLanguageCode(const QString &language) {
    // English has no row because the fallback already covers "en" and "english". A language added
    // here also needs its own label map and a branch in translations(), or its options will still
    // appear in English.
    static const QList<QPair<QString, QString>> pairs = {
        {"fa", "persian"}, {"de", "german"},  {"es", "spanish"}, {"fr", "french"},   {"ar", "arabic"},
        {"it", "italian"}, {"zh", "chinese"}, {"ru", "russian"}, {"ja", "japanese"}, {"ko", "korean"},
        {"tr", "turkish"}, {"nl", "dutch"},   {"sv", "swedish"}, {"no", "norsk"},    {"el", "greek"}};
    for (const auto &[code, name] : pairs)
        if (language == code || language == name) return code;
    // Reached for English and for every value without a row, among them an empty string and
    // "elvish", so the caller gets a usable code in each case.
    return QStringLiteral("en");
}

// Chooses the label map for a two-letter code. There are three sets of labels: Persian, which also
// serves "ar", German, and English for every other code. The argument must already be a code,
// since "german" would miss the German branch and give English; LanguageUtils::convertLanguageCode
// does that step. The maps are function statics, so the returned reference stays valid after the
// call, and the first call builds all three whichever language it asks for.
const QMap<QString, QString> &AIOptionsService::translations(const QString &languageCode) {
    // The keys have to stay the same in all three maps. Lookups happen in the chosen map alone,
    // without falling back to this one, so a key added only here would show an empty label in
    // German and Persian.
    static const QMap<QString, QString> en = {
        {"lang", "en"},
        {"detailed", "Detailed Explanations"},
        {"concepts_default", "Core Concepts"},
        {"examples_default", "Practical Examples"},
        {"questions", "Key Questions"},
        {"formulas", "Formulas and Mathematical Relations"},
        {"problems", "Problem Solving and Exercises"},
        {"theory", "Definitions and Theorems"},
        {"applications", "Practical Applications"},
        {"laws", "Laws and Formulas"},
        {"experiments", "Experiments and Phenomena"},
        {"problems_physics", "Problem Solving and Calculations"},
        {"concepts", "Fundamental Concepts"},
        {"reactions", "Reactions and Equations"},
        {"structures", "Structures and Molecular Formulas"},
        {"lab_methods", "Laboratory Methods"},
        {"principles", "Principles and Theories"},
        {"systems", "Biological Systems and Processes"},
        {"terminology", "Terminology and Definitions"},
        {"diagrams", "Diagrams and Structures"},
        {"processes", "Processes and Cycles"},
        {"algorithms", "Algorithms and Data Structures"},
        {"code_examples", "Code and Implementation"},
        {"concepts_cs", "Programming Concepts"},
        {"debugging", "Debugging and Problem Solving"},
        {"circuits", "Circuits and Schematics"},
        {"components", "Components and Functions"},
        {"formulas_electronics", "Formulas and Calculations"},
        {"examples", "Examples and Repair"},
        {"design", "Design and Drafting"},
        {"calculations", "Engineering Calculations"},
        {"principles_eng", "Principles and Laws"},
        {"standards", "Standards and Regulations"},
        {"diseases", "Diseases and Symptoms"},
        {"anatomy", "Anatomy and Physiology"},
        {"pharmacology", "Pharmacology and Treatment"},
        {"diagnosis", "Diagnosis and Examination"},
        {"theories", "Theories and Approaches"},
        {"disorders", "Disorders and Diagnosis"},
        {"therapy", "Therapy Methods"},
        {"research", "Research and Studies"},
        {"techniques", "Techniques and Methods"},
        {"history", "History and Styles"},
        {"analysis", "Analysis and Critique"},
        {"practice", "Practice and Hands-on"},
        {"events", "Events and Dates"},
        {"figures", "Historical Figures"},
        {"causes_effects", "Causes and Effects"},
        {"timelines", "Timelines and Periods"},
        {"models", "Models and Theories"},
        {"calculations_econ", "Economic Calculations"},
        {"policies", "Policies and Regulations"},
        {"markets", "Markets and Analysis"},
        {"authors", "Authors and Works"},
        {"analysis_lit", "Literary Analysis and Critique"},
        {"genres", "Literary Genres and Styles"},
        {"contexts", "Historical-Social Contexts"},
        {"articled", "Articles and Determiners"},
        {"verbs", "Verbs and Conjugations"},
        {"grammar", "Grammar and Structure"},
        {"vocabulary", "Vocabulary and Expressions"},
        {"pronunciation", "Pronunciation and Phonetics"},
        {"idioms", "Idioms and Colloquial Language"},
        {"characters", "Characters and Writing"},
        {"tones", "Tones and Intonation"},
        {"radicals", "Radicals and Roots"},
        {"culture", "Culture and Customs"},
        {"codes", "Codes and Regulations"},
        {"cases", "Cases and Judgments"},
        {"procedures", "Procedures and Court Rules"},
        {"terms", "Legal Terminology"},
        {"texts", "Sacred Texts and Traditions"},
        {"principles_religion", "Principles and Rules"},
        {"history_religion", "History and Figures"},
        {"interpretations", "Interpretation and Exegesis"},
        {"maps", "Maps and Locations"},
        {"physical", "Physical Geography"},
        {"human", "Human Geography"},
        {"environmental", "Environment and Climate"},
        {"systems_politics", "Political Systems"},
        {"theories_politics", "Political Theories"},
        {"institutions", "Institutions and Organizations"},
        {"events_politics", "Events and Developments"},
        {"theories_sociology", "Sociological Theories"},
        {"research_methods", "Research Methods"},
        {"social_phenomena", "Social Phenomena"},
        {"structures_social", "Social Structures"},
        {"philosophers", "Philosophers and Views"},
        {"arguments", "Arguments and Logic"},
        {"schools", "Philosophical Schools"},
        {"concepts_philosophy", "Concepts and Terms"},
        {"strategies", "Strategies and Plans"},
        {"analysis_market", "Market Analysis"},
        {"consumer", "Consumer Behavior"},
        {"campaigns", "Campaigns and Advertising"},
        {"directing", "Directing and Screenwriting"},
        {"cinematography", "Cinematography and Lighting"},
        {"analysis_film", "Film Analysis and Criticism"},
        {"history_film", "Film History"},
        {"theory_music", "Music Theory"},
        {"instruments", "Instruments and Performance"},
        {"composers", "Composers and Works"},
        {"genres_music", "Styles and Genres"},
        {"principles_design", "Design Principles"},
        {"tools", "Tools and Software"},
        {"process", "Design Process"},
        {"critique", "Critique and Analysis"},
        {"ecosystems", "Ecosystems and Biomes"},
        {"pollution", "Pollution and Environmental Issues"},
        {"conservation", "Conservation and Sustainability"},
        {"climate", "Climate and Climate Change"},
        {"exercises", "Exercises and Movements"},
        {"nutrition", "Nutrition and Diet"},
        {"physiology", "Sports Physiology"},
        {"training", "Training Programs"},
        {"recipes", "Recipes"},
        {"techniques_culinary", "Cooking Techniques"},
        {"ingredients", "Ingredients and Combinations"},
        {"equipment", "Tools and Equipment"},
        {"celestial", "Celestial Objects"},
        {"physics_astro", "Astrophysics"},
        {"observation", "Observation and Telescopes"},
        {"cosmology", "Cosmology"},
    };
    // Same keys as the English map, with the text in German. The keys are looked up by code and
    // are not themselves translated.
    static const QMap<QString, QString> de = {
        {"lang", "de"},
        {"detailed", "Detaillierte Erklärungen"},
        {"concepts_default", "Kernkonzepte"},
        {"examples_default", "Praktische Beispiele"},
        {"questions", "Schlüsselfragen"},
        {"formulas", "Formeln und mathematische Beziehungen"},
        {"problems", "Problemlösung und Übungen"},
        {"theory", "Definitionen und Sätze"},
        {"applications", "Praktische Anwendungen"},
        {"laws", "Gesetze und Formeln"},
        {"experiments", "Experimente und Phänomene"},
        {"problems_physics", "Problemlösung und Berechnungen"},
        {"concepts", "Grundlegende Konzepte"},
        {"reactions", "Reaktionen und Gleichungen"},
        {"structures", "Strukturen und Summenformeln"},
        {"lab_methods", "Labormethoden"},
        {"principles", "Prinzipien und Theorien"},
        {"systems", "Biologische Systeme und Prozesse"},
        {"terminology", "Fachbegriffe und Definitionen"},
        {"diagrams", "Diagramme und Strukturen"},
        {"processes", "Prozesse und Kreisläufe"},
        {"algorithms", "Algorithmen und Datenstrukturen"},
        {"code_examples", "Code und Implementierung"},
        {"concepts_cs", "Programmierkonzepte"},
        {"debugging", "Fehlersuche und Problemlösung"},
        {"circuits", "Schaltungen und Schaltpläne"},
        {"components", "Bauteile und Funktionen"},
        {"formulas_electronics", "Formeln und Berechnungen"},
        {"examples", "Beispiele und Reparatur"},
        {"design", "Entwurf und Zeichnung"},
        {"calculations", "Technische Berechnungen"},
        {"principles_eng", "Prinzipien und Gesetze"},
        {"standards", "Normen und Vorschriften"},
        {"diseases", "Krankheiten und Symptome"},
        {"anatomy", "Anatomie und Physiologie"},
        {"pharmacology", "Pharmakologie und Behandlung"},
        {"diagnosis", "Diagnose und Untersuchung"},
        {"theories", "Theorien und Ansätze"},
        {"disorders", "Störungen und Diagnose"},
        {"therapy", "Therapiemethoden"},
        {"research", "Forschung und Studien"},
        {"techniques", "Techniken und Methoden"},
        {"history", "Geschichte und Stile"},
        {"analysis", "Analyse und Kritik"},
        {"practice", "Übung und Praxis"},
        {"events", "Ereignisse und Daten"},
        {"figures", "Historische Persönlichkeiten"},
        {"causes_effects", "Ursachen und Folgen"},
        {"timelines", "Zeitleisten und Epochen"},
        {"models", "Modelle und Theorien"},
        {"calculations_econ", "Wirtschaftliche Berechnungen"},
        {"policies", "Politik und Regulierung"},
        {"markets", "Märkte und Analyse"},
        {"authors", "Autoren und Werke"},
        {"analysis_lit", "Literarische Analyse und Kritik"},
        {"genres", "Literarische Gattungen und Stile"},
        {"contexts", "Historisch-gesellschaftliche Zusammenhänge"},
        {"articled", "Artikel und Begleiter"},
        {"verbs", "Verben und Konjugationen"},
        {"grammar", "Grammatik und Satzbau"},
        {"vocabulary", "Wortschatz und Ausdrücke"},
        {"pronunciation", "Aussprache und Phonetik"},
        {"idioms", "Redewendungen und Umgangssprache"},
        {"characters", "Schriftzeichen und Schreiben"},
        {"tones", "Töne und Intonation"},
        {"radicals", "Radikale und Wurzeln"},
        {"culture", "Kultur und Bräuche"},
        {"codes", "Gesetze und Vorschriften"},
        {"cases", "Fälle und Urteile"},
        {"procedures", "Verfahren und Gerichtsregeln"},
        {"terms", "Juristische Fachbegriffe"},
        {"texts", "Heilige Texte und Traditionen"},
        {"principles_religion", "Grundsätze und Gebote"},
        {"history_religion", "Geschichte und Persönlichkeiten"},
        {"interpretations", "Interpretation und Exegese"},
        {"maps", "Karten und Orte"},
        {"physical", "Physische Geographie"},
        {"human", "Humangeographie"},
        {"environmental", "Umwelt und Klima"},
        {"systems_politics", "Politische Systeme"},
        {"theories_politics", "Politische Theorien"},
        {"institutions", "Institutionen und Organisationen"},
        {"events_politics", "Ereignisse und Entwicklungen"},
        {"theories_sociology", "Soziologische Theorien"},
        {"research_methods", "Forschungsmethoden"},
        {"social_phenomena", "Soziale Phänomene"},
        {"structures_social", "Soziale Strukturen"},
        {"philosophers", "Philosophen und Ansichten"},
        {"arguments", "Argumente und Logik"},
        {"schools", "Philosophische Schulen"},
        {"concepts_philosophy", "Begriffe und Termini"},
        {"strategies", "Strategien und Pläne"},
        {"analysis_market", "Marktanalyse"},
        {"consumer", "Konsumentenverhalten"},
        {"campaigns", "Kampagnen und Werbung"},
        {"directing", "Regie und Drehbuch"},
        {"cinematography", "Kameraarbeit und Beleuchtung"},
        {"analysis_film", "Filmanalyse und Kritik"},
        {"history_film", "Filmgeschichte"},
        {"theory_music", "Musiktheorie"},
        {"instruments", "Instrumente und Spiel"},
        {"composers", "Komponisten und Werke"},
        {"genres_music", "Stile und Genres"},
        {"principles_design", "Gestaltungsprinzipien"},
        {"tools", "Werkzeuge und Software"},
        {"process", "Gestaltungsprozess"},
        {"critique", "Kritik und Analyse"},
        {"ecosystems", "Ökosysteme und Biome"},
        {"pollution", "Verschmutzung und Umweltprobleme"},
        {"conservation", "Naturschutz und Nachhaltigkeit"},
        {"climate", "Klima und Klimawandel"},
        {"exercises", "Übungen und Bewegungen"},
        {"nutrition", "Ernährung und Diät"},
        {"physiology", "Sportphysiologie"},
        {"training", "Trainingspläne"},
        {"recipes", "Rezepte"},
        {"techniques_culinary", "Kochtechniken"},
        {"ingredients", "Zutaten und Kombinationen"},
        {"equipment", "Werkzeuge und Ausstattung"},
        {"celestial", "Himmelskörper"},
        {"physics_astro", "Astrophysik"},
        {"observation", "Beobachtung und Teleskope"},
        {"cosmology", "Kosmologie"},
    };
    // Same keys again, with Persian text. These labels are also what a card language of "arabic"
    // gets, since its code "ar" is sent here.
    static const QMap<QString, QString> fa = {
        {"lang", "fa"},
        {"detailed", "توضیحات تشریحی"},
        {"concepts_default", "مفاهیم اصلی"},
        {"examples_default", "مثال‌های کاربردی"},
        {"questions", "سوالات کلیدی"},
        {"formulas", "فرمول‌ها و روابط ریاضی"},
        {"problems", "حل مسئله و تمرین"},
        {"theory", "تعاریف و قضایا"},
        {"applications", "کاربردهای عملی"},
        {"laws", "قوانین و فرمول‌ها"},
        {"experiments", "آزمایش‌ها و پدیده‌ها"},
        {"problems_physics", "حل مسئله و محاسبات"},
        {"concepts", "مفاهیم بنیادی"},
        {"reactions", "واکنش‌ها و معادلات"},
        {"structures", "ساختارها و فرمول‌های مولکولی"},
        {"lab_methods", "روش‌های آزمایشگاهی"},
        {"principles", "اصول و نظریه‌ها"},
        {"systems", "سیستم‌ها و فرایندهای زیستی"},
        {"terminology", "اصطلاحات و تعاریف"},
        {"diagrams", "نمودارها و ساختارها"},
        {"processes", "فرایندها و چرخه‌ها"},
        {"algorithms", "الگوریتم‌ها و ساختمان داده‌ها"},
        {"code_examples", "کد و پیاده‌سازی"},
        {"concepts_cs", "مفاهیم برنامه‌نویسی"},
        {"debugging", "اشکال‌زدایی و حل مسئله"},
        {"circuits", "مدارها و نقشه‌ها"},
        {"components", "قطعات و کارکردها"},
        {"formulas_electronics", "فرمول‌ها و محاسبات"},
        {"examples", "حل تمرینات و سوالات"},
        {"design", "طراحی و نقشه‌کشی"},
        {"calculations", "محاسبات مهندسی"},
        {"principles_eng", "اصول و قوانین"},
        {"standards", "استانداردها و مقررات"},
        {"diseases", "بیماری‌ها و علائم"},
        {"anatomy", "آناتومی و فیزیولوژی"},
        {"pharmacology", "داروشناسی و درمان"},
        {"diagnosis", "تشخیص و معاینه"},
        {"theories", "نظریه‌ها و رویکردها"},
        {"disorders", "اختلالات و تشخیص"},
        {"therapy", "روش‌های درمان"},
        {"research", "پژوهش‌ها و مطالعات"},
        {"techniques", "تکنیک‌ها و روش‌ها"},
        {"history", "تاریخچه و سبک‌ها"},
        {"analysis", "تحلیل و نقد"},
        {"practice", "تمرین و کار عملی"},
        {"events", "رویدادها و تاریخ‌ها"},
        {"figures", "شخصیت‌های تاریخی"},
        {"causes_effects", "علل و پیامدها"},
        {"timelines", "خط زمانی و دوره‌ها"},
        {"models", "مدل‌ها و نظریه‌ها"},
        {"calculations_econ", "محاسبات اقتصادی"},
        {"policies", "سیاست‌ها و مقررات"},
        {"markets", "بازارها و تحلیل"},
        {"authors", "نویسندگان و آثار"},
        {"analysis_lit", "تحلیل و نقد ادبی"},
        {"genres", "انواع و سبک‌های ادبی"},
        {"contexts", "زمینه‌های تاریخی-اجتماعی"},
        {"articled", "حروف تعریف و معرف‌ها"},
        {"verbs", "افعال و صرف"},
        {"grammar", "دستور زبان و ساختار"},
        {"vocabulary", "واژگان و اصطلاحات"},
        {"pronunciation", "تلفظ و آواشناسی"},
        {"idioms", "اصطلاحات و زبان محاوره"},
        {"characters", "نویسه‌ها و نگارش"},
        {"tones", "لحن‌ها و آهنگ کلام"},
        {"radicals", "ریشه‌ها و بن‌ها"},
        {"culture", "فرهنگ و آداب"},
        {"codes", "قوانین و مقررات"},
        {"cases", "پرونده‌ها و آرا"},
        {"procedures", "رویه‌ها و آیین‌دادرسی"},
        {"terms", "اصطلاحات حقوقی"},
        {"texts", "متون مقدس و احادیث"},
        {"principles_religion", "اصول و احکام"},
        {"history_religion", "تاریخ و شخصیت‌ها"},
        {"interpretations", "تفسیر و اجتهاد"},
        {"maps", "نقشه‌ها و مکان‌ها"},
        {"physical", "جغرافیای طبیعی"},
        {"human", "جغرافیای انسانی"},
        {"environmental", "محیط زیست و اقلیم"},
        {"systems_politics", "نظام‌های سیاسی"},
        {"theories_politics", "نظریه‌های سیاسی"},
        {"institutions", "نهادها و سازمان‌ها"},
        {"events_politics", "رویدادها و تحولات"},
        {"theories_sociology", "نظریه‌های جامعه‌شناختی"},
        {"research_methods", "روش‌های پژوهش"},
        {"social_phenomena", "پدیده‌های اجتماعی"},
        {"structures_social", "ساختارهای اجتماعی"},
        {"philosophers", "فیلسوفان و دیدگاه‌ها"},
        {"arguments", "استدلال‌ها و منطق"},
        {"schools", "مکتب‌های فلسفی"},
        {"concepts_philosophy", "مفاهیم و اصطلاحات"},
        {"strategies", "راهبردها و برنامه‌ها"},
        {"analysis_market", "تحلیل بازار"},
        {"consumer", "رفتار مصرف‌کننده"},
        {"campaigns", "کمپین‌ها و تبلیغات"},
        {"directing", "کارگردانی و فیلم‌نامه‌نویسی"},
        {"cinematography", "فیلم‌برداری و نورپردازی"},
        {"analysis_film", "تحلیل و نقد فیلم"},
        {"history_film", "تاریخ سینما"},
        {"theory_music", "تئوری موسیقی"},
        {"instruments", "سازها و اجرا"},
        {"composers", "آهنگسازان و آثار"},
        {"genres_music", "سبک‌ها و ژانرها"},
        {"principles_design", "اصول طراحی"},
        {"tools", "ابزارها و نرم‌افزارها"},
        {"process", "فرایند طراحی"},
        {"critique", "نقد و تحلیل"},
        {"ecosystems", "زیست‌بوم‌ها و بیوم‌ها"},
        {"pollution", "آلودگی و مسائل زیست‌محیطی"},
        {"conservation", "حفاظت و پایداری"},
        {"climate", "اقلیم و تغییرات اقلیمی"},
        {"exercises", "تمرین‌ها و حرکات"},
        {"nutrition", "تغذیه و رژیم غذایی"},
        {"physiology", "فیزیولوژی ورزشی"},
        {"training", "برنامه‌های تمرینی"},
        {"recipes", "دستور پخت‌ها"},
        {"techniques_culinary", "فنون آشپزی"},
        {"ingredients", "مواد اولیه و ترکیب‌ها"},
        {"equipment", "ابزار و تجهیزات"},
        {"celestial", "اجرام آسمانی"},
        {"physics_astro", "اخترفیزیک"},
        {"observation", "رصد و تلسکوپ‌ها"},
        {"cosmology", "کیهان‌شناسی"},
    };
    // The shared Persian and Arabic branch is tested before the fallback. Without "ar" in this
    // test, Arabic cards would get English labels.
    if (languageCode == QLatin1String("fa") || languageCode == QLatin1String("ar")) return fa;
    if (languageCode == QLatin1String("de")) return de;
    return en;
}

// Finds the focus options for a subject and labels them in the given language. The subject decides
// which ids are offered and the language affects only the labels, so an id chosen under one
// language still fits after the language changes. The outcome is one group's options in table
// order, or the four general ones.
QList<FocusOption> AIOptionsService::getTopicSpecificOptions(const QString &subject, const QString &languageCode) {
    const QMap<QString, QString> &t = translations(languageCode);
    // Lower-cased but not put through normalised(), which would strip the Persian letters and
    // leave the Persian words in the table without a chance to match.
    const QString lower = subject.toLower();
    // An empty subject contains none of the group words, so it can skip the search and take the
    // general options at once.
    if (!lower.isEmpty()) {
        for (const Group &g : groups()) {
            // A word counts wherever it stands in the subject, even inside a longer word:
            // "Mathematics" is caught by "math" and "Organic Chemistry" by "chemistry". Since word
            // boundaries play no part, very short table words reach far.
            const bool hit =
                std::any_of(g.words.begin(), g.words.end(), [&](const QString &w) { return lower.contains(w); });
            if (!hit) continue;
            QList<FocusOption> out;
            // The id goes out as stored while the key is turned into a label. For physics in
            // English, the id "problems" has the key "problems_physics" and becomes "Problem
            // Solving and Calculations"; looking up the id instead would give the mathematics
            // wording.
            for (const Option &o : g.options)
                out.append(FocusOption(QString::fromUtf8(o.id), t.value(QString::fromUtf8(o.key))));
            // Returning here is what makes the first matching group win. Later groups are neither
            // tested nor merged in, so a subject never gets options from two groups.
            return out;
        }
    }
    // The general options, for an empty subject or one that no group recognises. Their labels have
    // keys ending in "_default" where the plain key already belongs to a subject: "concepts" alone
    // would read "Fundamental Concepts" instead of "Core Concepts". The ids stay plain, so
    // "concepts" gets the same icon here as in the physics group.
    return {FocusOption("detailed", t.value("detailed")), FocusOption("concepts", t.value("concepts_default")),
            FocusOption("examples", t.value("examples_default")), FocusOption("questions", t.value("questions"))};
}

// Gives the same options as AIOptionsService, but takes the card language by name and returns
// plain maps with an "id" and a "label". For the subject "German" and the language "german", the
// code becomes "de", the group of languages with articles matches, and the first map holds
// "articles" and "Artikel und Begleiter".
QList<QVariantMap> NavigationUtils::getTopicSpecificOptions(const QString &subject, const QString &cardLanguage) {
    QList<QVariantMap> out;
    // The conversion must come before the lookup, because translations() knows codes and not
    // names. Passing "german" straight through would bring English labels.
    for (const FocusOption &o :
         AIOptionsService::getTopicSpecificOptions(subject, LanguageUtils::convertLanguageCode(cardLanguage)))
        out.append({{QStringLiteral("id"), o.id()}, {QStringLiteral("label"), o.label()}});
    return out;
}

// Gives the icon name for a focus id. It sees the id alone, so options that share an id across
// subjects also share their icon, whatever their labels say. The result is a name and not a path;
// assetFor turns it into one.
QString FocusIconUtils::getIconForFocus(const QString &focusId) {
    static const QHash<QString, QString> icons = {
        {"formulas", "functions"},
        {"problems", "psychology"},
        {"theory", "book"},
        {"applications", "settings_applications"},
        {"laws", "gavel"},
        {"experiments", "science"},
        {"concepts", "lightbulb"},
        {"reactions", "bubble_chart"},
        {"structures", "category"},
        {"lab_methods", "biotech"},
        {"principles", "foundation"},
        {"systems", "hub"},
        {"terminology", "abc"},
        {"diagrams", "schema"},
        {"processes", "cached"},
        {"algorithms", "memory"},
        {"code_examples", "code"},
        {"debugging", "bug_report"},
        {"grammar", "spellcheck"},
        {"vocabulary", "translate"},
        {"pronunciation", "record_voice_over"},
        {"idioms", "format_quote"},
    };
    // Ids without an entry, such as "verbs" or "detailed", get the same name that "structures" has
    // in the table. A new option therefore works without an icon of its own.
    return icons.value(focusId, QStringLiteral("category"));
}

// Turns an icon name into the resource path of an SVG picture. Together with getIconForFocus,
// "formulas" becomes "functions" and then ":/icons/subjects/math.svg".
QString FocusIconUtils::assetFor(const QString &iconName) {
    // The nearest picture of the project's own sets for each name.
    static const QHash<QString, QString> assets = {
        {"functions", "icons/subjects/math"},
        {"psychology", "icons/subjects/psychology"},
        {"book", "icons/general/reading"},
        {"settings_applications", "icons/subjects/engineering"},
        {"gavel", "icons/subjects/law"},
        {"science", "icons/subjects/chemistry"},
        {"lightbulb", "icons/general/ideas"},
        {"bubble_chart", "icons/subjects/physics"},
        {"biotech", "icons/subjects/biology"},
        {"foundation", "icons/subjects/philosophy"},
        {"hub", "icons/general/together"},
        {"abc", "icons/subjects/literature"},
        {"schema", "icons/general/report"},
        {"cached", "icons/subjects/environment"},
        {"memory", "icons/subjects/computer"},
        {"code", "icons/general/code"},
        {"bug_report", "icons/general/shield"},
        {"spellcheck", "icons/general/exam"},
        {"translate", "icons/subjects/geography"},
        {"record_voice_over", "icons/subjects/music"},
        {"format_quote", "icons/subjects/history"},
        {"dashboard", "icons/general/home"},
    };
    // Unknown names get the tasks picture. That includes "category", which has no entry, so focus
    // ids without an icon of their own end here too: "verbs" becomes "category" and then
    // ":/icons/general/tasks.svg". The table stores paths without prefix and suffix because both
    // are added here; an entry that carried them would have them twice.
    return QStringLiteral(":/") + assets.value(iconName, QStringLiteral("icons/general/tasks")) +
           QStringLiteral(".svg");
}

// The card languages on offer, each with its stored value, its name in its own language and a
// capital two-letter code. The "value" is the form that LanguageUtils::convertLanguageCode and
// getSortedLanguages compare with, so it must be spelled the same in all three places. The list is
// built once and shared by reference.
const QList<QVariantMap> &AiProcessorConstants::languages() {
    // The lambda is called on the spot, so the list is filled completely before the constant is
    // initialised and can stay const afterwards.
    static const QList<QVariantMap> list = [] {
        const char *rows[][3] = {
            {"english", "English", "EN"},  {"chinese", "中文", "ZH"},    {"spanish", "Español", "ES"},
            {"arabic", "العربية", "AR"},   {"french", "Français", "FR"}, {"russian", "Русский", "RU"},
            {"german", "Deutsch", "DE"},   {"japanese", "日本語", "JA"}, {"korean", "한국어", "KO"},
            {"italian", "Italiano", "IT"}, {"turkish", "Türkçe", "TR"},  {"persian", "فارسی", "FA"},
            {"dutch", "Nederlands", "NL"}, {"greek", "Ελληνικά", "EL"},  {"swedish", "Svenska", "SV"},
            {"norsk", "Norsk", "NO"}};
        QList<QVariantMap> l;
        // The names hold letters outside ASCII, so the bytes are read explicitly as UTF-8. The row
        // order becomes the order of the list, and getSortedLanguages relies on it for all
        // languages but the preferred one.
        for (const auto &r : rows)
            l.append({{"value", QString::fromUtf8(r[0])},
                      {"label", QString::fromUtf8(r[1])},
                      {"code", QString::fromUtf8(r[2])}});
        return l;
    }();
    return list;
}

// Gives the languages with that of the user interface moved to the front. For "de" the list starts
// German, English, Chinese, Spanish, and the rest follow in their usual order.
QList<QVariantMap> AiProcessorConstants::getSortedLanguages(const QString &ui) {
    // Keys are lower-case codes, unlike the capital "code" field in languages(), and are matched
    // exactly. A longer locale name such as "de_DE" is not found.
    static const QMap<QString, QString> byCode = {
        {"en", "english"}, {"zh", "chinese"}, {"es", "spanish"}, {"ar", "arabic"},
        {"fr", "french"},  {"ru", "russian"}, {"de", "german"},  {"ja", "japanese"},
        {"ko", "korean"},  {"it", "italian"}, {"tr", "turkish"}, {"fa", "persian"},
        {"nl", "dutch"},   {"el", "greek"},   {"sv", "swedish"}, {"no", "norsk"}};
    // An unknown code prefers English. As English already leads the list, the order then stays as
    // it is.
    const QString preferred = byCode.value(ui, QStringLiteral("english"));
    // A copy is sorted, so the shared constant list keeps its order for other callers.
    QList<QVariantMap> sorted = languages();
    // The sort has to be stable: the comparison treats all languages other than the preferred one
    // as equal, and an unstable sort would be free to shuffle them.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        // True only when the first entry is the preferred one and the second is not. Without the
        // second half, comparing the preferred entry with itself would give true, which breaks the
        // strict ordering that the standard sorts require.
        return a.value("value").toString() == preferred && b.value("value").toString() != preferred;
    });
    return sorted;
}

}  // namespace quillory

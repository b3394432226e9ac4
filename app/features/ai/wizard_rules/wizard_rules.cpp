#include "features/ai/wizard_rules/wizard_rules.h"

#include <QRegularExpression>
#include <algorithm>

namespace quillory {

namespace {

QString normalised(const QString &subject) {
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    return subject.toLower().remove(other);
}

const QStringList &languageSubjects() {
    static const QStringList ids = {"english",  "french",  "german",  "chinese", "spanish", "arabic",
                                    "japanese", "russian", "italian", "turkish", "dutch",   "swedish",
                                    "greek",    "korean",  "elvish",  "norsk"};
    return ids;
}

struct Option {
    const char *id;
    const char *key;
};
struct Group {
    QStringList words;
    QList<Option> options;
};

// The three language groups' words, an English subject word and its Persian
// name each.
const QStringList kWithArticles = {"german",  "آلمانی",    "french", "فرانسوی", "spanish", "اسپانیایی",
                                   "italian", "ایتالیایی", "dutch",  "هلندی",   "swedish", "سوئدی",
                                   "norsk",   "نروژی",     "elvish", "الفی"};
const QStringList kWithoutArticles = {"english", "انگلیسی", "turkish", "ترکی",    "arabic",
                                      "عربی",    "greek",   "یونانی",  "russian", "روسی"};
const QStringList kAsian = {"chinese", "چینی", "japanese", "ژاپنی", "korean", "کره"};

// Tested in order; the first group whose word the subject contains wins.
const QList<Group> &groups() {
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

int AiCardLimits::capFor(const QString &subject) {
    const QString id = normalised(subject);
    if (languageSubjects().contains(id)) return 250;
    static const QStringList exact = {"math",     "physics",     "chemistry", "astronomy",
                                      "computer", "engineering", "electronic"};
    return exact.contains(id) ? 40 : 100;
}

bool AiCardLimits::isLanguage(const QString &subject) {
    return languageSubjects().contains(normalised(subject));
}

int AiCardLimits::sliderDivisions(const QString &subject) {
    return int(std::lround((capFor(subject) - 5) / 5.0));
}

bool StepValidationUtils::canProceedToNext(int step, const QString &contentType, const QString &textContent,
                                           const std::optional<QString> &uploadFile, const QString &cardLanguage,
                                           int cardCount, int cap) {
    switch (step) {
        case 0:
            return !contentType.isEmpty();
        case 1:
            return contentType == QLatin1String("text") ? !textContent.trimmed().isEmpty() : uploadFile.has_value();
        case 2:
            return !cardLanguage.isEmpty();
        case 3:
            return cardCount > 0 && cardCount <= cap;
        case 4:
            return true;
        default:
            return false;
    }
}

QString LanguageUtils::convertLanguageCode(const QString &language) {
    static const QList<QPair<QString, QString>> pairs = {
        {"fa", "persian"}, {"de", "german"},  {"es", "spanish"}, {"fr", "french"},   {"ar", "arabic"},
        {"it", "italian"}, {"zh", "chinese"}, {"ru", "russian"}, {"ja", "japanese"}, {"ko", "korean"},
        {"tr", "turkish"}, {"nl", "dutch"},   {"sv", "swedish"}, {"no", "norsk"},    {"el", "greek"}};
    for (const auto &[code, name] : pairs)
        if (language == code || language == name) return code;
    return QStringLiteral("en");
}

const QMap<QString, QString> &AIOptionsService::translations(const QString &languageCode) {
    // The German and Persian tables hold the default options so far; their
    // group labels fall back to the English ones.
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
    static const QMap<QString, QString> de = [] {
        QMap<QString, QString> t = en;
        t["lang"] = "de";
        t["detailed"] = "Detaillierte Erklärungen";
        t["concepts_default"] = "Kernkonzepte";
        t["examples_default"] = "Praktische Beispiele";
        t["questions"] = "Schlüsselfragen";
        t["examples"] = "Beispiele und Reparatur";
        t["codes"] = "Gesetze und Vorschriften";
        t["texts"] = "Heilige Texte und Traditionen";
        t["interpretations"] = "Interpretation und Exegese";
        t["procedures"] = "Verfahren und Gerichtsregeln";
        t["systems_politics"] = "Politische Systeme";
        return t;
    }();
    static const QMap<QString, QString> fa = [] {
        QMap<QString, QString> t = en;
        t["lang"] = "fa";
        t["detailed"] = "توضیحات تشریحی";
        t["concepts_default"] = "مفاهیم اصلی";
        t["examples_default"] = "مثال‌های کاربردی";
        t["questions"] = "سوالات کلیدی";
        t["examples"] = "حل تمرینات و سوالات";
        t["codes"] = "قوانین و مقررات";
        t["texts"] = "متون مقدس و احادیث";
        t["interpretations"] = "تفسیر و اجتهاد";
        t["procedures"] = "رویه‌ها و آیین‌دادرسی";
        t["systems_politics"] = "نظام‌های سیاسی";
        return t;
    }();
    if (languageCode == QLatin1String("fa") || languageCode == QLatin1String("ar")) return fa;
    if (languageCode == QLatin1String("de")) return de;
    return en;
}

QList<FocusOption> AIOptionsService::getTopicSpecificOptions(const QString &subject, const QString &languageCode) {
    const QMap<QString, QString> &t = translations(languageCode);
    const QString lower = subject.toLower();
    if (!lower.isEmpty()) {
        for (const Group &g : groups()) {
            const bool hit =
                std::any_of(g.words.begin(), g.words.end(), [&](const QString &w) { return lower.contains(w); });
            if (!hit) continue;
            QList<FocusOption> out;
            for (const Option &o : g.options)
                out.append(FocusOption(QString::fromUtf8(o.id), t.value(QString::fromUtf8(o.key))));
            return out;
        }
    }
    return {FocusOption("detailed", t.value("detailed")), FocusOption("concepts", t.value("concepts_default")),
            FocusOption("examples", t.value("examples_default")), FocusOption("questions", t.value("questions"))};
}

QList<QVariantMap> NavigationUtils::getTopicSpecificOptions(const QString &subject, const QString &cardLanguage) {
    QList<QVariantMap> out;
    for (const FocusOption &o :
         AIOptionsService::getTopicSpecificOptions(subject, LanguageUtils::convertLanguageCode(cardLanguage)))
        out.append({{QStringLiteral("id"), o.id()}, {QStringLiteral("label"), o.label()}});
    return out;
}

const QList<QVariantMap> &AiProcessorConstants::languages() {
    static const QList<QVariantMap> list = [] {
        const char *rows[][3] = {
            {"english", "English", "EN"},  {"chinese", "中文", "ZH"},    {"spanish", "Español", "ES"},
            {"arabic", "العربية", "AR"},   {"french", "Français", "FR"}, {"russian", "Русский", "RU"},
            {"german", "Deutsch", "DE"},   {"japanese", "日本語", "JA"}, {"korean", "한국어", "KO"},
            {"italian", "Italiano", "IT"}, {"turkish", "Türkçe", "TR"},  {"persian", "فارسی", "FA"},
            {"dutch", "Nederlands", "NL"}, {"greek", "Ελληνικά", "EL"},  {"swedish", "Svenska", "SV"},
            {"norsk", "Norsk", "NO"}};
        QList<QVariantMap> l;
        for (const auto &r : rows)
            l.append({{"value", QString::fromUtf8(r[0])},
                      {"label", QString::fromUtf8(r[1])},
                      {"code", QString::fromUtf8(r[2])}});
        return l;
    }();
    return list;
}

QList<QVariantMap> AiProcessorConstants::getSortedLanguages(const QString &ui) {
    static const QMap<QString, QString> byCode = {
        {"en", "english"}, {"zh", "chinese"}, {"es", "spanish"}, {"ar", "arabic"},
        {"fr", "french"},  {"ru", "russian"}, {"de", "german"},  {"ja", "japanese"},
        {"ko", "korean"},  {"it", "italian"}, {"tr", "turkish"}, {"fa", "persian"},
        {"nl", "dutch"},   {"el", "greek"},   {"sv", "swedish"}, {"no", "norsk"}};
    const QString preferred = byCode.value(ui, QStringLiteral("english"));
    QList<QVariantMap> sorted = languages();
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        return a.value("value").toString() == preferred && b.value("value").toString() != preferred;
    });
    return sorted;
}

}  // namespace quillory

/*
 * Keeps the fixed tables that notes are described with (subjects, output languages, guide types,
 * file extensions) and answers lookups on them. The tables are function-local statics, built on
 * the first call and handed out by reference, so callers may hold on to those references. Lookups
 * scan from the front and fall back to a default for an unknown key instead of failing. The keys
 * double as parts of icon paths, so renaming one also means renaming its picture.
 */
#include "features/notebooks/note_subjects.h"

#include <QRegularExpression>
#include <algorithm>

namespace quillory::note_subjects {

const QList<QPair<QString, QStringList>> &subjectsByCategory() {
    static const QList<QPair<QString, QStringList>> table = {
        {QStringLiteral("science"),
         {"math", "physics", "chemistry", "biology", "astronomy", "computer", "engineering", "electronic", "medicine",
          "fitness"}},
        {QStringLiteral("languages"),
         {"english", "french", "german", "chinese", "spanish", "arabic", "japanese", "russian", "italian", "turkish",
          "dutch", "swedish", "norsk", "greek", "korean"}},
        {QStringLiteral("socialScience"),
         {"law", "politics", "philosophy", "religion", "psychology", "sociology", "economics", "management",
          "environment", "geography", "history"}},
        {QStringLiteral("arts"), {"literature", "art", "design", "film", "music", "culinary"}},
        {QStringLiteral("health"), {"medicine", "fitness"}},
    };
    return table;
}

QStringList subjectsOf(const QString &category) {
    for (const auto &entry : subjectsByCategory())
        if (entry.first == category) return entry.second;
    // An unknown key is not an error: the caller gets the full list, in allSubjects' sorted order
    // and not in a category's order.
    return allSubjects();
}

const QStringList &allSubjects() {
    // Flattens the table once. "medicine" and "fitness" stand under both science and health, so
    // the 44 entries shrink to 42; without the contains check they would show up twice.
    static const QStringList all = [] {
        QStringList out;
        for (const auto &entry : subjectsByCategory())
            for (const QString &s : entry.second)
                if (!out.contains(s)) out.append(s);
        // Compares character codes, not the user's locale, so the order is that of the keys and
        // not of the translated titles.
        std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a < b; });
        return out;
    }();
    return all;
}

namespace {

// The language subjects and the codes of their icons.
QString languageCodeOf(const QString &subject) {
    // A subject missing from this list gets an empty code, which subjectIconAsset reads as "not a
    // language". The codes must match the file names of the language icons.
    static const QList<QPair<QString, QString>> codes = {
        {"english", "en"}, {"french", "fr"},   {"german", "de"},  {"chinese", "zh"}, {"spanish", "es"},
        {"arabic", "ar"},  {"japanese", "ja"}, {"russian", "ru"}, {"italian", "it"}, {"turkish", "tr"},
        {"dutch", "nl"},   {"swedish", "sv"},  {"norsk", "no"},   {"greek", "el"},   {"korean", "ko"}};
    for (const auto &c : codes)
        if (c.first == subject) return c.second;
    return {};
}

}  // namespace

QString subjectIconAsset(const QString &subjectKey) {
    // "norsk" has the code "no" and gives ":/icons/languages/no.svg"; "math" has none and gives
    // ":/icons/subjects/math.svg".
    const QString code = languageCodeOf(subjectKey);
    if (!code.isEmpty()) return languageIconAsset(code);
    return QStringLiteral(":/icons/subjects/") + subjectKey + QStringLiteral(".svg");
}

QString languageIconAsset(const QString &languageCode) {
    return QStringLiteral(":/icons/languages/") + languageCode + QStringLiteral(".svg");
}

QString getFileTypeCategory(const QString &extension) {
    // Expects the extension without its dot: "MP3" gives "audio", but ".mp3" would match no list
    // and end as "docs".
    const QString e = extension.toLower();
    if (e == QLatin1String("pdf")) return QStringLiteral("pdf");
    static const QStringList audio = {"mp3", "wav", "m4a", "ogg", "flac"};
    static const QStringList video = {"mp4", "mov", "avi", "mkv", "webm"};
    static const QStringList image = {"jpg", "jpeg", "png", "gif", "webp"};
    if (audio.contains(e)) return QStringLiteral("audio");
    if (video.contains(e)) return QStringLiteral("video");
    if (image.contains(e)) return QStringLiteral("image");
    // Documents such as docx and txt land here, and so does an extension that is not known at all.
    return QStringLiteral("docs");
}

const QStringList &pickableExtensions() {
    static const QStringList list = {"pdf",  "mp3", "wav",  "m4a", "ogg", "flac", "mp4",  "mov", "avi", "mkv",
                                     "webm", "jpg", "jpeg", "png", "gif", "webp", "docx", "txt", "pptx"};
    return list;
}

QString pickerNameFilter(const QString &label) {
    QStringList patterns;
    for (const QString &e : pickableExtensions()) {
        // The 19 extensions give 38 patterns, joined as "label (*.pdf *.PDF *.mp3 *.MP3 ...)", the
        // form QFileDialog parses. A mixed-case ending such as ".Pdf" matches neither pattern.
        patterns.append(QStringLiteral("*.") + e);
        patterns.append(QStringLiteral("*.") + e.toUpper());
    }
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

const QList<NoteLanguage> &noteLanguages() {
    // English must stay first, because noteLanguage falls back to the first entry. The colour is
    // 0xAARRGGBB, here with full alpha.
    static const QList<NoteLanguage> list = {
        {"en", "English", "English", false, "A", 0xFF38BDF8},
        {"de", "Deutsch", "German", false, QStringLiteral("ß"), 0xFFFBBF24},
        {"fr", QStringLiteral("Français"), "French", false, QStringLiteral("É"), 0xFF818CF8},
        {"fa", QStringLiteral("فارسی"), "Persian", true, QStringLiteral("ف"), 0xFF4ADE80},
        {"es", QStringLiteral("Español"), "Spanish", false, QStringLiteral("Ñ"), 0xFFF472B6},
        {"it", "Italiano", "Italian", false, QStringLiteral("È"), 0xFF34D399},
        {"nl", "Nederlands", "Dutch", false, "IJ", 0xFFFB923C},
        {"sv", "Svenska", "Swedish", false, QStringLiteral("Å"), 0xFF60A5FA},
        {"no", "Norsk", "Norwegian", false, QStringLiteral("Ø"), 0xFFA78BFA},
        {"tr", QStringLiteral("Türkçe"), "Turkish", false, QStringLiteral("Ğ"), 0xFFF87171},
        {"ar", QStringLiteral("العربية"), "Arabic", true, QStringLiteral("ض"), 0xFF2DD4BF},
        {"zh", QStringLiteral("中文"), "Chinese", false, QStringLiteral("中"), 0xFFF59E0B},
        {"ja", QStringLiteral("日本語"), "Japanese", false, QStringLiteral("あ"), 0xFFEC4899},
        {"ru", QStringLiteral("Русский"), "Russian", false, QStringLiteral("Я"), 0xFF6366F1},
        {"el", QStringLiteral("Ελληνικά"), "Greek", false, QStringLiteral("Ω"), 0xFF22D3EE},
        {"ko", QStringLiteral("한국어"), "Korean", false, QStringLiteral("한"), 0xFFA3E635},
    };
    return list;
}

const NoteLanguage &noteLanguage(const QString &code) {
    for (const NoteLanguage &l : noteLanguages())
        if (l.code == code) return l;
    return noteLanguages().first();
}

const QStringList &noteTypes() {
    static const QStringList types = {"full_review", "treemap", "example_learning"};
    return types;
}

int depthOf(const QString &noteType) {
    // Two types are named and the rest, "full_review" among them, light four bars; a new type
    // needs its own line here to show fewer.
    if (noteType == QLatin1String("treemap")) return 2;
    if (noteType == QLatin1String("example_learning")) return 3;
    return 4;
}

bool isVideoLink(const QString &text) {
    // youtube.com and its short-link domain youtu.be.
    static const QRegularExpression link(
        QStringLiteral(R"(\A(?:https?://)?(?:www\.)?(?:youtube\.com/watch\?v=|youtu\.be/|youtube\.com/shorts/))"));
    return link.match(text).hasMatch();
}

}  // namespace quillory::note_subjects

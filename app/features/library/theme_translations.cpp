/*
 * Translates the theme key of a deck into a display name in one of sixteen languages. The names
 * sit in a constant table with one row for a key and one column for a language. getThemeName()
 * finds the row through a hash built on first use and the column through the position of the code
 * in languageCodes(). The order of the codes and the order of the names in every row therefore
 * have to agree. A language without a column falls back to English, and a key without a row is
 * shown as it is with a capital first letter.
 */
#include "features/library/theme_translations.h"

#include <QHash>

namespace quillory::ThemeTranslations {

namespace {

// The number of names in a row, which must equal the number of codes in languageCodes(). A row
// with more names does not compile, but a shorter one does: its last entries become null pointers,
// and getThemeName() shows English for them. To add a language, raise this number, append its code
// and append a name to every row.
constexpr int kColumns = 16;

// One theme with its names. Some themes are listed under two keys with the same names, such as
// "french" and "france", "spanish" and "spain", "italian" and "italy", or "norwegian" and "norsk".
// A corrected name has to be changed in both rows, or the same theme reads differently depending
// on the key its deck carries.
struct Row {
    // Written in lower case and without outer spaces, because getThemeName() trims and lower-cases
    // what it is given before the lookup; a key with a capital here would never be found. Plain
    // ASCII, as it is read as Latin-1.
    const char *key;
    // UTF-8 text, in the column order of languageCodes(). The first entry is the English name and
    // must be filled in, since it is the last resort when another column is null or empty.
    const char *names[kColumns];
};

// en, fa, fr, de, es, it, nl, sv, no, tr, ar, zh, ja, ru, el, ko
const Row kRows[] = {
    {"math",
     {"Math", "ریاضی", "Mathématiques", "Mathematik", "Matemáticas", "Matematica", "Wiskunde", "Matematik",
      "Matematikk", "Matematik", "رياضيات", "数学", "数学", "Математика", "Μαθηματικά", "수학"}},
    {"biology",
     {"Biology", "زیست‌شناسی", "Biologie", "Biologie", "Biología", "Biologia", "Biologie", "Biologi",
      "Biologi", "Biyoloji", "أحياء", "生物学", "生物学", "Биология", "Βιολογία", "생물학"}},
    {"chemistry",
     {"Chemistry", "شیمی", "Chimie", "Chemie", "Química", "Chimica", "Scheikunde", "Kemi", "Kjemi", "Kimya", "كيمياء",
      "化学", "化学", "Химия", "Χημεία", "화학"}},
    {"physics",
     {"Physics", "فیزیک", "Physique", "Physik", "Física", "Fisica", "Natuurkunde", "Fysik", "Fysikk", "Fizik", "فيزياء",
      "物理", "物理学", "Физика", "Φυσική", "물리학"}},
    {"computer",
     {"Computer Science", "علوم کامپیوتر", "Informatique", "Informatik", "Informática", "Informatica", "Informatica",
      "Datavetenskap", "Informatikk", "Bilgisayar Bilimi", "علوم الحاسوب", "计算机科学", "コンピュータサイエンス",
      "Информатика", "Πληροφορική", "컴퓨터 과학"}},
    {"astronomy",
     {"Astronomy", "نجوم", "Astronomie", "Astronomie", "Astronomía", "Astronomia", "Sterrenkunde", "Astronomi",
      "Astronomi", "Astronomi", "علم الفلك", "天文学", "天文学", "Астрономия", "Αστρονομία", "천문학"}},
    {"english",
     {"English", "انگلیسی", "Anglais", "Englisch", "Inglés", "Inglese", "Engels", "Engelska", "Engelsk", "İngilizce",
      "الإنجليزية", "英语", "英語", "Английский", "Αγγλικά", "영어"}},
    {"french",
     {"French", "فرانسوی", "Français", "Französisch", "Francés", "Francese", "Frans", "Franska", "Fransk", "Fransızca",
      "الفرنسية", "法语", "フランス語", "Французский", "Γαλλικά", "프랑스어"}},
    {"france",
     {"French", "فرانسوی", "Français", "Französisch", "Francés", "Francese", "Frans", "Franska", "Fransk", "Fransızca",
      "الفرنسية", "法语", "フランス語", "Французский", "Γαλλικά", "프랑스어"}},
    {"german",
     {"German", "آلمانی", "Allemand", "Deutsch", "Alemán", "Tedesco", "Duits", "Tyska", "Tysk", "Almanca", "الألمانية",
      "德语", "ドイツ語", "Немецкий", "Γερμανικά", "독일어"}},
    {"spanish",
     {"Spanish", "اسپانیایی", "Espagnol", "Spanisch", "Español", "Spagnolo", "Spaans", "Spanska", "Spansk",
      "İspanyolca", "الإسبانية", "西班牙语", "スペイン語", "Испанский", "Ισπανικά", "스페인어"}},
    {"spain",
     {"Spanish", "اسپانیایی", "Espagnol", "Spanisch", "Español", "Spagnolo", "Spaans", "Spanska", "Spansk",
      "İspanyolca", "الإسبانية", "西班牙语", "スペイン語", "Испанский", "Ισπανικά", "스페인어"}},
    {"italian",
     {"Italian", "ایتالیایی", "Italien", "Italienisch", "Italiano", "Italiano", "Italiaans", "Italienska", "Italiensk",
      "İtalyanca", "الإيطالية", "意大利语", "イタリア語", "Итальянский", "Ιταλικά", "이탈리아어"}},
    {"italy",
     {"Italian", "ایتالیایی", "Italien", "Italienisch", "Italiano", "Italiano", "Italiaans", "Italienska", "Italiensk",
      "İtalyanca", "الإيطالية", "意大利语", "イタリア語", "Итальянский", "Ιταλικά", "이탈리아어"}},
    {"turkish",
     {"Turkish", "ترکی", "Turc", "Türkisch", "Turco", "Turco", "Turks", "Turkiska", "Tyrkisk", "Türkçe", "التركية",
      "土耳其语", "トルコ語", "Турецкий", "Τουρκικά", "터키어"}},
    {"swedish",
     {"Swedish", "سوئدی", "Suédois", "Schwedisch", "Sueco", "Svedese", "Zweeds", "Svenska", "Svensk", "İsveççe",
      "السويدية", "瑞典语", "スウェーデン語", "Шведский", "Σουηδικά", "스웨덴어"}},
    {"norwegian",
     {"Norwegian", "نروژی", "Norvégien", "Norwegisch", "Noruego", "Norvegese", "Noors", "Norska", "Norsk", "Norveççe",
      "النرويجية", "挪威语", "ノルウェー語", "Норвежский", "Νορβηγικά", "노르웨이어"}},
    {"norsk",
     {"Norwegian", "نروژی", "Norvégien", "Norwegisch", "Noruego", "Norvegese", "Noors", "Norska", "Norsk", "Norveççe",
      "النرويجية", "挪威语", "ノルウェー語", "Норвежский", "Νορβηγικά", "노르웨이어"}},
    {"dutch",
     {"Dutch", "هلندی", "Néerlandais", "Niederländisch", "Neerlandés", "Olandese", "Nederlands", "Nederländska",
      "Nederlandsk", "Felemenkçe", "الهولندية", "荷兰语", "オランダ語", "Нидерландский", "Ολλανδικά", "네덜란드어"}},
    {"arabic",
     {"Arabic", "عربی", "Arabe", "Arabisch", "Árabe", "Arabo", "Arabisch", "Arabiska", "Arabisk", "Arapça", "العربية",
      "阿拉伯语", "アラビア語", "Арабский", "Αραβικά", "아랍어"}},
    {"greek",
     {"Greek", "یونانی", "Grec", "Griechisch", "Griego", "Greco", "Grieks", "Grekiska", "Gresk", "Yunanca", "اليونانية",
      "希腊语", "ギリシャ語", "Греческий", "Ελληνικά", "그리스어"}},
    {"chinese",
     {"Chinese", "چینی", "Chinois", "Chinesisch", "Chino", "Cinese", "Chinees", "Kinesiska", "Kinesisk", "Çince",
      "الصينية", "中文", "中国語", "Китайский", "Κινεζικά", "중국어"}},
    {"korean",
     {"Korean", "کره‌ای", "Coréen", "Koreanisch", "Coreano", "Coreano", "Koreaans", "Koreanska", "Koreansk",
      "Korece", "الكورية", "韩语", "韓国語", "Корейский", "Κορεατικά", "한국어"}},
    {"japanese",
     {"Japanese", "ژاپنی", "Japonais", "Japanisch", "Japonés", "Giapponese", "Japans", "Japanska", "Japansk", "Japonca",
      "اليابانية", "日语", "日本語", "Японский", "Ιαπωνικά", "일본어"}},
    {"russian",
     {"Russian", "روسی", "Russe", "Russisch", "Ruso", "Russo", "Russisch", "Ryska", "Russisk", "Rusça", "الروسية",
      "俄语", "ロシア語", "Русский", "Ρωσικά", "러시아어"}},
    {"persian",
     {"Persian", "فارسی", "Persan", "Persisch", "Persa", "Persiano", "Perzisch", "Persiska", "Persisk", "Farsça",
      "الفارسية", "波斯语", "ペルシア語", "Персидский", "Περσικά", "페르시아어"}},
    {"elvish",
     {"Elvish", "الفی", "Elfique", "Elbisch", "Élfico", "Elfico", "Elfs", "Alviska", "Alvisk", "Elfçe", "لغة الجان",
      "精灵语", "エルフ語", "Эльфийский", "Ξωτικά", "엘프어"}},
    {"medicine",
     {"Medicine", "پزشکی", "Médecine", "Medizin", "Medicina", "Medicina", "Geneeskunde", "Medicin", "Medisin", "Tıp",
      "الطب", "医学", "医学", "Медицина", "Ιατρική", "의학"}},
    {"law",
     {"Law", "حقوق", "Droit", "Recht", "Derecho", "Diritto", "Recht", "Juridik", "Jus", "Hukuk", "القانون", "法律",
      "法律", "Право", "Νομική", "법학"}},
    {"engineering",
     {"Engineering", "مهندسی", "Ingénierie", "Ingenieurwesen", "Ingeniería", "Ingegneria", "Techniek", "Teknik",
      "Ingeniørfag", "Mühendislik", "الهندسة", "工程", "工学", "Инженерия", "Μηχανική", "공학"}},
    {"economics",
     {"Economics", "اقتصاد", "Économie", "Wirtschaft", "Economía", "Economia", "Economie", "Ekonomi", "Økonomi",
      "Ekonomi", "الاقتصاد", "经济学", "経済学", "Экономика", "Οικονομικά", "경제학"}},
    {"management",
     {"Management", "مدیریت", "Gestion", "Management", "Gestión", "Gestione", "Management", "Ledarskap", "Ledelse",
      "Yönetim", "الإدارة", "管理", "経営", "Менеджмент", "Διοίκηση", "경영"}},
    {"art",
     {"Art", "هنر", "Art", "Kunst", "Arte", "Arte", "Kunst", "Konst", "Kunst", "Sanat", "الفن", "艺术", "美術",
      "Искусство", "Τέχνη", "예술"}},
    {"music",
     {"Music", "موسیقی", "Musique", "Musik", "Música", "Musica", "Muziek", "Musik", "Musikk", "Müzik", "الموسيقى",
      "音乐", "音楽", "Музыка", "Μουσική", "음악"}},
    {"film",
     {"Film", "فیلم", "Cinéma", "Film", "Cine", "Cinema", "Film", "Film", "Film", "Sinema", "السينما", "电影", "映画",
      "Кино", "Κινηματογράφος", "영화"}},
    {"literature",
     {"Literature", "ادبیات", "Littérature", "Literatur", "Literatura", "Letteratura", "Literatuur", "Litteratur",
      "Litteratur", "Edebiyat", "الأدب", "文学", "文学", "Литература", "Λογοτεχνία", "문학"}},
    {"history",
     {"History", "تاریخ", "Histoire", "Geschichte", "Historia", "Storia", "Geschiedenis", "Historia", "Historie",
      "Tarih", "التاريخ", "历史", "歴史", "История", "Ιστορία", "역사"}},
    {"philosophy",
     {"Philosophy", "فلسفه", "Philosophie", "Philosophie", "Filosofía", "Filosofia", "Filosofie", "Filosofi",
      "Filosofi", "Felsefe", "الفلسفة", "哲学", "哲学", "Философия", "Φιλοσοφία", "철학"}},
    {"religion",
     {"Religion", "دین", "Religion", "Religion", "Religión", "Religione", "Religie", "Religion", "Religion", "Din",
      "الدين", "宗教", "宗教", "Религия", "Θρησκεία", "종교"}},
    {"psychology",
     {"Psychology", "روانشناسی", "Psychologie", "Psychologie", "Psicología", "Psicologia", "Psychologie", "Psykologi",
      "Psykologi", "Psikoloji", "علم النفس", "心理学", "心理学", "Психология", "Ψυχολογία", "심리학"}},
    {"sociology",
     {"Sociology", "جامعه‌شناسی", "Sociologie", "Soziologie", "Sociología", "Sociologia", "Sociologie",
      "Sociologi", "Sosiologi", "Sosyoloji", "علم الاجتماع", "社会学", "社会学", "Социология", "Κοινωνιολογία",
      "사회학"}},
    {"politics",
     {"Politics", "سیاست", "Politique", "Politik", "Política", "Politica", "Politiek", "Politik", "Politikk", "Siyaset",
      "السياسة", "政治", "政治", "Политика", "Πολιτική", "정치"}},
    {"geography",
     {"Geography", "جغرافیا", "Géographie", "Geografie", "Geografía", "Geografia", "Aardrijkskunde", "Geografi",
      "Geografi", "Coğrafya", "الجغرافيا", "地理", "地理", "География", "Γεωγραφία", "지리"}},
    {"design",
     {"Design", "طراحی", "Design", "Design", "Diseño", "Design", "Ontwerp", "Design", "Design", "Tasarım", "التصميم",
      "设计", "デザイン", "Дизайн", "Σχεδιασμός", "디자인"}},
    {"culinary",
     {"Culinary", "آشپزی", "Cuisine", "Kochkunst", "Cocina", "Cucina", "Koken", "Matlagning", "Matlaging", "Mutfak",
      "الطبخ", "烹饪", "料理", "Кулинария", "Μαγειρική", "요리"}},
    {"fitness",
     {"Fitness", "تناسب اندام", "Fitness", "Fitness", "Fitness", "Fitness", "Fitness", "Träning", "Trening", "Fitness",
      "اللياقة البدنية", "健身", "フィットネス", "Фитнес", "Γυμναστική", "피트니스"}},
    {"environment",
     {"Environment", "محیط زیست", "Environnement", "Umwelt", "Medio ambiente", "Ambiente", "Milieu", "Miljö", "Miljø",
      "Çevre", "البيئة", "环境", "環境", "Экология", "Περιβάλλον", "환경"}},
    {"electronic",
     {"Electronics", "الکترونیک", "Électronique", "Elektronik", "Electrónica", "Elettronica", "Elektronica",
      "Elektronik", "Elektronikk", "Elektronik", "الإلكترونيات", "电子学", "電子工学", "Электроника", "Ηλεκτρονική",
      "전자공학"}},
    {"languages",
     {"Linguistics", "زبانشناسی", "Linguistique", "Linguistik", "Lingüística", "Linguistica", "Taalkunde", "Lingvistik",
      "Lingvistikk", "Dilbilim", "علم اللغة", "语言学", "言語学", "Лингвистика", "Γλωσσολογία", "언어학"}},
    {"language",
     {"Language", "زبان", "Langue", "Sprache", "Idioma", "Lingua", "Taal", "Språk", "Språk", "Dil", "اللغة", "语言",
      "言語", "Язык", "Γλώσσα", "언어"}},
    {"other",
     {"Other", "سایر", "Autre", "Andere", "Otro", "Altro", "Overig", "Övrigt", "Annet", "Diğer", "أخرى", "其他",
      "その他", "Другое", "Άλλο", "기타"}},
};

// Maps a key to its row, so that a lookup does not walk the table. The hash is filled once, on the
// first call, and C++ guarantees that this happens a single time even when several threads call
// together. Its values point into kRows, which lives as long as the program, so the pointers stay
// valid.
const QHash<QString, const Row *> &index() {
    static const QHash<QString, const Row *> rows = [] {
        QHash<QString, const Row *> out;
        // A later row with the same key would replace the earlier one in the hash without a
        // warning, while keys() would list it twice. Keys in the table therefore have to be
        // unique.
        for (const Row &row : kRows) out.insert(QString::fromLatin1(row.key), &row);
        return out;
    }();
    return rows;
}

}  // namespace

// The position of a code is its column in the table: "en" is 0, "fr" is 2, "ja" is 12 and "ko" is
// 15. Moving a code without moving the names in every row would show names in the wrong language,
// and nothing checks this when building. The list is created once, so the returned reference stays
// valid after the call.
const QStringList &languageCodes() {
    static const QStringList codes = {"en", "fa", "fr", "de", "es", "it", "nl", "sv",
                                      "no", "tr", "ar", "zh", "ja", "ru", "el", "ko"};
    return codes;
}

// Lists the keys in table order, which is why it walks kRows and not the hash, whose order is
// unspecified. Themes with two keys appear twice, so a list of display names made from this holds
// repeats: "spanish" and "spain" both give "Spanish" in English. A new list is built at every
// call.
QStringList keys() {
    QStringList out;
    for (const Row &row : kRows) out << QString::fromLatin1(row.key);
    return out;
}

// For "German" and "fr", the key becomes "german", the code is at position 2, and the result is
// "Allemand". For "spain" and "ja", position 12 gives "スペイン語". An empty key gives an empty string.
QString getThemeName(const QString &key, const QString &languageCode) {
    if (key.isEmpty()) return {};
    // The whole key must match, not a part of it: "language" and "languages" are separate rows
    // with different names. QString::toLower() does not depend on the system's locale, so
    // "ITALIAN" finds its row on a Turkish system too. A key that is not in the hash gives a null
    // pointer.
    const Row *row = index().value(key.trimmed().toLower());
    // Themes outside the table stay readable in this way, in whatever language they were written.
    // The rest of the key keeps its case: "world war II" becomes "World war II".
    if (!row) return key.left(1).toUpper() + key.mid(1);
    // Codes are compared exactly. "de" is found, but "DE" and "de-DE" give -1 and so the English
    // name; a caller holding a full locale has to pass just the language part.
    const int column = int(languageCodes().indexOf(languageCode));
    const char *name = column >= 0 ? row->names[column] : nullptr;
    // A null pointer stands for an unknown language as well as for a name left out at the end of a
    // row, and an empty string counts as left out too. All three cases end in the English name.
    return QString::fromUtf8(name && *name ? name : row->names[0]);
}

}  // namespace quillory::ThemeTranslations

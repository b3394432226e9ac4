/*
 * Runs tables of inputs and expected results through the library's language list, request paths,
 * theme names, picture rules and details-reply parsing. The functions are called directly with
 * values built in the test, so no server or window takes part and the tests share no state. The
 * details tests start from JSON as the server would send it and follow it into titles, counts,
 * sample sides and decoded pictures. The last test forges a PNG header to reach the picture size
 * limit.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "features/library/library_art.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_details.h"
#include "features/library/theme_translations.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// German is listed under each interface language but disabled. The Arabic row shows that Persian
// depends on the interface being Persian, not on its script.
TEST(LibraryLanguages, PersianIsListedOnlyForAPersianInterfaceAndGermanNeverPicks) {
    struct Case {
        const char *ui;
        QStringList names;
    };
    const Case cases[] = {{"fa", {"English", "French", "Persian", "Spanish", "German"}},
                          {"en", {"English", "French", "Spanish", "German"}},
                          {"ar", {"English", "French", "Spanish", "German"}}};
    for (const Case &c : cases) {
        QStringList names;
        for (const LibraryLanguage &l : LibraryCatalogue::languages(c.ui)) {
            names << l.nameKey;
            EXPECT_EQ(l.enabled, l.nameKey != "German") << c.ui;
        }
        EXPECT_EQ(names, c.names) << c.ui;
    }
    const std::pair<const char *, const char *> codes[] = {{"English", "en"}, {"German", "de"},  {"French", "fr"},
                                                           {"Persian", "fa"}, {"Spanish", "es"}, {"", "en"},
                                                           {"english", "en"}, {"Klingon", "en"}};
    // The empty name and "Klingon" show the fallback: a name without a code of its own gives "en".
    for (const auto &[name, code] : codes) EXPECT_EQ(LibraryCatalogue::languageCode(name), code) << name;
}

TEST(LibraryPaths, EachNameIsOnePercentEncodedSegment) {
    // A space becomes %20 and a slash inside a name becomes %2F, so "A/B" stays one segment. Other
    // scripts are encoded by their UTF-8 bytes: the first letter of the Persian category gives
    // %D8%B2.
    EXPECT_EQ(LibraryCatalogue::decksPath("en", "Languages", "Spanish 101"),
              "/v1/box/shared/list/en/Languages/Spanish%20101/200");
    EXPECT_EQ(LibraryCatalogue::decksPath("fa", "زبان", "A/B"),
              "/v1/box/shared/list/fa/%D8%B2%D8%A8%D8%A7%D9%86/A%2FB/200");
    // An id from a reply cannot reach another path.
    EXPECT_EQ(LibraryCatalogue::detailsPath("../../box/list/all"),
              "/v1/box/shared/library/item/info/..%2F..%2Fbox%2Flist%2Fall");
}

TEST(LibraryThemeNames, TheTableAnswersInEveryLanguageAndUnknownKeysComeBackCapitalised) {
    // Both sizes are pinned, so adding a theme key or a language means changing these numbers too.
    EXPECT_EQ(ThemeTranslations::keys().size(), 51);
    EXPECT_EQ(ThemeTranslations::languageCodes().size(), 16);
    struct Case {
        const char *key;
        const char *code;
        const char *name;
    };
    // " Math " in Persian shows that spaces and case are ignored in the lookup, since a
    // capitalised key could not give that name. "quantum optics" has no row, so just its first
    // letter is raised. "languages" gives "Linguistics", so a name cannot be derived from its key.
    const Case cases[] = {
        {" Math ", "en", "Math"},
        {" Math ", "fa", "ریاضی"},
        {"languages", "en", "Linguistics"},
        {"languages", "ko", "언어학"},
        {"other", "fa", "سایر"},
        {"france", "de", "Französisch"},
        {"norsk", "en", "Norwegian"},
        {"math", "pt", "Math"},
        {"quantum optics", "en", "Quantum optics"},
        {"", "en", ""},
        {"electronic", "en", "Electronics"},
        {"computer", "en", "Computer Science"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThemeTranslations::getThemeName(c.key, c.code), QString::fromUtf8(c.name)) << c.key << " " << c.code;
    // The aliases share their rows in every language.
    for (const QString &code : ThemeTranslations::languageCodes()) {
        EXPECT_EQ(ThemeTranslations::getThemeName("spain", code), ThemeTranslations::getThemeName("spanish", code));
        EXPECT_EQ(ThemeTranslations::getThemeName("italy", code), ThemeTranslations::getThemeName("italian", code));
    }
}

// Rule order matters because short patterns turn up inside longer words: "Progress in Physics"
// contains "gre", yet must give physics, while "Congress" has nothing better and gives gre. A
// subject without a match has an empty tile but still gets the english banner, as "Cooking" shows.
TEST(LibraryArt, PicturesMatchBySubstringInRuleOrder) {
    struct Case {
        const char *subject;
        const char *category;
        const char *tile;
        const char *banner;
        const char *background;
    };
    const Case cases[] = {
        {"Biography", "Sciences", "biology", "biology", "biology"},
        {"Progress in Physics", "Sciences", "physics", "physics", "physics"},
        {"Congress", "Civics", "gre", "gre", "popular"},
        {"Spanish 101", "Languages", "spain", "spain", "lang"},
        {"Cooking", "Life", "", "english", "popular"},
        {"USMLE Step 1", "Exams", "usmle", "usmle", "biology"},
        {"ریاضی", "علوم", "math", "math", "math"},
        {"انگلیسی", "زبان", "english", "english", "lang"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(library_art::subjectImage(QString::fromUtf8(c.subject)), c.tile) << c.subject;
        EXPECT_EQ(library_art::bannerImage(QString::fromUtf8(c.subject)), c.banner) << c.subject;
        // This picture also depends on the category, so "Spanish 101" under "Languages" gets the
        // lang background although its banner is spain.
        EXPECT_EQ(library_art::mobileBannerImage(QString::fromUtf8(c.subject), QString::fromUtf8(c.category)),
                  c.background)
            << c.subject;
    }
    // The accent is a pure function of the name, from the six colours.
    EXPECT_EQ(library_art::accentColor("Math"), library_art::accentColor(QStringLiteral("Math")));
    // Not Qt's seeded hash: the same value in every run.
    EXPECT_EQ(library_art::stableHash("Math"), 0x5569c3afu);
    QSet<QRgb> seen;
    for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "Math", "Physics", "Spanish 101", "زبان"})
        seen.insert(library_art::accentColor(name).rgba());
    // Each colour must be one of the six, written as alpha, red, green, blue. The check does not
    // require all six to turn up among these names.
    for (const QRgb rgb : seen)
        EXPECT_TRUE(
            QList<QRgb>({0xFF00BCD4, 0xFF7C4DFF, 0xFFFFA726, 0xFF007AFF, 0xFFFF5722, 0xFFE91E63}).contains(rgb));
}

// Gives a real, decodable picture as the base64 text that a card side carries.
QString pngBase64(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The title comes from the reply's info, then from the listed deck, then from the given fallback:
// "Info", "Listed" and "Untitled" in these rows. The download number arrives as text, so "1500"
// becomes 1500 and "abc" becomes 0. The card total goes the other way, from the number 124 to the
// text "124".
TEST(LibraryDetailsReply, MissingAndMalformedFieldsTakeTheirDefaults) {
    const Json listed = {{"box_ugid", "lib-1"}, {"box_title", "Listed"}};
    struct Case {
        const char *name;
        Json data;
        Json deck;
        const char *title;
        const char *total;
        qint64 downloads;
        const char *subject;
        const char *note;
    };
    // In nlohmann's brace lists, a list of pairs that each start with a string becomes an object.
    // The extra brace level around the info pairs therefore makes an array holding one object, the
    // shape the reply has.
    const Case cases[] = {
        {"empty", Json::object(), listed, "Listed", "0", 0, "english", ""},
        {"empty info", {{"libraryBoxItemInfo", Json::array()}}, Json::object(), "Untitled", "0", 0, "english", ""},
        {"full",
         {{"libraryBoxItemInfo",
           {{{"box_title", "Info"},
             {"box_theme", "math"},
             {"download_number_in_library", "1500"},
             {"library_note_from_admin", "Read me"}}}},
          {"cardsNumberandSampleCArds", {{"totalCards", 124}}}},
         listed,
         "Info",
         "124",
         1500,
         "math",
         "Read me"},
        {"not whole",
         {{"libraryBoxItemInfo", {{{"download_number_in_library", "abc"}, {"library_note_from_admin", ""}}}}},
         listed,
         "Listed",
         "0",
         0,
         "english",
         ""},
    };
    for (const Case &c : cases) {
        const LibraryDeckDetails d = LibraryDeckDetails::from(c.data, c.deck, "Untitled");
        EXPECT_EQ(d.title, c.title) << c.name;
        EXPECT_EQ(d.totalCards, c.total) << c.name;
        EXPECT_EQ(d.downloads, c.downloads) << c.name;
        EXPECT_EQ(d.subjectKey, c.subject) << c.name;
        EXPECT_EQ(d.note, c.note) << c.name;
    }
    // The first argument's id wins over the second's, and with neither the body still carries an
    // empty "boxUgid".
    EXPECT_EQ(library_details::downloadBody(listed, {{"box_ugid", "other"}}), Json({{"boxUgid", "lib-1"}}));
    EXPECT_EQ(library_details::downloadBody(Json::object(), {{"box_ugid", "other"}}), Json({{"boxUgid", "other"}}));
    EXPECT_EQ(library_details::downloadBody(Json::object(), Json::object()), Json({{"boxUgid", ""}}));
}

TEST(LibraryDetailsReply, SampleSidesDecodeTheirTextAndInlinePictures) {
    const QString picture = pngBase64(4, 4);
    // Each side travels as JSON text inside the outer JSON, hence the dump() when it is placed in
    // a card.
    const Json front = {{"text", ""},
                        {"images", {picture.toStdString(), picture.toStdString(), "https://x.org/a.png"}}};
    const Json data = {{"cardsNumberandSampleCArds",
                        {{"lastTenCards",
                          {{{"card_top", front.dump()}, {"card_bottom", R"({"text":"back"})"}},
                           {{"card_bottom", R"({"text":"only back"})"}},
                           {{"card_top", "not json"}, {"card_bottom", "[1]"}}}}}}};
    const LibraryDeckDetails d = LibraryDeckDetails::from(data, Json::object(), "Untitled");
    // The card without a front and the one with unreadable sides both keep their places, so keys
    // such as "card_1" follow the index in the reply.
    ASSERT_EQ(d.samples.size(), 3);
    EXPECT_EQ(d.samples[1].key, "card_1");
    EXPECT_EQ(d.samples[1].frontSpeechKey(), "card_1_top");
    EXPECT_EQ(d.samples[1].front.text, "");
    EXPECT_EQ(d.samples[1].back.text, "only back");
    EXPECT_EQ(d.samples[2].front.text, "") << "a side that is not a JSON object is empty";
    // "[1]" parses as JSON but is not an object, so it counts as an empty side just like "not
    // json".
    EXPECT_EQ(d.samples[2].back.images, QStringList());
    // The repeated picture counts once; an address is not shown here.
    const auto pictures = library_details::inlinePictures(d.samples[0].front.images);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_FALSE(library_details::decodePicture(pictures[0].bytes).isNull());
    // "null" consists of four valid base64 characters, so a failed decoding alone would not be
    // enough to leave it out.
    EXPECT_TRUE(library_details::inlinePictures({"null", "%%%", "https://x.org/a.png"}).isEmpty());
}

TEST(LibraryDetailsReply, CountsAndMarkupRules) {
    // The unit is chosen before rounding: 999999 is below a million, so it is divided by 1000 and
    // 999.999 is rounded to "1000.0K" rather than shown as "1.0M".
    const std::pair<qint64, const char *> counts[] = {{0, "0"},       {999, "999"},        {1000, "1.0K"},
                                                      {1500, "1.5K"}, {999999, "1000.0K"}, {2000000, "2.0M"}};
    for (const auto &[n, text] : counts) EXPECT_EQ(library_details::compactCount(n), text) << n;
    // A hash counts as a heading when a space follows it, at the start of the text or of a later
    // line, so "#hashtag" stays plain. A lone star between spaces is not emphasis either.
    const std::pair<const char *, bool> texts[] = {
        {"**bold**", true},   {"# Heading", true}, {"a\n## b", true},  {"```code```", true},
        {"&amp; more", true}, {"\\(x^2\\)", true}, {"<b>x</b>", true}, {"plain text", false},
        {"سلام دنیا", false}, {"#hashtag", false}, {"a * b", false},
    };
    for (const auto &[text, rich] : texts)
        EXPECT_EQ(library_details::needsRichText(QString::fromUtf8(text)), rich) << text;
}

TEST(LibraryDetailsReply, AHugePictureIsRefusedWithinTheReaderLimit) {
    // A PNG that claims 30000 × 30000 pixels: the reader refuses it before allocating.
    QImage header(1, 1, QImage::Format_RGB32);
    // Starts from a real 1 × 1 PNG, so that everything but the patched size is well formed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    header.save(&buffer, "PNG");
    // Width and height live at offsets 16 and 20 of the IHDR chunk.
    auto put = [&](int at, quint32 v) {
        // PNG stores numbers with the high byte first: 30000 is 0x7530, written as 00 00 75 30.
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    // At four bytes a pixel this claims 3.6 billion bytes, from a file of well under a kilobyte.
    put(16, 30000);
    put(20, 30000);
    // The chunk's CRC over its type and data, so the header itself is sound.
    auto crc32 = [](const QByteArray &data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : data) {
            crc ^= quint8(byte);
            // The subtraction gives a mask of all ones when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // This must follow both size writes. The chunk type starts at 12 after the signature and
    // length, 4 type bytes and 13 data bytes make 17, and the CRC sits at 12 + 17 = 29. With a
    // stale CRC the picture could be refused for damage instead of for its size.
    put(29, crc32(bytes.mid(12, 17)));
    EXPECT_TRUE(library_details::decodePicture(bytes).isNull());
}

}  // namespace
}  // namespace quillory::test

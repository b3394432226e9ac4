/*
 * Builds the catalogue that library tests load into their server as one JSON value, nested as
 * language, category, subject and deck. The cards of one deck are put together first, one of them
 * is given a drawn picture, and the finished list is then placed inside the catalogue literal.
 * Nothing is kept between calls, so a caller may change its copy freely. The names, their order
 * and the number of cards are repeated as expected values in the window tests, so both have to
 * change together.
 */
#include "library_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace quillory::test {

namespace {

// Paints a disc in memory and returns the PNG as base64 text, because a JSON string can't carry
// raw image bytes. The text is the bare encoding, with no type prefix.
std::string picture(QColor colour) {
    QImage image(48, 48, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before painting. Transparent leaves
    // the corners around the disc see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // A margin of 4 on each side (4 + 40 + 4 = 48) keeps the smoothed edge inside the image.
    p.drawEllipse(4, 4, 40, 40);
    // The painter would otherwise stay active on the image until the function returns, which is
    // after the save.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to take it from. The bytes
    // land directly in the array behind the buffer.
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

}  // namespace

nlohmann::json libraryLookSeed() {
    using nlohmann::json;
    json spanish = json::array();
    // Each row is a front and its back. The 14 rows are the 14 cards the window test waits for in
    // the user's own deck. The doubled backslashes leave \(1+1=2\) as the card's text.
    const char *words[][2] = {{"hola", "hello"},
                              {"adiós", "goodbye"},
                              {"gracias", "thank you"},
                              {"por favor", "please"},
                              {"el libro", "the book"},
                              {"la casa", "the house"},
                              {"el perro", "the dog"},
                              {"el gato", "the cat"},
                              {"el sol", "the sun"},
                              {"uno más uno", "\\(1+1=2\\)"},
                              {"el mar", "the sea"},
                              {"la hoja", "the leaf"},
                              {"buenos días", "good morning"},
                              {"buenas noches", "good night"}};
    // A braced list whose items are all pairs starting with a string becomes a JSON object, so the
    // first row gives {"card_top":{"text":"hola"},"card_bottom":{"text":"hello"}}.
    for (const auto &w : words) spanish.push_back({{"card_top", {{"text", w[0]}}}, {"card_bottom", {{"text", w[1]}}}});
    // Among the last ten: a picture on a front.
    spanish[5]["card_top"]["image"] = picture(QColor(0x03, 0xA9, 0xF4));
    // Categories sit in an array because this JSON type sorts object keys, which would turn
    // Sciences, Languages, Arts into Arts, Languages, Sciences. "Arts" without subjects and
    // "French Basics" without decks are there as empty branches. Only "lib-spanish" carries real
    // cards; the other decks state just a card_count.
    return {
        {"library",
         json::array(
             {{{"language", "en"},
               {"categories",
                json::array({{{"name", "Sciences"},
                              {"subjects", json::array({{{"name", "Math"},
                                                         {"decks", json::array({{{"box_ugid", "lib-algebra"},
                                                                                 {"box_title", "Algebra Essentials"},
                                                                                 {"box_theme", "math"},
                                                                                 {"download_number", 1520},
                                                                                 {"card_count", 12}}})}}})}},
                             {{"name", "Languages"},
                              {"subjects",
                               json::array({{{"name", "Spanish 101"},
                                             {"decks", json::array({{{"box_ugid", "lib-spanish"},
                                                                     {"box_title", "Everyday Spanish"},
                                                                     {"box_theme", "spanish"},
                                                                     {"download_number", 2400},
                                                                     {"library_note_from_admin",
                                                                      "Common words and greetings to start speaking."},
                                                                     {"cards", spanish}},
                                                                    {{"box_ugid", "lib-numbers"},
                                                                     {"box_title", "Spanish Numbers"},
                                                                     {"box_theme", "spanish"},
                                                                     {"download_number", 640},
                                                                     {"card_count", 30}},
                                                                    {{"box_ugid", "lib-songs"},
                                                                     {"box_title", "Songs to Learn By"},
                                                                     {"box_theme", "music"},
                                                                     {"download_number", 75},
                                                                     {"card_count", 20}}})}},
                                            {{"name", "French Basics"}, {"decks", json::array()}}})}},
                             {{"name", "Arts"}, {"subjects", json::array()}}})}},
              {{"language", "fa"},
               {"categories",
                json::array(
                    {{{"name", "زبان"},
                      {"subjects", json::array({{{"name", "انگلیسی"},
                                                 {"decks", json::array({{{"box_ugid", "lib-fa"},
                                                                         {"box_title", "واژه‌های پایه"},
                                                                         {"box_theme", "english"},
                                                                         {"download_number", 90},
                                                                         {"card_count", 10}}})}}})}}})}}})}};
}

}  // namespace quillory::test

/*
 * Draws a stand-alone picture for a subject name from a fixed table of emblems, with no image file
 * involved. knows() and draw() look the name up in the same table, so a name that passes the first
 * gets a picture from the second. draw() paints three cards from back to front through card(),
 * then a gold dot and the emblem on top.
 */
#include "features/decks/ui/subject_art.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "config/app_fonts.h"

namespace quillory {

namespace {

// `emoji` selects the font in draw(): emojiFont when set, the text families otherwise.
struct Emblem {
    QString text;
    QColor colour;
    bool emoji = false;
};

// The table is a function-local static, built on the first call and kept until the program ends,
// so draw() can hold a reference into it. Keys are matched exactly, case included.
const QHash<QString, Emblem> &emblems() {
    const QColor language(0x3B, 0x82, 0xF6), science(0x10, 0xB9, 0x81), social(0xF5, 0x9E, 0x0B),
        arts(0xEC, 0x48, 0x99), health(0xEF, 0x44, 0x44);
    static const QHash<QString, Emblem> table = {
        {"english", {"Aa", language}},
        {"french", {QStringLiteral("Ça"), QColor(0x25, 0x63, 0xEB)}},
        {"german", {QStringLiteral("Ää"), QColor(0x1D, 0x4E, 0xD8)}},
        {"chinese", {QStringLiteral("中"), QColor(0xDC, 0x26, 0x26)}},
        {"spanish", {QStringLiteral("Ñ"), QColor(0xEA, 0x58, 0x0C)}},
        {"arabic", {QStringLiteral("ع"), QColor(0x05, 0x96, 0x69)}},
        {"japanese", {QStringLiteral("あ"), QColor(0xE1, 0x1D, 0x48)}},
        {"russian", {QStringLiteral("Я"), QColor(0x4F, 0x46, 0xE5)}},
        {"italian", {QStringLiteral("Ciao"), QColor(0x16, 0xA3, 0x4A)}},
        {"turkish", {QStringLiteral("Ğ"), QColor(0xB9, 0x1C, 0x1C)}},
        {"dutch", {QStringLiteral("IJ"), QColor(0xF9, 0x73, 0x16)}},
        {"swedish", {QStringLiteral("Å"), QColor(0x02, 0x84, 0xC7)}},
        {"greek", {QStringLiteral("Ω"), QColor(0x25, 0x63, 0xEB)}},
        {"korean", {QStringLiteral("한"), QColor(0x7C, 0x3A, 0xED)}},
        {"elvish", {QStringLiteral("🧝"), QColor(0x65, 0xA3, 0x0D), true}},
        {"norsk", {QStringLiteral("Ø"), QColor(0xDC, 0x26, 0x26)}},
        {"languages", {QStringLiteral("💬"), language, true}},
        {"law", {QStringLiteral("⚖️"), social, true}},
        {"politics", {QStringLiteral("🏛️"), QColor(0x64, 0x74, 0x8B), true}},
        {"philosophy", {QStringLiteral("🤔"), QColor(0x8B, 0x5C, 0xF6), true}},
        {"religion", {QStringLiteral("🕊️"), QColor(0x0E, 0xA5, 0xE9), true}},
        {"psychology", {QStringLiteral("🧠"), QColor(0xDB, 0x27, 0x77), true}},
        {"sociology", {QStringLiteral("👥"), social, true}},
        {"math", {QStringLiteral("∑"), QColor(0x7C, 0x4D, 0xFF)}},
        {"physics", {QStringLiteral("⚛️"), QColor(0x06, 0xB6, 0xD4), true}},
        {"chemistry", {QStringLiteral("⚗️"), science, true}},
        {"biology", {QStringLiteral("🧬"), QColor(0x22, 0xC5, 0x5E), true}},
        {"astronomy", {QStringLiteral("🪐"), QColor(0x4F, 0x46, 0xE5), true}},
        {"computer", {QStringLiteral("💻"), QColor(0x47, 0x55, 0x69), true}},
        {"engineering", {QStringLiteral("⚙️"), QColor(0x78, 0x71, 0x6C), true}},
        {"electronic", {QStringLiteral("🔌"), QColor(0xCA, 0x8A, 0x04), true}},
        {"medicine", {QStringLiteral("🩺"), health, true}},
        {"fitness", {QStringLiteral("🏋️"), QColor(0xF9, 0x73, 0x16), true}},
        {"economics", {QStringLiteral("📈"), QColor(0x16, 0xA3, 0x4A), true}},
        {"management", {QStringLiteral("📋"), QColor(0x0F, 0x76, 0x6E), true}},
        {"environment", {QStringLiteral("🌿"), science, true}},
        {"geography", {QStringLiteral("🌍"), QColor(0x0E, 0xA5, 0xE9), true}},
        {"history", {QStringLiteral("📜"), QColor(0xB4, 0x53, 0x09), true}},
        {"literature", {QStringLiteral("📚"), QColor(0x9D, 0x17, 0x4D), true}},
        {"art", {QStringLiteral("🎨"), arts, true}},
        {"design", {QStringLiteral("✏️"), QColor(0xA8, 0x55, 0xF7), true}},
        {"film", {QStringLiteral("🎬"), QColor(0x33, 0x41, 0x55), true}},
        {"music", {QStringLiteral("🎵"), QColor(0xC0, 0x26, 0xD3), true}},
        {"culinary", {QStringLiteral("🍳"), QColor(0xEA, 0x58, 0x0C), true}},
    };
    return table;
}

// Moves the origin to the card's centre first, so the card turns about its own middle and not
// about the picture's corner. save and restore keep that transform away from the next card.
void card(QPainter &p, const QRectF &r, qreal angle, const QColor &fill, const QColor &border) {
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    QPainterPath shape;
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    shape.addRoundedRect(local, 16, 16);
    p.fillPath(shape, fill);
    // A default QColor is invalid and means no border. The 8 wide stroke is centred on the edge,
    // so 4 of it lie outside the card.
    if (border.isValid()) p.strokePath(shape, QPen(border, 8));
    p.restore();
}

}  // namespace

bool SubjectArt::knows(const QString &subject) {
    return emblems().contains(subject);
}

QPixmap SubjectArt::draw(const QString &subject, qreal devicePixelRatio) {
    const auto found = emblems().constFind(subject);
    if (found == emblems().constEnd()) return {};
    const Emblem &emblem = *found;
    // The pixmap is sized in device pixels: a ratio of 2 gives 800 × 600. With the ratio set
    // before the painter opens, the coordinates below stay in the 400 × 300 space.
    QPixmap art(QSize(400, 300) * devicePixelRatio);
    art.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so the area round the cards has to be cleared.
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Centred in the picture: 116 + 168 / 2 = 200 and 55 + 190 / 2 = 150.
    const QRectF front(116, 55, 168, 190);
    // Later cards cover earlier ones, so the darkest and most tilted goes first. darker(135)
    // divides the brightness by 1.35.
    card(p, front.translated(-12, 14), -10, emblem.colour.darker(135), {});
    card(p, front.translated(8, 6), 6, emblem.colour.darker(112), {});
    card(p, front, 0, QColor(0xF6, 0xF4, 0xFE), emblem.colour);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    p.drawEllipse(QPointF(front.right() - 20, front.top() + 20), 13, 13);

    QFont font;
    if (emblem.emoji) {
        font = emojiFont(100);
    } else {
        // Several families, because the emblems span Latin, Greek, Cyrillic, Arabic and East Asian
        // scripts; Qt turns to a later family for a glyph that the earlier ones lack.
        font.setFamilies({QStringLiteral("Exo2"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
                          QStringLiteral("NotoSansArabic")});
        font.setWeight(QFont::Bold);
        // size() counts UTF-16 units: "Aa" has 2 and gets 84 pixels, "Ciao" has 4 and drops to 52
        // to fit the card's width.
        font.setPixelSize(emblem.text.size() > 2 ? 52 : 84);
    }
    p.setFont(font);
    p.setPen(emblem.colour);
    // The uneven top and bottom insets centre the text at y 156, 6 below the card's middle and
    // further from the gold dot.
    p.drawText(front.adjusted(10, 18, -10, -6), Qt::AlignCenter, emblem.text);
    return art;
}

}  // namespace quillory

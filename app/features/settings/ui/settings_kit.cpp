/*
 * Draws and lays out the shared pieces of the settings pages: line icons, section cards, buttons,
 * picker rows, sheet surfaces, switches and value rows. Colours follow from a paper flag, given at
 * construction or through a setter, which picks one of two sets of theme roles. The switch and
 * value rows store no setting of their own: they show the look they were last given, and the
 * switch row reports the wanted value through a callback. Rows painted by hand work out their
 * right-to-left positions themselves, because Qt does not mirror painter coordinates.
 */
#include "features/settings/ui/settings_kit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "config/look.h"
#include "l10n/current_text.h"
#include "l10n/texts/settings_texts.h"

namespace quillory {

const SettingsTexts &settingsTexts() {
    return SettingsTexts::texts();
}

// ---- Glyphs -------------------------------------------------------------------

void paintSettingsIcon(QPainter &p, SettingsIcon icon, const QRectF &box, const QColor &color) {
    // Paired with the restore() at the end, so the scale, pen and brush set for a glyph do not
    // reach what the caller draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The glyphs below are drawn on a 24 by 24 grid, and this maps the grid to the box. A 22 pixel
    // box scales by about 0.92, which also thins the 1.8 pen to 1.65. A box that is not square
    // distorts the glyph.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (icon) {
        case SettingsIcon::bell:
        // Both bells share this outline; the ringing one adds an arc on each side.
        case SettingsIcon::ringingBell:
            path.moveTo(6, 16);
            path.lineTo(6, 11);
            path.cubicTo(6, 7, 8.5, 5, 12, 5);
            path.cubicTo(15.5, 5, 18, 7, 18, 11);
            path.lineTo(18, 16);
            path.lineTo(19.5, 17.5);
            path.lineTo(4.5, 17.5);
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(QPointF(12, 3), QPointF(12, 5));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // Starting at 180 and sweeping 180 gives the lower half, the clapper under the bell.
            p.drawArc(QRectF(10, 17.5, 4, 3.5), 180 * 16, 180 * 16);
            if (icon == SettingsIcon::ringingBell) {
                p.drawArc(QRectF(1.5, 5, 5, 8), 100 * 16, 80 * 16);
                p.drawArc(QRectF(17.5, 5, 5, 8), 0, 80 * 16);
            }
            break;
        case SettingsIcon::clock:
            p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
            p.drawLine(QPointF(12, 7), QPointF(12, 12));
            p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
            break;
        case SettingsIcon::speaker:
            path.moveTo(4, 9.5);
            path.lineTo(8, 9.5);
            path.lineTo(12.5, 5.5);
            path.lineTo(12.5, 18.5);
            path.lineTo(8, 14.5);
            path.lineTo(4, 14.5);
            path.closeSubpath();
            p.drawPath(path);
            // From -60 over 120 degrees: the part of the ellipse that faces right, away from the
            // speaker.
            p.drawArc(QRectF(11, 8.5, 5, 7), -60 * 16, 120 * 16);
            p.drawArc(QRectF(11, 5.5, 9, 13), -60 * 16, 120 * 16);
            break;
        case SettingsIcon::star: {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Odd points lie on the inner radius and even ones on the outer, 36 degrees apart,
                // giving five tips. The start at -90 degrees puts the first tip straight up, at y
                // = 12.8 - 8.8 = 4. The lower tips reach only about 19.9, so the centre sits at
                // 12.8 to balance the shape in the box.
                const double r = i % 2 ? 3.8 : 8.8;
                const double a = M_PI / 5 * i - M_PI / 2;
                star << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
            }
            p.drawPolygon(star);
            break;
        }
        case SettingsIcon::heart:
            path.moveTo(12, 19.5);
            path.cubicTo(4, 14, 3, 10.5, 4.2, 8);
            path.cubicTo(5.8, 4.8, 10, 4.8, 12, 8.2);
            path.cubicTo(14, 4.8, 18.2, 4.8, 19.8, 8);
            path.cubicTo(21, 10.5, 20, 14, 12, 19.5);
            p.drawPath(path);
            break;
        case SettingsIcon::translate: {
            p.drawLine(QPointF(3, 6), QPointF(12, 6));
            p.drawLine(QPointF(7.5, 4), QPointF(7.5, 6));
            path.moveTo(10, 6);
            path.cubicTo(9, 10, 7, 13, 3.5, 15);
            p.drawPath(path);
            p.drawLine(QPointF(6, 9.5), QPointF(10.5, 14));
            p.drawLine(QPointF(12.5, 20), QPointF(16, 11));
            p.drawLine(QPointF(16, 11), QPointF(19.5, 20));
            p.drawLine(QPointF(13.8, 17), QPointF(18.2, 17));
            break;
        }
        case SettingsIcon::globe:
            p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
            p.drawEllipse(QRectF(8, 3.5, 8, 17));
            p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
            break;
        case SettingsIcon::thinkingHead:
            path.moveTo(8, 20.5);
            path.lineTo(8, 16.5);
            path.cubicTo(5, 14.5, 4.5, 11, 5.5, 8.5);
            path.cubicTo(7, 4.5, 12, 3, 15.5, 4.5);
            path.cubicTo(18.5, 6, 19.5, 9, 18.8, 11);
            path.lineTo(20, 13.5);
            path.lineTo(18.5, 14);
            path.lineTo(18.5, 16.5);
            path.lineTo(15, 17);
            path.lineTo(15, 20.5);
            p.drawPath(path);
            p.drawEllipse(QRectF(10, 7.5, 5, 4));
            break;
        case SettingsIcon::cards:
            p.drawRoundedRect(QRectF(7, 3.5, 13, 15), 2, 2);
            p.drawLine(QPointF(4, 7), QPointF(4, 18.5));
            p.drawArc(QRectF(4, 16.5, 4, 4), 180 * 16, 90 * 16);
            p.drawLine(QPointF(6, 20.5), QPointF(17, 20.5));
            break;
        case SettingsIcon::puzzle:
            path.moveTo(4, 8);
            path.lineTo(9, 8);
            path.cubicTo(8, 4, 14, 4, 13, 8);
            path.lineTo(18, 8);
            path.lineTo(18, 12);
            path.cubicTo(22, 11, 22, 17, 18, 16);
            path.lineTo(18, 20);
            path.lineTo(4, 20);
            path.closeSubpath();
            p.drawPath(path);
            break;
        case SettingsIcon::gear: {
            QPolygonF teeth;
            for (int i = 0; i < 16; ++i) {
                // Points go in pairs: 0 and 1 on radius 9, 2 and 3 on 6.8, and so on. Each pair
                // makes a flat edge, so 16 points give four teeth and four gaps.
                const double r = (i / 2) % 2 ? 6.8 : 9;
                const double a = M_PI / 8 * i + M_PI / 16;
                teeth << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
            }
            p.drawPolygon(teeth);
            p.drawEllipse(QRectF(9, 9, 6, 6));
            break;
        }
        case SettingsIcon::person:
            p.drawEllipse(QRectF(8, 3.5, 8, 8));
            path.moveTo(4, 20.5);
            path.cubicTo(4, 15.5, 8, 13.5, 12, 13.5);
            path.cubicTo(16, 13.5, 20, 15.5, 20, 20.5);
            p.drawPath(path);
            break;
        case SettingsIcon::landscape:
            path.moveTo(2.5, 18.5);
            path.lineTo(9, 8.5);
            path.lineTo(13, 14.5);
            path.lineTo(15.5, 11.5);
            path.lineTo(21.5, 18.5);
            path.closeSubpath();
            p.drawPath(path);
            p.drawEllipse(QRectF(15, 4, 4, 4));
            break;
        case SettingsIcon::addCard:
            p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
            p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
            break;
        case SettingsIcon::voice:
            p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            p.drawArc(QRectF(5.5, 6.5, 13, 11), 180 * 16, 180 * 16);
            p.drawLine(QPointF(12, 17.5), QPointF(12, 21));
            break;
        case SettingsIcon::tune:
            p.drawLine(QPointF(3, 6), QPointF(21, 6));
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            p.drawLine(QPointF(3, 18), QPointF(21, 18));
            // Fills the three knobs. The brush stays set until the restore() at the end.
            p.setBrush(color);
            p.drawEllipse(QPointF(15, 6), 2, 2);
            p.drawEllipse(QPointF(8, 12), 2, 2);
            p.drawEllipse(QPointF(13, 18), 2, 2);
            break;
        case SettingsIcon::image:
            p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
            path.moveTo(5, 17.5);
            path.lineTo(10, 11.5);
            path.lineTo(13.5, 15);
            path.lineTo(15.5, 13);
            path.lineTo(19, 17.5);
            p.drawPath(path);
            p.drawEllipse(QRectF(14, 7, 3, 3));
            break;
        case SettingsIcon::pencil:
            path.moveTo(4, 20);
            path.lineTo(5, 15.5);
            path.lineTo(15.5, 5);
            path.lineTo(19, 8.5);
            path.lineTo(8.5, 19);
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
            break;
        case SettingsIcon::chevron:
            p.drawLine(QPointF(9, 5.5), QPointF(15.5, 12));
            p.drawLine(QPointF(15.5, 12), QPointF(9, 18.5));
            break;
        case SettingsIcon::check:
            // The painter holds a copy of the pen, so a new width counts only after another
            // setPen().
            pen.setWidthF(2.4);
            p.setPen(pen);
            p.drawLine(QPointF(5, 12.5), QPointF(10, 17.5));
            p.drawLine(QPointF(10, 17.5), QPointF(19, 7));
            break;
        case SettingsIcon::back:
            pen.setWidthF(2.2);
            p.setPen(pen);
            p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
            p.drawLine(QPointF(4.5, 12), QPointF(11, 5.5));
            p.drawLine(QPointF(4.5, 12), QPointF(11, 18.5));
            break;
        case SettingsIcon::mail:
            p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
            p.drawLine(QPointF(3.5, 6.5), QPointF(12, 13));
            p.drawLine(QPointF(12, 13), QPointF(20.5, 6.5));
            break;
        case SettingsIcon::logout:
            p.drawLine(QPointF(10, 4), QPointF(5, 4));
            p.drawLine(QPointF(5, 4), QPointF(5, 20));
            p.drawLine(QPointF(5, 20), QPointF(10, 20));
            p.drawLine(QPointF(9.5, 12), QPointF(20.5, 12));
            p.drawLine(QPointF(20.5, 12), QPointF(16.5, 8));
            p.drawLine(QPointF(20.5, 12), QPointF(16.5, 16));
            break;
        case SettingsIcon::removePerson:
            p.drawEllipse(QRectF(5.5, 3.5, 8, 8));
            path.moveTo(2.5, 20.5);
            path.cubicTo(2.5, 15.5, 6, 13.5, 9.5, 13.5);
            path.cubicTo(13, 13.5, 16.5, 15.5, 16.5, 20.5);
            p.drawPath(path);
            p.drawLine(QPointF(16.5, 9), QPointF(22, 9));
            break;
        case SettingsIcon::analytics:
            p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
            p.drawLine(QPointF(8, 16.5), QPointF(8, 12));
            p.drawLine(QPointF(12, 16.5), QPointF(12, 7.5));
            p.drawLine(QPointF(16, 16.5), QPointF(16, 10.5));
            break;
        case SettingsIcon::refresh:
            // Sweeps 290 degrees from 60 and leaves a gap of 70 at the upper right. The arc starts
            // at x = 12 + 7.5 * cos 60 = 15.75 and y of about 5.5, where the two arrowhead lines
            // meet; a change to the arc has to move them too.
            p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
            p.drawLine(QPointF(15.75, 5.5), QPointF(16, 2.5));
            p.drawLine(QPointF(15.75, 5.5), QPointF(19, 6.2));
            break;
        case SettingsIcon::box:
            p.drawRect(QRectF(4, 9, 16, 11));
            p.drawRect(QRectF(3, 5, 18, 4));
            p.drawLine(QPointF(10, 12.5), QPointF(14, 12.5));
            break;
        case SettingsIcon::notes:
            p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
            p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 8.5));
            p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
            p.drawLine(QPointF(8.5, 15.5), QPointF(12.5, 15.5));
            break;
        case SettingsIcon::help:
            p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
            path.moveTo(9.5, 9.8);
            path.cubicTo(9.5, 6.8, 14.5, 6.8, 14.5, 9.8);
            path.cubicTo(14.5, 11.8, 12, 11.8, 12, 14);
            p.drawPath(path);
            // The round pen cap makes this single point a dot as wide as the pen.
            p.drawPoint(QPointF(12, 17));
            break;
        case SettingsIcon::openInNew:
            p.drawLine(QPointF(11, 5), QPointF(5, 5));
            p.drawLine(QPointF(5, 5), QPointF(5, 19));
            p.drawLine(QPointF(5, 19), QPointF(19, 19));
            p.drawLine(QPointF(19, 19), QPointF(19, 13));
            p.drawLine(QPointF(12, 12), QPointF(19.5, 4.5));
            p.drawLine(QPointF(14, 4.5), QPointF(19.5, 4.5));
            p.drawLine(QPointF(19.5, 4.5), QPointF(19.5, 10));
            break;
        case SettingsIcon::chat:
            path.moveTo(4, 5);
            path.lineTo(20, 5);
            path.lineTo(20, 16);
            path.lineTo(10, 16);
            path.lineTo(5.5, 20);
            path.lineTo(6.5, 16);
            path.lineTo(4, 16);
            path.closeSubpath();
            p.drawPath(path);
            break;
    }
    p.restore();
}

// ---- The shared look ----------------------------------------------------------

namespace settings_look {

// Compares the whole name, case included; every other theme gets the non-paper look.
bool isPaper(const QString &themeName) {
    return themeName == AppThemes::kPapercraft;
}

const ThemeRoles &roles(bool paper) {
    return Theme::paperOrDark(paper);
}

QString fontFamily(const QString &languageCode, bool paper) {
    return AppThemes::getFontFamily(languageCode,
                                    paper ? QStringLiteral("LucidaGrande") : QStringLiteral("LexendDeca"));
}

// Differs from fontFamily() under paper alone, where headings ask for Roboto and body text for
// LucidaGrande. Without paper both ask for LexendDeca.
QString headingFamily(const QString &languageCode, bool paper) {
    return AppThemes::getFontFamily(languageCode, paper ? QStringLiteral("Roboto") : QStringLiteral("LexendDeca"));
}

// The gradient spans exactly `rect`, so callers pass the whole widget area. With just the part to
// be repainted, the full range of colours would be squeezed into that strip.
void paintPage(QPainter &p, const QRect &rect, bool paper) {
    const ThemeRoles &r = roles(paper);
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, r.screenTop);
    g.setColorAt(1, r.screenBottom);
    p.fillRect(rect, g);
}

}  // namespace settings_look

// ---- Glyph widget ---------------------------------------------------------------

SettingsGlyph::SettingsGlyph(SettingsIcon icon, QColor color, int side, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(color) {
    setFixedSize(side, side);
    // Clicks on the glyph go to the widget beneath it, so an icon inside a button does not block
    // the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsGlyph::setColor(QColor color) {
    _color = color;
    update();
}

void SettingsGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintSettingsIcon(p, _icon, QRectF(rect()), _color);
}

// ---- Section ----------------------------------------------------------------------

namespace {

// The rounded background behind a section's rows. `paper` is a plain field with no repaint of its
// own; SettingsSection::setLook() sets it and then calls update().
class SettingsCardFrame : public QWidget {
public:
    explicit SettingsCardFrame(QWidget *parent) : QWidget(parent) {}
    bool paper = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = settings_look::roles(paper);
        p.setPen(QPen(r.tileBorder, 1));
        p.setBrush(r.tile);
        // A pen 1 wide is centred on the path, so the half pixel inset puts the border on whole
        // pixels and keeps it inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// The colour is fixed at creation, so a section needs its look before its rows are added.
QWidget *settingsDivider(QWidget *parent, bool paper) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, settings_look::roles(paper).tileBorder);
    line->setPalette(pal);
    return line;
}

}  // namespace

// Gives `owner` a layout of its own, so `owner` must not have one yet. The section becomes its
// child and is deleted with it.
SettingsSection *SettingsSection::filling(QWidget *owner) {
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsSection(owner);
    column->addWidget(section);
    return section;
}

// Puts the heading above the card. `_rows` is the card's layout, so rows and dividers sit inside
// the frame.
SettingsSection::SettingsSection(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    _heading = new QLabel(this);
    _heading->setObjectName(QStringLiteral("settingsSectionHeading"));
    // Keeps a heading with angle brackets or ampersands from being read as markup.
    _heading->setTextFormat(Qt::PlainText);
    _heading->setContentsMargins(4, 0, 4, 0);
    column->addWidget(_heading);
    _card = new SettingsCardFrame(this);
    _card->setObjectName(QStringLiteral("settingsSectionCard"));
    _rows = new QVBoxLayout(_card);
    _rows->setContentsMargins(4, 4, 4, 4);
    _rows->setSpacing(0);
    column->addWidget(_card);
}

// Restyles the heading and the frame only; rows carry their own look. The stored flag is what
// addRow() uses for later dividers.
void SettingsSection::setLook(bool paper, const QString &languageCode) {
    _paper = paper;
    // Holds because the constructor creates `_card` as a SettingsCardFrame; with another type here
    // the cast would be undefined behaviour.
    static_cast<SettingsCardFrame *>(_card)->paper = paper;
    const ThemeRoles &r = settings_look::roles(paper);
    _heading->setFont(quillory::font(16, QFont::DemiBold, settings_look::headingFamily(languageCode, paper)));
    QPalette pal = _heading->palette();
    pal.setColor(QPalette::WindowText, r.ink);
    _heading->setPalette(pal);
    _card->update();
}

void SettingsSection::setHeading(const QString &text) {
    _heading->setText(text);
    // A hidden label drops out of the layout together with its spacing, so a section without a
    // heading starts at its card.
    _heading->setVisible(!text.isEmpty());
}

void SettingsSection::addRow(QWidget *row) {
    // A divider goes in front of each row but the first, so three rows make five layout items.
    // count() includes the dividers, which does no harm as long as the test is just for an empty
    // layout.
    if (_rows->count() > 0) _rows->addWidget(settingsDivider(_card, _paper));
    // From here the card owns the row and deletes it along with itself.
    row->setParent(_card);
    _rows->addWidget(row);
}

// Removes rows and dividers alike, so the next addRow() finds an empty layout and starts without a
// divider.
void SettingsSection::clearRows() {
    while (QLayoutItem *item = _rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, because the call may come from a signal of the
            // very row being removed. Hiding at once keeps the old rows from showing among new
            // ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting it does not delete the widget,
        // which is dealt with above.
        delete item;
    }
}

// ---- Switch row ---------------------------------------------------------------------

void paintSettingsChevron(QPainter &p, const QRectF &box, const QColor &color, bool rtl) {
    p.save();
    if (rtl) {
        // Flips the drawing around the middle of the box: move the centre to the origin, negate x,
        // move back. With the centre at 24, a point at x = 27 lands on 21, and the box itself
        // stays in place.
        p.translate(box.center());
        p.scale(-1, 1);
        p.translate(-box.center());
    }
    paintSettingsIcon(p, SettingsIcon::chevron, box, color);
    p.restore();
}

// ---- Buttons ------------------------------------------------------------------

SettingsButton::SettingsButton(const QString &label, bool paper, QString family, int height, QWidget *parent)
    : QAbstractButton(parent), _paper(paper), _family(std::move(family)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    // The label is not passed to setText(): subclasses paint their own text, so screen readers
    // depend on this name.
    setAccessibleName(label);
}

// The shared frame of a button's painting: antialiasing is on and the roles are looked up, then
// the subclass draws everything else in paintButton() with the same painter.
void SettingsButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintButton(p, settings_look::roles(_paper));
}

// Leaves its pen and brush set on the painter, so a caller sets its own before drawing on.
void SettingsButton::paintTint(QPainter &p, const QRectF &box, double radius, const QColor &fill, const QPen &outline) {
    p.setPen(outline);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
}

SettingsPickerRow::SettingsPickerRow(SettingsPickerOption option, bool paper, QString family, QWidget *parent)
    : SettingsButton(option.label, paper, std::move(family), option.description.isEmpty() ? 48 : 64, parent),
      _option(std::move(option)) {
    // Reads the member, because the parameter has been moved from by now. The base class is
    // initialised before `_option`, so the label and height above are still taken from the intact
    // parameter.
    if (!_option.description.isEmpty()) setAccessibleDescription(_option.description);
}

// Paints in layers: tint, label, description, then the mark of the current option. `badge` chooses
// between an outlined tint with a filled disc and a plain tint with a bare check.
void SettingsPickerRow::paintButton(QPainter &p, const ThemeRoles &r) {
    const bool current = _option.current;
    if (current || underMouse()) {
        // The extra half pixel of inset in this branch is for the 1 wide outline, which the other
        // branch does not have.
        if (_option.badge)
            paintTint(p, QRectF(rect()).adjusted(4.5, 2.5, -4.5, -2.5), 12,
                      Theme::alpha(r.toggle, current ? 0.10 : 0.05),
                      current ? QPen(Theme::alpha(r.toggle, 0.5), 1) : QPen(Qt::NoPen));
        else
            paintTint(p, QRectF(rect()).adjusted(4, 2, -4, -2), 12, Theme::alpha(r.toggle, current ? 0.12 : 0.05));
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // Leaves 20 at the start and 48 at the end for the mark. In a row 300 wide the text runs from
    // 20 to 252 and the badge from 262 to 286; right to left, the text runs from 48 to 280 and the
    // badge from 14 to 38.
    const QRect text = rtl ? QRect(48, 0, width() - 68, height()) : QRect(20, 0, width() - 68, height());
    const bool two = !_option.description.isEmpty();
    p.setFont(quillory::font(_option.labelSize, current ? QFont::Bold : QFont::Normal, _family));
    p.setPen(current ? r.toggle : r.ink);
    // With a description the label is pushed down onto the middle line. In the 64 high row it
    // fills y 10 to 32, and the description hangs from y 34. Without one it is centred in the full
    // height.
    p.drawText(two ? text.adjusted(0, 10, 0, -height() / 2) : text, side | (two ? Qt::AlignBottom : Qt::AlignVCenter),
               _option.label);
    if (two) {
        p.setFont(quillory::font(12, QFont::Normal, _family));
        p.setPen(r.inkMuted);
        // The description is cut with an ellipsis at the text width; the label is drawn as it
        // stands.
        p.drawText(text.adjusted(0, height() / 2 + 2, 0, 0), side | Qt::AlignTop,
                   QFontMetrics(p.font()).elidedText(_option.description, Qt::ElideRight, text.width()));
    }
    // What follows is the mark of the chosen option.
    if (!current) return;
    if (_option.badge) {
        const QRectF badge(rtl ? 14 : width() - 38, height() / 2.0 - 12, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(r.toggle);
        p.drawEllipse(badge);
        // The check has to stand out from the disc, so dark roles use the page's top colour and
        // light ones white. The inset of 4 leaves a 16 pixel glyph in the 24 pixel disc.
        paintSettingsIcon(p, SettingsIcon::check, badge.adjusted(4, 4, -4, -4), r.dark ? r.screenTop : Qt::white);
    } else {
        paintSettingsIcon(p, SettingsIcon::check, QRectF(rtl ? 16 : width() - 38, height() / 2.0 - 11, 22, 22),
                          r.toggle);
    }
}

// ---- Sheets -------------------------------------------------------------------

SettingsSheetSurface::SettingsSheetSurface(bool paper, bool sheet, QWidget *parent)
    : SettingsSheetSurface(paper, Frame{20, sheet, 8, sheet}, parent) {}

// The constructor with the bool ends up here: `sheet` true gives it both a grip and an open
// bottom, false neither of them.
SettingsSheetSurface::SettingsSheetSurface(bool paper, Frame frame, QWidget *parent)
    : QWidget(parent), _paper(paper), _frame(frame) {}

// An open bottom stretches the box 20 below the widget, where the clip hides the lower curve. That
// covers a radius of up to 20; one of 24 would begin to curve 4 above the edge.
void SettingsSheetSurface::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeRoles &r = settings_look::roles(_paper);
    p.setPen(QPen(r.menuBorder, 1));
    p.setBrush(r.dialog);
    // An open bottom runs its lower corners past the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, _frame.openBottom ? 20 : -0.5), _frame.radius,
                      _frame.radius);
    if (_frame.grip) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(r.ink, 0.25));
        // A bar 40 wide, centred and therefore the same in both directions. Content has to start
        // below gripTop + 4 to stay clear of it.
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, _frame.gripTop, 40, 4), 2, 2);
    }
}

// Returns the area without content; the caller adds it with setWidget(). The parent owns the
// result.
QScrollArea *settingsScrollArea(QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport. As the horizontal bar is off, content whose
    // minimum width is larger is cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Whatever `rows` pointed to is overwritten. It comes back as the layout of the inner list, which
// belongs to the scroll area and is valid for as long as that list lives.
QScrollArea *settingsScrollList(QWidget *parent, QVBoxLayout *&rows) {
    QScrollArea *scroll = settingsScrollArea(parent);
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Comes after the layout has been set on the list, the order QScrollArea asks for.
    scroll->setWidget(list);
    return scroll;
}

// ---- Switch rows --------------------------------------------------------------

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent) {
    // Being checkable, the button flips its own state on a click before it emits clicked();
    // SettingsSwitchRow counts on that order.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SettingsSwitch::setPaper(bool paper) {
    _paper = paper;
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fades track and thumb together, so a disabled switch still shows whether it is on.
    if (!isEnabled()) p.setOpacity(0.45);
    const QColor accent = Theme::paperOrDark(_paper).toggle;
    const bool on = isChecked();
    const QColor track = on ? Theme::alpha(accent, _paper ? 0.40 : 0.30) : Theme::alpha(Qt::white, 0.20);
    const QColor thumb = on ? accent : Theme::alpha(Qt::white, 0.50);
    // The track is inset by 6 above and below and the thumb by 3, so the thumb stands out over it.
    // At a height of 32 the track is 20 high and the thumb 26 across.
    const QRectF t(2, 6, width() - 4, height() - 12);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(t, t.height() / 2, t.height() / 2);
    const double d = height() - 6;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // On means the end side: right when reading left to right, left when reading right to left.
    // Off is the opposite side, which is what the inequality gives.
    const bool right = on != rtl;
    p.setBrush(thumb);
    p.drawEllipse(QRectF(right ? width() - d - 3 : 3, 3, d, d));
}

// Installs the layout on `owner`, which must not have one yet, and makes `owner` the parent of the
// three parts. The returned pointers are for styling and connecting, not for deleting.
SettingsSwitchParts layOutSwitchRow(QWidget *owner, const QMargins &margins) {
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(margins);
    row->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    SettingsSwitchParts parts{new QLabel(owner), new QLabel(owner), nullptr};
    for (QLabel *label : {parts.title, parts.hint}) {
        label->setTextFormat(Qt::PlainText);
        // A long text wraps and makes the row taller instead of pushing the switch out.
        label->setWordWrap(true);
        lines->addWidget(label);
    }
    // The stretch gives the text all the width that the switch leaves over.
    row->addLayout(lines, 1);
    parts.toggle = new SettingsSwitch(owner);
    row->addWidget(parts.toggle, 0, Qt::AlignVCenter);
    return parts;
}

SettingsSwitchRow::SettingsSwitchRow(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(56);
    // The margin of 48 keeps the labels clear of the icon, which paintEvent() draws between 12 and
    // 36.
    const SettingsSwitchParts parts = layOutSwitchRow(this, QMargins(48, 8, 12, 8));
    _title = parts.title;
    _title->setObjectName(QStringLiteral("settingsSwitchTitle"));
    _hint = parts.hint;
    _hint->setObjectName(QStringLiteral("settingsSwitchHint"));
    _switch = parts.toggle;
    connect(_switch, &QAbstractButton::clicked, this, [this] {
        // The click has already flipped the switch, so this puts it back to the last given value.
        // Then the opposite is requested: with `value` true the switch returns to on and
        // onChanged(false) is called. The display changes when setLook() brings a new value, so a
        // refused change leaves it correct. setChecked() does not emit clicked(), so there is no
        // loop.
        _switch->setChecked(_look.value);
        if (_look.enabled && _look.onChanged) _look.onChanged(!_look.value);
    });
}

// Replaces the whole look, callback included, so each call has to pass a complete one.
void SettingsSwitchRow::setLook(SettingsSwitchLook look) {
    _look = std::move(look);
    const ThemeRoles &r = settings_look::roles(_look.paper);
    _title->setFont(quillory::font(14, QFont::Normal, _look.fontFamily));
    _title->setText(_look.title);
    QPalette pal = _title->palette();
    pal.setColor(QPalette::WindowText, r.ink);
    _title->setPalette(pal);
    _hint->setFont(quillory::font(12, QFont::Normal, _look.fontFamily));
    _hint->setText(_look.hint);
    // An empty hint takes no room, which leaves the title centred beside the switch.
    _hint->setVisible(!_look.hint.isEmpty());
    pal.setColor(QPalette::WindowText, r.inkMuted);
    _hint->setPalette(pal);
    // Qt mirrors the order of the items in the row but not the margins, so the wide one is moved
    // to the icon's side by hand. The direction is read here, so setLook() has to run again after
    // it changes.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    layout()->setContentsMargins(rtl ? 12 : 48, 8, rtl ? 48 : 12, 8);
    _switch->setPaper(_look.paper);
    _switch->setChecked(_look.value);
    _switch->setEnabled(_look.enabled);
    // Gives screen readers one phrase for the row, such as "Title, hint", while the switch is
    // named by the title alone.
    setAccessibleName(_look.hint.isEmpty() ? _look.title : _look.title + QStringLiteral(", ") + _look.hint);
    _switch->setAccessibleName(_look.title);
    update();
}

// Paints the icon only; the texts and the switch are child widgets. In a row 400 wide the icon
// starts at 12, or at 364 right to left.
void SettingsSwitchRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor color = Theme::alpha(settings_look::roles(_look.paper).ink, 0.75);
    paintSettingsIcon(p, _look.icon, QRectF(rtl ? width() - 36 : 12, (height() - 24) / 2.0, 24, 24), color);
}

// ---- Value row -----------------------------------------------------------------------

SettingsValueRow::SettingsValueRow(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The height stays at the 52 of sizeHint(), while the width takes what the layout offers.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsValueRow::setLook(SettingsValueLook look) {
    _look = std::move(look);
    // The texts are painted, so screen readers get them from here, and in full even when the row
    // shows them shortened.
    setAccessibleName(_look.title);
    setAccessibleDescription(_look.value);
    updateGeometry();
    update();
}

QSize SettingsValueRow::sizeHint() const {
    return {320, 52};
}

QSize SettingsValueRow::minimumSizeHint() const {
    return {200, 48};
}

namespace {

// Used for both measuring and painting, as is the value font below. A font changed in one place
// alone would make the measured widths wrong for the drawn text.
QFont valueRowTitleFont(const QString &family) {
    return quillory::font(14, QFont::Normal, family);
}

QFont valueRowValueFont(const QString &family) {
    return quillory::font(14, QFont::Medium, family);
}

}  // namespace

// The title and the value share the room between icon and pencil by need:
// both whole when they fit; else a title that takes at most 60 % keeps all it
// needs, a value that takes at most 40 % keeps its, and otherwise the two
// split 60:40. Widths stay fractional so an exact fit is not elided.
SettingsValueRow::Layout SettingsValueRow::layoutTexts() const {
    // Passing the widget measures for its own screen resolution.
    const QFontMetricsF tm(valueRowTitleFont(_look.fontFamily), this);
    const QFontMetricsF vm(valueRowValueFont(_look.fontFamily), this);
    const double gap = 12;
    // A 26 pixel picture and a gap of 8; paintEvent() repeats this sum and the two must agree.
    const double thumb = _look.thumbnail.isNull() ? 0 : 26 + 8;
    // 48 at the start holds the icon and 36 at the end the pencil. At width 360 this leaves 264,
    // or 230 with a thumbnail. A very narrow row gives 0 and not a negative room.
    const double room = std::max(0.0, width() - 48.0 - 36.0 - gap - thumb);
    const double titleNeed = tm.horizontalAdvance(_look.title);
    const double valueNeed = vm.horizontalAdvance(_look.value);
    double titleRoom = titleNeed, valueRoom = valueNeed;
    // With a room of 264 the shares are 158.4 and 105.6. A title of 120 beside a value of 200
    // stays whole and leaves the value 144. A title of 200 beside a value of 90 gets 174 and the
    // value stays whole. At 200 and 150 neither fits its share, so both are cut to it.
    if (titleNeed + valueNeed > room) {
        if (titleNeed <= room * 0.6) {
            valueRoom = room - titleNeed;
        } else if (valueNeed <= room * 0.4) {
            titleRoom = room - valueNeed;
        } else {
            titleRoom = room * 0.6;
            valueRoom = room * 0.4;
        }
    }
    Layout out;
    // A text with enough room skips elidedText(), so rounding in there cannot shorten it.
    out.title = titleRoom >= titleNeed ? _look.title : tm.elidedText(_look.title, Qt::ElideRight, titleRoom);
    out.value = valueRoom >= valueNeed ? _look.value : vm.elidedText(_look.value, Qt::ElideRight, valueRoom);
    // A shortened text is usually narrower than its room, so it is measured again. The value is
    // placed by this width and ends right beside the pencil.
    out.titleWidth = std::min(titleRoom, tm.horizontalAdvance(out.title));
    out.valueWidth = std::min(valueRoom, vm.horizontalAdvance(out.value));
    return out;
}

// The title as it would be painted at the present width, ellipsis included; worked out anew on
// each call.
QString SettingsValueRow::shownTitle() const {
    return layoutTexts().title;
}

QString SettingsValueRow::shownValue() const {
    return layoutTexts().value;
}

void SettingsValueRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeRoles &r = settings_look::roles(_look.paper);
    // Fades all that follows, the thumbnail included.
    if (!isEnabled()) p.setOpacity(0.4);
    if (underMouse() && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(r.ink, 0.04));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int w = width();
    const double cy = height() / 2.0;
    // Mirrored boxes: x measured from the start side.
    auto box = [&](double x, double y, double bw, double bh) {
        // Lets the rest be written for left to right. At width 360 a box at x = 12 and 24 wide is
        // moved to 360 - 12 - 24 = 324 when reading right to left.
        return rtl ? QRectF(w - x - bw, y, bw, bh) : QRectF(x, y, bw, bh);
    };
    paintSettingsIcon(p, _look.icon, box(12, cy - 12, 24, 24), Theme::alpha(r.ink, 0.75));
    paintSettingsIcon(p, SettingsIcon::pencil, box(w - 28, cy - 8, 16, 16), r.toggle);

    const Layout shown = layoutTexts();
    // The same 48 and 36 that layoutTexts() takes off the width; changing them here alone would
    // make the texts overlap or leave a gap.
    const double start = 48, end = w - 36;
    const double thumb = _look.thumbnail.isNull() ? 0 : 26 + 8;
    // Boxes as wide as the texts' own fractional advance: no clipping of
    // the last glyph's edge.
    const int align = Qt::AlignVCenter | Qt::TextDontClip | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    p.setFont(valueRowTitleFont(_look.fontFamily));
    p.setPen(r.ink);
    p.drawText(box(start, 0, shown.titleWidth, height()), align, shown.title);
    p.setFont(valueRowValueFont(_look.fontFamily));
    p.setPen(r.toggle);
    // The value is set against the end, not after the title. At width 360 the end is 324, so a
    // value 90 wide starts at 234 and a thumbnail at 200, with its gap of 8 between them.
    const double valueX = end - shown.valueWidth;
    p.drawText(box(valueX, 0, shown.valueWidth, height()), align, shown.value);
    if (!_look.thumbnail.isNull()) {
        const QRectF t = box(valueX - thumb, cy - 13, 26, 26);
        QPainterPath clip;
        clip.addRoundedRect(t, 6, 6);
        // Confines the rounded clip to the picture; without the restore() it would stay on the
        // painter.
        p.save();
        p.setClipPath(clip);
        // Scales the whole picture into the 26 pixel square, so one that is not square is
        // stretched.
        p.drawPixmap(t, _look.thumbnail, QRectF(_look.thumbnail.rect()));
        p.restore();
    }
}

}  // namespace quillory

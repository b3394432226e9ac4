/*
 * Supplies the look shared by the library's views: fonts, colours, labels, dividers, the chip
 * button, pictures and a scroll area. LibraryLook::of reads theme and language from Core once, and
 * the views then take their fonts and colours from that object, so a change of theme or language
 * needs a new one. The picture functions draw at the screen's pixel ratio and, like some of the
 * views, take fixed colours from librarySharedRoles instead of from a look. libraryDeckText reads
 * single fields of a deck's JSON as display text.
 */
#include "features/library/ui/library_look.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include "config/app_themes.h"
#include "config/look.h"
#include "core/core.h"
#include "features/decks/ui/subject_art.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

LibraryLook LibraryLook::of(Core &core) {
    LibraryLook look;
    look.paper = core.themeProvider().themeName() == AppThemes::kPapercraft;
    look.languageCode = core.localeProvider().languageCode();
    look.rtl = core.localeProvider().isRTL();
    // Needs paper and languageCode, which are set above: the paper look has one font for all
    // languages, the others choose by language.
    look.fontFamily = look.paper ? QStringLiteral("LucidaGrande")
                                 : AppThemes::getFontFamily(look.languageCode, QStringLiteral("LexendDeca"));
    look.roles = Theme::roles(core.themeProvider().themeName()).library;
    look.ink = look.roles.ink;
    look.faint = look.roles.faint;
    look.layer = look.roles.layer;
    look.border = look.roles.border;
    look.selected = look.roles.selected;
    return look;
}

QFont LibraryLook::font(qreal px, QFont::Weight weight) const {
    // The qualified name is needed, since a plain font() here would find this member instead of
    // the free function.
    return quillory::font(px, weight, fontFamily);
}

QLabel *LibraryLook::label(const QString &text, qreal px, QWidget *parent, QFont::Weight weight, bool faintText) const {
    auto *l = new QLabel(text, parent);
    l->setFont(font(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, faintText ? faint : ink);
    l->setPalette(pal);
    // Wrapping is on by default; a caller that wants a single line has to turn it off again.
    l->setWordWrap(true);
    return l;
}

QWidget *LibraryLook::divider(QWidget *parent, bool vertical) const {
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("libraryDivider"));
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, border);
    line->setPalette(pal);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

LibraryChip::LibraryChip(const QString &text, Kind kind, const LibraryLook &look, QWidget *parent)
    : QAbstractButton(parent), _kind(kind), _look(look) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(look.font(kind == Kind::Row ? 14 : 13));
    // Focus comes by the Tab key only, so a click does not move it to the chip.
    setFocusPolicy(Qt::TabFocus);
}

// The weight is part of the widget's font, which sizeHint measures, so a chip usually asks for a
// little more width once it is picked.
void LibraryChip::setSelectedPick(bool selected) {
    _selected = selected;
    QFont f = font();
    f.setWeight(selected ? QFont::Bold : QFont::Normal);
    setFont(f);
    update();
}

QSize LibraryChip::sizeHint() const {
    const QFontMetrics fm(font());
    if (_kind == Kind::Row) return {160, 40};
    // 14 of padding on each side of the text: a text 50 wide gives a chip of 78 by 34. Rows ignore
    // their text and shorten it when painting.
    return {fm.horizontalAdvance(text()) + 28, 34};
}

void LibraryChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a line one pixel wide on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QColor fill = _selected ? _look.selected : _look.layer;
    if (!_selected && underMouse() && isEnabled()) fill = fill.lighter(130);
    p.setPen(QPen(_selected ? _look.selected.lighter(120) : _look.border, _selected ? 1.5 : 1));
    p.setBrush(fill);
    // Half the height as radius makes a chip's ends fully round.
    const qreal radius = _kind == Kind::Row ? 12 : r.height() / 2;
    p.drawRoundedRect(r, radius, radius);
    QColor ink = _selected ? _look.roles.strong : _look.ink;
    if (!isEnabled()) ink.setAlphaF(0.35);
    p.setPen(ink);
    p.setFont(font());
    if (_kind == Kind::Chip) {
        p.drawText(r, Qt::AlignCenter, text());
        return;
    }
    // A row: a dot, the name, a chevron along the reading direction.
    const qreal dotX = rtl ? r.right() - 16 : r.left() + 16;
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(dotX, r.center().y()), 3, 3);
    p.setPen(ink);
    // 28 is kept free on both sides, for the dot on one and the chevron on the other, so the same
    // rectangle serves both directions.
    const QRectF textRect = r.adjusted(28, 0, -28, 0);
    p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(textRect.width())));
    const qreal cx = rtl ? r.left() + 14 : r.right() - 14;
    // Mirrors the chevron. In a row 160 wide, left to right, cx is 145.5 and the tip lies at
    // 147.5; right to left, cx is 14.5 and the tip lies at 12.5.
    const qreal dir = rtl ? -1 : 1;
    QPainterPath chevron;
    chevron.moveTo(cx - 3 * dir, r.center().y() - 5);
    chevron.lineTo(cx + 2 * dir, r.center().y());
    chevron.lineTo(cx - 3 * dir, r.center().y() + 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

namespace library_pictures {

namespace {

// The deck subject whose art a library picture name borrows.
QString deckSubjectOf(const QString &name) {
    static const QHash<QString, QString> names = {{"france", "french"},
                                                  {"spain", "spanish"},
                                                  {"italy", "italian"},
                                                  {"lang", "languages"},
                                                  {"popular", "literature"}};
    // Names without an entry stand for themselves.
    return names.value(name, name);
}

qreal dpr() {
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

}  // namespace

// An empty name gives a null pixmap. Otherwise the pixmap has size times ratio pixels but is drawn
// in logical units: size 40 at ratio 2 makes 80 by 80 pixels, and all coordinates below still run
// to 40.
QPixmap subject(const QString &name, int size) {
    if (name.isEmpty()) return {};
    const qreal ratio = dpr();
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString deckSubject = deckSubjectOf(name);
    if (SubjectArt::knows(deckSubject)) {
        const QPixmap art = SubjectArt::draw(deckSubject, ratio);
        // Fits the art into the square and centres it: art of 100 by 50 in size 40 becomes 40 by
        // 20, placed at y 10.
        const QSizeF artSize = art.deviceIndependentSize().scaled(QSizeF(size, size), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(QPointF((size - artSize.width()) / 2, (size - artSize.height()) / 2), artSize), art,
                     art.rect());
        return out;
    }
    // An exam: a plain lettered emblem.
    const QRectF r(size * 0.08, size * 0.2, size * 0.84, size * 0.6);
    p.setPen(Qt::NoPen);
    const LibraryRoles &roles = librarySharedRoles();
    p.setBrush(roles.info);
    p.drawRoundedRect(r, size * 0.1, size * 0.1);
    p.setPen(roles.onAction);
    p.setFont(quillory::font(size * 0.22, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, name.toUpper());
    return out;
}

QPixmap banner(const QString &name, const QSize &size) {
    static const QHash<QString, QPair<QRgb, QRgb>> colors = {
        {"lang", {0xFF1E3A8A, 0xFF0EA5E9}},    {"math", {0xFF4C1D95, 0xFF7C3AED}},
        {"physics", {0xFF0F172A, 0xFF2563EB}}, {"chemistry", {0xFF064E3B, 0xFF10B981}},
        {"biology", {0xFF14532D, 0xFF65A30D}}, {"popular", {0xFF7C2D12, 0xFFF59E0B}}};
    // A name without colours of its own gets those of "popular".
    const auto pair = colors.value(name, colors.value(QStringLiteral("popular")));
    const qreal ratio = dpr();
    QPixmap out(size * ratio);
    out.setDevicePixelRatio(ratio);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromRgba(pair.first));
    g.setColorAt(1, QColor::fromRgba(pair.second));
    p.fillRect(QRect(QPoint(), size), g);
    // Soft rings for depth.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(librarySharedRoles().wash, 26));
    // The circles run past the edges and are cut off there: on a 300 by 100 banner this one is
    // centred at (255, 20) with radius 70, the next at (30, 110) with radius 50.
    p.drawEllipse(QPointF(size.width() * 0.85, size.height() * 0.2), size.height() * 0.7, size.height() * 0.7);
    p.drawEllipse(QPointF(size.width() * 0.1, size.height() * 1.1), size.height() * 0.5, size.height() * 0.5);
    return out;
}

QPixmap icon(const char *name, int size, const QColor &color) {
    return MenuIcons::tinted(QStringLiteral(":/images/deck/%1.svg").arg(QLatin1String(name)), size, color, dpr());
}

}  // namespace library_pictures

const LibraryRoles &librarySharedRoles() {
    return Theme::paperOrDark(false).library;
}

// Replaces the alpha, from 0 to 255, rather than scaling it; the colour is a copy, so the caller's
// stays as it was.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// A missing key, a null, a boolean, a list or an object gives the fallback, but an empty string is
// returned as it is.
QString libraryDeckText(const nlohmann::ordered_json &deck, const char *key, const QString &fallback) {
    if (!deck.is_object()) return fallback;
    const auto it = deck.find(key);
    if (it == deck.end() || it->is_null()) return fallback;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Integers must be tested first, because is_number() is true for them too. As a double,
    // 1234567 would come out as "1.23457e+06", since QString::number keeps six digits by default.
    if (it->is_number_integer()) return QString::number(it->get<qint64>());
    if (it->is_number()) return QString::number(it->get<double>());
    return fallback;
}

// The scroll area takes ownership of `content` and keeps it as wide as the viewport where its
// minimum width allows; there is no horizontal bar, so content should be able to shrink.
QScrollArea *libraryScroller(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget {background: transparent; "
                       "border: none;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace quillory

/*
 * Holds the building blocks shared by the deck screen's settings sheets: colours, panel, buttons,
 * labels, and opening and closing. A sheet takes its DeckSheetPalette from the theme and passes it
 * to the painting and button code, which then needs no theme lookup of its own. openDeckSheet
 * takes over the sheet and returns the overlay entry that closeDeckSheet later closes. The action
 * row is only built here; connecting its buttons is left to the caller.
 */
#include "features/decks/ui/deck_sheet_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "config/look.h"
#include "l10n/texts/shared_texts.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

DeckSheetPalette DeckSheetPalette::of(const QString &themeName, const QString &languageCode) {
    DeckSheetPalette p;
    // Just this one theme name selects the paper roles; any other name, an unknown one included,
    // gets the dark ones.
    p.papercraft = themeName == QLatin1String("papercraft");
    const ThemeRoles &r = Theme::paperOrDark(p.papercraft);
    p.panel = r.sheet;
    p.border = r.sheetBorder;
    p.text = r.sheetInk;
    p.muted = r.sheetMuted;
    p.accent = r.sheetAccent;
    p.accentEnd = r.sheetAccentEnd;
    p.optionFill = r.option;
    p.optionBorder = r.optionBorder;
    p.fontFamily = p.papercraft ? r.viewFamily : AppThemes::getFontFamily(languageCode, r.viewFamily);
    return p;
}

void paintDeckSheetPanel(QPainter &p, const QRectF &rect, const DeckSheetPalette &palette) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half pixel inset puts a 1 px border on whole pixels at the top and sides instead of
    // smearing it over two. The bottom edge is not inset.
    panel.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, 0), 24, 24);
    p.setPen(QPen(palette.border, palette.papercraft ? 2 : 1));
    p.setBrush(palette.panel);
    p.drawPath(panel);
    // The grab handle.
    const QRectF handle(rect.center().x() - 20, rect.top() + 10, 40, 4);
    p.setPen(Qt::NoPen);
    QColor h = palette.muted;
    // Replaces whatever alpha the muted colour had, so the handle is half transparent in each
    // theme.
    h.setAlphaF(0.5f);
    p.setBrush(h);
    p.drawRoundedRect(handle, 2, 2);
    p.restore();
}

DeckSheetButton::DeckSheetButton(const QString &text, bool filled, const DeckSheetPalette &palette, QWidget *parent)
    : QAbstractButton(parent), _filled(filled), _palette(palette) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(quillory::font(15, filled ? QFont::DemiBold : QFont::Medium, palette.fontFamily));
    // The width stretches with the layout, while the height stays at the 50 px of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DeckSheetButton::setGlyph(DeckGlyphs::Glyph glyph) {
    _glyph = glyph;
    _hasGlyph = true;
    update();
}

void DeckSheetButton::setBusy(bool busy) {
    if (_busy == busy) return;
    _busy = busy;
    update();
}

QSize DeckSheetButton::sizeHint() const {
    const QFontMetrics fm(font());
    // A text 80 px wide asks for 128 px, or 156 px with a glyph.
    return {fm.horizontalAdvance(text()) + 48 + (_hasGlyph ? 28 : 0), 50};
}

void DeckSheetButton::mousePressEvent(QMouseEvent *event) {
    // Accepting the event without passing it on keeps the button from going down and also keeps
    // the press from reaching the widget behind.
    if (_busy) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void DeckSheetButton::mouseReleaseEvent(QMouseEvent *event) {
    if (_busy) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void DeckSheetButton::keyPressEvent(QKeyEvent *event) {
    // Space would click a focused button just as the mouse does, so keys are held back as well.
    if (_busy) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DeckSheetButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 px so that the 1.5 px outline, which straddles the edge, is not cut off by the
    // widget's bounds.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor content;
    if (_filled) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, _palette.accent);
        g.setColorAt(1, _palette.accentEnd);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        content = Qt::white;
    } else {
        p.setPen(QPen(_palette.optionBorder, 1.5));
        p.setBrush(_palette.optionFill);
        content = _palette.text;
    }
    // Only the box fades while pressed; opacity returns to 1 before the content is drawn.
    if (isDown()) p.setOpacity(0.8);
    p.drawRoundedRect(r, 14, 14);
    p.setOpacity(1);
    if (_busy) {
        const QRectF ring(r.center().x() - 10, r.center().y() - 10, 20, 20);
        p.setPen(QPen(content, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree. The ring starts at the top and runs 270
        // degrees clockwise, leaving the upper left quarter open.
        p.drawArc(ring, 90 * 16, -270 * 16);
        return;
    }
    const QFontMetricsF fm(font());
    const qreal textW = fm.horizontalAdvance(text());
    const qreal glyphW = _hasGlyph ? 22 + 8 : 0;
    const qreal total = textW + glyphW;
    // Glyph and text are centred as one group. With a glyph and 100 px of text the group is 130 px
    // wide and starts 65 px left of the centre: the text begins 30 px in, or in right-to-left
    // layouts the text comes first and the glyph sits 108 px in.
    qreal x = r.center().x() - total / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (_hasGlyph) {
        const qreal gx = rtl ? x + textW + 8 : x;
        DeckGlyphs::draw(p, _glyph, QRectF(gx, r.center().y() - 11, 22, 22), content);
        if (!rtl) x += glyphW;
    }
    p.setFont(font());
    p.setPen(content);
    p.drawText(QRectF(x, r.top(), textW + 1, r.height()), Qt::AlignCenter, text());
}

QLabel *deckSheetLabel(const QString &text, const QFont &font, const QColor &color, Qt::Alignment align,
                       QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Without this QLabel would guess the format, and a text containing tags could be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

std::pair<DeckSheetButton *, DeckSheetButton *> addDeckSheetActions(QVBoxLayout *column, const QString &cancelText,
                                                                    const QString &saveText,
                                                                    const DeckSheetPalette &palette, QWidget *parent) {
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new DeckSheetButton(cancelText, false, palette, parent);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *save = new DeckSheetButton(saveText, true, palette, parent);
    save->setObjectName(QStringLiteral("save"));
    // Equal stretch factors share the row evenly, however long either text is.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    return {cancel, save};
}

void closeDeckSheet(QWidget *sheet, bool &closed, OverlayEntry *entry) {
    if (closed) return;
    // Set before closing, so a second call made while the close is running returns at once. The
    // flag belongs to the caller and has to outlive this call.
    closed = true;
    if (entry)
        entry->close();
    else
        sheet->deleteLater();
}

OverlayEntry *openDeckSheet(QWidget *context, QWidget *sheet) {
    if (!OverlayHost::of(context)) {
        // The sheet is owned by this function from the call on: after a null result it is already
        // deleted and must not be touched.
        delete sheet;
        return nullptr;
    }
    ModalSheetOptions options;
    options.maxWidth = 560;
    // The result is handed to detach rather than awaited, so this returns while the sheet is still
    // open. The entry is looked up afterwards, since it belongs to a sheet that has been shown.
    detach(showModalSheet(context, sheet, options), context, "deck sheet");
    return modalEntryOf(sheet);
}

}  // namespace quillory

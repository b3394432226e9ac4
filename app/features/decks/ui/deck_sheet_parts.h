#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

#include "features/decks/ui/deck_glyphs.h"
#include "widgets/common/deck_look.h"

class QLabel;
class QPainter;
class QVBoxLayout;

namespace quillory {

class OverlayEntry;
class DecksTexts;

// The deck screen's settings sheets' view of the theme roles.
struct DeckSheetPalette {
    bool papercraft = false;
    QColor panel;
    QColor border;
    QColor text;
    QColor muted;
    QColor accent;
    QColor accentEnd;  // the gradient's far end on filled buttons and tiles
    QColor optionFill;
    QColor optionBorder;
    QString fontFamily;

    // "LucidaGrande" in the papercraft theme, else the language's family over
    // "LexendDeca".
    static DeckSheetPalette of(const QString &themeName, const QString &languageCode);
};

// The rounded panel the sheets draw behind their content.
void paintDeckSheetPanel(QPainter &p, const QRectF &rect, const DeckSheetPalette &palette);

// A button of the sheets: filled with the accent gradient, or outlined. While
// busy it shows a small progress ring instead of its text and takes no
// clicks.
class DeckSheetButton : public QAbstractButton {
    Q_OBJECT
public:
    DeckSheetButton(const QString &text, bool filled, const DeckSheetPalette &palette, QWidget *parent = nullptr);

    void setGlyph(DeckGlyphs::Glyph glyph);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool _filled;
    DeckSheetPalette _palette;
    bool _busy = false;
    bool _hasGlyph = false;
    DeckGlyphs::Glyph _glyph = DeckGlyphs::Glyph::Play;
};

// A wrapping plain-text line of the sheets.
QLabel *deckSheetLabel(const QString &text, const QFont &font, const QColor &color, Qt::Alignment align,
                       QWidget *parent);

// The sheets' closing row added to `column` after a small gap: Cancel
// (outlined, named "cancel") and `saveText` (filled, named "save") at equal
// widths.
std::pair<DeckSheetButton *, DeckSheetButton *> addDeckSheetActions(QVBoxLayout *column, const QString &cancelText,
                                                                    const QString &saveText,
                                                                    const DeckSheetPalette &palette, QWidget *parent);

// Closes a sheet once: through its overlay entry while it has one, else by
// deleting it.
void closeDeckSheet(QWidget *sheet, bool &closed, OverlayEntry *entry);

// Shows `sheet` as a modal bottom sheet over the window of `context` (a tap
// outside dismisses it); null when that window has no overlay.
OverlayEntry *openDeckSheet(QWidget *context, QWidget *sheet);

}  // namespace quillory

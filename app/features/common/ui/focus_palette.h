#pragma once

#include <QColor>
#include <QString>

#include "config/look.h"

class QWidget;

namespace quillory {

class Core;

// The colours and type of the productivity views (focus, goal, todo,
// planner): the papercraft look (light paper) or the dark look of every
// other theme.
struct FocusPalette {
    bool paper = false;
    bool rtl = false;
    QString font;

    static FocusPalette of(Core &context);
    static FocusPalette make(bool paper, bool rtl, const QString &languageCode);

    // Puts `widget` under the palette's direction and font (sheets, menus and
    // dialogs that leave the screen's own tree).
    void wrap(QWidget *widget) const;

    // The theme roles these getters read.
    const ThemeRoles &roles() const;
    QColor brand() const;
    QColor text() const;
    QColor dim() const;
    QColor faint() const;
    QColor tile() const;
    QColor tileBorder() const;
    QColor field() const;
    QColor track() const;
    QColor sheetBorder() const;
    // Dialogs and pop-up menus.
    QColor dialogBackground() const;
    // The clock digits of tiles, the chip and the face.
    QString clockFont() const;
};

// `color` lightened `amount` (0..1) of the way towards white.
QColor focusMixWhite(const QColor &color, double amount);
// `color` with alpha `opacity` (0..1).
QColor focusAlpha(const QColor &color, double opacity);

}  // namespace quillory

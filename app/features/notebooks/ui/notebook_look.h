#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
class QLabel;

namespace quillory {

class Core;
struct ThemeRoles;

// The notebooks' two looks: the light paper look of the papercraft theme and
// the dark look of the others, with the direction and font of the language.
struct NotebookLook {
    bool paper = false;
    bool rtl = false;
    QString family;

    static NotebookLook of(Core &core);

    QFont font(qreal px, QFont::Weight weight = QFont::Normal) const;
    // Puts `widget` under the look's direction and font.
    void wrap(QWidget *widget) const;

    // The theme's roles of this look.
    const ThemeRoles &roles() const;
    QColor text() const;
    QColor dim(int percent) const;  // brown or white at `percent`
    QColor sheet() const;
    QColor title() const;
    QColor accent() const;
    QColor sand() const;
    static QColor violet();
    static QColor red();

    // The colour of a note type, and its label (empty for an unknown type).
    static QColor typeColor(const QString &guideLength);
    static QString typeLabel(const QString &guideLength);
};

// `color` as a style-sheet value.
QString cssColor(const QColor &color);
// Text of `widget` (labels, fields, buttons) in `color`.
void setInk(QWidget *widget, const QColor &color);
QLabel *notebookLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

}  // namespace quillory

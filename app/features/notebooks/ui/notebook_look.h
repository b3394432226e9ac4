#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
class QLabel;

namespace quillory {

class Core;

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

    QColor text() const { return paper ? QColor(0x5D4E37) : QColor(Qt::white); }
    QColor dim(int percent) const;  // brown or white at `percent`
    QColor sheet() const { return paper ? QColor(0xFFF8E1) : QColor(0x0A1628); }
    QColor title() const { return paper ? QColor(0x8B4513) : QColor(Qt::white); }
    QColor accent() const { return paper ? QColor(0xCD853F) : QColor(0x9F7DFF); }
    QColor sand() const { return QColor(0xBEB5A0); }
    static QColor violet() { return QColor(0x818CF8); }
    static QColor red() { return QColor(0xEF4444); }

    // The colour of a note type, and its label (empty for an unknown type).
    static QColor typeColor(const QString &guideLength);
    static QString typeLabel(const QString &guideLength);
};

// `color` as a style-sheet value.
QString cssColor(const QColor &color);
QLabel *notebookLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

}  // namespace quillory

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLayout>
#include <QString>
#include <QWidget>
#include <functional>

namespace quillory {

class AnimationClock;
struct ThemeRoles;

// The theme's thin scroll bars on every scroll area below `root`.
void styleNoteScrollBars(QWidget *root, const ThemeRoles &roles);

// Takes every item out of `layout`, hiding and deleting its widgets (on the
// event loop: one may be the button whose click rebuilds).
void clearNoteLayout(QLayout *layout);

// A rounded box drawn by hand that is also a button: Tab reaches it, Space
// and Enter press it. Its children are laid out by the caller.
class NoteTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit NoteTile(QWidget *parent = nullptr);

    void setColors(const QColor &fill, const QColor &border, qreal borderWidth = 1);
    void setRadius(qreal radius);
    // A soft glow of `color` around the box (transparent: none).
    void setGlow(const QColor &color);
    // Whether a tap runs anything (a disabled tile ignores taps but keeps
    // its look).
    void setTappable(bool tappable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fill = Qt::transparent, _border = Qt::transparent, _glow = Qt::transparent;
    qreal _borderWidth = 1;
    qreal _radius = 12;
};

// A rounded panel drawn by hand (sheets, cards, pills), no button.
class NotePanel : public QWidget {
    Q_OBJECT
public:
    NotePanel(const QColor &fill, const QColor &border, qreal borderWidth, qreal radius, QWidget *parent = nullptr);
    void setColors(const QColor &fill, const QColor &border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fill, _border;
    qreal _borderWidth, _radius;
};

// An SVG picture of the resources at a fixed size.
class NoteSvgIcon : public QWidget {
    Q_OBJECT
public:
    NoteSvgIcon(const QString &resource, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _resource;
};

// A turning ring of a given size and stroke, stepped on the animation clock.
class NoteSpinner : public QWidget {
    Q_OBJECT
public:
    NoteSpinner(const AnimationClock &clock, int size, qreal stroke, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step();
    const AnimationClock &_clock;
    qreal _stroke;
    QColor _color;
    int _angle = 0;
};

// A small drawn glyph: the icons of the notebooks pages.
enum class NoteGlyph {
    Close,
    Back,
    Forward,
    Check,
    Upload,
    Video,
    Cloud,
    CloudDone,
    File,
    Pdf,
    Audio,
    Image,
    Play,
    Trash,
    Pencil,
    Sparkle,
    Book,
    Tree,
    Bulb,
    Error,
    Apps,
    Science,
    Translate,
    Groups,
    Palette,
};
void paintNoteGlyph(QPainter &painter, NoteGlyph glyph, const QRectF &box, const QColor &color, qreal stroke = 1.6);

class NoteGlyphView : public QWidget {
    Q_OBJECT
public:
    NoteGlyphView(NoteGlyph glyph, int size, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NoteGlyph _glyph;
    QColor _color;
};

}  // namespace quillory

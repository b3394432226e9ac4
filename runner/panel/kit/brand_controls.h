#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "panel/kit/brand_font.h"

class QPainter;

namespace quillory::runner {

// The shared pressed and disabled look: disabled wins over pressed.
qreal brandPressOpacity(bool enabled, bool pressed);

// "help", or "help · subject" for a control that sits in a row.
QString brandAccessibleName(const QString &help, const std::optional<QString> &subject);

struct BrandChipLook {
    enum class Kind { choice, tinted };
    Kind kind = Kind::choice;
    bool selected = false;
    QColor tint;

    static BrandChipLook choice(bool selected, const QColor &tint) { return {Kind::choice, selected, tint}; }
    static BrandChipLook tinted(const QColor &colour) { return {Kind::tinted, false, colour}; }
};

struct BrandChipColors {
    QColor text;
    QColor fill;
    QColor outline;
};
BrandChipColors brandChipColors(const BrandChipLook &look);

// The kit's text buttons: filled primary, outlined secondary, and chips. The
// label is an optional symbol (or a painted icon) and a text on one line.
class BrandButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { primary, secondary, chip };
    BrandButton(Style style, const QColor &tint, QWidget *parent = nullptr);

    void setTint(const QColor &tint);
    void setChip(const BrandChipLook &look, qreal height, qreal radius, qreal fontSize);
    void setChipLook(const BrandChipLook &look);
    const BrandChipLook &chipLook() const { return _look; }
    // A symbol before the text.
    void setSymbol(const QString &symbol, qreal size);
    // Or an icon of the caller's drawing, `width` wide.
    void setIcon(std::function<void(QPainter &, const QRectF &)> paint, qreal width);
    // A small symbol after the text (a menu's chevron).
    void setTrailingSymbol(const QString &symbol, qreal size, const QColor &colour);
    // How far the text may shrink to fit (0.7 for chips).
    void setMinTextScale(qreal scale) { _minScale = scale; }
    // Numbers in Lexend Deca whatever the language.
    void setLexend(bool lexend);
    void setFixedTextWidth(std::optional<qreal> width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    QFont textFont() const;
    qreal contentWidth(const QFont &font) const;

    Style _style;
    QColor _tint;
    BrandChipLook _look;
    qreal _height = 28;
    qreal _radius = 14;
    qreal _fontSize = 12.5;
    qreal _minScale = 1;
    bool _lexend = false;
    QString _symbol;
    qreal _symbolSize = 0;
    std::function<void(QPainter &, const QRectF &)> _icon;
    qreal _iconWidth = 0;
    QString _trailing;
    qreal _trailingSize = 0;
    QColor _trailingColour;
};

// A symbol on a circle: the header's and the rows' icon buttons.
class BrandRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    BrandRoundButton(const QString &symbol, const QString &help, const QColor &tint, std::optional<QColor> fill,
                     qreal size, qreal iconScale, std::optional<QString> subject, std::function<void()> action,
                     QWidget *parent = nullptr);
    void set(const QString &symbol, const QString &help, const QColor &tint, std::optional<QColor> fill,
             std::optional<QString> subject);
    const QString &symbol() const { return _symbol; }
    QSize sizeHint() const override { return {qRound(_size), qRound(_size)}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _symbol;
    QColor _tint;
    std::optional<QColor> _fill;
    qreal _size;
    qreal _iconScale;
};

// An on/off switch after its label; the whole row flips it.
class BrandSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit BrandSwitch(const QString &label, QWidget *parent = nullptr);
    // The knob's box, left to right in every language.
    static QRectF knobRect(const QRectF &track, bool on);
    QRectF trackRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;
};

// The count badge of a segment: its text, and its size in points.
QString brandBadgeText(int count);
QSizeF brandBadgeSize(int count, bool small);
void paintBrandBadge(QPainter &painter, const QRectF &box, int count, bool on, bool small);

struct BrandSegmentItem {
    QString id;
    QString title;
    QString symbol;  // empty: none
    int badge = 0;
    std::optional<QString> help;
};

// One-of-several choice: the tab bar and the editor's kind. The caller owns
// the selection; clicking a segment, even the selected one, reports its id.
class BrandSegments : public QWidget {
    Q_OBJECT
public:
    BrandSegments(qreal height, qreal fontSize, QWidget *parent = nullptr);
    void setItems(const QList<BrandSegmentItem> &items, const QString &selection);
    const QList<BrandSegmentItem> &items() const { return _items; }
    const QString &selection() const { return _selection; }
    QAbstractButton *segment(int index) const;
    QRect segmentRect(int index) const;
    std::function<void(const QString &)> onSelect;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal _height;
    qreal _fontSize;
    QList<BrandSegmentItem> _items;
    QString _selection;
    QList<QAbstractButton *> _buttons;
};

}  // namespace quillory::runner

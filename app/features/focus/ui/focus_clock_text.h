#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "features/focus/focus_timer.model.h"

namespace quillory {

class FocusProvider;

// A clock text whose characters each take a fixed width (0.3 f for ":" and
// 0.68 f for the rest), always left to right, so a running clock never
// jitters. Read by accessibility services as the whole text.
class FocusClockText : public QWidget {
public:
    explicit FocusClockText(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return _text; }
    const QFont &font() const { return _font; }
    // The font's pixel size counts as the style's size (14 when unset).
    void setStyle(const QFont &font, const QColor &color, qreal lineHeight = 1.0);
    void setColor(const QColor &color);
    void setOpacity(qreal opacity);
    // Scales the clock down (never up) to fit this width; 0: no limit.
    void setMaxWidth(qreal width);
    qreal fontSize() const;  // after the text scale

    // The width of the text at font size `f` (the row of fixed boxes).
    static qreal naturalWidth(const QString &text, qreal f);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _scale() const;

    QString _text;
    QFont _font;
    QColor _color = Qt::white;
    qreal _lineHeight = 1.0;
    qreal _opacity = 1.0;
    qreal _maxWidth = 0;
};

// Calls `update` with the clock time of the focus views: on every tick of the
// controller's clock while `timer` runs, else once. No tick yet (0) reads as
// the system clock's time.
class FocusLive : public QObject {
public:
    using Update = std::function<void(qint64 nowMs)>;
    FocusLive(FocusProvider &provider, QObject *parent, Update update);

    void setTimer(const FocusTimer &timer);
    bool listening() const { return _listening; }

private:
    qint64 _now() const;

    QPointer<FocusProvider> _provider;
    Update _update;
    bool _listening = false;
    QMetaObject::Connection _connection;
};

}  // namespace quillory

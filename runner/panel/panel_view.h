#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "panel/panel_records.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillory::runner {

class PanelModel;

// The design kit's buttons in the runner: a round symbol button, a plain
// symbol-and-text link and the filled primary button.
class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { round, link, primary };
    PanelButton(Look look, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol) { _symbol = symbol, update(); }
    void setTint(const QColor &tint) { _tint = tint, update(); }
    void setFill(const QColor &fill) { _fill = fill, update(); }
    // Round buttons: the diameter and the symbol's share of it.
    void setRound(int size, qreal iconScale);
    const QString &symbol() const { return _symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Look _look;
    QString _symbol;
    QColor _tint;
    QColor _fill;
    int _size = 28;
    qreal _iconScale = 0.42;
};

// The tab bar: one segment per tab with its symbol, title and badge.
class PanelSegments : public QWidget {
    Q_OBJECT
public:
    struct Item {
        PanelTab id;
        QString title;
        QString symbol;
        int badge = 0;
        QString help;
    };
    explicit PanelSegments(QWidget *parent = nullptr);
    void setItems(const QList<Item> &items, PanelTab selection, bool rtl);
    const QList<Item> &items() const { return _items; }
    PanelTab selection() const { return _selection; }
    // The segment's box, in widget coordinates (mirrored right to left).
    QRect segmentRect(int index) const;
    std::function<void(PanelTab)> onSelect;
    QSize sizeHint() const override { return {328, 30}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    int indexAt(const QPoint &at) const;
    QList<Item> _items;
    PanelTab _selection = PanelTab::timers;
};

// The panel's root: header with the pin, tab bar, scrolling body, undo
// toast and footer, or the signed-out view. It writes its measured heights
// into the model, which sizes the window.
class PanelView : public QWidget {
    Q_OBJECT
public:
    explicit PanelView(PanelModel &model, QWidget *parent = nullptr);

    static double bodyFrameHeight(double body, double chrome);
    // Redraws from the model and reports the heights.
    void refresh();

    QScrollArea *body() const { return _scroll; }
    PanelSegments *tabs() const { return _tabs; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeBodyContent();
    void measure();

    PanelModel &_model;
    QWidget *_header = nullptr;
    QLabel *_wordmark = nullptr;
    PanelButton *_pin = nullptr;
    PanelSegments *_tabs = nullptr;
    QWidget *_top = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_bottom = nullptr;
    QWidget *_toast = nullptr;
    QLabel *_toastText = nullptr;
    PanelButton *_toastSymbol = nullptr;
    QAbstractButton *_toastButton = nullptr;
    PanelButton *_openApp = nullptr;
    PanelButton *_quit = nullptr;
    QPointer<QWidget> _content;
    QString _contentKey;
    bool _measuring = false;
};

}  // namespace quillory::runner

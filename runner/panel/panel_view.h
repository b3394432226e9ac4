#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "panel/kit/brand_controls.h"
#include "panel/panel_records.h"

class QLabel;

namespace quillory::runner {
class BrandUndoToast;
}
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
    BrandSegments *tabs() const { return _tabs; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeBodyContent();
    void measure();

    PanelModel &_model;
    QWidget *_header = nullptr;
    QWidget *_wordmark = nullptr;
    PanelButton *_pin = nullptr;
    BrandSegments *_tabs = nullptr;
    QWidget *_top = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_bottom = nullptr;
    BrandUndoToast *_toast = nullptr;
    PanelButton *_openApp = nullptr;
    PanelButton *_quit = nullptr;
    QPointer<QWidget> _content;
    QString _contentKey;
    bool _measuring = false;
};

}  // namespace quillory::runner

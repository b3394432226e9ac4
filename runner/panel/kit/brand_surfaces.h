#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <optional>

#include "panel/kit/brand_text.h"

class QLineEdit;
class QPainter;

namespace quillory::runner {

// A rounded tile with a 1 pt outline drawn inside its edge, so the outline
// never makes the tile larger.
void paintBrandTile(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &stroke, qreal radius);

// A floating panel's window: the brand's top-to-bottom gradient with its
// hairline edge, the corners rounded by `radius`.
void paintBrandWindow(QPainter &painter, const QRect &rect, qreal radius);

// A container drawn as a tile; with hover on, a row under the pointer is
// highlighted at once.
class BrandTile : public QWidget {
    Q_OBJECT
public:
    BrandTile(const QColor &fill, const QColor &stroke, qreal radius, QWidget *parent = nullptr);
    void setTile(const QColor &fill, const QColor &stroke, qreal radius);
    void setHoverable(bool hoverable);
    bool hovered() const { return _hovered; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor _fill;
    QColor _stroke;
    qreal _radius;
    bool _hoverable = false;
    bool _hovered = false;
};

class BrandHairline : public QWidget {
public:
    explicit BrandHairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// Text fields read left to right; in a right-to-left panel their text sits
// at the right edge.
void applyBrandFieldAlignment(QLineEdit *field, bool rtl, Qt::Alignment centred = {});

// A frameless single-line field in the panel's colours, for a tile to hold.
QLineEdit *brandPlainField(qreal px, BrandFont::Weight weight, QWidget *parent);

// A coloured tag: an optional symbol and a text on the colour at 12 %.
class BrandTag : public QWidget {
public:
    BrandTag(const QString &text, const QString &symbol, const QColor &colour, QWidget *parent = nullptr);
    void set(const QString &text, const QString &symbol, const QColor &colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    QString _text;
    QString _symbol;
    QColor _colour;
};

// The dashed row that ends a list and adds to it.
class BrandDashedAddRow : public QAbstractButton {
    Q_OBJECT
public:
    BrandDashedAddRow(const QString &title, std::function<void()> action, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// An item of a panel menu that destroys something: a brand menu draws it in
// `Brand.danger`.
void markDestructive(QAction *action);
bool isDestructive(const QAction *action);

// The panel's menus: dark, with destructive items in `Brand.danger`.
class BrandMenu : public QMenu {
    Q_OBJECT
public:
    explicit BrandMenu(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

// The row's "…" button: opens the caller's items in a `BrandMenu`.
class BrandMoreMenu : public QAbstractButton {
    Q_OBJECT
public:
    BrandMoreMenu(const QString &help, std::optional<QString> subject, std::function<void(QMenu &)> content,
                  QWidget *parent = nullptr);
    void setSubject(const QString &help, std::optional<QString> subject);
    // Builds the menu as it would open, a child of the button (tests read
    // its items); it goes with the button or when it closes.
    BrandMenu *makeMenu();
    // Called around the menu's life (the panel keeps ticking while it is open).
    std::function<void(bool)> onTracking;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void(QMenu &)> _content;
};

// The notice at the panel's bottom: a symbol, a text that is cut when too
// long, and an action that never is.
class BrandUndoToast : public QWidget {
    Q_OBJECT
public:
    explicit BrandUndoToast(QWidget *parent = nullptr);
    void set(const QString &symbol, const QString &text, const QString &actionTitle);
    BrandLabel *textLabel() const { return _text; }
    QAbstractButton *actionButton() const { return _action; }
    std::function<void()> action;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _symbol;
    BrandLabel *_text;
    QAbstractButton *_action;
};

// The placeholder of an empty list.
class BrandEmptyState : public QWidget {
public:
    BrandEmptyState(const QString &symbol, const QString &text, QWidget *parent = nullptr);
    BrandLabel *textLabel() const { return _text; }

private:
    BrandLabel *_text;
};

}  // namespace quillory::runner

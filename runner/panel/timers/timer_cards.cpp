/*
 * Builds two cards about a single timer: one to choose, remove or delete labels, and one to
 * confirm deleting the timer itself. The constructors make the fixed parts, and showTimer fills in
 * the current timer and disables the card while that timer is busy. Clicks do not alter the cards
 * directly; they call the model's timer tab, and the cards take up the new state when showTimer
 * next runs. In the picker that state is condensed into a key, which decides whether the label
 * rows are rebuilt.
 */
#include "panel/timers/timer_cards.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/panel_model.h"
#include "ui/layout_retire.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {

// A missing or unreadable colour falls back to the dim brand colour. QColor::fromRgb ignores the
// alpha byte, so a value such as 0x3366CC, whose top byte is zero, still gives an opaque colour.
QColor dotOf(const std::optional<QString> &color) {
    const std::optional<quint32> rgb = Brand::parseHex(color);
    return rgb ? QColor::fromRgb(QRgb(*rgb)) : Brand::dim();
}

// A filled circle as large as the widget, whose fixed size is rounded to whole points.
class Dot : public QWidget {
public:
    Dot(QColor colour, qreal size, QWidget *parent) : QWidget(parent), _colour(colour) {
        setFixedSize(qRound(size), qRound(size));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_colour);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _colour;
};

// A symbol centred in a square, with an optional disc behind it. The box sets the widget's side
// and the size only the symbol: size 12 in a box of 28 puts the symbol from 8 to 20 on both axes.
// With a box of 0 the widget is just as large as the symbol.
class Symbol : public QWidget {
public:
    Symbol(QString symbol, qreal size, QColor tint, QWidget *parent, std::optional<QColor> circle = std::nullopt,
           qreal box = 0)
        : QWidget(parent), _symbol(std::move(symbol)), _size(size), _tint(tint), _circle(circle) {
        const int side = qRound(box > 0 ? box : size);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_circle) {
            p.setPen(Qt::NoPen);
            p.setBrush(*_circle);
            p.drawEllipse(QRectF(rect()));
        }
        const QPointF c = QRectF(rect()).center();
        paintPanelSymbol(p, QRectF(c - QPointF(_size / 2, _size / 2), QSizeF(_size, _size)), _symbol, _tint);
    }

private:
    QString _symbol;
    qreal _size;
    QColor _tint;
    std::optional<QColor> _circle;
};

// A plain button that is only its children: the picker's rows.
class PlainRow : public QAbstractButton {
public:
    explicit PlainRow(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt send the hover events that event() turns into repaints; without them the
        // highlight would not follow the pointer.
        setAttribute(Qt::WA_Hover);
    }
    // The row has no text or icon to measure, so its size comes from the layout of its children.
    // Before a layout is set the hint is an invalid size, which Qt reads as no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // Paints just the highlight under the pointer or the keyboard focus. Otherwise nothing is
    // drawn and the tile behind shows through, with the child widgets painting the content on top.
    void paintEvent(QPaintEvent *) override {
        if (!underMouse() && !hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::tileHover());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // Hover changes what paintEvent draws, so both events ask for a repaint. They still go on to
    // QAbstractButton, which needs its events to work as a button.
    bool event(QEvent *e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QAbstractButton::event(e);
    }
};

BrandButton *textButton(BrandButton::Style style, const QColor &tint, const QString &text, QWidget *parent) {
    auto *b = new BrandButton(style, tint, parent);
    b->setText(text);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- picker

TimerLabelPicker::TimerLabelPicker(PanelModel &model, QWidget *parent) : TimerEntry(parent), _model(model) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::tile(), Brand::alpha(Brand::blue(), 0.45), 12, this);
    outer->addWidget(tile);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    _name = new BrandLabel(12, Weight::semibold, Brand::text(), tile);
    _name->setEliding(true);
    titles->addWidget(_name);
    auto *what = new BrandLabel(11, Weight::medium, Brand::dim(), tile);
    what->setFullText(model.label(QStringLiteral("labelWhatFor")));
    titles->addWidget(what);
    header->addLayout(titles, 1);
    auto *close = new BrandRoundButton(
        QStringLiteral("xmark"), model.label(QStringLiteral("close")), Brand::dim(), QColor(Qt::transparent), 22,
        10.0 / 22, std::nullopt,
        [this] {
            // The pending label deletion is cleared along with the picker's timer; otherwise the
            // confirmation would still be waiting the next time a picker opens.
            _model.timerTab().setLabelPickTimerId(std::nullopt);
            _model.timerTab().setConfirmDeleteLabelId(std::nullopt);
        },
        tile);
    close->setObjectName(QStringLiteral("label-picker-close"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    // showTimer reaches this layout as item 1 of the tile's column. It has to stay directly after
    // the header, or the rows would be added to the wrong place.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body);
    setObjectName(QStringLiteral("label-picker"));
}

// The timer, its name and the enabled state are updated on every call, and the rows only if the
// key differs. The key leaves out the timer's id, so rows may outlive a switch to another timer
// with the same label; that works because their handlers read _timer at the time of the click.
void TimerLabelPicker::showTimer(const MenuBarTimer &timer) {
    _timer = timer;
    PanelTimers &tab = _model.timerTab();
    _name->setFullText(timerName(_model, timer));
    setEnabled(!tab.busy().contains(timer.id));
    // The list is remade only when what it shows changes.
    QString key = timer.tagId + u'|' + tab.confirmDeleteLabelId().value_or(QString()) + u'|' + _model.lang();
    // Names and colours are part of the key, as is the order of the labels, so renaming,
    // recolouring or moving one rebuilds the list. A timer with label a, no pending deletion and
    // language en gives "a||en|a:Work:#3366CC" when Work is the sole label.
    for (const MenuBarLabel &l : tab.focusLabels())
        key += u'|' + l.id + u':' + l.name + u':' + l.color.value_or(QString());
    if (key == _listKey && (_list || _openApp)) return;
    _listKey = key;
    // findChild looks through direct children before it goes deeper, so this is the outer tile
    // even while a confirmation card, also a BrandTile, sits in the list.
    auto *body = static_cast<QVBoxLayout *>(findChild<BrandTile *>()->layout()->itemAt(1)->layout());
    // A click in the list can lead here: its buttons go after the event.
    retireWidget(_list);
    retireWidget(_openApp);
    // Both pointers are cleared because just one of them is set again below, and the early return
    // above tests them.
    _list = nullptr;
    _openApp = nullptr;
    // A timer that carries a label gets the list even when there are no labels to offer, since the
    // row for removing the label must stay within reach. The button that opens the app appears
    // only when there is neither a label to pick nor one to remove.
    if (!tab.focusLabels().isEmpty() || !timer.tagId.isEmpty()) {
        // Created without a parent; adding it to the body layout hands it to the tile, which then
        // owns it.
        _list = new QWidget;
        auto *rows = new QVBoxLayout(_list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        // An empty optional never equals an id, so with no deletion pending all labels get
        // ordinary rows. Otherwise the matching label's row is replaced by the confirmation and
        // cannot be picked meanwhile.
        for (const MenuBarLabel &label : tab.focusLabels())
            rows->addWidget(tab.confirmDeleteLabelId() == label.id ? deleteConfirm(label)
                                                                   : row(label, timer.tagId == label.id));
        if (!timer.tagId.isEmpty()) rows->addWidget(noLabelRow());
        body->addWidget(_list);
    } else {
        auto *open =
            textButton(BrandButton::Style::secondary, Brand::text(), _model.label(QStringLiteral("openApp")), nullptr);
        open->setObjectName(QStringLiteral("label-picker-open-app"));
        // The picker's state is cleared before the app opens, in the same way as the close button
        // does it.
        connect(open, &QAbstractButton::clicked, this, [this] {
            _model.timerTab().setLabelPickTimerId(std::nullopt);
            _model.timerTab().setConfirmDeleteLabelId(std::nullopt);
            _model.onOpenApp(QStringLiteral("timers"));
        });
        _openApp = open;
        body->addWidget(open, 0, Qt::AlignLeft);
    }
}

// The trash button sits beside the pick button and not inside it, so a click on it does not also
// pick the label.
QWidget *TimerLabelPicker::row(const MenuBarLabel &label, bool picked) {
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("label-row-") + label.id);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto *pick = new PlainRow(line);
    pick->setObjectName(QStringLiteral("label-pick-") + label.id);
    pick->setFixedHeight(28);
    pick->setCheckable(true);
    pick->setChecked(picked);
    pick->setAccessibleName(label.name);
    auto *inner = new QHBoxLayout(pick);
    inner->setContentsMargins(8, 0, 8, 0);
    inner->setSpacing(8);
    inner->addWidget(new Dot(dotOf(label.color), 8, pick));
    auto *name = new BrandLabel(12.5, picked ? Weight::semibold : Weight::medium, Brand::text(), pick);
    name->setEliding(true);
    name->setFullText(label.name);
    // Lets clicks on the name fall through to the row, so that the whole row acts as one button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(name, 1);
    if (picked) inner->addWidget(new Symbol(QStringLiteral("checkmark"), 10, Brand::blue(), pick));
    // The handlers outlive this call and the label reference, so they capture a copy of the id.
    const QString id = label.id;
    connect(pick, &QAbstractButton::clicked, this, [this, id] { _model.timerTab().pickLabel(_timer, id); });
    h->addWidget(pick, 1);
    const QString help = _model.label(QStringLiteral("deleteLabel"));
    // This click deletes nothing. It records the id, which is part of the list's key, so the next
    // showTimer swaps this row for the confirmation.
    auto *remove = new BrandRoundButton(
        QStringLiteral("trash"), help, Brand::faint(), QColor(Qt::transparent), 24, 10.5 / 24, label.name,
        [this, id] { _model.timerTab().setConfirmDeleteLabelId(id); }, line);
    remove->setObjectName(QStringLiteral("label-delete-") + label.id);
    h->addWidget(remove);
    return line;
}

// Takes the label off by picking std::nullopt. Since showTimer adds this row only for a timer that
// has a label, it needs no checkmark or checked state.
QWidget *TimerLabelPicker::noLabelRow() {
    auto *pick = new PlainRow(nullptr);
    pick->setObjectName(QStringLiteral("label-pick-none"));
    pick->setFixedHeight(28);
    pick->setAccessibleName(_model.label(QStringLiteral("noLabel")));
    auto *inner = new QHBoxLayout(pick);
    inner->setContentsMargins(8, 0, 8, 0);
    inner->setSpacing(8);
    inner->addWidget(new Symbol(QStringLiteral("tag.slash"), 10, Brand::dim(), pick, std::nullopt, 10));
    auto *name = new BrandLabel(12.5, Weight::medium, Brand::dim(), pick);
    name->setFullText(_model.label(QStringLiteral("noLabel")));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(name, 1);
    connect(pick, &QAbstractButton::clicked, this, [this] { _model.timerTab().pickLabel(_timer, std::nullopt); });
    return pick;
}

// Takes the place of the label's row in the list and repeats its dot and name, so it stays clear
// which label is meant. Cancel clears the pending id, which changes the key and brings the
// ordinary row back on the next showTimer.
QWidget *TimerLabelPicker::deleteConfirm(const MenuBarLabel &label) {
    auto *card = new BrandTile(Brand::alpha(Brand::danger(), 0.08), Brand::alpha(Brand::danger(), 0.35), 8);
    card->setObjectName(QStringLiteral("label-confirm-") + label.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new Dot(dotOf(label.color), 8, card));
    auto *name = new BrandLabel(12.5, Weight::semibold, Brand::text(), card);
    name->setFullText(label.name);
    head->addWidget(name, 1);
    column->addLayout(head);
    auto *body = new BrandLabel(11.5, Weight::medium, Brand::dim(), card);
    body->setWordWrap(true);
    body->setFullText(_model.label(QStringLiteral("deleteLabelConfirm")));
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel =
        textButton(BrandButton::Style::secondary, Brand::dim(), _model.label(QStringLiteral("cancel")), card);
    cancel->setObjectName(QStringLiteral("label-confirm-cancel"));
    connect(cancel, &QAbstractButton::clicked, this,
            [this] { _model.timerTab().setConfirmDeleteLabelId(std::nullopt); });
    buttons->addWidget(cancel);
    auto *remove =
        textButton(BrandButton::Style::primary, Brand::danger(), _model.label(QStringLiteral("delete")), card);
    remove->setObjectName(QStringLiteral("label-confirm-delete"));
    // No id is passed: this card is built only for the label whose id the timer tab holds as
    // pending.
    connect(remove, &QAbstractButton::clicked, this, [this] { _model.timerTab().confirmDeleteLabel(); });
    buttons->addWidget(remove);
    column->addLayout(buttons);
    return card;
}

// ---------------------------------------------------------------- timer delete

TimerDeleteConfirm::TimerDeleteConfirm(PanelModel &model, QWidget *parent) : TimerEntry(parent), _model(model) {
    setObjectName(QStringLiteral("timer-delete-confirm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new BrandTile(Brand::alpha(Brand::danger(), 0.08), Brand::alpha(Brand::danger(), 0.35), 12, this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // A 12 point symbol on a tinted disc of 28, aligned to the top so it stays level with the name
    // when the text beside it wraps.
    top->addWidget(
        new Symbol(QStringLiteral("trash"), 12, Brand::danger(), card, Brand::alpha(Brand::danger(), 0.16), 28), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _name = new BrandLabel(13, Weight::semibold, Brand::text(), card);
    _name->setEliding(true);
    texts->addWidget(_name);
    auto *body = new BrandLabel(11.5, Weight::medium, Brand::dim(), card);
    body->setWordWrap(true);
    body->setFullText(model.label(QStringLiteral("deleteTimerConfirm")));
    texts->addWidget(body);
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = textButton(BrandButton::Style::secondary, Brand::dim(), model.label(QStringLiteral("cancel")), card);
    cancel->setObjectName(QStringLiteral("timer-confirm-cancel"));
    connect(cancel, &QAbstractButton::clicked, this,
            [this] { _model.timerTab().setConfirmDeleteTimerId(std::nullopt); });
    buttons->addWidget(cancel);
    auto *remove =
        textButton(BrandButton::Style::primary, Brand::danger(), model.label(QStringLiteral("delete")), card);
    remove->setObjectName(QStringLiteral("timer-confirm-delete"));
    // As with labels, the timer to delete is not passed; the tab keeps the pending id, which
    // cancel clears.
    connect(remove, &QAbstractButton::clicked, this, [this] { _model.timerTab().confirmDeleteTimer(); });
    buttons->addWidget(remove);
    column->addLayout(buttons);
}

// Needs no key like the picker's, because no widgets are rebuilt. Disabling the card blocks both
// of its buttons while an operation on this timer is running.
void TimerDeleteConfirm::showTimer(const MenuBarTimer &timer) {
    _timer = timer;
    _name->setFullText(timerName(_model, timer));
    setEnabled(!_model.timerTab().busy().contains(timer.id));
}

}  // namespace quillory::runner

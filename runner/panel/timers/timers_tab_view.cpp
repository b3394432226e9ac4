/*
 * Lays out the Timers tab and keeps it in step with the model. A timers change runs `refresh`,
 * which builds the list of keys, has the keyed column hold one widget per listed timer and shows
 * or hides the cards around it; a clock change runs only `tick`. User actions are passed to the
 * model's tab and change nothing here directly. The view keeps no timer data of its own, just the
 * new-timer card and the last keys it scrolled to.
 */
#include "panel/timers/timers_tab_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/keyed_column.h"
#include "panel/panel_model.h"
#include "panel/timers/quick_start.h"
#include "panel/timers/timer_cards.h"
#include "panel/timers/timer_editor.h"
#include "panel/timers/timer_row.h"
#include "ui/layout_retire.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {

// The show-more row: its text and a chevron, all of it clickable.
class MoreRow : public QAbstractButton {
public:
    explicit MoreRow(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("timers-more"));
    }
    QSize sizeHint() const override {
        // The 21 beyond the text are a 4 margin, a 4 gap, the 9 chevron and a 4 margin, as
        // `paintEvent` lays them out. With text 80 wide the hint is 101: the text starts at 4 and
        // the chevron at 88, or right to left at 17 and 4.
        const QFontMetrics fm(brandFont(this, 11.5, Weight::semibold));
        return {4 + fm.horizontalAdvance(text()) + 4 + 9 + 4, fm.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QFont f = brandFont(this, 11.5, Weight::semibold);
        const qreal tw = QFontMetricsF(f).horizontalAdvance(text());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF text(rtl ? width() - 4 - tw : 4, 0, tw, height());
        p.setFont(f);
        p.setPen(Brand::blue());
        p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, this->text());
        const QRectF chevron(rtl ? text.left() - 4 - 9 : text.right() + 4, height() / 2.0 - 4.5, 9, 9);
        paintPanelSymbol(p, chevron, QStringLiteral("chevron.down"), Brand::blue());
    }
};

QString entryKind(const PanelTimers &tab, const QString &id) {
    // The order decides when an id matches more than one: editing wins over label picking, and
    // that over the delete question. A new timer's draft has no id, so it never equals a listed
    // one and turns no row into an editor.
    const auto &draft = tab.timerDraft();
    if (draft && draft->id == id) return QStringLiteral("editor");
    if (tab.labelPickTimerId() == id) return QStringLiteral("picker");
    if (tab.confirmDeleteTimerId() == id) return QStringLiteral("confirm");
    return QStringLiteral("row");
}

}  // namespace

std::optional<QString> TimersTabView::editorKey(const PanelModel &model) {
    const auto &draft = model.timerTab().timerDraft();
    if (!draft) return std::nullopt;
    return draft->id.value_or(TimerEditorCard::kNewKey);
}

TimersTabView::TimersTabView(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("timers-tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    _start = new StartPomodoroCard(model, this);
    column->addWidget(_start);
    _column = new KeyedColumn(8, this);
    _column->setObjectName(QStringLiteral("timers-list"));
    column->addWidget(_column);
    auto *more = new MoreRow(this);
    connect(more, &QAbstractButton::clicked, this, [this] { _model.timerTab().setShowAllIdle(true); });
    _more = more;
    _moreText = nullptr;
    column->addWidget(_more, 0, Qt::AlignLeading);
    _addRow = new BrandDashedAddRow(
        model.label(QStringLiteral("newTimer")), [this] { _model.timerTab().newTimer(); }, this);
    _addRow->setObjectName(QStringLiteral("timers-new"));
    column->addWidget(_addRow);
    _error = new BrandLabel(11.5, Weight::medium, Brand::overdue(), this);
    _error->setObjectName(QStringLiteral("timers-error"));
    _error->setWordWrap(true);
    column->addWidget(_error);
    column->addSpacing(6);
    _quick = new QuickStartSection(model, this);
    column->addWidget(_quick);
    column->addStretch(1);

    connect(&model, &PanelModel::timersChanged, this, &TimersTabView::refresh);
    connect(&model, &PanelModel::nowChanged, this, &TimersTabView::tick);
    // Last, because it touches the widgets made above; it also fills the tab before the first
    // signal.
    refresh();
}

void TimersTabView::refresh() {
    PanelTimers &tab = _model.timerTab();
    const auto &draft = tab.timerDraft();
    const bool makingNew = draft && !draft->id;
    _start->setVisible(tab.timers().isEmpty() && !makingNew);
    _start->refresh();

    const QList<MenuBarTimer> listed = tab.listedTimers();
    QList<KeyedColumn::Key> keys;
    QHash<QString, const MenuBarTimer *> byId;
    // The map points into `listed`, which has to stay unchanged and in scope until `sync` is done.
    for (const MenuBarTimer &t : listed) {
        keys << KeyedColumn::Key{t.id, entryKind(tab, t.id)};
        byId.insert(t.id, &t);
    }
    _column->sync(
        keys,
        [this](const KeyedColumn::Key &key) -> QWidget * {
            if (key.kind == QLatin1String("editor")) return new TimerEditorCard(_model);
            if (key.kind == QLatin1String("picker")) return new TimerLabelPicker(_model);
            if (key.kind == QLatin1String("confirm")) return new TimerDeleteConfirm(_model);
            return new TimerRow(_model);
        },
        [&byId](QWidget *widget, const KeyedColumn::Key &key) {
            // The cast is unchecked: each widget made above has to be a TimerEntry.
            if (const MenuBarTimer *t = byId.value(key.id)) static_cast<TimerEntry *>(widget)->showTimer(*t);
        });
    _column->setVisible(!listed.isEmpty());

    // Five timers with three listed show the row; once all are listed it hides.
    const bool more = tab.timers().size() > listed.size();
    _more->setVisible(more);
    if (more) {
        auto *button = static_cast<QAbstractButton *>(_more);
        button->setText(tab.moreTimersLabel());
        button->updateGeometry();
    }

    if (makingNew && !_newEditor) {
        _newEditor = new TimerEditorCard(_model, this);
        _newEditor->setObjectName(TimerEditorCard::kNewKey);
        // The index is the add row's, 3 at first, so the card lands just above it and takes its
        // place when the add row is hidden below.
        static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->indexOf(_addRow), _newEditor);
        // Shown now, not by the layout's later turn: the card focuses its field on the next one.
        _newEditor->setVisible(true);
    } else if (!makingNew && _newEditor) {
        // Return in its name field submits it: the card may be inside its own signal.
        retireWidget(_newEditor);
        _newEditor = nullptr;
    }
    if (_newEditor) _newEditor->refresh();
    _addRow->setVisible(!makingNew);

    // While a draft is open the error is kept off the tab.
    const bool showError = !draft && tab.timerError();
    _error->setVisible(showError);
    _error->setFullText(tab.timerError().value_or(QString()));
    _quick->refresh();

    // The item of interest comes into view once it is laid out.
    const std::optional<QString> key = editorKey(_model);
    // Compared with the last key so that only an opened or changed draft scrolls; later pushes for
    // the same draft leave the scroll position alone. A closed draft clears the key, so opening it
    // again scrolls again.
    if (key != _editorKey) {
        _editorKey = key;
        if (key) _column->scrollToLater(*key, _model.clock());
    }
    if (tab.recentTimerId() != _recent) {
        _recent = tab.recentTimerId();
        if (_recent) _column->scrollToLater(*_recent, _model.clock());
    }
    Q_EMIT contentChanged();
}

// The new-timer card is outside the column and gets no tick.
void TimersTabView::tick() {
    for (QWidget *w : _column->entries()) static_cast<TimerEntry *>(w)->tick();
}

}  // namespace quillory::runner

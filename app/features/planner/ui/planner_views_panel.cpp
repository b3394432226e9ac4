#include "features/planner/ui/planner_views_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/planner/ui/planner_decision_banner.h"
#include "features/planner/ui/planner_views.h"
#include "features/planner/ui/planner_views_week.h"
#include "features/review/ui/review_coach_button.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_list_icon.h"
#include "l10n/texts/todo_texts.h"

namespace quillory {

// ---- List chip ------------------------------------------------------------

PlannerListPill::PlannerListPill(const TodoPalette &palette, const TodoList &list, bool selected,
                                 std::function<void()> tap, QWidget *parent)
    : QAbstractButton(parent), _palette(palette), _selected(selected) {
    setObjectName(QStringLiteral("plannerListPill"));
    setCursor(Qt::PointingHandCursor);
    const QString name = todoListName(todoTexts(), list);
    // The full name goes to accessibility, since the label below may hold a shortened one.
    setAccessibleName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(6);
    auto *icon = new TodoListIcon(list.icon, 16, this);
    // The icon and the label let the mouse through, so a press on them lands on the button itself
    // and leads to clicked.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    const QFont font = palette.font(12, selected ? QFont::Bold : QFont::Medium);
    // Cut to 110 px with the same font the label is drawn in. A bold name runs wider than a medium
    // one, so the metrics have to follow the selected state.
    QLabel *label = todoPlainLabel(QFontMetrics(font).elidedText(name, Qt::ElideRight, 110), font,
                                   selected ? palette.text() : palette.dim(), this);
    label->setMaximumWidth(110);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    // tap is the constructor's own copy and can be moved into the lambda. With an empty function
    // the click does nothing.
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

// QAbstractButton leaves painting to its subclass, so border and fill come from here; the child
// icon and label are drawn on top.
void PlannerListPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brand = _palette.brand();
    p.setPen(QPen(_selected ? Theme::alpha(brand, 0.6) : _palette.tileBorder(), 1));
    p.setBrush(_selected ? Theme::alpha(brand, 0.18) : _palette.field());
    // The half-pixel inset keeps the 1 px line inside the widget. On the bare rect half of the
    // line would fall outside and be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- Review box -----------------------------------------------------------

PlannerReviewBox::PlannerReviewBox(const PlannerCtx &ctx, std::function<void()> openReview, std::function<void()> plan,
                                   QWidget *parent)
    : QWidget(parent), _palette(ctx.palette) {
    setObjectName(QStringLiteral("plannerReviewBox"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new PlannerGlyph(TodoIcon::checkCircle, 20, Theme::alpha(pal.brand(), 0.8), this), 0, Qt::AlignTop);
    QLabel *title = todoPlainLabel(l.reviewHowWasWeek(), pal.font(15, QFont::ExtraBold), pal.text(), this);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    column->addLayout(row);
    auto *entry = new ReviewCoachButton(pal, openReview, 14.5, pal.dim(), this);
    entry->setObjectName(QStringLiteral("planner-review"));
    column->addWidget(entry);
    // An empty plan leaves the button out altogether, so the caller decides on it by what it
    // passes.
    if (plan) {
        auto *button = new PlanNextWeekButton(pal, plan, false, this);
        button->setObjectName(QStringLiteral("planner-plan-next-week-panel"));
        column->addWidget(button);
    }
}

void PlannerReviewBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The gradient runs from the leading top corner to the trailing bottom one. For a box of 240
    // by 100 that is (0,0) to (240,100), and right to left it is (240,0) to (0,100).
    QLinearGradient g(rtl ? QPointF(width(), 0) : QPointF(0, 0),
                      rtl ? QPointF(0, height()) : QPointF(width(), height()));
    g.setColorAt(0, Theme::alpha(_palette.brand(), 0.16));
    g.setColorAt(1, Theme::alpha(TodoPalette::done(), 0.10));
    p.setPen(QPen(_palette.tileBorder(), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- Undated panel --------------------------------------------------------

PlannerUndatedPanel::PlannerUndatedPanel(const PlannerCtx &ctx, TodoProvider &todos, std::optional<QString> listUgid,
                                         PlannerChooseList chooseList, std::function<void()> openLists,
                                         std::function<void()> close, bool fill, QWidget *parent)
    : QWidget(parent),
      _ctx(ctx),
      _todos(&todos),
      _listUgid(std::move(listUgid)),
      _chooseList(std::move(chooseList)),
      _openLists(std::move(openLists)),
      _close(std::move(close)),
      _fill(fill) {
    setObjectName(QStringLiteral("plannerUndated"));
    setFixedWidth(PlannerSidePanel::kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With this as the context the connection ends with the panel. A change makes the whole
    // content anew; tiles are not patched one by one.
    connect(&todos, &TodoProvider::changed, this, [this] { _rebuild(); });
    _rebuild();
}

// Reads the ids back from the tiles on show. The search goes down the whole tree, so it finds
// tiles inside the scroll area as well as those straight in the column. Tiles of a replaced
// _content are not counted, even while they still await deletion.
QStringList PlannerUndatedPanel::taskIds() const {
    QStringList out;
    if (!_content) return out;
    for (const PlannerTaskTile *tile : _content->findChildren<PlannerTaskTile *>()) out << tile->task().todoUgid;
    return out;
}

// Swaps _content for a new widget made from the provider's present state. The outer layout has to
// exist by then, because layout() is used without a check.
void PlannerUndatedPanel::_rebuild() {
    // The QPointer turns null once the provider is destroyed; whatever was built last then stays
    // as it is.
    if (!_todos) return;
    if (_content) {
        layout()->removeWidget(_content);
        // The change may have been set off by a control inside the old content whose handler is
        // still running, so deletion waits for the event loop. Hiding at once keeps old and new
        // from showing together until then.
        _content->hide();
        _content->deleteLater();
    }
    const TodoTexts &l = todoTexts();
    const PlannerCtx &ctx = _ctx;
    const TodoPalette &pal = ctx.palette;
    const QList<TodoList> lists = _todos->lists();
    _shown = std::nullopt;
    // The asked list counts just while the provider still has it. If it is gone, _shown stays
    // empty, but _listUgid is kept, so the list is picked up again should a later change bring it
    // back.
    for (const TodoList &list : lists)
        if (_listUgid && list.listUgid == _listUgid) _shown = _listUgid;
    QList<TodoItem> undated;
    for (const TodoItem &t : _todos->activeIn(_shown))
        if (!t.dueDate) undated << t;

    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(todoPlainLabel(l.todoDueNone(), pal.font(13, QFont::Bold), pal.text(), _content), 1);
    auto *close = new TodoIconButton(TodoIcon::close, pal.dim(), l.commonClose(), _content);
    close->setObjectName(QStringLiteral("plannerPanelClose"));
    close->setFixedSize(28, 28);
    connect(close, &QAbstractButton::clicked, this, [f = _close] {
        if (f) f();
    });
    header->addWidget(close);
    column->addLayout(header);
    // With fewer than two lists there is nothing to choose between, so the row is left out.
    if (lists.size() >= 2) {
        QList<QWidget *> pills;
        for (const TodoList &list : lists) {
            const std::optional<QString> id = list.listUgid;
            auto choose = _chooseList;
            // A pill does not touch _shown. It reports its id through the copied callback, and
            // this panel keeps marking the same pill, as _listUgid is set at construction and not
            // changed afterwards.
            pills << new PlannerListPill(pal, list, id == _shown, [choose, id] {
                if (choose) choose(id);
            });
        }
        auto *row = new MouseDragRow(34, pills, pal, _content);
        row->setObjectName(QStringLiteral("planner-panel-lists"));
        column->addWidget(row);
    }
    QLabel *hint = todoPlainLabel(l.plannerDragHint(), pal.font(11.5), pal.faint(), _content);
    hint->setWordWrap(true);
    column->addWidget(hint);
    if (undated.isEmpty()) {
        QLabel *empty = todoPlainLabel(l.todoEmptyActive(), pal.font(12), pal.faint(), _content);
        empty->setObjectName(QStringLiteral("plannerUndatedEmpty"));
        empty->setAlignment(Qt::AlignHCenter);
        empty->setWordWrap(true);
        column->addWidget(empty);
    } else if (_fill) {
        // Here the tiles scroll inside the panel, while the header, pills, hint and manage button
        // stay in place.
        auto *scroll = new QScrollArea(_content);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plannerSeeThrough(scroll);
        auto *list = new QWidget(scroll);
        list->setAutoFillBackground(false);
        auto *tiles = new QVBoxLayout(list);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(2);
        for (const TodoItem &t : undated)
            tiles->addWidget(new PlannerTaskTile(ctx, t, false, std::nullopt, false, false, list));
        // Takes up the height left under a short list; without it the tiles would be spread over
        // the viewport.
        tiles->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    } else {
        // No scroll area here: the panel grows by a row for each task, and the scroll area that
        // PlannerSidePanel puts around everything moves them.
        for (const TodoItem &t : undated)
            column->addWidget(new PlannerTaskTile(ctx, t, false, std::nullopt, false, false, _content));
    }
    auto *manage = new TodoTextButton(std::nullopt, l.plannerManageLists(), pal.dim(), pal.font(12.5), _content);
    manage->setOutlined(true);
    manage->setObjectName(QStringLiteral("plannerManageLists"));
    connect(manage, &QAbstractButton::clicked, this, [f = _openLists] {
        if (f) f();
    });
    column->addWidget(manage);
    layout()->addWidget(_content);
}

void PlannerUndatedPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_ctx.palette.tileBorder(), 1));
    p.setBrush(_ctx.palette.tile());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- Side panel -----------------------------------------------------------

PlannerSidePanel::PlannerSidePanel(const PlannerCtx &ctx, TodoProvider &todos, const PlannerRangeSummary &summary,
                                   const QList<FocusStatsLabel> &focusByLabel, std::optional<QString> listUgid,
                                   PlannerChooseList chooseList, std::function<void()> openLists,
                                   std::function<void()> close, std::function<void()> openReview,
                                   std::function<void()> plan, QWidget *parent)
    : QWidget(parent),
      _ctx(ctx),
      _todos(&todos),
      _summary(summary),
      _focus(focusByLabel),
      _listUgid(std::move(listUgid)),
      _chooseList(std::move(chooseList)),
      _openLists(std::move(openLists)),
      _close(std::move(close)),
      _openReview(std::move(openReview)),
      _plan(std::move(plan)) {
    // The contents wait for resizeEvent, because their layout depends on a height that is not
    // known yet.
    setObjectName(QStringLiteral("planner-side-panel"));
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
}

void PlannerSidePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The limit itself is not short: with kShortBelow at 680, a height of 679 is short and 680 is
    // not.
    const bool isShort = event->size().height() < kShortBelow;
    // _short starts empty, and an empty optional equals neither true nor false, so the first
    // resize gets past this line and builds. Later resizes on the same side of the limit stop here
    // and keep the widgets, along with their scroll position.
    if (_short == isShort) return;
    _short = isShort;
    _rebuild();
}

// Builds for the mode in _short, so _short has to be set before the call.
void PlannerSidePanel::_rebuild() {
    if (!_todos) return;
    if (_content) {
        layout()->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    // Made without a parent, as the mode decides below who takes it: the scroll area or the panel
    // itself.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    column->addWidget(new PlannerWeekSummary(_ctx, _summary, _focus, content));
    column->addWidget(new PlannerReviewBox(_ctx, _openReview, _plan, content));
    // fill is the opposite of short, so the tiles have one scroll area around them in either mode
    // and not one nested in another.
    auto *undated =
        new PlannerUndatedPanel(_ctx, *_todos, _listUgid, _chooseList, _openLists, _close, !isShort(), content);
    column->addWidget(undated, isShort() ? 0 : 1);
    if (isShort()) {
        // Keeps the parts together at the top when they are lower than the viewport.
        column->addStretch(1);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("plannerSidePanelScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plannerSeeThrough(scroll);
        content->setAutoFillBackground(false);
        // The scroll area takes ownership, so deleting _content on the next rebuild deletes the
        // parts with it.
        scroll->setWidget(content);
        _content = scroll;
    } else {
        content->setParent(this);
        _content = content;
    }
    layout()->addWidget(_content);
    // Swapped during a resize, the layout does not place it until the next
    // one; till then it kept a new widget's size.
    _content->setGeometry(rect());
}

}  // namespace quillory

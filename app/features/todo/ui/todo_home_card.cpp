#include "features/todo/ui/todo_home_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_list_icon.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/text_scale.h"
#include "widgets/dashboard/dashboard_section.h"

namespace quillory {

namespace {

// A pill of the list strip or the "See all" link: tinted while picked.
class CardPill : public QAbstractButton {
public:
    CardPill(const TodoPalette &palette, bool picked, QWidget *parent) : QAbstractButton(parent), _palette(palette) {
        setCheckable(true);
        setChecked(picked);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        _row = new QHBoxLayout(this);
        _row->setContentsMargins(10, 4, 10, 4);
        _row->setSpacing(6);
    }
    QHBoxLayout *row() const { return _row; }
    bool plain = false;

protected:
    // QAbstractButton would flip the checked state on each click. Doing nothing here keeps the
    // tint tied to the pick given at construction, so a chip changes its look when a rebuild
    // creates it again with a new pick.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The plain form has no border and shows a background only under the mouse, which suits a
        // link; the other form has the tile's fill and outline.
        if (!plain)
            paintTodoChip(p, *this, _palette, std::nullopt, QPen(_palette.tileBorder(), 1), _palette.tile());
        else
            paintTodoChip(p, *this, _palette, std::nullopt, Qt::NoPen,
                          underMouse() ? _palette.field() : QColor(Qt::transparent));
    }

private:
    TodoPalette _palette;
    QHBoxLayout *_row;
};

// A whole row that opens its item on a click.
class CardRow : public QWidget {
public:
    CardRow(std::function<void()> onOpen, QWidget *parent) : QWidget(parent), _onOpen(std::move(onOpen)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Acts on release, not on press, so dragging off the row before letting go cancels the
        // click. Other mouse buttons are ignored.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onOpen) _onOpen();
    }

private:
    std::function<void()> _onOpen;
};

// The light green strip of the undo offer.
class UndoStrip : public QWidget {
public:
    explicit UndoStrip(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("todoHomeUndo")); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::alpha(TodoPalette::done(), 0.35), 1));
        p.setBrush(Theme::alpha(TodoPalette::done(), 0.12));
        // The half pixel inset centres the 1 px outline on whole pixels and keeps it inside the
        // widget; on the bare rect half of it would be clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

}  // namespace

TodoHomeCard::TodoHomeCard(TodoModule &app, std::function<void()> onOpenPage, QWidget *parent)
    : QWidget(parent),
      _app(app),
      _todos(&app.todoProvider()),
      _onOpenPage(std::move(onOpenPage)),
      _ticks(
          _todos, app.core().clock(), TodoTicks::Flush::offersUndo, [] { return todoTexts().todoMovedToArchive(); },
          [this] { rebuild(); }) {
    setObjectName(QStringLiteral("todoHomeCard"));
    _palette = TodoPalette::of(app.core().themeProvider(), app.core().localeProvider(), this, [this] {
        // Reads the palette again without passing a callback, so a theme or locale change does not
        // register another one each time.
        _palette = TodoPalette::of(_app.core().themeProvider(), _app.core().localeProvider());
        rebuild();
    });
    // This layout must exist before the first rebuild(), which adds the new container through
    // layout().
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    TodoActions::follow(this, *_todos, false, "[Todo] home sync", "[Todo] home load", [this] { rebuild(); });
    rebuild();
}

// Rows still on their way out are completed right after, without undo (the ticks).
TodoHomeCard::~TodoHomeCard() = default;

// An empty result stands for the default list, and is also what comes back when the provider is
// gone. Callers that must tell the two apart check _todos themselves.
std::optional<QString> TodoHomeCard::list() const {
    return _todos ? _todos->selectedListFor(TodoSurface::home) : std::nullopt;
}

bool TodoHomeCard::computeNarrow() const {
    // The limit grows with the text scale: at a factor of 1.5 the card counts as narrow below 420
    // px. A width of 0, before any layout, counts as wide.
    return width() > 0 && width() < 280 * TextScale::factor(this);
}

void TodoHomeCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the limit, not on each resize step. rebuild() stores
    // the new value in _narrow, so further steps on the same side do nothing.
    if (computeNarrow() != _narrow) rebuild();
}

QStringList TodoHomeCard::shownIds() const {
    QStringList out;
    if (!_glass) return out;
    for (QWidget *w : _glass->findChildren<TodoExit *>())
        if (w->isVisibleTo(this)) out << w->objectName().mid(int(qstrlen("todoHomeExit:")));
    return out;
}

void TodoHomeCard::rebuild() {
    if (!_todos) return;
    // Must be set before the build methods run, since buildHeader() and buildRow() choose their
    // layout by it.
    _narrow = computeNarrow();
    const TodoTexts &l = todoTexts();
    const auto listUgid = list();
    // The old content is hidden at once but deleted later, because a rebuild can start inside a
    // click handler of one of its own widgets, as when a chip calls pick(). Deleting it directly
    // would destroy the button while it is still sending its signal.
    if (_glass) {
        _glass->hide();
        _glass->deleteLater();
    }
    _inner = new QWidget;
    _palette.wrap(_inner);
    _box = new QVBoxLayout(_inner);
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(10);
    _box->addWidget(buildHeader(_inner));
    // buildHeader() creates the link in both cases but leaves it out of the header's layout when
    // narrow, so without this step it would have no place. Adding the line to _box also moves the
    // link from the header row to _inner.
    if (_narrow) {
        // Too narrow for the link beside the title: it takes a line of its own.
        if (QWidget *seeAll = _inner->findChild<QWidget *>(QStringLiteral("todoHomeSeeAll"))) {
            auto *line = new QHBoxLayout;
            line->addStretch(1);
            line->addWidget(seeAll);
            _box->addLayout(line);
        }
    }
    _box->addWidget(buildStrip(_inner));
    const QList<TodoItem> rows = _todos->urgent(listUgid, 4);
    // While the items are still loading the area stays blank, so the card does not claim that
    // nothing is urgent before it knows.
    if (_todos->isLoaded() && rows.isEmpty()) {
        auto *none = new QWidget(_inner);
        none->setObjectName(QStringLiteral("todoHomeNoUrgent"));
        auto *line = new QHBoxLayout(none);
        line->setContentsMargins(2, 4, 0, 4);
        QLabel *text = todoPlainLabel(l.todoNoUrgent(), _palette.font(14), _palette.dim(), none);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        auto *open = new TodoTextButton(std::nullopt, l.todoOpenList(), _palette.brand(),
                                        _palette.font(13, QFont::DemiBold), none);
        open->setObjectName(QStringLiteral("todoHomeOpenList"));
        connect(open, &QAbstractButton::clicked, this, [this] { openPage(); });
        line->addWidget(open);
        _box->addWidget(none);
    }
    for (const TodoItem &item : rows) {
        const QString id = item.todoUgid;
        // A rebuild can come while a row is on its way out. Passing the state on creates the new
        // row ticked and leaving, instead of bringing it back as open.
        const bool leaving = _ticks.isLeaving(id);
        auto *exit = new TodoExit(
            leaving,
            [self = QPointer<TodoHomeCard>(this), id] {
                if (self) self->finishTick(id);
            },
            buildRow(item, leaving, _inner), _inner);
        exit->setObjectName(QStringLiteral("todoHomeExit:") + id);
        _box->addWidget(exit);
    }
    if (_ticks.hasOffer()) _box->addWidget(buildUndo(_inner));
    _glass = new GlassContainer(_palette.roles(), _inner, QColor::fromRgba(0xFF60A5FA), this);
    layout()->addWidget(_glass);
    // _revealed is an optional holding an optional: the outer one is empty until the first build,
    // the inner one is empty for the default list. So the chip is revealed on the first build and
    // after a change of pick, even when the pick is the default list.
    if (!_revealed || *_revealed != listUgid) {
        _revealed = listUgid;
        // Waits for the event loop, as the new chips have no final geometry to scroll to until
        // their layout has run.
        QTimer::singleShot(0, this, [self = QPointer<TodoHomeCard>(this)] {
            if (self) self->revealPick();
        });
    }
}

QWidget *TodoHomeCard::buildHeader(QWidget *parent) {
    const TodoTexts &l = todoTexts();
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("todoHomeHeader"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *header = new DashboardSectionHeader(
        _palette.roles(), new TodoSquareGlyph(TodoIcon::checklist, _palette.brand(), 22), l.todoTitle(),
        l.todoDoneToday(_todos->doneTodayCount()), _palette.brand(), _palette.fontFamily, row);
    line->addWidget(header, 1);
    auto *add = new TodoIconButton(TodoIcon::add, _palette.brand(), l.todoAddTask(), row);
    add->setObjectName(QStringLiteral("todoHomeAdd"));
    connect(add, &QAbstractButton::clicked, this, [this] {
        Haptics::lightImpact();
        // list() is read at the moment of the click, so a new task is offered for the list picked
        // then.
        if (_todos) detach(showTodoQuickAdd(this, *_todos, _palette, list()), this, "[Todo] quick add");
    });
    line->addWidget(add);
    auto *seeAll = new CardPill(_palette, false, row);
    seeAll->plain = true;
    seeAll->setObjectName(QStringLiteral("todoHomeSeeAll"));
    seeAll->setAccessibleName(l.todoSeeAll());
    // With no open tasks the badge is left out, so the link never shows a zero.
    if (const int open = _todos->activeCountIn(list()); open > 0) {
        QLabel *count = todoCountBadge(_palette, open, true, seeAll);
        count->setObjectName(QStringLiteral("todoHomeSeeAllCount"));
        seeAll->row()->addWidget(count);
    }
    seeAll->row()->addWidget(
        todoPlainLabel(l.todoSeeAll(), _palette.font(13, QFont::DemiBold), _palette.brand(), seeAll));
    seeAll->row()->addWidget(new TodoSquareGlyph(TodoIcon::chevron, _palette.brand(), 14, seeAll));
    connect(seeAll, &QAbstractButton::clicked, this, [this] { openPage(); });
    if (!_narrow) line->addWidget(seeAll);
    return row;
}

QWidget *TodoHomeCard::buildStrip(QWidget *parent) {
    const TodoTexts &l = todoTexts();
    const auto picked = list();
    _strip = todoChipStrip(QStringLiteral("todoHomeStrip"), parent);
    auto *strip = new QWidget;
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    for (const TodoList &entry : _todos->lists()) {
        // Both sides are optionals, so an entry without an id matches an empty pick and the
        // default list gets its tint this way.
        const bool on = entry.listUgid == picked;
        auto *chip = new CardPill(_palette, on, strip);
        // revealPick() finds the chip by this same name, including the "default" fallback, so both
        // places must change together.
        chip->setObjectName(QStringLiteral("todoHomeChip:") + entry.listUgid.value_or(QStringLiteral("default")));
        const QString name = todoListName(l, entry);
        chip->setAccessibleName(name);
        chip->row()->addWidget(new TodoListIcon(entry.icon, 16, chip));
        QLabel *text = todoPlainLabel(name, _palette.font(13, on ? QFont::Bold : QFont::Medium),
                                      on ? _palette.text() : _palette.dim(), chip);
        // Cuts the name to 150 px so that one long name cannot fill the strip. The accessible name
        // set above keeps the full text.
        text->setText(QFontMetrics(text->font()).elidedText(name, Qt::ElideRight, 150));
        chip->row()->addWidget(text);
        // The id is captured by value because entry is a loop reference that is gone by the time
        // of the click.
        connect(chip, &QAbstractButton::clicked, this, [this, id = entry.listUgid] { pick(id); });
        line->addWidget(chip);
    }
    line->addStretch(1);
    todoSetChipStrip(_strip, strip);
    return _strip;
}

QWidget *TodoHomeCard::buildRow(const TodoItem &item, bool ticked, QWidget *parent) {
    const QString id = item.todoUgid;
    // The handler keeps its own copy of the item, so a click opens the task as it was when this
    // row was built.
    auto *row = new CardRow([this, item] { detach(edit(item), this, "[Todo] home edit"); }, parent);
    row->setObjectName(QStringLiteral("todoHomeRow:") + id);
    FocusProvider *focus = &_app.focus().focusProvider();
    const qint64 seconds = TodoActions::focusSecondsOf(row, focus, id, [this] { rebuild(); });
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    // When narrow, the meta line goes under the title, so the checkbox sits at the top beside the
    // title rather than in the middle of both lines.
    line->addWidget(new TodoCheckbox(
                        ticked, [this, id] { tick(id); }, _palette, false, row),
                    0, _narrow ? Qt::AlignTop : Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new TodoTitleText(item, _palette, 1, 14, row);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_app.core().clock().nowMs());
    const QString lang = _app.core().localeProvider().languageCode();
    auto titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(title, 1);
    texts->addLayout(titleLine);
    // Without meta data no widget is created, which leaves the title the whole width and adds no
    // empty second line.
    if (TodoMetaRow::hasMeta(item, seconds)) {
        auto *meta = new TodoMetaRow(item, _palette, seconds, lang, now, row);
        if (_narrow)
            texts->addWidget(meta);
        else
            titleLine->addWidget(meta, 0, Qt::AlignVCenter);
    }
    line->addLayout(texts, 1);
    if (!item.isCompleted) line->addWidget(new FocusTaskDot(focus, id, 8, row), 0, Qt::AlignVCenter);
    return row;
}

QWidget *TodoHomeCard::buildUndo(QWidget *parent) {
    const TodoTexts &l = todoTexts();
    auto *strip = new UndoStrip(parent);
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(10, 4, 4, 4);
    line->setSpacing(8);
    line->addWidget(new TodoSquareGlyph(TodoIcon::checkCircle, TodoPalette::done(), 18, strip));
    QLabel *text = todoPlainLabel(_ticks.offerMessage(), _palette.font(13, QFont::Medium), _palette.text(), strip);
    text->setObjectName(QStringLiteral("todoHomeUndoMessage"));
    // An explicit minimum overrides the label's own size hint, so a long message can shrink
    // instead of forcing the card wider than its place.
    text->setMinimumWidth(40);
    line->addWidget(text, 1);
    auto *undo =
        new TodoTextButton(std::nullopt, l.pdfEditorUndo(), _palette.brand(), _palette.font(13, QFont::Bold), strip);
    undo->setObjectName(QStringLiteral("todoHomeUndoAction"));
    connect(undo, &QAbstractButton::clicked, this, [this] { undoNow(); });
    line->addWidget(undo);
    return strip;
}

void TodoHomeCard::revealPick() {
    // This runs from a delayed call, so it looks up the current strip and pick again and gives up
    // quietly when either the strip or its chip is missing.
    if (!_strip || !_strip->widget()) return;
    auto *chip = _strip->widget()->findChild<QWidget *>(QStringLiteral("todoHomeChip:") +
                                                        list().value_or(QStringLiteral("default")));
    if (!chip) return;
    todoRevealChip(_strip, chip);
}

void TodoHomeCard::pick(const std::optional<QString> &listUgid) {
    // A click on the chip already picked ends here, without haptics, flush or rebuild.
    if (!_todos || listUgid == list()) return;
    Haptics::selectionClick();
    // Ticked rows are completed before the switch, because their exits belong to the content that
    // the rebuild below replaces.
    flushLeaving();
    _todos->selectList(TodoSurface::home, listUgid);
    rebuild();
}

void TodoHomeCard::tick(const QString &todoUgid) {
    if (!_ticks.tick(todoUgid)) return;
    Haptics::lightImpact();
    // Only the shown card: a rebuilt one's rows linger until deleted.
    if (auto *exit = _glass ? _glass->findChild<TodoExit *>(QStringLiteral("todoHomeExit:") + todoUgid) : nullptr) {
        if (auto *box = exit->findChild<TodoCheckbox *>()) box->setTicked(true);
        exit->setLeaving(true);
    }
}

void TodoHomeCard::finishTick(const QString &todoUgid) {
    _ticks.finish(todoUgid);
}

void TodoHomeCard::flushLeaving() {
    // Each completion offers its own undo: after several, the last one stays.
    _ticks.flush();
}

void TodoHomeCard::offerUndo(const QString &message, QList<TodoItem> items) {
    _ticks.offerItems(message, std::move(items));
}

void TodoHomeCard::undoNow() {
    // Leaves early when the offer has already gone, for example on a second click before the strip
    // disappears.
    if (!_ticks.hasOffer() || !_todos) return;
    Haptics::selectionClick();
    _ticks.undoNow();
}

void TodoHomeCard::openPage() {
    Haptics::lightImpact();
    // The page's list is set before the hook and the callback run, so whatever they open finds the
    // same list as the card.
    if (_todos) _todos->selectList(TodoSurface::page, list());
    if (const auto &opened = _app.todoScreenHooks().pageOpened) opened(_app);
    if (_onOpenPage) _onOpenPage();
}

// The item is taken by value so that the coroutine keeps its own copy; a reference could dangle
// once the editor has suspended it.
QCoro::Task<void> TodoHomeCard::edit(TodoItem item) {
    QPointer<TodoHomeCard> self(this);
    const auto result = co_await showTodoEditor(this, _app, item);
    // The card may have been destroyed while the editor was open, so self is tested first, before
    // any member is read. An empty result means there is no outcome to handle.
    if (!self || !result || !_todos) co_return;
    const TodoTexts &l = todoTexts();
    switch (*result) {
        case TodoEditorResult::completed:
            // setCompleted() returns the item's earlier state, which is what undo needs to
            // restore. When it returns nothing, no undo is offered; skip and delete below follow
            // the same pattern.
            if (const auto before = _todos->setCompleted(item.todoUgid, true))
                offerUndo(l.todoMovedToArchive(), {*before});
            break;
        case TodoEditorResult::skipped:
            if (const auto before = _todos->skip(item.todoUgid)) offerUndo(l.plannerMarkedWontDo(), {*before});
            break;
        case TodoEditorResult::deletedFollowing: {
            // Several items can go at once, so the whole set is passed as one offer: with a count
            // of 3 the message names 3 and a single undo covers them all.
            const auto gone = _todos->deleteFollowing(item.todoUgid);
            if (gone.count > 0) offerUndo(l.todoDeletedAll(gone.count), gone.undo);
            break;
        }
        case TodoEditorResult::deleted:
            if (const auto removed = _todos->deleteItem(item.todoUgid)) offerUndo(l.todoDeleted(), {*removed});
            break;
        case TodoEditorResult::focus:
            break;
    }
}

}  // namespace quillory

#include "features/todo/ui/todo_screen.h"

#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_list_icon.h"
#include "features/todo/ui/todo_list_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"
#include "widgets/common/reorderable_list.h"
#include "widgets/common/slidable_row.h"

namespace quillory {

namespace {

// How long a tab must be held before it can be dragged. A release after 300 ms cancels the timer
// and stays an ordinary tap.
constexpr int kHoldMs = 450;

// A tab of the list strip, or one half of the active/archive switch: tinted
// with the brand colour while selected.
class TodoChip : public QAbstractButton {
public:
    TodoChip(const TodoPalette &palette, bool selected, bool half, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _half(half) {
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(half ? 10 : 12, 6, half ? 10 : 12, 6);
        row->setSpacing(6);
        // A half centres its content between two stretches; this is the first, and finish() adds
        // the second.
        if (half) row->addStretch(1);
        _row = row;
    }
    QHBoxLayout *row() const { return _row; }
    // To be called after the last widget was added to the row, or the content ends up off centre.
    void finish() {
        if (_half) _row->addStretch(1);
    }
    // Set by TabDrag while the chip follows the pointer; painting and the tab's click handler read
    // it.
    bool dragging = false;

protected:
    // A click doesn't flip the chip. The selected state is fixed when it is built, and a change of
    // list or view builds new chips.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Lifted while it is dragged.
        const auto lifted = dragging ? std::optional(Theme::alpha(_palette.brand(), 0.28)) : std::nullopt;
        if (_half)
            paintTodoChip(p, *this, _palette, 10, Qt::NoPen, QColor(Qt::transparent), lifted);
        else
            paintTodoChip(p, *this, _palette, std::nullopt, QPen(_palette.tileBorder(), 1), _palette.tile(), lifted);
    }

private:
    TodoPalette _palette;
    bool _half;
    QHBoxLayout *_row;
};

// A vertical scroll view of a column of rows, with room below them.
struct TodoScrollColumn {
    // The content has no parent until finish() hands it to the scroll area, so finish() must be
    // called on each column that is started.
    TodoScrollColumn(const QString &objectName, const TodoPalette &palette, int bottom, QWidget *parent)
        : scroll(new QScrollArea(parent)), content(new QWidget), column(new QVBoxLayout(content)) {
        scroll->setObjectName(objectName);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->verticalScrollBar()->setStyleSheet(Theme::scrollBarStyleSheet(palette.roles()));
        column->setContentsMargins(0, 0, 0, bottom);
    }
    // Ends the column and hands the view over.
    QScrollArea *finish() {
        // Takes up the spare height, so a few rows stay at the top instead of spreading out.
        column->addStretch(1);
        scroll->setWidget(content);
        // Has to follow setWidget(), which turns the background fill on.
        content->setAutoFillBackground(false);
        return scroll;
    }
    QScrollArea *scroll;
    QWidget *content;
    QVBoxLayout *column;
};

// The long-press drag of the user-list tabs: a held tab follows the pointer
// and lands where it is let go.
class TabDrag : public QObject {
public:
    TabDrag(QList<TodoChip *> chips, Clock &clock, std::function<void(int, int)> onDrop, QObject *parent)
        : QObject(parent), _chips(std::move(chips)), _clock(clock), _onDrop(std::move(onDrop)) {
        for (TodoChip *c : _chips) {
            _watched << c;
            c->installEventFilter(this);
        }
    }
    // The timer's callback captures this object, so it must not fire after the destructor.
    ~TabDrag() override { _clock.cancel(_hold); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Found by address: a chip being destroyed is no longer a chip.
        const int index = int(_watched.indexOf(watched));
        if (index < 0) return false;
        TodoChip *chip = _chips[index];
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto *e = static_cast<QMouseEvent *>(event);
                if (e->button() != Qt::LeftButton) break;
                // Global coordinates, because the chip moves under the pointer during the drag and
                // its local ones would shift with it.
                _pressX = e->globalPosition().x();
                _clock.cancel(_hold);
                // The chip can be deleted during the hold, so the callback checks it before use.
                QPointer<TodoChip> held(chip);
                _hold = _clock.callLater(kHoldMs, [this, held, index] {
                    _hold = 0;
                    if (!held) return;
                    _from = index;
                    held->dragging = true;
                    // Ends the pressed state, as the press has become a drag.
                    held->setDown(false);
                    held->raise();
                    held->update();
                    Haptics::selectionClick();
                });
                break;
            }
            case QEvent::MouseMove:
                if (_from == index) {
                    auto *e = static_cast<QMouseEvent *>(event);
                    // Moves by the distance since the last event and then takes the new position
                    // as the base. The first move after the hold also covers what the pointer
                    // travelled since the press.
                    chip->move(chip->x() + int(e->globalPosition().x() - _pressX), chip->y());
                    _pressX = e->globalPosition().x();
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                _clock.cancel(_hold);
                _hold = 0;
                if (_from == index) {
                    // The new index is the number of other tabs whose centre lies to the left.
                    // With centres at 50, 150 and 250, the first tab dropped at 200 passes one and
                    // gets index 1.
                    const int centre = chip->geometry().center().x();
                    int to = 0;
                    for (int i = 0; i < _chips.size(); ++i)
                        if (i != index && centre > _chips[i]->geometry().center().x()) ++to;
                    // Right to left, the first tab is the rightmost one, so the count is mirrored:
                    // of three tabs, one dropped left of the others counts 0 and becomes index 2.
                    if (chip->layoutDirection() == Qt::RightToLeft) to = int(_chips.size()) - 1 - to;
                    chip->dragging = false;
                    _from = -1;
                    // A drop is not a tap; the strip is rebuilt by the answer.
                    QTimer::singleShot(0, this, [this, index, to] {
                        // Runs from the event loop, once the filter has returned, and not at all
                        // if this object is deleted before that.
                        if (_onDrop) _onDrop(index, to);
                    });
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    QList<TodoChip *> _chips;
    // The same chips as plain QObject pointers, at the same indexes, for the lookup in
    // eventFilter().
    QList<QObject *> _watched;
    Clock &_clock;
    std::function<void(int, int)> _onDrop;
    Clock::TimerId _hold = 0;
    // Index of the tab being dragged, -1 when there is none. It is set when the hold runs out, not
    // at the press.
    int _from = -1;
    qreal _pressX = 0;
};

}  // namespace

TodoScreen::TodoScreen(TodoModule &app, std::function<void()> onOpenCalendar, QWidget *parent)
    : QWidget(parent),
      _app(app),
      _todos(&app.todoProvider()),
      _onOpenCalendar(std::move(onOpenCalendar)),
      _ticks(
          _todos, app.core().clock(), TodoTicks::Flush::quiet, [] { return todoTexts().todoMovedToArchive(); },
          [this] { syncUndoBar(); }) {
    setObjectName(QStringLiteral("todoScreen"));
    _palette = TodoPalette::of(app.core().themeProvider(), app.core().localeProvider(), this, [this] {
        // Called without a listener this time, or each theme or language change would add further
        // connections.
        _palette = TodoPalette::of(_app.core().themeProvider(), _app.core().localeProvider());
        _palette.wrap(this);
        // The add field keeps the palette it was built with, so it has to go too, along with what
        // is typed in it. The pointer must be null before rebuild(), which tests and uses it.
        delete _add;
        _add = nullptr;
        rebuild();
    });
    _palette.wrap(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 0);
    _column = new QWidget(this);
    _column->setObjectName(QStringLiteral("todoScreenColumn"));
    _column->setMaximumWidth(720);
    _columnBox = new QVBoxLayout(_column);
    _columnBox->setContentsMargins(0, 0, 0, 0);
    _columnBox->setSpacing(10);
    outer->addWidget(_column, 1);
    TodoActions::follow(this, *_todos, true, "[Todo] sync on opening", "[Todo] load", [this] { rebuild(); });
    rebuild();
}

// Rows still on their way out are completed right after, without undo (the ticks).
TodoScreen::~TodoScreen() = default;

// None stands for the default list, and is also the answer when the provider is gone.
std::optional<QString> TodoScreen::list() const {
    return _todos ? _todos->selectedListFor(TodoSurface::page) : std::nullopt;
}

// True off tablets, where the scroll views and the undo bar keep a larger distance from the bottom
// edge.
bool TodoScreen::room() const {
    return !DeviceHelper::isTablet(this);
}

TodoTile *TodoScreen::tileOf(const QString &todoUgid) const {
    // Only the shown view: a rebuilt one's rows linger until deleted.
    return _body ? _body->findChild<TodoTile *>(QStringLiteral("slide_") + todoUgid) : nullptr;
}

// Can be called at any time, also from a click on a widget it replaces. The set of pending deletes
// is emptied before they run, so a rebuild caused by one of them doesn't start them again.
void TodoScreen::rebuild() {
    if (!_todos) return;
    // Rows sliding out after a confirmed delete go with the old rows: their
    // deletes run now instead of at the end of the slide.
    for (const QString &id : std::exchange(_dismissing, {})) removeConfirmed(id);
    const auto listUgid = list();
    // The header exists from the first build on, so a missing one marks that build.
    const bool firstBuild = !_header;
    for (QWidget **w : {&_header, &_tabs, &_segments, &_body}) {
        if (*w) {
            // Hidden now and deleted later, because the call may come from a signal of one of
            // these widgets, such as a click on a tab.
            _columnBox->removeWidget(*w);
            (*w)->hide();
            (*w)->deleteLater();
            *w = nullptr;
        }
    }
    // The row list was a child of the old body; buildActive() sets it again when there are rows to
    // show.
    _rows = nullptr;
    // Must be set before the header and the switch are built, as both read it. deleteAll() uses it
    // later as well.
    _archiveSize = int(_todos->archiveIn(listUgid).size());
    _header = buildHeader();
    _tabs = buildTabs();
    _segments = buildSegments();
    // Fixed positions put the new parts in front of an add field that stayed, which moves from 0
    // back to 3; the body is then appended after it.
    _columnBox->insertWidget(0, _header);
    _columnBox->insertWidget(1, _tabs);
    _columnBox->insertWidget(2, _segments);
    if (!_add || _addList != listUgid) {
        // The add field stays across rebuilds, keeping what is typed; a new
        // list gets a field of its own.
        const bool hadFocus = _add && _add->isAncestorOf(QApplication::focusWidget());
        // Deleting the field drops the focus, which is why it was noted before and is given to the
        // new field below.
        delete _add;
        _addList = listUgid;
        _add = new TodoAddField(*_todos, _palette, false, listUgid, nullptr, _column);
        _columnBox->insertWidget(3, _add);
        if (hadFocus) _add->field()->setFocus();
    }
    _add->setVisible(!_archive);
    _body = _todos->isLoaded() ? (_archive ? buildArchive() : buildActive()) : new QWidget(_column);
    _columnBox->addWidget(_body, 1);
    if (firstBuild || !_revealed || *_revealed != listUgid) {
        // Remembers which list was scrolled to, so later rebuilds of the same list leave the strip
        // alone. The scroll waits for the event loop, when the new strip can have been laid out.
        _revealed = listUgid;
        QTimer::singleShot(0, this, [self = QPointer<TodoScreen>(this)] {
            if (self) self->revealTab();
        });
    }
    if (_undo) _undo->raise();
}

QWidget *TodoScreen::buildHeader() {
    const TodoTexts &l = todoTexts();
    const auto listUgid = list();
    auto *row = new QWidget(_column);
    row->setObjectName(QStringLiteral("todoScreenHeader"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel *title = todoPlainLabel(l.todoPageTitle(), _palette.font(24, QFont::Bold), _palette.text(), row);
    title->setObjectName(QStringLiteral("todoScreenTitle"));
    line->addWidget(title, 1);
    if (_onOpenCalendar) {
        auto *calendar = new TodoTextButton(TodoIcon::calendar, l.plannerCalendar(), _palette.brand(),
                                            _palette.font(14, QFont::DemiBold), row);
        calendar->setObjectName(QStringLiteral("todo-open-calendar"));
        calendar->setOutlined(true);
        connect(calendar, &QAbstractButton::clicked, this, [this] {
            Haptics::selectionClick();
            if (_onOpenCalendar) _onOpenCalendar();
        });
        line->addWidget(calendar);
    }
    // Clearing is offered in the archive view alone, and only when there is something to clear.
    if (_archive && _archiveSize > 0) {
        auto *sweep = new TodoIconButton(TodoIcon::sweep, _palette.dim(), l.todoClearArchive(), row);
        sweep->setObjectName(QStringLiteral("todoClearArchive"));
        connect(sweep, &QAbstractButton::clicked, this, [this] { detach(clearArchive(), this, "[Todo] clear"); });
        line->addWidget(sweep);
    }
    bool any = false;
    for (const TodoItem &t : _todos->items())
        if (_todos->listOf(t) == listUgid) {
            any = true;
            break;
        }
    if (any) {
        auto *more = new TodoIconButton(TodoIcon::more, _palette.dim(), l.todoDeleteAll(), row);
        more->setObjectName(QStringLiteral("todoScreenMenu"));
        connect(more, &QAbstractButton::clicked, this, [this, more] {
            QMenu menu(more);
            menu.setObjectName(QStringLiteral("todoScreenMenuList"));
            QPalette pal = menu.palette();
            pal.setColor(QPalette::Window, _palette.sheet());
            pal.setColor(QPalette::WindowText, TodoPalette::deleteRed());
            pal.setColor(QPalette::Text, TodoPalette::deleteRed());
            pal.setColor(QPalette::ButtonText, TodoPalette::deleteRed());
            menu.setPalette(pal);
            menu.setFont(_palette.font(14, QFont::Medium));
            QAction *all = menu.addAction(todoTexts().todoDeleteAll());
            all->setObjectName(QStringLiteral("todoDeleteAllAction"));
            connect(all, &QAction::triggered, this, [this] { detach(deleteAll(), this, "[Todo] delete all"); });
            // Blocks until the menu closes, so the menu can live on the stack.
            menu.exec(more->mapToGlobal(QPoint(0, more->height())));
        });
        line->addWidget(more);
    }
    return row;
}

QWidget *TodoScreen::buildTabs() {
    const TodoTexts &l = todoTexts();
    const auto selected = list();
    _tabStrip = todoChipStrip(QStringLiteral("todoListTabs"), _column);
    auto *strip = new QWidget;
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    QList<TodoChip *> userChips;
    for (const TodoList &entry : _todos->lists()) {
        const bool on = entry.listUgid == selected;
        auto *chip = new TodoChip(_palette, on, false, strip);
        // revealTab() finds the chip by this name, so the two must spell it alike, "default" for
        // the list without an id included.
        chip->setObjectName(QStringLiteral("todoListTab:") + entry.listUgid.value_or(QStringLiteral("default")));
        const QString name = todoListName(l, entry);
        chip->setAccessibleName(name);
        chip->row()->addWidget(new TodoListIcon(entry.icon, 18, chip));
        QLabel *text = todoPlainLabel(name, _palette.font(14, on ? QFont::Bold : QFont::Medium),
                                      on ? _palette.text() : _palette.dim(), chip);
        text->setObjectName(QStringLiteral("todoListTabName"));
        text->setMaximumWidth(180);
        // Cuts long names to the 180 px the label may take; the accessible name set above keeps
        // the full text.
        text->setText(QFontMetrics(text->font()).elidedText(name, Qt::ElideRight, 180));
        chip->row()->addWidget(text);
        if (const int open = _todos->activeCountIn(entry.listUgid); open > 0)
            chip->row()->addWidget(todoCountBadge(_palette, open, on, chip));
        // The pencil marks that a click on the selected tab edits the list. The default list has
        // no id and can't be edited, so it gets none.
        if (on && entry.listUgid)
            chip->row()->addWidget(new TodoSquareGlyph(TodoIcon::pencil, _palette.dim(), 14, chip));
        // The entry is captured by value, as the loop's reference ends with this method.
        connect(chip, &QAbstractButton::clicked, this, [this, chip, entry] {
            if (chip->dragging) return;
            // The current list is read at the click rather than when the tab was built.
            if (entry.listUgid == list()) {
                if (entry.listUgid) detach(editList(entry), this, "[Todo] edit list");
                return;
            }
            Haptics::selectionClick();
            chooseList(entry.listUgid);
        });
        line->addWidget(chip);
        // The default list isn't draggable, so the indexes TabDrag reports count user lists only
        // and leave it out.
        if (entry.listUgid) userChips << chip;
    }
    // A new list is offered once the lists are synced and while there are fewer than 100 user
    // lists.
    if (_todos->listsSynced() && _todos->userLists().size() < 100) {
        auto *add = new TodoChip(_palette, false, false, strip);
        add->setObjectName(QStringLiteral("todoNewListTab"));
        add->setAccessibleName(l.todoNewList());
        add->row()->addWidget(new TodoSquareGlyph(TodoIcon::add, _palette.dim(), 16, add));
        add->row()->addWidget(todoPlainLabel(l.todoNewList(), _palette.font(14, QFont::Medium), _palette.dim(), add));
        connect(add, &QAbstractButton::clicked, this, [this] { detach(newList(), this, "[Todo] new list"); });
        line->addWidget(add);
    }
    line->addStretch(1);
    // Owned by the strip, so it goes when the tabs are rebuilt.
    new TabDrag(
        userChips, _app.core().clock(),
        [this](int from, int to) {
            if (_todos && from != to) _todos->reorderLists(from, to);
        },
        strip);
    todoSetChipStrip(_tabStrip, strip);
    return _tabStrip;
}

void TodoScreen::revealTab() {
    // Called with a delay, so the strip or the tab may be missing by now; either way nothing is
    // scrolled.
    if (!_tabStrip || !_tabStrip->widget()) return;
    const QString name = QStringLiteral("todoListTab:") + list().value_or(QStringLiteral("default"));
    auto *chip = _tabStrip->widget()->findChild<QWidget *>(name);
    if (!chip) return;
    todoRevealChip(_tabStrip, chip);
}

QWidget *TodoScreen::buildSegments() {
    const TodoTexts &l = todoTexts();
    const auto listUgid = list();
    auto *box = new QWidget(_column);
    box->setObjectName(QStringLiteral("todoSegments"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    const struct {
        bool archive;
        QString label;
        int count;
        const char *name;
    } halves[] = {
        {false, l.todoActiveTab(), _todos->activeCountIn(listUgid), "todoSegmentActive"},
        {true, l.homeArchive(), _archiveSize, "todoSegmentArchive"},
    };
    for (const auto &h : halves) {
        const bool on = h.archive == _archive;
        auto *chip = new TodoChip(_palette, on, true, box);
        chip->setObjectName(QLatin1String(h.name));
        chip->setAccessibleName(h.label);
        chip->row()->addWidget(todoPlainLabel(h.label, _palette.font(14, on ? QFont::Bold : QFont::Medium),
                                              on ? _palette.text() : _palette.dim(), chip));
        if (h.count > 0) chip->row()->addWidget(todoCountBadge(_palette, h.count, on, chip));
        // After the badge, so that label and badge are centred together.
        chip->finish();
        chip->setMinimumHeight(38);
        // Copied out because h refers to an array that ends with this method, while the click
        // handler lives on.
        const bool archive = h.archive;
        connect(chip, &QAbstractButton::clicked, this, [this, archive] {
            if (archive == _archive) return;
            Haptics::selectionClick();
            setArchive(archive);
        });
        line->addWidget(chip, 1);
    }
    return box;
}

QWidget *TodoScreen::emptyState(int icon, const QString &message, const QString &button) {
    auto *box = new QWidget(_column);
    box->setObjectName(QStringLiteral("todoEmptyState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    // One part of the spare height goes above and two below, so the message sits a little over the
    // middle.
    column->addStretch(1);
    column->addWidget(new TodoSquareGlyph(TodoIcon(icon), _palette.faint(), 44, box), 0, Qt::AlignHCenter);
    QLabel *text = todoPlainLabel(message, _palette.font(15), _palette.dim(), box);
    text->setObjectName(QStringLiteral("todoEmptyMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    if (!button.isEmpty()) {
        auto *add =
            new TodoTextButton(TodoIcon::add, button, _palette.brand(), _palette.font(14, QFont::DemiBold), box);
        add->setObjectName(QStringLiteral("todoEmptyAdd"));
        add->setOutlined(true);
        connect(add, &QAbstractButton::clicked, this, [this] {
            if (_add) _add->field()->setFocus(Qt::OtherFocusReason);
        });
        column->addWidget(add, 0, Qt::AlignHCenter);
    }
    column->addStretch(2);
    return box;
}

// In the archive both ways of completing a row reopen it. In the active view a tick goes to
// tickOff(), which lets the row slide out, and the other goes to complete().
TodoTile *TodoScreen::tileFor(const TodoItem &item, bool ticked, bool archive) {
    TodoTile::Callbacks c;
    // Copied for the callbacks, which outlive the reference passed in.
    const QString id = item.todoUgid;
    if (archive) {
        c.tick = [this, id] { reopen(id); };
        c.complete = [this, id] { reopen(id); };
    } else {
        c.tick = [this, id] { tickOff(id); };
        c.complete = [this, id] {
            Haptics::lightImpact();
            complete(id);
        };
    }
    c.open = [this, item] { detach(edit(item), this, "[Todo] edit"); };
    c.remove = [this, id] { removeConfirmed(id); };
    c.confirmDelete = [this, item]() { return confirmDelete(item); };
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_app.core().clock().nowMs());
    FocusProvider *focus = &_app.focus().focusProvider();
    return new TodoTile(item, _palette, ticked, archive ? 0 : 30, std::move(c), focus,
                        _app.core().localeProvider().languageCode(), now);
}

QWidget *TodoScreen::buildActive() {
    const TodoTexts &l = todoTexts();
    const QList<TodoItem> items = _todos->activeIn(list());
    if (items.isEmpty()) return emptyState(int(TodoIcon::checklist), l.todoEmptyActive(), l.todoAddTask());
    TodoScrollColumn view(QStringLiteral("todoActiveView"), _palette, room() ? 110 : 32, _column);
    QVBoxLayout *column = view.column;
    _rows = new ReorderableList(0, 6, _app.core().clock(), view.content);
    _rows->setObjectName(QStringLiteral("todoActiveRows"));
    _rows->gripOf = [](QWidget *row) { return row->findChild<QWidget *>(QStringLiteral("todoReorderHandle")); };
    _rows->onDragStarted = [] { Haptics::selectionClick(); };
    const auto listUgid = list();
    _rows->onReorder = [this, listUgid](int from, int slot) {
        // The slot is a gap counted with the dragged row still in place, so moving down loses one:
        // from 1 to slot 3 gives index 2, while from 3 to slot 1 stays 1.
        if (_todos) _todos->reorder(from, slot > from ? slot - 1 : slot, listUgid);
    };
    QList<QWidget *> rows;
    for (const TodoItem &item : items) {
        // A row that was ticked just before a rebuild is built as ticked and leaving again,
        // instead of coming back as open.
        const bool leaving = _ticks.isLeaving(item.todoUgid);
        auto *box = new QWidget;
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        TodoTile *tile = tileFor(item, leaving, false);
        grid->addWidget(tile, 0, 0);
        auto *handle = new TodoSquareGlyph(TodoIcon::more, _palette.faint(), 24, box);
        handle->setObjectName(QStringLiteral("todoReorderHandle"));
        handle->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        handle->setCursor(Qt::OpenHandCursor);
        // Same cell as the tile, so the handle lies over its trailing edge.
        grid->addWidget(handle, 0, 0, Qt::AlignTrailing | Qt::AlignVCenter);
        const QString id = item.todoUgid;
        // The row's way out reports back to the ticks by id. The page may be gone by then, hence
        // the guarded pointer.
        auto *exit = new TodoExit(
            leaving,
            [self = QPointer<TodoScreen>(this), id] {
                if (self) self->_ticks.finish(id);
            },
            box);
        exit->setObjectName(QStringLiteral("todoExit:") + id);
        rows << exit;
    }
    _rows->setRows(rows, true);
    column->addWidget(_rows);
    return view.finish();
}

QWidget *TodoScreen::buildArchive() {
    const TodoTexts &l = todoTexts();
    const QList<TodoItem> items = _todos->archiveIn(list());
    if (items.isEmpty()) return emptyState(int(TodoIcon::archive), l.todoArchiveEmpty(), QString());
    TodoScrollColumn view(QStringLiteral("todoArchiveView"), _palette, room() ? 110 : 32, _column);
    QVBoxLayout *column = view.column;
    column->setSpacing(6);
    // Archived rows can't be reordered and don't slide out on a tick, so they need neither the
    // handle nor the exit wrapper.
    for (const TodoItem &item : items) column->addWidget(tileFor(item, true, true));
    return view.finish();
}

// ---- Actions --------------------------------------------------------------

void TodoScreen::chooseList(const std::optional<QString> &listUgid) {
    // Settles the rows on their way out while their own list is still the chosen one.
    flushLeaving();
    if (_todos) _todos->selectList(TodoSurface::page, listUgid);
    rebuild();
}

void TodoScreen::setArchive(bool archive) {
    // The rows on their way out belong to the view that is about to be replaced, so they are
    // settled first.
    flushLeaving();
    _archive = archive;
    rebuild();
}

void TodoScreen::flushLeaving() {
    _ticks.flush();
}

void TodoScreen::tickOff(const QString &todoUgid) {
    // False means the tick was not taken up, so there is no feedback and the row stays as it is.
    if (!_ticks.tick(todoUgid)) return;
    Haptics::lightImpact();
    // The shown row is changed in place. A rebuild here would replace the widgets that carry the
    // animation.
    if (TodoTile *tile = tileOf(todoUgid))
        if (auto *box = tile->findChild<TodoCheckbox *>()) box->setTicked(true);
    if (auto *exit = _body ? _body->findChild<TodoExit *>(QStringLiteral("todoExit:") + todoUgid) : nullptr)
        exit->setLeaving(true);
}

void TodoScreen::complete(const QString &todoUgid) {
    _ticks.complete(todoUgid);
}

void TodoScreen::reopen(const QString &todoUgid) {
    Haptics::selectionClick();
    if (_todos) _todos->setCompleted(todoUgid, false);
}

void TodoScreen::skip(const QString &todoUgid) {
    if (_todos) offerRestore(todoTexts().plannerMarkedWontDo(), _todos->skip(todoUgid));
}

void TodoScreen::deleteOne(const QString &todoUgid) {
    if (_todos) offerRestore(todoTexts().todoDeleted(), _todos->deleteItem(todoUgid));
}

void TodoScreen::offerRestore(const QString &message, const std::optional<TodoItem> &before) {
    if (!before) return;
    // Copied, because the reference may point at a temporary of the caller while the undo can come
    // much later.
    const TodoItem earlier = *before;
    showUndo(message, [this, earlier] {
        if (_todos) _todos->undo(earlier);
    });
}

void TodoScreen::deleteFollowing(const QString &todoUgid) {
    if (!_todos) return;
    const auto gone = _todos->deleteFollowing(todoUgid);
    if (gone.count <= 0) return;
    const QList<TodoItem> undo = gone.undo;
    showUndo(todoTexts().todoDeletedAll(gone.count), [this, undo] {
        if (_todos) _todos->restoreMany(undo);
    });
}

QCoro::Task<bool> TodoScreen::confirmDelete(TodoItem item) {
    if (!item.seriesUgid) {
        _dismissing << item.todoUgid;
        co_return true;
    }
    QPointer<TodoScreen> self(this);
    const auto scope = co_await askTodoSeriesScope(this, _palette, true);
    // A dismissed question keeps the row and leaves no trace in _scopes or _dismissing.
    if (!self || !scope) co_return false;
    _scopes.insert(item.todoUgid, *scope);
    // From here on a rebuild carries out the delete itself if it comes before the slide has ended.
    _dismissing << item.todoUgid;
    co_return true;
}

void TodoScreen::removeConfirmed(const QString &todoUgid) {
    // Taken off first, so a rebuild caused by the delete below doesn't run it a second time.
    _dismissing.removeAll(todoUgid);
    // Removes the answer as it reads it, so it counts for this one delete.
    const auto scope = _scopes.take(todoUgid);
    if (scope == TodoSeriesScope::following)
        deleteFollowing(todoUgid);
    else
        deleteOne(todoUgid);
}

QCoro::Task<void> TodoScreen::edit(TodoItem item) {
    QPointer<TodoScreen> self(this);
    const auto result = co_await showTodoEditor(this, _app, item);
    if (!self || !result) co_return;
    // The editor reports these choices and the page carries them out, so their undo shows in the
    // page's bar.
    switch (*result) {
        case TodoEditorResult::deleted:
            deleteOne(item.todoUgid);
            break;
        case TodoEditorResult::deletedFollowing:
            deleteFollowing(item.todoUgid);
            break;
        case TodoEditorResult::completed:
            complete(item.todoUgid);
            break;
        case TodoEditorResult::skipped:
            skip(item.todoUgid);
            break;
        case TodoEditorResult::focus:
            break;
    }
}

QCoro::Task<void> TodoScreen::deleteAll() {
    if (!_todos) co_return;
    QPointer<TodoScreen> self(this);
    const TodoTexts &l = todoTexts();
    const auto listUgid = list();
    QSet<QString> ids;
    for (const TodoItem &t : _todos->items())
        if (_todos->listOf(t) == listUgid) ids.insert(t.todoUgid);
    const int count = int(ids.size());
    const bool mixed = _archiveSize > 0 && count != _archiveSize && count != 1;
    const QString message = mixed ? l.todoDeleteAllConfirm(count) : l.todoDeleteAllConfirmActive(count);
    const bool sure = co_await showTodoConfirm(this, _palette, l.todoDeleteAll(), message);
    if (!self || !sure || !_todos) co_return;
    Haptics::mediumImpact();
    const int removed = _todos->clearAll(ids);
    if (removed > 0)
        showUndo(todoTexts().todoDeletedAll(removed), [this] {
            if (_todos) _todos->undoClearAll();
        });
}

QCoro::Task<void> TodoScreen::clearArchive() {
    if (!_todos) co_return;
    QPointer<TodoScreen> self(this);
    const TodoTexts &l = todoTexts();
    const bool sure = co_await showTodoConfirm(this, _palette, l.todoClearArchive(), l.todoClearArchiveConfirm());
    if (!self || !sure || !_todos) co_return;
    Haptics::mediumImpact();
    // No undo is offered here, so the question above is the last step at which it can be stopped.
    _todos->clearArchive(list());
}

QCoro::Task<void> TodoScreen::newList() {
    if (!_todos) co_return;
    QPointer<TodoScreen> self(this);
    const auto made = co_await showTodoListSheet(this, *_todos, _palette);
    if (!self || !made) co_return;
    // A new list becomes the shown one right away; a dismissed sheet changes nothing.
    chooseList(*made);
}

QCoro::Task<void> TodoScreen::editList(TodoList list) {
    if (!_todos) co_return;
    // Nothing of the page is touched after the wait, so no guarded pointer is needed.
    co_await showTodoListSheet(this, *_todos, _palette, std::move(list));
}

// ---- Undo bar -------------------------------------------------------------

void TodoScreen::showUndo(const QString &message, std::function<void()> restore) {
    // Goes through the ticks, so undoing a delete and undoing a tick share the same single offer.
    _ticks.offer(message, std::move(restore));
}

void TodoScreen::syncUndoBar() {
    // One offer at a time: a new one lets the old one lapse.
    hideUndo();
    // Also reached when an offer ended, in which case removing the bar was all there was to do.
    if (!_ticks.hasOffer()) return;
    const TodoTexts &l = todoTexts();
    auto *bar = new TodoUndoBar(
        _palette, _ticks.offerMessage(), l.pdfEditorUndo(), [this] { undoNow(); }, this);
    _undoText = bar->messageLabel();
    _undo = bar;
    placeUndo();
    bar->show();
    bar->raise();
    // The bar appears without taking the focus, so assistive technology is told about it
    // explicitly.
    QAccessibleEvent alert(_undoText, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void TodoScreen::hideUndo() {
    if (_undo) {
        _undo->hide();
        // Deleted later, as the call can come from the bar's own undo button.
        _undo->deleteLater();
    }
    _undo = nullptr;
    _undoText = nullptr;
}

QString TodoScreen::undoMessage() const {
    return _undoText ? _undoText->text() : QString();
}

void TodoScreen::undoNow() {
    _ticks.undoNow();
}

void TodoScreen::placeUndo() {
    if (!_undo) return;
    // At most 560 px wide, with 16 px free on both sides of a narrow page: 400 wide gives a bar of
    // 368 at x 16, and 1000 wide gives 560 at x 220.
    const int w = std::min(width() - 32, 560);
    const int h = 48;
    const int bottom = room() ? 100 : 24;
    // The bar isn't in a layout, so it is placed by hand here, when it is created and on each
    // resize. At a height of 800 with room it starts at 800 - 100 - 48 = 652.
    _undo->setGeometry((width() - w) / 2, height() - bottom - h, w, h);
}

void TodoScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeUndo();
}

void TodoScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Shown again after being away: fetch what other devices did meanwhile.
    if (_shownBefore && !*_shownBefore && _todos && _todos->isLoaded())
        detach(_todos->syncNow(true), this, "[Todo] sync on showing");
    // Three states: unset before the first show, true while shown, false after a hide. Only going
    // from false to shown starts a sync, so the first show doesn't add one.
    _shownBefore = true;
}

void TodoScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A hide before the first show leaves the state unset, so that show still counts as the first.
    if (_shownBefore) _shownBefore = false;
}

}  // namespace quillory

/*
 * Shows the Tasks tab: list picker, add field, error and notice lines, task rows and the bottom
 * line. Every model signal about tasks, labels or timers leads to refresh, which reads the whole
 * state again, syncs the rows by task id and then compares the edited, added and picked ids with
 * the last ones seen, to move focus or scroll. Those steps wait one turn through later, so that
 * new widgets are laid out first. Focus runs the other way: changes reach focusBecame, which
 * commits a title edit when its editor is left.
 */
#include "panel/tasks/tasks_tab_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_motion.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/keyed_column.h"
#include "panel/panel_model.h"
#include "panel/tasks/due_picker.h"
#include "utils/clock.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {

constexpr qint64 kTaskScrollMs = 200;

// The list picker's face: a list symbol, the list's name and a chevron.
class ListPickerButton : public QAbstractButton {
public:
    explicit ListPickerButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("tasks-list-picker"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The width adds up margin 4, icon 12, gap 6, text, gap 6, chevron 9 and margin 4: a text 60
    // wide gives 101. paintEvent uses the same offsets, with the words at 22 and the chevron at 28
    // plus the text width, so the two must change together.
    QSize sizeHint() const override {
        const QFontMetrics fm(brandFont(this, 12.5, Weight::semibold));
        return {4 + 12 + 6 + fm.horizontalAdvance(text()) + 6 + 9 + 4, std::max(fm.height() + 6, 24)};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QFont f = brandFont(this, 12.5, Weight::semibold);
        const qreal tw = QFontMetricsF(f).horizontalAdvance(text());
        const qreal mid = height() / 2.0;
        // x counts from the leading edge. In a right-to-left layout it is mirrored: at width 101,
        // the icon at 4 with width 12 starts at 101 - 4 - 12 = 85.
        const auto place = [&](qreal x, qreal w) {
            return rtl ? QRectF(width() - x - w, 0, w, height()) : QRectF(x, 0, w, height());
        };
        const QRectF icon = place(4, 12), words = place(22, tw), chevron = place(28 + tw, 9);
        paintPanelSymbol(p, QRectF(icon.left(), mid - 6, 12, 12), QStringLiteral("list.bullet"), Brand::blue());
        p.setFont(f);
        p.setPen(Brand::text());
        p.drawText(words, Qt::AlignCenter | Qt::TextSingleLine, text());
        paintPanelSymbol(p, QRectF(chevron.left(), mid - 4.5, 9, 9), QStringLiteral("chevron.down"), Brand::dim());
    }
};

// "+{count} more" and a chevron, all of it clickable.
class MoreTasksButton : public QAbstractButton {
public:
    explicit MoreTasksButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("tasks-more"));
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(brandFont(this, 11.5, Weight::semibold));
        return {fm.horizontalAdvance(text()) + 3 + 9 + 2, fm.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QFont f = brandFont(this, 11.5, Weight::semibold);
        const qreal tw = QFontMetricsF(f).horizontalAdvance(text());
        // With a width of 74 and a text 60 wide, the words take 0 to 60 and the chevron 63 to 72.
        // Right to left, the words take 14 to 74 and the chevron 2 to 11.
        const QRectF words(rtl ? width() - tw : 0, 0, tw, height());
        p.setFont(f);
        p.setPen(Brand::blue());
        p.drawText(words, Qt::AlignCenter | Qt::TextSingleLine, text());
        const QRectF chevron(rtl ? words.left() - 3 - 9 : words.right() + 3, height() / 2.0 - 4.5, 9, 9);
        p.save();
        if (rtl) {
            // Forward reads right to left here.
            p.translate(chevron.center());
            // Scaling between the two translations flips the symbol about its own centre, so it
            // stays in its rectangle. The save and restore around it keep the flip from later
            // drawing.
            p.scale(-1, 1);
            p.translate(-chevron.center());
        }
        paintPanelSymbol(p, chevron, QStringLiteral("chevron.forward"), Brand::blue());
        p.restore();
    }
};

}  // namespace

TasksTabView::TasksTabView(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("tasks-tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    _listPicker = new ListPickerButton(this);
    connect(_listPicker, &QAbstractButton::clicked, this, [this] {
        // exec runs its own event loop, so the view or the menu may be gone when it returns; the
        // guarded pointers tell. The menu is not set to delete itself on closing, so that is done
        // here.
        QPointer<QMenu> menu = makeListMenu();
        _model.setMenuTracking(true);
        QPointer<TasksTabView> self = this;
        menu->exec(_listPicker->mapToGlobal(QPoint(0, _listPicker->height())));
        if (self) _model.setMenuTracking(false);
        if (menu) menu->deleteLater();
    });
    column->addWidget(_listPicker, 0, Qt::AlignLeading);

    _addTile = new BrandTile(Brand::field(), Brand::tileBorder(), 10, this);
    _addTile->setObjectName(kAddFieldId);
    _addTile->setFixedHeight(36);
    auto *add = new QHBoxLayout(_addTile);
    add->setContentsMargins(10, 0, 10, 0);
    add->setSpacing(8);
    add->addWidget(new BrandSymbol(QStringLiteral("plus.circle.fill"), 15, Brand::blue(), _addTile));
    _addField = brandPlainField(13, Weight::regular, _addTile);
    _addField->setObjectName(QStringLiteral("tasks-add-field"));
    _addField->installEventFilter(this);
    // textEdited reports typing only, so refresh can write the draft back into the field without a
    // loop.
    connect(_addField, &QLineEdit::textEdited, this, [this](const QString &t) { _model.taskTab().setTaskDraft(t); });
    // Focus is put back on the add field after each Enter, so the next title can be typed straight
    // away.
    connect(_addField, &QLineEdit::returnPressed, this, [this] {
        _model.taskTab().addTask();
        setFocusField(TaskField::add());
    });
    add->addWidget(_addField, 1);
    auto *hint = new BrandLabel(11, Weight::semibold, Brand::faint(), _addTile);
    // One face in every language: not every script's face has the arrow.
    hint->setLexend(true);
    hint->setFullText(QStringLiteral("\u21A9"));
    add->addWidget(hint);
    column->addWidget(_addTile);

    _error = new BrandLabel(11.5, Weight::medium, Brand::overdue(), this);
    _error->setObjectName(QStringLiteral("tasks-error"));
    _error->setWordWrap(true);
    _error->setContentsMargins(4, 0, 4, 0);
    column->addWidget(_error);

    _notice = new QWidget(this);
    _notice->setObjectName(QStringLiteral("tasks-added"));
    auto *notice = new QHBoxLayout(_notice);
    notice->setContentsMargins(4, 0, 4, 0);
    notice->setSpacing(6);
    notice->addWidget(new BrandSymbol(QStringLiteral("checkmark.circle.fill"), 11, Brand::done(), _notice));
    _noticeText = new BrandLabel(11.5, Weight::medium, Brand::dim(), _notice);
    _noticeText->setEliding(true);
    notice->addWidget(_noticeText, 1);
    column->addWidget(_notice);

    _column = new KeyedColumn(2, this);
    _column->setObjectName(QStringLiteral("tasks-list"));
    column->addWidget(_column);
    _empty = new BrandEmptyState(QStringLiteral("checklist"), QString(), this);
    _empty->setObjectName(QStringLiteral("tasks-empty"));
    column->addWidget(_empty);

    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("tasks-bottom"));
    auto *bottom = new QHBoxLayout(_bottom);
    bottom->setContentsMargins(4, 0, 4, 0);
    bottom->setSpacing(6);
    _donePart = new QWidget(_bottom);
    auto *done = new QHBoxLayout(_donePart);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(6);
    done->addWidget(
        new BrandSymbol(QStringLiteral("checkmark.circle.fill"), 11, Brand::alpha(Brand::done(), 0.8), _donePart));
    _doneText = new BrandLabel(11, Weight::medium, Brand::dim(), _donePart);
    _doneText->setObjectName(QStringLiteral("tasks-done-today"));
    _doneText->setEliding(true);
    done->addWidget(_doneText, 1);
    bottom->addWidget(_donePart, 1);
    bottom->addStretch(0);
    _more = new MoreTasksButton(_bottom);
    connect(_more, &QAbstractButton::clicked, this, [this] { _model.onOpenApp(QStringLiteral("tasks")); });
    bottom->addWidget(_more);
    column->addWidget(_bottom);
    column->addStretch(1);

    const PanelTasks &tab = model.taskTab();
    // These are taken before the first refresh. An edit, an added task, a picker or a draft that
    // already exists when the view is built is therefore not handled as new.
    _seenEditing = tab.editingTaskId();
    _seenAdded = tab.lastAddedTaskId();
    _seenPicker = tab.datePickTaskId();
    _seenDraft = !tab.taskDraft().isEmpty();

    connect(&model, &PanelModel::tasksChanged, this, &TasksTabView::refresh);
    connect(&model, &PanelModel::labelsChanged, this, [this] {
        // Rows skip drawing when their task and open panels are unchanged, and labels are not part
        // of that comparison. The flag makes the next refresh force them.
        _labelsStale = true;
        refresh();
    });
    connect(&model, &PanelModel::timersChanged, this, &TasksTabView::refresh);
    connect(&model, &PanelModel::focusRequested, this, &TasksTabView::focusSoon);
    // A widget inside the tab is mapped by fieldOf, which gives nullopt for a checkbox or a
    // button, so moving there ends a title edit. When the application loses focus, `now` is null
    // and a focused field is given up in the same way.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            focusBecame(fieldOf(now));
        else if (_focus && !now)
            focusBecame(std::nullopt);
    });
    refresh();
}

// Gives null when the column has no row for the id, so callers must test the result.
TaskRow *TasksTabView::row(const QString &id) const {
    return qobject_cast<TaskRow *>(_column->entry(id));
}

QMenu *TasksTabView::makeListMenu() {
    auto *menu = new BrandMenu(this);
    menu->setLayoutDirection(layoutDirection());
    QPointer<PanelModel> m = &_model;
    const QString selected = _model.taskTab().taskListId();
    for (const MenuBarTaskList &list : _model.taskTab().taskLists()) {
        QString title = list.name;
        // The count is shown only from 1 up: a list "Work" with 3 tasks reads "Work", two spaces,
        // "3".
        if (list.count >= 1) title += QStringLiteral("  ") + QString::number(list.count);
        QAction *item = menu->addAction(title);
        if (list.id == selected) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        // The id is copied because the action runs queued, after the menu has closed, and a push
        // may have replaced the list that `list` refers to by then.
        const QString id = list.id;
        connect(
            item, &QAction::triggered, &_model,
            [m, id] {
                if (m) m->taskTab().selectTaskList(id);
            },
            Qt::QueuedConnection);
    }
    return menu;
}

// Safe to call repeatedly: texts are compared before fields are rewritten, and focus or scrolling
// follows only from a difference to the _seen members.
void TasksTabView::refresh() {
    const PanelTasks &tab = _model.taskTab();

    const QList<MenuBarTaskList> &lists = tab.taskLists();
    // With fewer than two lists there is nothing to choose, so the picker is hidden.
    _listPicker->setVisible(lists.size() >= 2);
    QString listName;
    for (const MenuBarTaskList &list : lists)
        if (list.id == tab.taskListId()) {
            listName = list.name;
            break;
        }
    if (_listPicker->text() != listName) {
        _listPicker->setText(listName);
        _listPicker->updateGeometry();
    }
    _listPicker->setToolTip(_model.label(QStringLiteral("taskList")));
    _listPicker->setAccessibleName(_model.label(QStringLiteral("taskList")) + QStringLiteral(" \u00B7 ") + listName);

    // Writing only on a difference keeps the cursor in place during typing, yet still empties the
    // field when the model clears the draft.
    if (_addField->text() != tab.taskDraft()) _addField->setText(tab.taskDraft());
    _addField->setPlaceholderText(_model.label(QStringLiteral("taskHint")));
    applyBrandFieldAlignment(_addField, _model.rtl());
    _addTile->setTile(Brand::field(),
                      _focus == TaskField::add() ? Brand::alpha(Brand::blue(), 0.45) : Brand::tileBorder(), 10);

    _error->setVisible(tab.taskError().has_value());
    _error->setFullText(tab.taskError().value_or(QString()));
    _notice->setVisible(tab.addedNotice().has_value());
    _noticeText->setFullText(QStringLiteral("+ ") + tab.addedNotice().value_or(QString()));

    const QList<MenuBarTask> &tasks = tab.tasks();
    // The keys follow the order of the model's list. byId holds pointers into that list and lives
    // on this stack frame, so neither may be kept past this call.
    QList<KeyedColumn::Key> keys;
    QHash<QString, const MenuBarTask *> byId;
    for (const MenuBarTask &t : tasks) {
        keys << KeyedColumn::Key{t.id, QStringLiteral("row")};
        byId.insert(t.id, &t);
    }
    // The first callback makes a row for a new key, the second fills a row from its task.
    // _labelsStale is read and cleared once, while the second callback is being built, so all rows
    // of this sync get the same force value.
    _column->sync(
        keys, [this](const KeyedColumn::Key &) -> QWidget * { return new TaskRow(_model); },
        [&byId, force = std::exchange(_labelsStale, false)](QWidget *widget, const KeyedColumn::Key &key) {
            if (const MenuBarTask *t = byId.value(key.id)) static_cast<TaskRow *>(widget)->show(*t, force);
        });
    _column->setVisible(!tasks.isEmpty());
    _empty->setVisible(tasks.isEmpty());
    _empty->textLabel()->setFullText(_model.label(QStringLiteral("emptyTasks")));

    const bool donePart = tab.doneToday() >= 1 && !tab.doneTodayLabel().isEmpty();
    // The total can exceed the rows that were pushed: 8 rows out of 12 show the button, 12 out of
    // 12 hide it.
    const bool morePart = tasks.size() < tab.taskTotal();
    _bottom->setVisible(donePart || morePart);
    _donePart->setVisible(donePart);
    _doneText->setFullText(tab.doneTodayLabel());
    _more->setVisible(morePart);
    if (_more->text() != tab.moreTasksLabel()) {
        _more->setText(tab.moreTasksLabel());
        _more->updateGeometry();
    }

    // The change handlers: each acts on a change, never on the first draw.
    if (tab.editingTaskId() != _seenEditing) {
        // The new value is stored before the step is queued, so another refresh in between does
        // not queue it again.
        const std::optional<QString> v = _seenEditing = tab.editingTaskId();
        // The id is checked again because the edit may have moved on. If task a and then task b is
        // opened before the next turn, the step for a finds b and stops, and the one for b sets
        // the focus. A finished edit returns the focus to the add field.
        later([this, v] {
            if (_model.taskTab().editingTaskId() != v) return;
            setFocusField(v ? TaskField::edit(*v) : TaskField::add());
        });
    }
    // The row is looked up by id in the next turn, as it may have been removed by then. A cleared
    // id is only remembered.
    if (tab.lastAddedTaskId() != _seenAdded) {
        _seenAdded = tab.lastAddedTaskId();
        if (_seenAdded)
            later([this, id = *_seenAdded] {
                if (TaskRow *r = row(id)) brandScrollTo(r, _model.clock(), kTaskScrollMs);
            });
    }
    if (tab.datePickTaskId() != _seenPicker) {
        _seenPicker = tab.datePickTaskId();
        // The picker belongs to whichever row opened it, so it is searched for by name among the
        // descendants.
        if (_seenPicker)
            later([this] {
                if (auto *picker = findChild<DuePicker *>(DuePicker::kId))
                    brandScrollTo(picker, _model.clock(), kTaskScrollMs);
            });
    }
    // Only the step between empty and non-empty counts. The first character brings the add field
    // into view at once, with a duration of 0; further typing does not scroll.
    const bool draft = !tab.taskDraft().isEmpty();
    if (draft != _seenDraft) {
        _seenDraft = draft;
        if (draft) brandScrollTo(_addTile, _model.clock(), 0);
    }
    Q_EMIT contentChanged();
}

void TasksTabView::later(std::function<void()> fn) {
    // The next turn: the row, field or picker is laid out by then.
    QPointer<TasksTabView> self = this;
    // The functions passed in capture a bare `this`, so the view's existence is checked before
    // they are called.
    _model.clock().callLater(0, [self, fn = std::move(fn)] {
        if (self) fn();
    });
}

void TasksTabView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first showing asks for focus here; after that it takes the model's focusRequested.
    if (_shownOnce) return;
    _shownOnce = true;
    focusSoon();
}

// Whether a title is being edited is checked when the step runs, not when it is queued, so an edit
// begun in between keeps the focus.
void TasksTabView::focusSoon() {
    later([this] {
        if (!_model.taskTab().editingTaskId()) setFocusField(TaskField::add());
    });
}

// focusBecame is called directly because setFocus on an inactive window does not report a focus
// change yet. If the report does come as well, the second call finds the same field and returns.
// An edit field whose row is missing counts as no field.
void TasksTabView::setFocusField(const std::optional<TaskField> &field) {
    QWidget *target = nullptr;
    if (field && field->kind == TaskField::Kind::add) target = _addField;
    if (field && field->kind == TaskField::Kind::edit)
        if (TaskRow *r = row(field->id)) target = r->editor();
    if (target) target->setFocus(Qt::OtherFocusReason);
    focusBecame(target ? field : std::nullopt);
}

std::optional<TaskField> TasksTabView::fieldOf(const QWidget *widget) const {
    if (widget == _addField) return TaskField::add();
    // The cast holds because refresh puts nothing but TaskRow widgets into the column.
    for (QWidget *w : _column->entries()) {
        auto *r = static_cast<TaskRow *>(w);
        if (widget == r->editor()) return TaskField::edit(r->task().id);
    }
    return std::nullopt;
}

// Going from editor a to editor b commits a and then remembers b, while a repeated report of a
// returns early. _focus is set before the commit, so a refresh caused by the commit already draws
// the border for the new focus.
void TasksTabView::focusBecame(const std::optional<TaskField> &field) {
    if (field == _focus) return;
    _focus = field;
    // Leaving a title editor, for anything else, saves that edit.
    if (_focusedEditId && !(field && *field == TaskField::edit(*_focusedEditId)))
        _model.taskTab().commitTaskEdit(*_focusedEditId);
    _focusedEditId = field && field->kind == TaskField::Kind::edit ? std::optional<QString>(field->id) : std::nullopt;
    _addTile->setTile(Brand::field(),
                      _focus == TaskField::add() ? Brand::alpha(Brand::blue(), 0.45) : Brand::tileBorder(), 10);
}

bool TasksTabView::eventFilter(QObject *watched, QEvent *event) {
    // A click into the add field moves the focus there even before the window has it.
    if (watched == _addField && event->type() == QEvent::MouseButtonPress) focusBecame(TaskField::add());
    // The press is not consumed, so the field still places its cursor.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory::runner

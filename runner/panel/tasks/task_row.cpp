/*
 * Draws one task as a row and turns clicks, keys and menu choices on it into calls on the model's
 * task tab. TaskRow::show is where state comes in: it reads the tab's editing, completing, focus
 * question and date picker state, compares it with what was last drawn and updates the widgets.
 * Handlers do not redraw the row themselves, so their effect is seen once show runs again. The
 * More button and the right-click menu are both filled by TaskMenuItems::fill, whose actions run
 * queued on the model and hold copies, not the row.
 */
#include "panel/tasks/task_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_motion.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/panel_model.h"
#include "panel/tasks/due_picker.h"
#include "ui/layout_retire.h"

namespace quillory::runner {

using BrandFont::Weight;

// ---------------------------------------------------------------- menu

namespace {

// A menu's items act once the menu has closed: what they do may remove the
// row that opened it.
template <typename Signal, typename Fn>
void whenClosed(QAction *action, Signal signal, QObject *context, Fn fn) {
    // The queued call is posted to the context, which is the model for the items below, so it
    // still arrives when the menu and its actions are already deleted.
    QObject::connect(action, signal, context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

// A task without a due date gives a set value, so the "none" item gets marked. nullopt means that
// no fixed item fits: a date 5 days ahead or 1 day past leaves all three unmarked.
std::optional<QString> TaskMenuItems::dueKey(const MenuBarTask &task) {
    if (!task.dueDate) return QString();
    if (task.dueDays == 0) return QStringLiteral("today");
    if (task.dueDays == 1) return QStringLiteral("tomorrow");
    return std::nullopt;
}

// Each action keeps its own copy of the task as it was when the menu was filled, and a guarded
// pointer to the model. A push that replaces the row's task meanwhile does not change what the
// action sends.
void TaskMenuItems::fill(QMenu &menu, PanelModel &model, const MenuBarTask &task) {
    QPointer<PanelModel> m = &model;
    const auto run = [m, task](auto fn) {
        return [m, task, fn] {
            if (m) fn(*m, task);
        };
    };
    whenClosed(menu.addAction(model.label(QStringLiteral("editTask"))), &QAction::triggered, &model,
               run([](PanelModel &pm, const MenuBarTask &t) { pm.taskTab().beginTaskEdit(t); }));

    auto *due = new BrandMenu(&menu);
    due->setTitle(model.label(QStringLiteral("dueDate")));
    const std::optional<QString> current = dueKey(task);
    for (const char *key : {"today", "tomorrow", ""}) {
        const QString value = QString::fromLatin1(key);
        QAction *item = due->addAction(model.label(value.isEmpty() ? QStringLiteral("dueNone") : value));
        item->setCheckable(true);
        // The mark is set before the signal is connected. The other way round, marking the current
        // item would itself emit toggled and send an update just from opening the menu.
        item->setChecked(current == value);
        // Only switching an item on sends: the marked one sends nothing.
        whenClosed(item, &QAction::toggled, &model, [m, task, value](bool on) {
            if (!m || !on) return;
            MenuBarTaskUpdate update;
            update.dueDate = value;
            m->taskTab().updateTask(task, update);
        });
    }
    due->addSeparator();
    whenClosed(due->addAction(model.label(QStringLiteral("pickDate")) + QStringLiteral("\u2026")), &QAction::triggered,
               &model, run([](PanelModel &pm, const MenuBarTask &t) { pm.taskTab().openDatePicker(t); }));
    menu.addMenu(due);

    auto *priority = new BrandMenu(&menu);
    priority->setTitle(model.label(QStringLiteral("priority")));
    // The loop value is the index into priorityKeys as well as the priority sent, so the order and
    // the length of that array must match this range.
    for (int value = 0; value < 4; ++value) {
        QAction *item = priority->addAction(model.label(QString::fromLatin1(priorityKeys[value])));
        item->setCheckable(true);
        item->setChecked(task.priority == value);
        whenClosed(item, &QAction::toggled, &model, [m, task, value](bool on) {
            // Picking the marked item switches it off, so `on` is false and nothing is sent. The
            // comparison also stops a request for the priority the task already had.
            if (!m || !on || task.priority == value) return;
            MenuBarTaskUpdate update;
            update.priority = value;
            m->taskTab().updateTask(task, update);
        });
    }
    menu.addMenu(priority);

    auto *focus = new BrandMenu(&menu);
    focus->setTitle(model.label(QStringLiteral("focusOnThis")));
    const QList<MenuBarTimer> timers = model.taskTab().focusPickTimers();
    for (const MenuBarTimer &timer : timers) {
        QAction *item = focus->addAction(model.taskTab().focusPickTitle(timer));
        // An idle timer is not marked, even if its taskId still names this task.
        const bool mine = timer.state != MenuBarTimerState::idle && timer.taskId == task.id;
        if (mine) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        // This listens to triggered, not toggled, so picking the marked timer still reaches
        // focusTask.
        whenClosed(item, &QAction::triggered, &model, [m, task, timer] {
            if (m) m->taskTab().focusTask(task, timer);
        });
    }
    if (!model.timerTab().timers().isEmpty()) focus->addSeparator();
    whenClosed(focus->addAction(model.label(QStringLiteral("newTimer"))), &QAction::triggered, &model,
               run([](PanelModel &pm, const MenuBarTask &t) {
                   // An open focus question is dropped first. The request then goes straight out
                   // through sendFocusTask, without a timer id and without passing through
                   // focusTask.
                   pm.taskTab().setFocusConfirm(std::nullopt);
                   pm.taskTab().sendFocusTask({t.id, std::nullopt, true});
               }));
    menu.addMenu(focus);

    menu.addSeparator();
    QAction *remove = menu.addAction(model.label(QStringLiteral("delete")));
    markDestructive(remove);
    whenClosed(remove, &QAction::triggered, &model,
               run([](PanelModel &pm, const MenuBarTask &t) { pm.taskTab().deleteTask(t); }));
}

// ---------------------------------------------------------------- checkbox

TaskCheckbox::TaskCheckbox(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(24, 24);
}

// _done is the target and _look the value being painted. Running from the current _look lets a
// change of mind halfway, say at 0.4, ease back from there without a jump. The early return keeps
// repeated calls from starting the ease again.
void TaskCheckbox::setDone(bool done, BrandEase *ease) {
    if (done == _done) return;
    _done = done;
    QPointer<TaskCheckbox> self = this;
    ease->run(_look, done ? 1 : 0, [self](qreal v) {
        if (!self) return;
        self->_look = v;
        self->update();
    });
}

void TaskCheckbox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px pen is centred on an ellipse running from 3 to 21, so the ring's outer edge falls
    // on 2 and 22, inside the fixed 24 px button.
    const QRectF circle(2, 2, 20, 20);
    // The ring turns from faint to done as the fill comes in.
    const QColor faint = Brand::faint(), done = Brand::done();
    // Blends each channel in a straight line: 0 gives the faint colour, 1 the done colour, 0.5 the
    // middle. The result is opaque, as no alpha is passed.
    const auto mix = [&](qreal t) {
        return QColor::fromRgbF(faint.redF() + (done.redF() - faint.redF()) * t,
                                faint.greenF() + (done.greenF() - faint.greenF()) * t,
                                faint.blueF() + (done.blueF() - faint.blueF()) * t);
    };
    p.setPen(QPen(mix(_look), 2));
    p.setBrush(Brand::alpha(done, _look));
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    if (_look > 0)
        paintPanelSymbol(p, circle.adjusted(5, 5, -5, -5), QStringLiteral("checkmark"), Brand::alpha(Qt::white, _look));
}

// ---------------------------------------------------------------- row

QColor TaskRow::dueColour(const MenuBarTask &task) {
    // A missing day count is treated as 1, which gives the dim colour. The overdue flag wins over
    // the count: a task due today (0) that is flagged overdue gets the overdue colour, not amber.
    const qint64 days = task.dueDays.value_or(1);
    if (days < 0 || task.overdue) return Brand::overdue();
    if (days == 0) return Brand::amber();
    return Brand::dim();
}

std::optional<QColor> TaskRow::priorityColour(qint64 priority) {
    if (priority == 1) return Brand::blue();
    if (priority == 2) return Brand::amber();
    if (priority == 3) return Brand::overdue();
    return std::nullopt;
}

TaskRow::TaskRow(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    _tile = new BrandTile(Qt::transparent, Qt::transparent, 10, this);
    _tile->setHoverable(true);
    outer->addWidget(_tile);
    auto *line = new QHBoxLayout(_tile);
    line->setContentsMargins(6, 6, 4, 6);
    line->setSpacing(8);
    _ease = new BrandEase(model.clock(), 200, this);
    _check = new TaskCheckbox(_tile);
    _check->setObjectName(QStringLiteral("task-check"));
    // The click only asks the tab. The tick and the strike-out follow when show finds the id in
    // completing().
    connect(_check, &QAbstractButton::clicked, this, [this] { _model.taskTab().toggleTask(_task); });
    line->addWidget(_check, 0, Qt::AlignTop);

    auto *text = new QWidget(_tile);
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(0, 1, 0, 1);
    column->setSpacing(3);
    _title = new BrandLabel(13, Weight::medium, Brand::text(), text);
    _title->setObjectName(QStringLiteral("task-title"));
    _title->setWordWrap(true);
    // Leading-aligned whatever the title's own script.
    _title->setAlignment(Qt::AlignAbsolute | (model.rtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    _title->setCursor(Qt::PointingHandCursor);
    _title->installEventFilter(this);
    column->addWidget(_title);
    auto *editorTile = new BrandTile(Brand::field(), Brand::alpha(Brand::blue(), 0.45), 8, text);
    editorTile->setObjectName(QStringLiteral("task-editor-tile"));
    editorTile->setFixedHeight(26);
    auto *editorRow = new QHBoxLayout(editorTile);
    editorRow->setContentsMargins(6, 0, 6, 0);
    _editor = brandPlainField(13, Weight::medium, editorTile);
    _editor->setObjectName(QStringLiteral("task-editor"));
    _editor->installEventFilter(this);
    editorRow->addWidget(_editor);
    // textEdited fires for typing but not for setText, so text that show writes into the editor is
    // not sent back to the model.
    connect(_editor, &QLineEdit::textEdited, this,
            [this](const QString &t) { _model.taskTab().setEditingTaskText(t); });
    connect(_editor, &QLineEdit::returnPressed, this, [this] { _model.taskTab().commitTaskEdit(_task.id); });
    column->addWidget(editorTile);
    _meta = new QWidget(text);
    auto *meta = new QHBoxLayout(_meta);
    meta->setContentsMargins(0, 0, 0, 0);
    meta->setSpacing(6);
    _due = new BrandTag(QString(), QStringLiteral("calendar"), Brand::dim(), _meta);
    _due->setObjectName(QStringLiteral("task-due"));
    // The tag keeps its text's width; the line's stretch gives way instead.
    _due->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    meta->addWidget(_due);
    _flag = new BrandSymbol(QStringLiteral("flag.fill"), 10, Brand::blue(), _meta);
    _flag->setObjectName(QStringLiteral("task-flag"));
    meta->addWidget(_flag);
    meta->addStretch(1);
    column->addWidget(_meta);
    line->addWidget(text, 1);

    // The callback reads _task when it runs, so the menu is filled from the task last shown, not
    // the empty one the row starts with.
    _more = new BrandMoreMenu(
        model.label(QStringLiteral("moreActions")), std::nullopt,
        [this](QMenu &menu) { TaskMenuItems::fill(menu, _model, _task); }, _tile);
    _more->setObjectName(QStringLiteral("task-more"));
    _more->onTracking = [this](bool on) { _model.setMenuTracking(on); };
    line->addWidget(_more, 0, Qt::AlignTop);
}

void TaskRow::show(const MenuBarTask &task, bool force) {
    _task = task;
    PanelTasks &tab = _model.taskTab();
    const bool done = tab.completing().contains(task.id);
    // An empty optional equals no id, so with nothing being edited this is false for the row; the
    // same holds for the picker below.
    const bool editing = tab.editingTaskId() == task.id;
    const bool stripOpen = tab.focusConfirm() && tab.focusConfirm()->taskId == task.id;
    const bool pickerOpen = tab.datePickTaskId() == task.id;
    // A push mostly repeats a row: then only its open panels follow the model.
    const Shown now{task, done, editing, stripOpen, pickerOpen};
    // On the first call _shown is empty and differs from everything, which forces a full draw.
    if (!force && _shown == now) {
        // setText moves the cursor to the end, so it is called only when the texts differ. While
        // the user types, the model already holds the same text and the cursor stays put.
        if (editing && _editor->text() != tab.editingTaskText()) _editor->setText(tab.editingTaskText());
        if (_strip) _strip->show(task);
        if (_picker) _picker->refresh();
        return;
    }
    _shown = now;
    setObjectName(task.id);

    _check->setDone(done, _ease);
    _check->setAccessibleName(task.title);
    // A button that is not checkable ignores setChecked, hence the order. setChecked does not emit
    // clicked, so no toggle request results.
    _check->setCheckable(true);
    _check->setChecked(done);

    _title->setVisible(!editing);
    _title->setFullText(task.title);
    _title->setColour(done ? Brand::dim() : Brand::text());
    QFont f = brandFont(_title, 13, Weight::medium);
    f.setStrikeOut(done);
    if (f != _title->font()) _title->setFont(f);
    _title->setMaximumHeight(2 * QFontMetrics(f).lineSpacing() + 2);
    _title->setToolTip(_model.label(QStringLiteral("editTask")));
    // The editor's parent is its tile, so the frame and the field appear and vanish together.
    _editor->parentWidget()->setVisible(editing);
    _editor->setPlaceholderText(_model.label(QStringLiteral("editTask")));
    applyBrandFieldAlignment(_editor, _model.rtl());
    if (editing && _editor->text() != tab.editingTaskText()) _editor->setText(tab.editingTaskText());

    const std::optional<QString> due = tab.dueLabel(task);
    _due->setVisible(due.has_value());
    if (due) _due->set(*due, QStringLiteral("calendar"), dueColour(task));
    _due->setAccessibleName(_model.label(QStringLiteral("dueDate")) + QStringLiteral(": ") + due.value_or(QString()));
    const std::optional<QColor> flag = priorityColour(task.priority);
    _flag->setVisible(flag.has_value());
    if (flag) {
        // The cast relies on the constructor having made _flag as a BrandSymbol; the member is
        // typed as a plain QWidget.
        static_cast<BrandSymbol *>(_flag)->set(QStringLiteral("flag.fill"), *flag);
        _flag->setAccessibleName(
            _model.label(QStringLiteral("priority")) + QStringLiteral(": ") +
            _model.label(QString::fromLatin1(TaskMenuItems::priorityKeys[std::clamp<qint64>(task.priority, 0, 3)])));
    }
    _meta->setVisible(due.has_value() || flag.has_value());
    _more->setSubject(_model.label(QStringLiteral("moreActions")), task.title);

    // Index 1 is right below the task's tile, so the strip lands above the picker even when the
    // picker was opened first.
    if (stripOpen && !_strip) {
        _strip = new FocusStartOverStrip(_model, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, _strip);
    } else if (!stripOpen && _strip) {
        // Its own button may have led here: it goes after the event.
        retireWidget(std::exchange(_strip, nullptr));
    }
    if (_strip) _strip->show(task);
    if (pickerOpen && !_picker) {
        _picker = new DuePicker(_model, this);
        layout()->addWidget(_picker);
    } else if (!pickerOpen && _picker) {
        // The member is cleared before the widget is retired, so the refresh below and picker() no
        // longer reach it.
        retireWidget(std::exchange(_picker, nullptr));
    }
    if (_picker) _picker->refresh();
}

QMenu *TaskRow::makeContextMenu() {
    if (_model.taskTab().editingTaskId() == _task.id) return nullptr;
    auto *menu = new BrandMenu(this);
    // The menu deletes itself on closing, and as a child of the row it also goes when the row
    // does.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    TaskMenuItems::fill(*menu, _model, _task);
    return menu;
}

void TaskRow::contextMenuEvent(QContextMenuEvent *event) {
    // Only the task's line has the menu, not the strip or the picker under it.
    if (!_tile->geometry().contains(event->pos())) return;
    QPointer<QMenu> menu = makeContextMenu();
    if (!menu) return;
    // exec runs its own event loop, in which a push can remove this row and the menu with it. Both
    // are held by guarded pointers, and _model is read afterwards only if the row still exists.
    _model.setMenuTracking(true);
    QPointer<TaskRow> self = this;
    menu->exec(event->globalPos());
    if (self) _model.setMenuTracking(false);
    if (menu) menu->deleteLater();
}

bool TaskRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _title && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The release must fall inside the label, so pressing the title and dragging off it does
        // not begin an edit.
        if (mouse->button() == Qt::LeftButton && _title->rect().contains(mouse->position().toPoint())) {
            _model.taskTab().beginTaskEdit(_task);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory::runner

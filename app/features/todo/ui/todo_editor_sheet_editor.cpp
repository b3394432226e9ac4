// The todo editor, the quick-add sheet and the series-scope question of the
// todo sheet kit.
#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_style.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_list_icon.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// The order here is the order of the pills: spansFor keeps it, and defaultSpan falls back to the
// first entry left, so a reordered list changes both the row and that fallback.
const QList<TodoRepeatSpan> kSpans = {TodoRepeatSpan::week1,   TodoRepeatSpan::weeks2,  TodoRepeatSpan::month1,
                                      TodoRepeatSpan::months3, TodoRepeatSpan::months6, TodoRepeatSpan::yearEnd};

QString spanName(TodoRepeatSpan span) {
    switch (span) {
        case TodoRepeatSpan::week1:
            return QStringLiteral("week1");
        case TodoRepeatSpan::weeks2:
            return QStringLiteral("weeks2");
        case TodoRepeatSpan::month1:
            return QStringLiteral("month1");
        case TodoRepeatSpan::months3:
            return QStringLiteral("months3");
        case TodoRepeatSpan::months6:
            return QStringLiteral("months6");
        case TodoRepeatSpan::yearEnd:
            return QStringLiteral("yearEnd");
    }
    return {};
}

// Picks the translated caption for a span. A new span needs a case here, one in spanName and an
// entry in kSpans, or it is never offered or shows without a caption.
QString spanText(const TodoTexts &l, TodoRepeatSpan span) {
    switch (span) {
        case TodoRepeatSpan::week1:
            return l.todoRepeat1Week();
        case TodoRepeatSpan::weeks2:
            return l.todoRepeat2Weeks();
        case TodoRepeatSpan::month1:
            return l.todoRepeat1Month();
        case TodoRepeatSpan::months3:
            return l.todoRepeat3Months();
        case TodoRepeatSpan::months6:
            return l.todoRepeat6Months();
        case TodoRepeatSpan::yearEnd:
            return l.todoRepeatYearEnd();
    }
    return {};
}

// Passes a day through unchanged only when it parses as a real date and is exactly ten characters
// long. The 30th of February is refused by the parser, and a day with a time after it by the
// length, so callers may compare the result as plain text with today().
std::optional<QString> validDay(const std::optional<QString> &day) {
    if (!day) return std::nullopt;
    const QDate d = QDate::fromString(*day, Qt::ISODate);
    return d.isValid() && day->size() == 10 ? day : std::nullopt;
}

// The small dot in front of the label pill: the label's colour, or an empty ring.
class LabelDot : public QWidget {
public:
    // Without a colour the dot draws only its ring, so the pill keeps the same width whether or
    // not a label is set.
    LabelDot(std::optional<QColor> color, QColor ring, QWidget *parent = nullptr)
        : QWidget(parent), _color(color), _ring(ring) {
        setFixedSize(12, 12);
    }
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_color) {
            p.setPen(Qt::NoPen);
            p.setBrush(*_color);
        } else {
            p.setPen(QPen(_ring, 1.4));
            p.setBrush(Qt::NoBrush);
        }
        // The circle is 10 wide and inset by 1 because half of the 1.4 pen lies outside it: the
        // ring then reaches from 0.3 to 11.7 and is not clipped by the 12 wide widget.
        p.drawEllipse(QRectF(1, 1, 10, 10));
    }

private:
    std::optional<QColor> _color;
    QColor _ring;
};

// A scrolling middle that asks to be as tall as its content, so a sheet that
// fits shows it whole and a taller one scrolls only its middle (the title
// and the bottom bar stay in view).
class FitScroll : public QScrollArea {
public:
    // With no horizontal bar and a resizable widget, the content is laid out at the viewport's
    // width and has to wrap to fit. The unfilled viewport lets the sheet's own background show
    // through.
    explicit FitScroll(QWidget *parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        QWidget *w = widget();
        if (!w) return QScrollArea::sizeHint();
        // Before the first layout the viewport can be very narrow, and wrapped pills measured at
        // that width would ask for a far too tall sheet. So 400 is the least width measured: a
        // viewport of 90 is treated as 400, one of 460 as 460. The height then gets 2 spare
        // pixels.
        const int width = std::max(viewport()->width(), 400);
        const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        return {w->sizeHint().width(), h + 2};
    }
    // The low minimum lets the middle give way and scroll when the window is short, instead of
    // pushing the bottom bar out.
    QSize minimumSizeHint() const override { return {100, 120}; }
};

}  // namespace

// ---- Series scope ---------------------------------------------------------

QCoro::Task<std::optional<TodoSeriesScope>> askTodoSeriesScope(QWidget *context, const TodoPalette &palette,
                                                               bool forDelete) {
    // The context may be destroyed while the question is open. The pointer then reads null after
    // the await, and the function answers none, as for a cancel, so a caller that is gone starts
    // no change.
    QPointer<QWidget> caller(context);
    const TodoTexts &l = todoTexts();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("todoSeriesScope"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 6, 22, 12);
    column->setSpacing(10);
    QLabel *head = todoPlainLabel(forDelete ? l.todoSeriesDeleteQuestion() : l.todoSeriesEditQuestion(),
                                  palette.font(18, QFont::Bold), palette.text(), card);
    head->setObjectName(QStringLiteral("todoSeriesScopeTitle"));
    head->setWordWrap(true);
    column->addWidget(head);
    const QColor accent = forDelete ? TodoPalette::deleteRed() : palette.brand();
    // Each row ties an answer to its glyph, words and object name. Another scope needs only a row
    // here, because the loop below builds the button and its answer from it.
    const struct {
        TodoSeriesScope scope;
        TodoIcon icon;
        QString label;
        const char *key;
    } choices[] = {
        {TodoSeriesScope::onlyThis, TodoIcon::event, l.todoSeriesOnlyThis(), "todo-series-onlyThis"},
        {TodoSeriesScope::following, TodoIcon::repeat, l.todoSeriesThisAndFollowing(), "todo-series-following"},
    };
    for (const auto &c : choices) {
        auto *b = new TodoTextButton(c.icon, c.label, accent, palette.font(14, QFont::DemiBold), card);
        b->setObjectName(QLatin1String(c.key));
        b->setOutlined(true);
        b->setMinimumHeight(44);
        // The scope travels as an int, which a QVariant holds without registering the enum, and is
        // cast back in the last line of this function. Copying it into the handler also frees the
        // handler from the local table.
        const int answer = int(c.scope);
        QObject::connect(b, &QAbstractButton::clicked, card, [card, answer] { closeModal(card, answer); });
        column->addWidget(b);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel =
        new TodoTextButton(std::nullopt, l.commonCancel(), palette.dim(), palette.font(14, QFont::Medium), card);
    cancel->setObjectName(QStringLiteral("todoSeriesCancel"));
    // An empty QVariant means no answer. It fails the isValid test below just as a dismissed
    // dialog does, so both lead to none and neither can be mistaken for the scope whose number is
    // 0.
    QObject::connect(cancel, &QAbstractButton::clicked, card, [card] { closeModal(card, QVariant()); });
    actions->addWidget(cancel);
    column->addLayout(actions);
    // Passing true gives the card its wide form on phones too, since the question is shown as a
    // dialog in the middle and not as a sheet to drag.
    const QVariant answer = co_await showModalDialog(context, new TodoSheetFrame(palette, card, true));
    if (!caller || !answer.isValid()) co_return std::nullopt;
    co_return TodoSeriesScope(answer.toInt());
}

// ---- Quick add ------------------------------------------------------------

QCoro::Task<void> showTodoQuickAdd(QWidget *context, TodoProvider &todos, const TodoPalette &palette,
                                   std::optional<QString> listUgid) {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("todoQuickAdd"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 2, 16, 14);
    column->addWidget(new TodoAddField(todos, palette, true, std::move(listUgid), nullptr, body));
    // The false keeps the phone form of the card whatever the window size, to match the bottom
    // sheet it is shown in.
    auto *frame = new TodoSheetFrame(palette, body, false);
    palette.wrap(frame);
    // Always from the bottom, as a phone's keyboard sheet, also on wide windows.
    ModalSheetOptions options;
    // On a tablet the sheet is held to 560 wide. Elsewhere 100000 exceeds the width of a phone
    // screen, so it works as no limit.
    options.maxWidth = DeviceHelper::isTablet(context) ? 560 : 100000;
    co_await showModalSheet(context, frame, options);
}

// ---- The editor -----------------------------------------------------------

QCoro::Task<std::optional<TodoEditorResult>> showTodoEditor(QWidget *context, TodoModule &app, TodoItem todo) {
    TodoEditorSeams seams{app.todoProvider(),
                          app.core().clock(),
                          &app.focus().focusProvider(),
                          app.todoScreenHooks().dayPicker ? app.todoScreenHooks().dayPicker(app) : TodoDayPicker{},
                          app.core().localeProvider().languageCode(),
                          &app};
    // The palette is a temporary handed over by reference. Awaiting within the same expression
    // keeps it alive until the inner task has finished.
    co_return co_await showTodoEditor(
        context, seams, TodoPalette::of(app.core().themeProvider(), app.core().localeProvider()), std::move(todo));
}

QCoro::Task<std::optional<TodoEditorResult>> showTodoEditor(QWidget *context, TodoEditorSeams seams,
                                                            const TodoPalette &palette, TodoItem todo) {
    // The editor can stay open for a long time, so the caller and both providers are held weakly
    // and tested again after the await. A missing focus provider starts out as null and takes the
    // same path as one destroyed meanwhile.
    QPointer<QWidget> caller(context);
    QPointer<TodoProvider> todos(&seams.todos);
    QPointer<FocusProvider> focus(seams.focus);
    auto *editor = new TodoEditor(seams, palette, todo);
    const QVariant answer =
        co_await showTodoModal(context, palette, new TodoSheetFrame(palette, editor, DeviceHelper::isTablet(context)));
    // None stands for a dismissed sheet and for a plain Save alike, because save() closes with an
    // empty QVariant after writing its edits. An opener can't tell the two apart from this answer.
    if (!answer.isValid()) co_return std::nullopt;
    const auto result = TodoEditorResult(answer.toInt());
    if (result == TodoEditorResult::focus && caller && focus && seams.app) {
        const TodoItem now = todos ? todos->byId(todo.todoUgid).value_or(todo) : todo;
        co_await TodoActions::focusOn(caller, *seams.app, now);
    }
    // The focus answer is returned even when the test above was not met and no run was started.
    co_return result;
}

// The header, text fields and bottom bar are built once here, while the choices go into _body,
// which rebuild() empties and refills after each pick. The fields stay outside _body, so typed
// text and the cursor survive a pick. After the initialiser list the moved arguments are spent:
// read _seams and _opened instead.
TodoEditor::TodoEditor(TodoEditorSeams seams, const TodoPalette &palette, TodoItem opened, QWidget *parent)
    : QWidget(parent), _seams(std::move(seams)), _palette(palette), _opened(std::move(opened)) {
    setObjectName(QStringLiteral("todoEditor"));
    TodoProvider &todos = _seams.todos;
    _openedList = todos.listOf(_opened);
    _due = _opened.dueDate;
    _priority = _opened.priority;
    _list = _openedList;
    _label = _opened.labelUgid;
    if (_opened.seriesUgid) _rule0 = todoRepeatRuleFromName(_opened.seriesRule);
    _rule = _rule0;
    if (_seams.planner.jalali) {
        // Qt counts Monday as 1 up to Sunday as 7; the remainder turns this into Sunday 0, Monday
        // 1 and so on to Saturday 6.
        const int weekStart = int(QLocale(_seams.languageCode).firstDayOfWeek()) % 7;
        _jalali = _seams.planner.jalali(_seams.languageCode, weekStart);
    }
    const TodoTexts &l = todoTexts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);
    column->addWidget(todoSheetHeader(palette, l.todoEditTitle(), this));

    const auto due = validDay(_opened.dueDate);
    if (!_opened.isCompleted && due && *due < today()) {
        column->addWidget(new TodoLeftoverRow(
            palette, [this] { closeWith(TodoEditorResult::completed); },
            [this] { detach(pickDate(), this, "[Todo] pick a day"); }, [this] { closeWith(TodoEditorResult::skipped); },
            this));
    }

    TodoTextField::Settings title;
    title.hint = l.noteTitleLabel();
    title.maxLength = 500;
    title.minLines = 1;
    title.maxLines = 3;
    title.fontSize = 16;
    // Enter in the title goes through the same save() as the button and the shortcut, so the
    // series question and the busy guard hold for all three.
    title.onSubmit = [this] { detach(save(), this, "[Todo] save"); };
    // The fields and choices scroll between the header and the bottom bar.
    auto *scroll = new FitScroll(this);
    scroll->setObjectName(QStringLiteral("todoEditorScroll"));
    scroll->verticalScrollBar()->setStyleSheet(Theme::scrollBarStyleSheet(palette.roles()));
    auto *middle = new QWidget;
    auto *middleBox = new QVBoxLayout(middle);
    middleBox->setContentsMargins(0, 0, 4, 0);
    middleBox->setSpacing(12);
    _title = new TodoTextField(palette, title, middle);
    _title->setObjectName(QStringLiteral("todoEditorTitle"));
    _title->setText(_opened.title);
    middleBox->addWidget(_title);

    TodoTextField::Settings notes;
    notes.hint = l.todoNotesHint();
    notes.maxLength = 5000;
    notes.minLines = 2;
    notes.maxLines = std::nullopt;
    notes.fontSize = 14;
    // The button serves only as a picture here. It is kept out of the tab order, and mouse events
    // pass through it to what lies behind.
    auto *notesIcon = new TodoIconButton(TodoIcon::notes, palette.faint(), QString());
    notesIcon->setFixedSize(22, 22);
    notesIcon->setFocusPolicy(Qt::NoFocus);
    notesIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    notes.leading = notesIcon;
    _notes = new TodoTextField(palette, notes, middle);
    _notes->setObjectName(QStringLiteral("todoEditorNotes"));
    _notes->setText(_opened.notes.value_or(QString()));
    middleBox->addWidget(_notes);

    _body = new QWidget(middle);
    _body->setObjectName(QStringLiteral("todoEditorBody"));
    _bodyBox = new QVBoxLayout(_body);
    _bodyBox->setContentsMargins(0, 0, 0, 0);
    _bodyBox->setSpacing(12);
    middleBox->addWidget(_body);
    middleBox->addStretch(1);
    scroll->setWidget(middle);
    // This has to follow setWidget, which switches the background filling of its widget on. In the
    // other order the middle would paint a plain block over the sheet.
    middle->setAutoFillBackground(false);
    // The stretch gives spare height to the scrolling middle, so the header and the bottom bar
    // keep their own.
    column->addWidget(scroll, 1);

    auto *bottom = new QWidget(this);
    auto *drop = new TodoTextButton(TodoIcon::trash, l.commonDelete(), TodoPalette::deleteRed(),
                                    palette.font(14, QFont::Medium), bottom);
    drop->setObjectName(QStringLiteral("todoEditorDelete"));
    connect(drop, &QAbstractButton::clicked, this, [this] { detach(remove(), this, "[Todo] delete"); });
    auto *saveButton = new TodoFilledButton(palette, l.commonSave(), bottom);
    saveButton->setObjectName(QStringLiteral("todoEditorSave"));
    connect(saveButton, &QAbstractButton::clicked, this, [this] { detach(save(), this, "[Todo] save"); });
    // Delete at one end and Save at the other.
    auto *ends = new QHBoxLayout(bottom);
    ends->setContentsMargins(0, 6, 0, 0);
    ends->addWidget(drop);
    ends->addStretch(1);
    ends->addWidget(saveButton);
    column->addWidget(bottom);

    if (_seams.focus) {
        // The label pill follows its label's name and colour; the focus time its seconds.
        connect(_seams.focus, &FocusProvider::changed, this, [this] {
            const auto label = _seams.focus ? _seams.focus->labelById(_label) : std::nullopt;
            const QString key = label ? label->name + label->color.value_or(QString()) : QString();
            if (key != property("labelKey").toString()) rebuild();
        });
    }
    installTodoSheetKeys(this, [this] { detach(save(), this, "[Todo] save"); });
    rebuild();
}

TodoEditor::~TodoEditor() = default;

// The moment is read as local time, so the day turns at local midnight. The result has the same
// text form as a due day and can be compared with it directly.
QString TodoEditor::today() const {
    return QDateTime::fromMSecsSinceEpoch(_seams.clock.nowMs()).date().toString(Qt::ISODate);
}

QString TodoEditor::tomorrow() const {
    // Adding a day on the date, not 24 hours on the time, stays right across month ends and on
    // days when the clocks change.
    return QDateTime::fromMSecsSinceEpoch(_seams.clock.nowMs()).date().addDays(1).toString(Qt::ISODate);
}

QString TodoEditor::shortDay(const QString &day) const {
    return dueLabel(todoTexts(), _seams.languageCode, day, QDateTime::fromMSecsSinceEpoch(_seams.clock.nowMs()));
}

bool TodoEditor::jalali() const {
    return _jalali;
}

bool TodoEditor::repeatChanged() const {
    return _rule != _rule0 || _span.has_value();
}

bool TodoEditor::sharedChanged() const {
    const QString title = _title->text().simplified();
    if (!title.isEmpty() && title != _opened.title) return true;
    if (_notes->text().trimmed() != _opened.notes.value_or(QString()).trimmed()) return true;
    if (_priority != _opened.priority) return true;
    if (_list != _openedList) return true;
    return _label != _opened.labelUgid;
}

QList<TodoRepeatSpan> TodoEditor::spansFor(TodoRepeatRule rule, const QString &start) const {
    QList<TodoRepeatSpan> out;
    for (TodoRepeatSpan span : kSpans) {
        const auto end = TodoRepeat::until(start, span, _jalali);
        // A calendar that cannot reach the day offers nothing.
        if (end && TodoRepeat::days(start, rule, *end, _jalali).size() >= 2) out << span;
    }
    return out;
}

TodoRepeatSpan TodoEditor::defaultSpan(TodoRepeatRule rule, const QString &start) const {
    const TodoRepeatSpan preferred = rule == TodoRepeatRule::daily    ? TodoRepeatSpan::month1
                                     : rule == TodoRepeatRule::weekly ? TodoRepeatSpan::months3
                                                                      : TodoRepeatSpan::months6;
    const QList<TodoRepeatSpan> offered = spansFor(rule, start);
    if (!offered.isEmpty() && !offered.contains(preferred)) return offered.first();
    return preferred;
}

void TodoEditor::setDue(std::optional<QString> day) {
    // The rule and span are left alone when the day is cleared. The repeat section then shows only
    // its hint and applyRepeat() does nothing, but picking a day again brings the chosen rule
    // back.
    _due = std::move(day);
    rebuild();
}
void TodoEditor::setPriority(int priority) {
    // rebuild() offers the levels 0 to 3 and indexes four names with them. A 5 becomes 3 here and
    // a -1 becomes 0, so one pill is always selected.
    _priority = std::clamp(priority, 0, 3);
    rebuild();
}
void TodoEditor::setList(std::optional<QString> listUgid) {
    _list = std::move(listUgid);
    rebuild();
}
void TodoEditor::setLabel(std::optional<QString> labelUgid) {
    _label = std::move(labelUgid);
    rebuild();
}

void TodoEditor::pickRule(std::optional<TodoRepeatRule> rule) {
    // Tapping the rule already in force must not throw away a span the user has picked for it.
    if (rule == _rule) return;
    _rule = rule;
    // Back on the opened rule, or with none, the span is cleared so that the series' own end
    // counts again. A new rule starts with its default span; without a day there is nothing to
    // measure from, and later readers fall back to defaultSpan() themselves.
    if (!rule || rule == _rule0)
        _span.reset();
    else
        _span = _due ? std::optional(defaultSpan(*rule, *_due)) : std::nullopt;
    rebuild();
}

void TodoEditor::pickSpan(TodoRepeatSpan span) {
    // Setting a span marks the repeat as changed even when the rule is the old one, so the next
    // commit() builds the series up to the new end.
    _span = span;
    rebuild();
}

QWidget *TodoEditor::pillRow(const QString &caption, QList<QWidget *> pills, bool scrolls, const char *name) {
    // The box is a direct child of _body, which is how the next rebuild() finds and removes it.
    // The pills arrive with _body as their parent and move into the row when they are added to its
    // layout, so they go with it.
    auto *box = new QWidget(_body);
    box->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!caption.isEmpty()) {
        QLabel *head = todoPlainLabel(caption, _palette.font(12, QFont::DemiBold), _palette.dim(), box);
        column->addWidget(head);
    }
    if (scrolls) {
        // A list choice in one line that scrolls sideways; names keep their width.
        auto *scroll = new QScrollArea(box);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->horizontalScrollBar()->setStyleSheet(Theme::scrollBarStyleSheet(_palette.roles()));
        scroll->setWidgetResizable(true);
        auto *strip = new QWidget;
        auto *line = new QHBoxLayout(strip);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        for (QWidget *p : pills) line->addWidget(p);
        line->addStretch(1);
        scroll->setWidget(strip);
        strip->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        // The height is taken once the pills are in, since an empty strip would measure too low. A
        // strip of 34 gives a row of 38, whereas a scroll area left to itself would ask for a
        // height unrelated to its pills.
        scroll->setFixedHeight(strip->sizeHint().height() + 4);
        column->addWidget(scroll);
    } else {
        auto *wrap = new QWidget(box);
        auto *flow = new FlowLayout(wrap, 8);
        for (QWidget *p : pills) flow->addWidget(p);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height depends on the width, as a narrow sheet breaks the pills into more rows.
        policy.setHeightForWidth(true);
        wrap->setSizePolicy(policy);
        column->addWidget(wrap);
    }
    return box;
}

// Draws the choices anew from the editing state, so a setter only changes its member and calls
// this. Nothing may be kept in the pills themselves, because they do not outlive the next pick.
void TodoEditor::rebuild() {
    if (!_body) return;
    const TodoTexts &l = todoTexts();
    TodoProvider &todos = _seams.todos;
    QList<QWidget *> old = _body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : old) {
        _bodyBox->removeWidget(w);
        w->hide();
        // A rebuild often runs inside the click of one of these very pills, so deleting at once
        // would destroy the sender during its own signal. They are hidden right away and freed
        // once control is back in the event loop. Only direct children are listed, as nested ones
        // go with their parents.
        w->deleteLater();
    }
    const auto pill = [this](const QString &label, bool selected, std::function<void()> tap,
                             TodoPill::Options options = {}) {
        return new TodoPill(_palette, label, selected, std::move(tap), std::move(options), _body);
    };

    // The list, when there is more than the default one.
    const QList<TodoList> lists = todos.lists();
    if (lists.size() > 1) {
        QList<QWidget *> pills;
        for (const TodoList &list : lists) {
            TodoPill::Options o;
            o.leading = new TodoListIcon(list.icon, 16);
            o.key = QStringLiteral("todo-editor-list-") + list.listUgid.value_or(QStringLiteral("default"));
            // The list without an id is the default one, so an unset _list selects it. The id is
            // copied into the handler because the lists are local to this call.
            pills << pill(
                todoListName(l, list), _list == list.listUgid, [this, id = list.listUgid] { setList(id); }, o);
        }
        _bodyBox->addWidget(pillRow(l.todoListLabel(), pills, true, "todoEditorLists"));
    }

    // The due day.
    {
        const QString t = today(), tm = tomorrow();
        const bool other = _due && *_due != t && *_due != tm;
        TodoPill::Options date;
        date.icon = TodoIcon::event;
        date.key = QStringLiteral("todo-editor-date");
        QList<QWidget *> pills = {
            pill(l.todoDueNone(), !_due, [this] { setDue(std::nullopt); }),
            pill(l.todoToday(), _due == t, [this, t] { setDue(t); }),
            pill(l.todoTomorrow(), _due == tm, [this, tm] { setDue(tm); }),
            pill(
                other && validDay(_due) ? shortDay(*_due) : l.todoPickDate(), other,
                [this] { detach(pickDate(), this, "[Todo] pick a day"); }, date),
        };
        _bodyBox->addWidget(pillRow(l.todoDueDate(), pills, false, "todoEditorDue"));
    }

    // Repeat.
    {
        auto *box = new QWidget(_body);
        box->setObjectName(QStringLiteral("todoEditorRepeat"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(todoPlainLabel(l.todoRepeat(), _palette.font(12, QFont::DemiBold), _palette.dim(), box));
        if (!_due) {
            QLabel *hint = todoPlainLabel(l.todoRepeatNeedsDay(), _palette.font(13), _palette.faint(), box);
            hint->setObjectName(QStringLiteral("todo-repeat-needs-day"));
            column->addWidget(hint);
        } else {
            const struct {
                std::optional<TodoRepeatRule> rule;
                QString label;
                const char *name;
            } rules[] = {
                {std::nullopt, l.todoRepeatNone(), "none"},
                {TodoRepeatRule::daily, l.todoRepeatDaily(), "daily"},
                {TodoRepeatRule::weekly, l.todoRepeatWeekly(), "weekly"},
                {TodoRepeatRule::monthly, l.todoRepeatMonthly(), "monthly"},
            };
            QList<QWidget *> pills;
            for (const auto &r : rules) {
                TodoPill::Options o;
                if (r.rule) o.icon = TodoIcon::repeat;
                o.key = QStringLiteral("todo-repeat-") + QLatin1String(r.name);
                // The first row has no rule and therefore equals an unset _rule, which selects
                // "none" without a case of its own.
                pills << pill(
                    r.label, r.rule == _rule, [this, rule = r.rule] { pickRule(rule); }, o);
            }
            auto *wrap = new QWidget(box);
            auto *flow = new FlowLayout(wrap, 8);
            for (QWidget *p : pills) {
                p->setParent(wrap);
                flow->addWidget(p);
            }
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            policy.setHeightForWidth(true);
            wrap->setSizePolicy(policy);
            column->addWidget(wrap);

            const QColor amber = _palette.dueToday();
            if (!_rule && _rule0 && _opened.dueDate) {
                int later = 0;
                for (const TodoItem &t : todos.thisAndFollowing(_opened))
                    if (!t.isCompleted && t.dueDate.value_or(QString()) > *_opened.dueDate) ++later;
                if (later > 0) {
                    QLabel *hint = todoPlainLabel(localDigits(l.todoRepeatStopHint(later), _seams.languageCode),
                                                  _palette.font(13), amber, box);
                    hint->setObjectName(QStringLiteral("todo-repeat-stop-hint"));
                    column->addWidget(hint);
                }
            }
            if (_rule) {
                std::optional<QString> end;
                int count = 0;
                if (repeatChanged()) {
                    end = TodoRepeat::until(*_due, _span.value_or(defaultSpan(*_rule, *_due)), _jalali);
                    if (end) count = int(TodoRepeat::days(*_due, *_rule, *end, _jalali).size());
                } else {
                    end = _opened.seriesUntil;
                    if (end) count = int(todos.thisAndFollowing(_opened).size());
                }
                const QList<TodoRepeatSpan> offered = spansFor(*_rule, *_due);
                if (!offered.isEmpty()) {
                    column->addWidget(
                        todoPlainLabel(l.todoRepeatUntil(), _palette.font(12, QFont::DemiBold), _palette.dim(), box));
                    auto *spans = new QWidget(box);
                    auto *spanFlow = new FlowLayout(spans, 8);
                    // For an untouched series _span is unset and no span pill is selected; the
                    // summary line then tells where it ends.
                    for (TodoRepeatSpan span : offered) {
                        TodoPill::Options o;
                        o.key = QStringLiteral("todo-repeat-") + spanName(span);
                        auto *p = new TodoPill(
                            _palette, spanText(l, span), _span == span, [this, span] { pickSpan(span); }, o, spans);
                        spanFlow->addWidget(p);
                    }
                    spans->setSizePolicy(policy);
                    column->addWidget(spans);
                }
                // Without an end, as when the calendar can't convert the day, the line is left out
                // rather than shown with a count of 0.
                if (end && count > 0) {
                    auto *summary = new QWidget(box);
                    summary->setObjectName(QStringLiteral("todo-repeat-summary"));
                    auto *line = new QHBoxLayout(summary);
                    line->setContentsMargins(0, 2, 0, 0);
                    line->setSpacing(6);
                    QLabel *text =
                        todoPlainLabel(localDigits(l.todoRepeatSummary(count, shortDay(*end)), _seams.languageCode),
                                       _palette.font(13), _palette.dim(), summary);
                    text->setObjectName(QStringLiteral("todoRepeatSummaryText"));
                    summary->setAccessibleName(text->text());
                    line->addWidget(text, 1);
                    column->addWidget(summary);
                }
            }
        }
        _bodyBox->addWidget(box);
    }

    // The focus label.
    if (TodoActions::canFocus(_seams.focus)) {
        const auto label = _seams.focus->labelById(_label);
        // Stored for the handler of the focus provider's signal, which compares it with the
        // label's current name and colour. It must be built the same way in both places, or every
        // signal would cause a rebuild.
        setProperty("labelKey", label ? label->name + label->color.value_or(QString()) : QString());
        TodoPill::Options o;
        o.leading =
            new LabelDot(label ? std::optional(parseFocusColor(label->color).value_or(_palette.brand())) : std::nullopt,
                         _palette.dim());
        o.key = QStringLiteral("todo-editor-label");
        _bodyBox->addWidget(pillRow(l.focusLabel(),
                                    {pill(
                                        label ? label->name : l.focusLabelNone(), label.has_value(),
                                        [this] { detach(pickLabel(), this, "[Todo] pick a label"); }, o)},
                                    false, "todoEditorLabel"));
    }

    // Priority.
    {
        const QString names[] = {l.todoPriorityNone(), l.todoPriorityLow(), l.todoPriorityMedium(),
                                 l.todoPriorityHigh()};
        QList<QWidget *> pills;
        for (int p = 0; p <= 3; ++p) {
            TodoPill::Options o;
            // Level 0 means no priority, so it carries neither flag nor colour.
            if (p > 0) {
                o.icon = TodoIcon::flag;
                o.iconColor = _palette.priority(p);
            }
            o.key = QStringLiteral("todo-editor-priority-%1").arg(p);
            pills << pill(
                names[p], _priority == p, [this, p] { setPriority(p); }, o);
        }
        _bodyBox->addWidget(pillRow(l.todoPriority(), pills, false, "todoEditorPriority"));
    }

    // Focus time and "Focus on this".
    if (TodoActions::canFocus(_seams.focus)) {
        // The callback runs this whole method again, which reads the seconds afresh. That is why
        // the time line is only added when there is something to show, and never updated in place.
        const qint64 seconds = TodoActions::focusSecondsOf(this, _seams.focus, _opened.todoUgid, [this] { rebuild(); });
        if (seconds > 0) {
            // Whole minutes are shown, rounded down, but at least one: 45 seconds become 60, 150
            // become 120, and 0 was already left out by the test above.
            const qint64 shown = std::max<qint64>(60, seconds / 60 * 60);
            const QString text = l.plannerFocusOn(localDigits(formatFocusDuration(l, shown), _seams.languageCode));
            QLabel *time = todoPlainLabel(text, _palette.font(13, QFont::Medium), _palette.dim(), _body);
            time->setObjectName(QStringLiteral("todo-editor-focus-time"));
            _bodyBox->addWidget(time);
        }
        if (!_opened.isCompleted) {
            auto *focus = new TodoTextButton(TodoIcon::timer, l.todoFocusOnThis(), _palette.brand(),
                                             _palette.font(14, QFont::DemiBold), _body);
            focus->setObjectName(QStringLiteral("todoEditorFocus"));
            focus->setOutlined(true);
            focus->setMinimumHeight(42);
            connect(focus, &QAbstractButton::clicked, this, [this] { focusNow(); });
            _bodyBox->addWidget(focus);
        }
    }
    _body->updateGeometry();
}

void TodoEditor::commit(bool series) {
    TodoProvider &todos = _seams.todos;
    const QString id = _opened.todoUgid;
    const QString title = _title->text();
    const QString notes = _notes->text();
    if (!series || !_opened.seriesUgid || !_opened.dueDate) {
        todos.updateItem(id, _due, notes, _priority, title);
        todos.moveTodo(id, _list);
        todos.setLabel(id, _label);
    } else {
        todos.updateSeriesFrom(*_opened.seriesUgid, *_opened.dueDate, title, notes, _priority, _list, _label);
        todos.setDueDate(id, _due);
    }
    // The repeat comes last, so it is built after the new title, notes and day have been written.
    if (repeatChanged()) applyRepeat();
}

void TodoEditor::applyRepeat() {
    // A repeat counts from its first day, so without one a picked rule is dropped and the stored
    // repeat is left as it is.
    if (!_due) return;
    std::optional<QString> end;
    // With no rule the end stays unset, and setRepeat() is still called to carry the removal of
    // the repeat.
    if (_rule) {
        end = TodoRepeat::until(*_due, _span.value_or(defaultSpan(*_rule, *_due)), _jalali);
        // A day the calendar cannot convert builds no series; the other edits stay.
        if (!end) return;
    }
    const TodoRepeatResult result = _seams.todos.setRepeat(_opened.todoUgid, _rule, end, _opened, _jalali);
    // Reaching the limit gives only a notice. The field edits are already written by then and are
    // not taken back, and the sheet closes as usual.
    if (result.outcome == TodoRepeatOutcome::limit)
        ToastService::show(this, todoTexts().todoLimitReached(), ToastIcon::Info, std::chrono::seconds(4));
}

QCoro::Task<void> TodoEditor::save() {
    // A second Enter or click while a question or picker is open ends here, so no two of them
    // stack up and no edit is written twice.
    if (_busy) co_return;
    QPointer<TodoEditor> self(this);
    bool series = false;
    if (_opened.seriesUgid && !repeatChanged() && sharedChanged()) {
        _busy = true;
        const auto scope = co_await askTodoSeriesScope(this, _palette, false);
        // The editor may have been destroyed while the question was open. No member may be touched
        // before this test, not even to reset _busy.
        if (!self) co_return;
        _busy = false;
        // Cancelling the question goes back to the open editor with the edits still in place and
        // nothing written.
        if (!scope) co_return;
        series = *scope == TodoSeriesScope::following;
    }
    commit(series);
    closeModal(this, QVariant());
}

QCoro::Task<void> TodoEditor::remove() {
    if (_busy) co_return;
    if (!_opened.seriesUgid) {
        closeModal(this, int(TodoEditorResult::deleted));
        co_return;
    }
    QPointer<TodoEditor> self(this);
    _busy = true;
    const auto scope = co_await askTodoSeriesScope(this, _palette, true);
    if (!self) co_return;
    _busy = false;
    if (!scope) co_return;
    closeModal(this, int(*scope == TodoSeriesScope::following ? TodoEditorResult::deletedFollowing
                                                              : TodoEditorResult::deleted));
}

void TodoEditor::focusNow() {
    commit(false);
    closeModal(this, int(TodoEditorResult::focus));
}

void TodoEditor::closeWith(TodoEditorResult result) {
    commit(false);
    closeModal(this, int(result));
}

QCoro::Task<void> TodoEditor::pickDate() {
    if (_busy) co_return;
    QPointer<TodoEditor> self(this);
    if (_seams.planner.pick) {
        // The month grid in the user's calendar system.
        _busy = true;
        const auto choice = co_await _seams.planner.pick(this, _palette, _seams.languageCode, today(), _due);
        if (!self) co_return;
        _busy = false;
        // Leaving the picker without a day keeps the current one. Clearing the day is the job of
        // the "none" pill.
        if (choice && !choice->isEmpty()) setDue(*choice);
        co_return;
    }
    const QDate now = QDateTime::fromMSecsSinceEpoch(_seams.clock.nowMs()).date();
    // The range follows the clock: in 2030 it runs from the start of 2025 to the end of 2040.
    const QDate first(now.year() - 5, 1, 1), last(now.year() + 10, 12, 31);
    QDate initial = _due ? QDate::fromString(*_due, Qt::ISODate) : QDate();
    // An unset or unreadable day, or one before the range, opens the calendar on the present day,
    // so it starts where a choice is possible.
    if (!initial.isValid() || initial < first) initial = now;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("todoDatePicker"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 4, 14, 14);
    auto *calendar = new QCalendarWidget(box);
    calendar->setObjectName(QStringLiteral("todoDateCalendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(QLocale(_seams.languageCode).firstDayOfWeek());
    calendar->setLocale(QLocale(_seams.languageCode));
    // The calendar is a stock Qt widget that draws from its palette, so the sheet's colours are
    // set role by role.
    QPalette pal = calendar->palette();
    pal.setColor(QPalette::Base, _palette.sheet());
    pal.setColor(QPalette::Window, _palette.sheet());
    pal.setColor(QPalette::AlternateBase, _palette.sheet());
    pal.setColor(QPalette::Text, _palette.text());
    pal.setColor(QPalette::WindowText, _palette.text());
    pal.setColor(QPalette::ButtonText, _palette.text());
    pal.setColor(QPalette::Button, _palette.sheet());
    pal.setColor(QPalette::Highlight, _palette.brand());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    calendar->setPalette(pal);
    calendar->setMinimumSize(300, 260);
    // A single click closes with the day. The activated signal below covers Enter, so the calendar
    // works from the keyboard too.
    connect(calendar, &QCalendarWidget::clicked, box, [box](const QDate &d) { closeModal(box, d); });
    connect(calendar, &QCalendarWidget::activated, box, [box](const QDate &d) { closeModal(box, d); });
    column->addWidget(calendar);
    _busy = true;
    const QVariant picked = co_await showModalDialog(this, new TodoSheetFrame(_palette, box, true));
    if (!self) co_return;
    _busy = false;
    // A dismissed dialog returns an empty QVariant, which fails the type test and leaves the due
    // day alone.
    if (picked.typeId() == QMetaType::QDate && picked.toDate().isValid()) setDue(picked.toDate().toString(Qt::ISODate));
}

QCoro::Task<void> TodoEditor::pickLabel() {
    if (_busy || !_seams.focus || !_seams.app) co_return;
    QPointer<TodoEditor> self(this);
    _busy = true;
    const auto choice = co_await showFocusLabelPicker(this, *_seams.app, _label);
    if (!self) co_return;
    _busy = false;
    if (choice) setLabel(choice->labelUgid);
}

}  // namespace quillory

/*
 * Builds the planner's quick-add line, the sheet that wraps it and the month-grid date picker. In
 * the quick-add line, changes to the text, the labels or the suggestions lead to one refresh that
 * works out the ring, the send button and the hint; submitting turns the explicit pick or the
 * guess into a label and hands day, title and label to a callback. The date picker keeps an anchor
 * day: stepping moves it, loading fetches or builds the month around it, and the grid is then
 * rebuilt. Widgets can go away while a coroutine waits, so the coroutines carry on with guarded
 * pointers or their own copies.
 */
#include "features/planner/ui/planner_parts.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_style.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_calendar_client.h"
#include "features/planner/planner_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "ui/focus_ring.h"
#include "ui/haptics.h"
#include "ui/layout_retire.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

// ---- Quick add --------------------------------------------------------------

namespace {

// The label ring: a circle outlined in the label's colour.
class LabelRing : public QAbstractButton {
public:
    LabelRing(int size, QWidget *parent) : QAbstractButton(parent), _size(size) {
        // Leaves 6 px around the ring on each side as extra room to click: a ring of 16 sits in a
        // 28 px button.
        setFixedSize(size + 12, size + 12);
        setCursor(Qt::PointingHandCursor);
        // Taking the focus would send the editor a FocusOut, which can end an empty line through
        // _onBlur before the click is complete.
        setFocusPolicy(Qt::NoFocus);
    }
    void set(QColor color, qreal opacity) {
        _color = color;
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_opacity);
        p.setPen(QPen(_color, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 2 px pen so the stroke stays within _size: for 16 in a 28 px button
        // the path runs from 7 to 21 and the stroke from 6 to 22.
        const QRectF box((width() - _size) / 2.0 + 1, (height() - _size) / 2.0 + 1, _size - 2, _size - 2);
        p.drawEllipse(box);
    }

private:
    int _size;
    QColor _color;
    qreal _opacity = 1;
};

}  // namespace

// The pointers are read from the _seams member because the parameter has been moved from by then,
// so _seams has to be declared ahead of them. The closing _refresh() needs the field, ring, send
// button and hint, and therefore comes last.
PlannerQuickAdd::PlannerQuickAdd(PlannerQuickAddSeams seams, QString day, QString hint, bool autofocus,
                                 std::function<void()> onBlur, bool compact, QWidget *parent)
    : QWidget(parent),
      _seams(std::move(seams)),
      _focus(_seams.focus),
      _labelSuggestions(_seams.suggestions),
      _day(std::move(day)),
      _onBlur(std::move(onBlur)),
      _compact(compact) {
    setObjectName(QStringLiteral("plannerQuickAdd"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &palette = _seams.palette;
    auto *ring = new LabelRing(compact ? 13 : 16, nullptr);
    ring->setObjectName(QStringLiteral("plannerQuickAddRing"));
    ring->setToolTip(l.focusLabel());
    ring->setAccessibleName(l.focusLabel());
    _ring = ring;
    _send = new TodoIconButton(TodoIcon::send, palette.brand(), l.todoAddTask());
    _send->setObjectName(QStringLiteral("plannerQuickAddSend"));
    _send->setFixedSize(compact ? 26 : 30, compact ? 26 : 30);
    _send->setFocusPolicy(Qt::NoFocus);

    TodoTextField::Settings s;
    s.hint = hint;
    s.autofocus = autofocus;
    s.maxLength = kMaxLength;
    s.fontSize = compact ? 13 : 14;
    s.leading = _ring;
    s.trailing = _send;
    s.onSubmit = [this] { detach(_submit(), this, "[Planner] quick add"); };
    // The field keeps the keyboard for the next task.
    s.onEditingComplete = [] {};
    _field = new TodoTextField(palette, s, this);
    _field->setObjectName(QStringLiteral("plannerQuickAddField"));

    _hint = todoPlainLabel(QString(), palette.font(compact ? 10 : 11), palette.faint(), this);
    _hint->setObjectName(QStringLiteral("plannerQuickAddHint"));
    _hint->setContentsMargins(6, 0, 6, 0);
    // The line keeps its room while hidden, so the sheet does not jump.
    QSizePolicy keep = _hint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _hint->setSizePolicy(keep);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(_field);
    column->addWidget(_hint);

    connect(_field, &TodoTextField::textChanged, this, [this] { _refresh(); });
    connect(_send, &QAbstractButton::clicked, this, [this] { detach(_submit(), this, "[Planner] quick add"); });
    connect(_ring, &QAbstractButton::clicked, this, [this] {
        // The picker opens on the explicit pick, even when that is "no label". Without a pick it
        // opens on the guessed label; a guess that is only a new name has no id yet, so none is
        // passed.
        std::optional<QString> current = _pickedId;
        if (!_picked) {
            const auto g = _guess(_field->text());
            current = g && g->label ? std::optional<QString>(g->label->labelUgid) : std::nullopt;
        }
        detach(_pickLabel(current), this, "[Planner] pick a label");
    });
    if (_labelSuggestions) {
        // The guess depends on the suggestions and the labels as well as on the text, so a change
        // in either can alter the ring and hint without a key being pressed.
        connect(_labelSuggestions, &LabelSuggestions::changed, this, [this] { _refresh(); });
        detach(_labelSuggestions->load(), _labelSuggestions, "[Planner] label suggestions");
    }
    if (_focus) connect(_focus, &FocusProvider::changed, this, [this] { _refresh(); });
    _field->editor()->installEventFilter(this);
    _refresh();
}

PlannerQuickAdd::~PlannerQuickAdd() {
    // The field is a child widget and is destroyed after this body has run. Taking the filter off
    // first keeps the editor's last events, such as losing focus, from being sent to a
    // half-destroyed object.
    _field->editor()->removeEventFilter(this);
}

bool PlannerQuickAdd::hasKeyboard() const {
    // The window's focus child: it has the keyboard again once the window
    // is active, also while another window is in front.
    QWidget *editor = _field->editor();
    return editor->window()->focusWidget() == editor;
}

bool PlannerQuickAdd::inUse() const {
    // An open picker counts because it may have taken the keyboard, and a pick counts even with no
    // text. The text is not trimmed here, so a lone space is in use too.
    return hasKeyboard() || _picking || _picked || !_field->text().isEmpty();
}

bool PlannerQuickAdd::_canFocus() const {
    return TodoActions::canFocus(_focus.data());
}

QList<FocusLabel> PlannerQuickAdd::labels() const {
    // The live cache wins while focus can be used; otherwise the fixed list from the seams stands
    // in.
    if (_canFocus()) return _focus->labelCache().labels;
    return _seams.labels;
}

QList<LabelSuggestion> PlannerQuickAdd::_suggestions() const {
    return _labelSuggestions ? _labelSuggestions->suggestions() : QList<LabelSuggestion>{};
}

std::optional<planner_model::LabelGuess> PlannerQuickAdd::_guess(const QString &text) const {
    // An explicit pick, "no label" included, switches guessing off until the next submit.
    if (_picked) return std::nullopt;
    return planner_model::guessLabel(text, labels(), _suggestions());
}

QColor PlannerQuickAdd::ringColor() const {
    return _ringColor;
}

bool PlannerQuickAdd::ringGuessOnly() const {
    return _ringGuessOnly;
}

// Derives everything that depends on the text and label in one pass, so callers only need to
// change the state and call this. The picked label is looked up by id in the current list, so a
// new name or colour shows up. If it is no longer in the list, the ring turns faint and the hint
// hides, since a pick also rules out a guess.
void PlannerQuickAdd::_refresh() {
    const QList<FocusLabel> all = labels();
    const QString text = _field->text();
    const auto guess = _guess(text);
    std::optional<FocusLabel> picked;
    if (_picked && _pickedId)
        for (const FocusLabel &label : all)
            if (label.labelUgid == *_pickedId) picked = label;
    const std::optional<FocusLabel> shown = picked ? picked : (guess ? guess->label : std::nullopt);
    QString shownName;
    if (picked)
        shownName = picked->name;
    else if (guess)
        shownName = guess->label ? guess->label->name : guess->name.value_or(QString());

    std::optional<QColor> color = shown ? parseFocusColor(shown->color) : std::nullopt;
    // A guessed name without a label yet shows the colour that _submit() would ask for when
    // creating it.
    if (!color && guess && guess->name) color = parseFocusColor(nextFocusLabelColor(all));
    _ringColor = color.value_or(_seams.palette.faint());
    // Only a guess dims the ring, to 0.75; a pick, or no label at all, is drawn at full strength.
    _ringGuessOnly = !_picked && guess.has_value();
    if (auto *ring = dynamic_cast<LabelRing *>(_ring)) ring->set(_ringColor, _ringGuessOnly ? 0.75 : 1.0);

    // The same test as in _submit(), so the send button is hidden while the text is only spaces
    // and there is nothing to send.
    const bool typed = !text.trimmed().isEmpty();
    _send->setVisible(typed);
    const bool hint = typed && !shownName.isEmpty();
    _hint->setText(hint ? shownName + QStringLiteral(" · ") + todoTexts().plannerEnterToAdd() : QString());
    _hint->setVisible(hint);
}

QCoro::Task<void> PlannerQuickAdd::_submit() {
    const QString title = _field->text().trimmed();
    if (title.isEmpty()) co_return;
    // Guess and pick have to be read before the field is cleared and the pick dropped below. With
    // an explicit pick the guess is empty, so picking "no label" neither attaches a label nor
    // creates one.
    const auto guess = _guess(title);
    const bool picked = _picked;
    std::optional<QString> labelUgid =
        picked ? _pickedId : (guess && guess->label ? std::optional<QString>(guess->label->labelUgid) : std::nullopt);
    _field->setText(QString());
    _picked = false;
    _pickedId.reset();
    _field->editor()->setFocus(Qt::OtherFocusReason);
    Haptics::selectionClick();
    // Runs after the pick is dropped, or the ring would keep the old label's colour for the next
    // task.
    _refresh();
    // The add and the day outlive the field: the sheet may close meanwhile.
    const PlannerQuickAddSeams::Add add = _seams.onAdd;
    const QString day = _day;
    // Only a guess that is a bare name gets here: the label is created first so that the task can
    // carry its id.
    if (!labelUgid && guess && guess->name && _canFocus()) {
        QPointer<FocusProvider> focus = _focus;
        const QString color = nextFocusLabelColor(focus->labelCache().labels);
        // From this wait on only locals are used, since the widget may be gone. If no label comes
        // back, the task is still added, just without one.
        const auto created = co_await focus->createLabel(*guess->name, color);
        if (created) labelUgid = created->labelUgid;
    }
    if (add) add(day, title, labelUgid);
}

QCoro::Task<void> PlannerQuickAdd::_pickLabel(std::optional<QString> current) {
    // One picker at a time: a second click on the ring while it is open does nothing.
    if (!_canFocus() || _picking || !_seams.pickLabel) co_return;
    QPointer<PlannerQuickAdd> self(this);
    // While this is set, the editor's loss of focus to the picker does not count as leaving the
    // line. Otherwise an empty line would call _onBlur and its host could remove it under the open
    // picker.
    _picking = true;
    const std::optional<FocusLabelChoice> choice = co_await _seams.pickLabel(this, current);
    if (!self) co_return;
    _picking = false;
    // Dismissing the picker leaves the earlier pick or guess as it was. _picked is kept apart from
    // _pickedId so that a choice without an id still counts as a pick.
    if (choice) {
        _picked = true;
        _pickedId = choice->labelUgid;
    }
    _field->editor()->setFocus(Qt::OtherFocusReason);
    _refresh();
}

bool PlannerQuickAdd::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _field->editor()) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Escape with any modifier goes on to the editor as usual.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // An empty field with nothing to close lets the sheet take it.
                if (_field->text().isEmpty() && !_onBlur) return false;
                // With a host callback the typed text is dropped and the host is told. Without
                // one, the first Escape on "milk" empties the field and gives up the focus, and
                // the sheet stays open.
                _field->setText(QString());
                if (_onBlur)
                    _onBlur();
                else
                    _field->editor()->clearFocus();
                // Marks the key as handled, so the same press does not travel on and close the
                // sheet as well.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the line only ends it when nothing was typed; spaces alone count as nothing.
            if (!_picking && _onBlur && _field->text().trimmed().isEmpty()) {
                // Later: the host may delete this field.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Everything is tested again because the state can change before the
                        // queued call runs: the focus may have come back, or the picker may have
                        // opened. If this widget is destroyed first, Qt drops the call.
                        if (_onBlur && !_picking && _field->text().trimmed().isEmpty() && !_field->editor()->hasFocus())
                            _onBlur();
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Add sheet --------------------------------------------------------------

QCoro::Task<void> showPlannerAddSheet(QWidget *context, PlannerAddSheetSeams seams, QString day) {
    const TodoPalette palette = seams.quickAdd.palette;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("plannerAddSheet"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 4, 18, 16);
    column->setSpacing(10);
    auto *title = new PlannerLongDayText(&seams.calendar, day, seams.today, seams.settings, seams.language, body);
    title->setObjectName(QStringLiteral("plannerLongDayText"));
    title->setFont(palette.font(15, QFont::Bold));
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, palette.text());
    title->setPalette(ink);
    column->addWidget(title);
    // Focuses the field on opening and passes no blur callback, so leaving the empty field closes
    // nothing and Escape in it is left to the sheet.
    auto *add = new PlannerQuickAdd(seams.quickAdd, day, todoTexts().todoAddTask(), true, {}, false, body);
    column->addWidget(add);
    // The coroutine, and with it its copy of the seams, stays alive until the sheet is closed.
    co_await showTodoModal(context, palette, new TodoSheetFrame(palette, body, DeviceHelper::isTablet(context)));
}

PlannerQuickAddSeams plannerQuickAddSeams(PlannerModule &app) {
    // A quick add can still be waiting for a new label when the provider goes away. The guarded
    // pointer then turns the add into a no-op.
    QPointer<TodoProvider> todos(&app.todo().todoProvider());
    PlannerQuickAddSeams quick;
    quick.palette = TodoPalette::of(app.core().themeProvider(), app.core().localeProvider());
    quick.focus = &app.focus().focusProvider();
    quick.suggestions = &app.focus().labelSuggestions();
    // Holds the module by reference, so the returned seams must not be used after it is gone.
    quick.pickLabel = [&app](QWidget *over, std::optional<QString> current) {
        return showFocusLabelPicker(over, app, std::move(current));
    };
    quick.onAdd = [todos](const QString &due, const QString &title, const std::optional<QString> &label) {
        if (todos) todos->add(title, true, due, label);
    };
    return quick;
}

QCoro::Task<void> showPlannerAddSheet(QWidget *context, PlannerModule &app, QString language, QString today,
                                      QString day) {
    PlannerProvider &planner = app.plannerProvider();
    PlannerAddSheetSeams seams{plannerQuickAddSeams(app), planner.calendar(),
                               planner.settingsFor(language, days::localeFirstDay(language)), language, today};
    co_await showPlannerAddSheet(context, std::move(seams), std::move(day));
}

// ---- Date picker ------------------------------------------------------------

namespace {

// One day of the grid.
class PickerDay : public QAbstractButton {
public:
    // A day has exactly one look; _showFrame() decides which when several fit.
    enum class Look { due, today, month, outside };
    PickerDay(const QString &day, const QString &label, Look look, const TodoPalette &palette, QWidget *parent)
        : QAbstractButton(parent), _look(look), _palette(palette) {
        setObjectName(QStringLiteral("plannerPickerDay:") + day);
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(PlannerDatePicker::kRowHeight);
        const bool strong = look == Look::due || look == Look::today;
        _font = palette.font(14, strong ? QFont::Bold : QFont::Medium);
    }
    Look look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle's diameter is the shorter side of the cell less 6, so neighbours never touch:
        // a cell of 48 × 40 gets a circle of 34.
        const qreal side = std::min<qreal>(width(), height()) - 6;
        const QRectF dot(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        const QColor brand = _palette.brand();
        QColor ink = _palette.text();
        switch (_look) {
            case Look::due: {
                QColor fill = brand;
                fill.setAlphaF(0.28);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawEllipse(dot);
                break;
            }
            case Look::today: {
                QColor ring = brand;
                ring.setAlphaF(0.6);
                p.setPen(QPen(ring, 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(dot.adjusted(1, 1, -1, -1));
                ink = brand;
                break;
            }
            case Look::month:
                ink.setAlphaF(0.85);
                break;
            case Look::outside:
                ink = _palette.faint();
                ink.setAlphaF(0.6);
                break;
        }
        // The due day already has a stronger fill. For the others the hover circle is painted
        // before the text, so the number stays on top.
        if (underMouse() && _look != Look::due) {
            QColor hover = brand;
            hover.setAlphaF(0.1);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawEllipse(dot);
        }
        p.setFont(_font);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Look _look;
    TodoPalette _palette;
    QFont _font;
};

// A chevron of the navigation row; `back` points to the reading start.
class StepButton : public QAbstractButton {
public:
    StepButton(bool back, QColor color, const QString &tooltip, QWidget *parent)
        : QAbstractButton(parent), _back(back), _color(color) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusRing::keyboardFocused(this)) {
            QColor hover = _color;
            hover.setAlphaF(0.12);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // Back points left when reading left to right, and right when reading right to left;
        // forward is the reverse.
        const bool left = _back != (layoutDirection() == Qt::RightToLeft);
        const QPointF c = QRectF(rect()).center();
        // Half the chevron's width, signed: with -3 the arms start 3 px right of the centre and
        // the tip lies 3 px left of it.
        const qreal dx = left ? -3 : 3;
        p.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QList<QPointF>{{c.x() - dx, c.y() - 6}, {c.x() + dx, c.y()}, {c.x() - dx, c.y() + 6}});
    }

private:
    bool _back;
    QColor _color;
};

}  // namespace

PlannerDatePicker::PlannerDatePicker(PlannerCalendar &calendar, const TodoPalette &palette, PlannerSettings settings,
                                     QString language, QString today, std::optional<QString> due,
                                     std::function<void(const QString &)> onPick, QWidget *parent)
    : QWidget(parent),
      _calendar(&calendar),
      _palette(palette),
      _settings(std::move(settings)),
      _language(std::move(language)),
      _today(std::move(today)),
      _due(std::move(due)),
      _onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("plannerDatePicker"));
    // Opens on the due day's month when there is a valid due day, otherwise on today's.
    _anchor = days::isValidPlannerDay(_due) ? *_due : _today;
    const TodoTexts &l = todoTexts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 14);
    column->setSpacing(6);

    auto *nav = new QWidget(this);
    auto *navLine = new QHBoxLayout(nav);
    navLine->setContentsMargins(0, 0, 0, 0);
    auto *prev = new StepButton(true, palette.text(), l.plannerPrevious(), nav);
    prev->setObjectName(QStringLiteral("plannerPickerPrevious"));
    auto *next = new StepButton(false, palette.text(), l.plannerNext(), nav);
    next->setObjectName(QStringLiteral("plannerPickerNext"));
    _title = todoPlainLabel(QString(), palette.font(15, QFont::Bold), palette.text(), nav);
    _title->setObjectName(QStringLiteral("plannerPickerTitle"));
    _title->setAlignment(Qt::AlignCenter);
    // The title's own width is ignored, so a long month name cannot widen the sheet as the user
    // steps.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    navLine->addWidget(prev);
    navLine->addWidget(_title, 1);
    navLine->addWidget(next);
    column->addWidget(nav);
    connect(prev, &QAbstractButton::clicked, this, [this] { detach(_step(-1), this, "[Planner] picker step"); });
    connect(next, &QAbstractButton::clicked, this, [this] { detach(_step(1), this, "[Planner] picker step"); });

    auto *weekdays = new QWidget(this);
    auto *weekLine = new QHBoxLayout(weekdays);
    weekLine->setContentsMargins(0, 0, 0, 0);
    weekLine->setSpacing(0);
    // Any week gives the same headings in the same order, so today's serves for every month and
    // the row is built only once.
    for (const QString &d : days::weekDays(_today, _settings.weekStart)) {
        QLabel *name = todoPlainLabel(days::weekdayName(d, _language, QStringLiteral("EEEEE")),
                                      palette.font(11, QFont::DemiBold), palette.dim(), weekdays);
        name->setAlignment(Qt::AlignCenter);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        weekLine->addWidget(name, 1);
    }
    column->addWidget(weekdays);

    _grid = new QWidget(this);
    _grid->setObjectName(QStringLiteral("plannerPickerGrid"));
    // Months can differ in their number of rows. With a fixed height the chips below stay in place
    // while stepping, and the stretch added after the rows takes up the rest.
    _grid->setFixedHeight(kGridHeight);
    auto *rows = new QVBoxLayout(_grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(_grid);

    auto *chips = new QWidget(this);
    auto *chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(0, 4, 0, 0);
    chipLine->setSpacing(8);
    // Worked out once and copied into the chip's callback, so it always belongs to the _today this
    // picker was opened with.
    const QString tomorrow = days::addDays(_today, 1);
    auto *todayChip = new TodoPill(
        palette, l.todoToday(), false,
        [this] {
            if (_onPick) _onPick(_today);
        },
        chips);
    todayChip->setObjectName(QStringLiteral("plannerPickerToday"));
    auto *tomorrowChip = new TodoPill(
        palette, l.todoTomorrow(), false,
        [this, tomorrow] {
            if (_onPick) _onPick(tomorrow);
        },
        chips);
    tomorrowChip->setObjectName(QStringLiteral("plannerPickerTomorrow"));
    chipLine->addWidget(todayChip);
    chipLine->addWidget(tomorrowChip);
    chipLine->addStretch(1);
    column->addWidget(chips);
    // Comes last because the task starts running at once: with a cached month _showFrame() is
    // reached inside this constructor and needs _title and _grid.
    detach(_load(), this, "[Planner] picker month");
}

QList<QAbstractButton *> PlannerDatePicker::dayButtons() const {
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : _grid->findChildren<QAbstractButton *>())
        if (!b->objectName().isEmpty()) out << b;
    return out;
}

QCoro::Task<void> PlannerDatePicker::_step(int n) {
    QPointer<PlannerDatePicker> self(this);
    QPointer<PlannerCalendar> calendar = _calendar;
    if (!calendar) co_return;
    const QString anchor = co_await plannerStep(*calendar, _anchor, n, _settings, _today, PlannerView::month);
    // The anchor is a member, so it may only be written once it is certain that the widget
    // outlived the wait.
    if (!self) co_return;
    _anchor = anchor;
    co_await _load();
}

QCoro::Task<void> PlannerDatePicker::_load() {
    QPointer<PlannerDatePicker> self(this);
    QPointer<PlannerCalendar> calendar = _calendar;
    if (!calendar) co_return;
    // Counted before the cache is tried, so a month shown from the cache also outdates a build
    // still under way. If load 3 is building when a step finds its month cached as load 4, the
    // late result of 3 no longer matches and is dropped.
    const int load = ++_loads;
    // A cached month is shown without waiting, so the old grid does not linger.
    if (auto cached = peekPlannerFrame(*calendar, _anchor, _language, _settings, _today, PlannerView::month)) {
        _frame = std::move(cached);
        _showFrame();
        co_return;
    }
    PlannerFrame built =
        co_await buildPlannerFrame(*calendar, _anchor, _language, _settings, _today, PlannerView::month);
    // Only the latest load is shown.
    if (!self || self->_loads != load) co_return;
    _frame = std::move(built);
    _showFrame();
}

void PlannerDatePicker::_showFrame() {
    auto *rows = qobject_cast<QVBoxLayout *>(_grid->layout());
    // The old rows, and the stretch below them, have to leave the layout before new ones are
    // added, or the months would pile up.
    retireLayout(rows);
    _title->setText(_frame ? _frame->title : QString());
    // Without a frame the grid stays empty and the title blank.
    if (!_frame) return;
    for (const QStringList &week : _frame->rows) {
        auto *line = new QWidget(_grid);
        auto *cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(0);
        for (const QString &day : week) {
            PickerDay::Look look = PickerDay::Look::month;
            // The order sets the priority: a due day that is also today looks due, and today keeps
            // its ring even in a row where it lies outside the shown month.
            if (_due && day == *_due)
                look = PickerDay::Look::due;
            else if (day == _today)
                look = PickerDay::Look::today;
            else if (!_frame->inMonth(day))
                look = PickerDay::Look::outside;
            auto *b = new PickerDay(day, _frame->text.label(day), look, _palette, line);
            // The day is captured by copy, since the loop's reference points into a frame that the
            // next load replaces.
            connect(b, &QAbstractButton::clicked, this, [this, day] {
                if (_onPick) _onPick(day);
            });
            cells->addWidget(b, 1);
        }
        rows->addWidget(line);
    }
    rows->addStretch(1);
}

QCoro::Task<std::optional<PlannerDateChoice>> showPlannerDatePicker(QWidget *context, PlannerProvider &planner,
                                                                    TodoPalette palette, QString language,
                                                                    QString today, std::optional<QString> due) {
    // Read before the wait; the provider is not touched after it, so it may go away while the
    // sheet is open.
    const PlannerSettings settings = planner.settingsFor(language, days::localeFirstDay(language));
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("plannerDatePickerSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PlannerDatePicker(
        planner.calendar(), palette, settings, language, today, std::move(due),
        [sheet](const QString &day) { closeModal(sheet, day); }, sheet));
    const QVariant picked =
        co_await showTodoModal(context, palette, new TodoSheetFrame(palette, sheet, DeviceHelper::isTablet(context)));
    // Only a picked day arrives as a string; any other result, such as that of a dismissed sheet,
    // means no choice was made.
    if (picked.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return PlannerDateChoice{picked.toString()};
}

}  // namespace quillory

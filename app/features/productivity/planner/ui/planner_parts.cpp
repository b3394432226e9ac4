/*
 * Provides the planner's asynchronous day titles and its one-line task entry with label guessing.
 * A title first tries a synchronous peek at the calendar and only then starts a coroutine, whose
 * answer is dropped if the widget has died or moved to another key. The entry field keeps an
 * explicit label pick apart from a guess made from the typed text; every change runs through
 * _refresh, which redraws the ring, the send button and the hint from that state. Submitting
 * snapshots the text and label, clears the field, and may create a label before handing the task
 * to the host. Code after a suspension must not touch members without a liveness check.
 */
#include "features/productivity/planner/ui/planner_parts.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/ui/focus_label_picker.h"
#include "features/productivity/focus/ui/focus_style.h"
#include "features/productivity/planner/planner_calendar_client.h"
#include "features/productivity/todo/todo_actions.h"
#include "features/productivity/todo/ui/todo_editor_sheet.h"
#include "features/productivity/todo/ui/todo_style.h"
#include "l10n/app_localizations.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

// ---- Day texts --------------------------------------------------------------

namespace {

// Peek and load both build their request here, so they ask the calendar the same question. The
// year flag compares the first four characters of the keys: 2024-12-31 against 2025-01-02 sets it,
// two days of 2025 do not.
CalendarRequest longRequest(const QString &day, const QString &reference, const PlannerSettings &settings,
                            const QString &language) {
    CalendarRequest r;
    r.calendar = settings.calendar;
    r.locale = language;
    r.shift = settings.islamicShift;
    r.longOf = day;
    r.longYear = day.left(4) != reference.left(4);
    return r;
}

}  // namespace

// Takes its values by copy because the coroutine can outlive the caller's arguments. The calendar
// is still a reference and must last until the description arrives. Without a long title the raw
// day key is the result.
QCoro::Task<QString> plannerLongDay(PlannerCalendar &calendar, QString day, QString reference, PlannerSettings settings,
                                    QString language) {
    const CalendarText text = co_await calendar.describe(longRequest(day, reference, settings, language));
    co_return text.longTitle.value_or(day);
}

// Empty both when nothing is cached and when the cached text has no long title; in either case
// show() goes on to the load.
std::optional<QString> peekPlannerLongDay(const PlannerCalendar &calendar, const QString &day, const QString &reference,
                                          const PlannerSettings &settings, const QString &language) {
    const auto text = calendar.peek(longRequest(day, reference, settings, language));
    if (!text) return std::nullopt;
    return text->longTitle;
}

PlannerDayText::PlannerDayText(QFont font, QColor color, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
    // The ignored width lets a layout squeeze the label below its text's natural width; the text
    // is then elided to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Showing the key already on display does nothing, so repeated updates start no second load. For a
// new key a cached text appears at once; otherwise the label is blanked first, so the old day's
// text is not left standing while the new one loads.
void PlannerDayText::show(const QString &key, Peek peek, Load load) {
    if (key == _key) return;
    _key = key;
    const std::optional<QString> cached = peek ? peek() : std::nullopt;
    _set(cached.value_or(QString()));
    if (!cached && load) detach(_name(key, std::move(load)), this, "[Planner] day text");
}

// Keeps the load function in its own frame for the whole wait: a coroutine lambda reads its
// captures from the closure object, which therefore has to live until the load ends.
QCoro::Task<void> PlannerDayText::_name(QString key, Load load) {
    QPointer<PlannerDayText> self(this);
    const QString label = co_await load();
    // Answers can arrive out of order. If key A is still loading when B is shown, A's late text
    // must not replace B's.
    if (!self || self->_key != key) co_return;
    self->_set(label);
}

// The uncut text is kept aside because eliding loses characters; screen readers get it in full as
// well.
void PlannerDayText::_set(const QString &text) {
    _full = text;
    setText(fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, width())));
    setAccessibleName(_full);
}

// A zero minimum width keeps a long title from forcing its container wider, while the height still
// reserves one line.
QSize PlannerDayText::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void PlannerDayText::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    // Elides from the full text, not from the shown one, so a widened label regains the words it
    // had lost.
    setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
}

PlannerLongDayText::PlannerLongDayText(PlannerCalendar &calendar, QString day, QString reference,
                                       PlannerSettings settings, QString language, QFont font, QColor color,
                                       QWidget *parent)
    : PlannerDayText(std::move(font), std::move(color), parent) {
    setObjectName(QStringLiteral("plannerLongDayText"));
    // Every input that can change the title goes into the key; one left out would make show()
    // mistake a different title for the current one.
    const QString key =
        QStringList{
            QStringLiteral("long"), day, reference, settings.calendar, QString::number(settings.islamicShift), language}
            .join(QLatin1Char('|'));
    // The load may start or resume after the calendar is destroyed, so the closures hold a guarded
    // pointer. With the calendar gone, peek finds nothing and load gives the raw key.
    QPointer<PlannerCalendar> cal(&calendar);
    show(
        key, [=] { return cal ? peekPlannerLongDay(*cal, day, reference, settings, language) : std::nullopt; },
        [=]() -> QCoro::Task<QString> {
            if (!cal) co_return day;
            co_return co_await plannerLongDay(*cal, day, reference, settings, language);
        });
}

// ---- Quick add --------------------------------------------------------------

namespace {

// The label ring: a circle outlined in the label's colour.
class LabelRing : public QAbstractButton {
public:
    LabelRing(int size, QWidget *parent) : QAbstractButton(parent), _size(size) {
        // The extra 12 pixels widen the clickable area without enlarging the circle: a ring of 16
        // sits in a 28-pixel square.
        setFixedSize(size + 12, size + 12);
        setCursor(Qt::PointingHandCursor);
        // Clicking the ring must not pull the keyboard away from the text field by itself.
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
        // The 2-pixel pen straddles the ellipse's edge, so the box is inset by 1 on each side. For
        // size 16 in 28 pixels it starts at 7 and is 14 wide, and the stroke spans 6 to 22.
        const QRectF box((width() - _size) / 2.0 + 1, (height() - _size) / 2.0 + 1, _size - 2, _size - 2);
        p.drawEllipse(box);
    }

private:
    int _size;
    QColor _color;
    qreal _opacity = 1;
};

}  // namespace

// Builds the ring and send button without a parent and hands them to the field through its
// settings. The first _refresh comes last because it uses the field, ring, send button and hint
// together. _focus and _labelSuggestions are read out of _seams, so _seams has to be initialised
// before them.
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
    const AppLocalizations &l = todoTexts();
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

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(_field);
    column->addWidget(_hint);

    connect(_field, &TodoTextField::textChanged, this, [this] { _refresh(); });
    connect(_send, &QAbstractButton::clicked, this, [this] { detach(_submit(), this, "[Planner] quick add"); });
    connect(_ring, &QAbstractButton::clicked, this, [this] {
        // The picker opens on the earlier explicit pick, even if that was no label. Without a pick
        // it opens on the guessed label, provided the guess is an existing one; a guessed new name
        // has no id to preselect.
        std::optional<QString> current = _pickedId;
        if (!_picked) {
            const auto g = _guess(_field->text());
            current = g && g->label ? std::optional<QString>(g->label->labelUgid) : std::nullopt;
        }
        detach(_pickLabel(current), this, "[Planner] pick a label");
    });
    if (_labelSuggestions) {
        connect(_labelSuggestions, &LabelSuggestions::changed, this, [this] { _refresh(); });
        detach(_labelSuggestions->load(), _labelSuggestions, "[Planner] label suggestions");
    }
    if (_focus) connect(_focus, &FocusProvider::changed, this, [this] { _refresh(); });
    _field->editor()->installEventFilter(this);
    _refresh();
}

// Stops the filtering while this object is still whole, so events reaching the editor during
// teardown are not routed through a half-destroyed widget.
PlannerQuickAdd::~PlannerQuickAdd() {
    _field->editor()->removeEventFilter(this);
}

bool PlannerQuickAdd::_canFocus() const {
    return TodoActions::canFocus(_focus.data());
}

// Prefers the focus provider's current cache, so labels created meanwhile are seen; the list
// passed in by the host serves when focus is unavailable. The dereference relies on _canFocus()
// being false for a null provider.
QList<FocusLabel> PlannerQuickAdd::labels() const {
    if (_canFocus()) return _focus->labelCache().labels;
    return _seams.labels;
}

QList<LabelSuggestion> PlannerQuickAdd::_suggestions() const {
    return _labelSuggestions ? _labelSuggestions->suggestions() : QList<LabelSuggestion>{};
}

// An explicit pick turns guessing off, including a pick of no label, so typing cannot override the
// user's choice.
std::optional<planner_model::LabelGuess> PlannerQuickAdd::_guess(const QString &text) const {
    if (_picked) return std::nullopt;
    return planner_model::guessLabel(text, labels(), _suggestions());
}

QColor PlannerQuickAdd::ringColor() const {
    return _ringColor;
}

bool PlannerQuickAdd::ringGuessOnly() const {
    return _ringGuessOnly;
}

// Recomputes the whole visible state from the text, the pick and the label list, so it can be
// called after any change and in any order.
void PlannerQuickAdd::_refresh() {
    const QList<FocusLabel> all = labels();
    const QString text = _field->text();
    const auto guess = _guess(text);
    std::optional<FocusLabel> picked;
    // A picked id that is no longer in the list leaves nothing to show: guessing is off, so the
    // ring turns faint and the hint stays hidden.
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
    // A guessed name without a label previews the colour that _submit would ask for when creating
    // it.
    if (!color && guess && guess->name) color = parseFocusColor(nextFocusLabelColor(all));
    _ringColor = color.value_or(_seams.palette.faint());
    _ringGuessOnly = !_picked && guess.has_value();
    if (auto *ring = dynamic_cast<LabelRing *>(_ring)) ring->set(_ringColor, _ringGuessOnly ? 0.75 : 1.0);

    const bool typed = !text.trimmed().isEmpty();
    _send->setVisible(typed);
    const bool hint = typed && !shownName.isEmpty();
    _hint->setText(hint ? shownName + QStringLiteral(" · ") + todoTexts().plannerEnterToAdd() : QString());
    _hint->setVisible(hint);
}

// Runs without suspending unless a label has to be created. The field is emptied before that wait,
// so a second Enter meanwhile finds no text and cannot add the same task twice.
QCoro::Task<void> PlannerQuickAdd::_submit() {
    const QString title = _field->text().trimmed();
    if (title.isEmpty()) co_return;
    // Guess and pick are taken before the reset below, which would otherwise turn guessing back on
    // and lose the chosen id.
    const auto guess = _guess(title);
    const bool picked = _picked;
    std::optional<QString> labelUgid =
        picked ? _pickedId : (guess && guess->label ? std::optional<QString>(guess->label->labelUgid) : std::nullopt);
    _field->setText(QString());
    _picked = false;
    _pickedId.reset();
    _field->editor()->setFocus(Qt::OtherFocusReason);
    Haptics::selectionClick();
    _refresh();
    // The add and the day outlive the field: the sheet may close meanwhile.
    const PlannerQuickAddSeams::Add add = _seams.onAdd;
    const QString day = _day;
    // Reached only with a guessed new name: an explicit pick of no label yields no guess and so
    // creates nothing.
    if (!labelUgid && guess && guess->name && _canFocus()) {
        QPointer<FocusProvider> focus = _focus;
        const QString color = nextFocusLabelColor(focus->labelCache().labels);
        const auto created = co_await focus->createLabel(*guess->name, color);
        // If creation fails the id stays empty and the task is still added, just without a label.
        if (created) labelUgid = created->labelUgid;
    }
    if (add) add(day, title, labelUgid);
}

// The _picking flag blocks a second picker and also tells the event filter that the focus lost to
// the picker is no reason to close the field.
QCoro::Task<void> PlannerQuickAdd::_pickLabel(std::optional<QString> current) {
    if (!_canFocus() || _picking) co_return;
    QPointer<PlannerQuickAdd> self(this);
    _picking = true;
    std::optional<FocusLabelChoice> choice;
    if (_seams.pickLabel)
        choice = co_await _seams.pickLabel(this, current);
    else
        choice = co_await showFocusLabelPicker(this, current);
    // The field may be deleted while the picker is open, so this check has to come before any
    // member is used.
    if (!self) co_return;
    _picking = false;
    if (choice) {
        // Recorded apart from the id so that choosing no label counts as a decision. A dismissed
        // picker gives no choice and leaves the earlier pick as it was.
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
            // Escape is consumed when it has something to do here, so the first press clears typed
            // text and a later one on an empty field can reach the sheet. With a blur handler it
            // is taken even when the field is empty.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // An empty field with nothing to close lets the sheet take it.
                if (_field->text().isEmpty() && !_onBlur) return false;
                // Cleared before the handler runs, because the handler may remove this field.
                _field->setText(QString());
                if (_onBlur)
                    _onBlur();
                else
                    _field->editor()->clearFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Typed text keeps the field open when focus leaves; only a blank one is given up.
            if (!_picking && _onBlur && _field->text().trimmed().isEmpty()) {
                // Later: the host may delete this field.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Everything is tested again because the queued call runs later: focus may
                        // be back, text typed or a picker opened by then. Queued on this object,
                        // the call is dropped if the field is deleted first.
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
    auto *title = new PlannerLongDayText(seams.calendar, day, seams.today, seams.settings, seams.language,
                                         palette.font(15, QFont::Bold), palette.text(), body);
    column->addWidget(title);
    // Passing no blur handler keeps the field in place when it loses focus and lets Escape on an
    // empty field through to the sheet.
    auto *add = new PlannerQuickAdd(seams.quickAdd, day, todoTexts().todoAddTask(), true, {}, false, body);
    column->addWidget(add);
    co_await showTodoModal(context, palette, new TodoSheetFrame(palette, body, DeviceHelper::isTablet(context)));
}

}  // namespace quillory

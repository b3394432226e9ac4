/*
 * Builds the widgets of a saved reminder and of the card it is written in; none of them keeps
 * changes of its own. Clicks and typing go to the model's reminder tab as requests or as a changed
 * draft, and the widgets show new values when show(), sync() or refresh() is called with the state
 * that resulted. ReminderRow holds a copy of the reminder last shown, which its switch and both
 * its menus read when used. ReminderEditor holds no draft: each control changes a copy of the
 * model's draft through edit(), and refresh() fills every control from the model again.
 */
#include "panel/reminders/reminder_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/brand_time_field.h"
#include "panel/panel_model.h"
#include "panel/panel_support.h"
#include "utils/clock.h"

namespace quillory::runner {

using BrandFont::Weight;

// ---------------------------------------------------------------- switch

ReminderSwitch::ReminderSwitch(const QString &title, std::function<bool()> isOn, std::function<void(bool)> setOn,
                               QWidget *parent)
    : BrandSwitch(QString(), parent), _isOn(std::move(isOn)), _setOn(std::move(setOn)) {
    setFixedSize(32, 18);
    setTitle(title);
    // By the time clicked arrives, Qt has already flipped the button. The sync() afterwards puts
    // it back to what the getter says: if it says off and the setter only sends a request, a click
    // to on shows off again until a later sync() finds the getter changed.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        _setOn(checked);
        sync();
    });
    // Calls the getter during construction, so whatever it reads must exist before the switch is
    // made.
    sync();
}

// The title is never drawn in the row; it reaches the user as the tooltip and as the name read by
// assistive tools.
void ReminderSwitch::setTitle(const QString &title) {
    setAccessibleName(title);
    setToolTip(title);
}

// setChecked() does not emit clicked, so following the getter here never calls the setter and
// cannot loop.
void ReminderSwitch::sync() {
    const bool on = _isOn();
    if (isChecked() != on) setChecked(on);
}

// ---------------------------------------------------------------- menu

void ReminderMenuItems::fill(QMenu &menu, PanelModel &model, const MenuBarReminder &reminder) {
    // The handlers run later from the event loop, so they hold a guarded model pointer and their
    // own copy of the reminder. A reference to the row's reminder could by then point to another
    // reminder or to a deleted row.
    QPointer<PanelModel> m = &model;
    // Run once the menu has closed: deleting may remove the row that opened it.
    QObject::connect(
        menu.addAction(model.label(QStringLiteral("taEdit"))), &QAction::triggered, &model,
        [m, reminder] {
            if (m) m->reminderTab().edit(reminder);
        },
        Qt::QueuedConnection);
    menu.addSeparator();
    QAction *remove = menu.addAction(model.label(QStringLiteral("delete")));
    markDestructive(remove);
    QObject::connect(
        remove, &QAction::triggered, &model,
        [m, reminder] {
            if (m) m->reminderTab().deleteReminder(reminder);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- row

ReminderRow::ReminderRow(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::tile(), Brand::tileBorder(), 12, this);
    tile->setHoverable(true);
    outer->addWidget(tile);
    auto *row = new QHBoxLayout(tile);
    const bool rtl = model.rtl();
    // Qt does not mirror contents margins, so they are swapped by hand: the text side gets 12 and
    // the side with the More button gets 6, in both directions.
    row->setContentsMargins(rtl ? 6 : 12, 8, rtl ? 12 : 6, 8);
    row->setSpacing(8);
    _body = new QWidget(tile);
    _body->setCursor(Qt::PointingHandCursor);
    // Only the body is watched. The switch and the More button are its siblings in the tile, so
    // clicking them does not open the editor.
    _body->installEventFilter(this);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _text = new BrandLabel(13, Weight::medium, Brand::text(), _body);
    _text->setObjectName(QStringLiteral("reminder-text"));
    _text->setWordWrap(true);
    // Leading-aligned whatever the text's own script.
    _text->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    column->addWidget(_text);
    _summary = new BrandLabel(11, Weight::regular, Brand::dim(), _body);
    _summary->setObjectName(QStringLiteral("reminder-summary"));
    _summary->setEliding(true);
    // Without AlignAbsolute Qt would mirror left and right again in a right-to-left widget, and
    // the side chosen here would flip back.
    _summary->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    column->addWidget(_summary);
    row->addWidget(_body, 1);
    // Both functions read _reminder at the time of the call, so show() can put another reminder in
    // the row without rebuilding the switch.
    _switch = new ReminderSwitch(
        QString(), [this] { return _reminder.enabled; },
        [this](bool on) { _model.reminderTab().toggleReminder(_reminder, on); }, tile);
    _switch->setObjectName(QStringLiteral("reminder-switch"));
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    _more = new BrandMoreMenu(
        model.label(QStringLiteral("moreActions")), std::nullopt,
        [this](QMenu &menu) { ReminderMenuItems::fill(menu, _model, _reminder); }, tile);
    _more->setObjectName(QStringLiteral("reminder-more"));
    _more->onTracking = [this](bool on) { _model.setMenuTracking(on); };
    row->addWidget(_more, 0, Qt::AlignVCenter);
}

// Fills the row and can be called again at any time. _reminder must be set first, because the
// switch's sync() further down reads its enabled flag through the getter.
void ReminderRow::show(const MenuBarReminder &reminder) {
    _reminder = reminder;
    setObjectName(reminder.id);
    _text->setFullText(reminder.text);
    _text->setColour(reminder.enabled ? Brand::text() : Brand::dim());
    QFont f = _text->font();
    // Caps the wrapped text at two lines plus 2 pixels: with a line spacing of 16 the label is at
    // most 34 high.
    _text->setMaximumHeight(2 * QFontMetrics(f).lineSpacing() + 2);
    _summary->setFullText(_model.reminderTab().summary(reminder));
    _summary->setColour(reminder.enabled ? Brand::dim() : Brand::faint());
    _switch->setTitle(reminder.text);
    _switch->sync();
    _more->setSubject(_model.label(QStringLiteral("moreActions")), reminder.text);
}

// The menu is a child of the row and goes with it; otherwise the caller has to delete it, as
// contextMenuEvent() does.
QMenu *ReminderRow::makeContextMenu() {
    auto *menu = new BrandMenu(this);
    menu->setLayoutDirection(layoutDirection());
    ReminderMenuItems::fill(*menu, _model, _reminder);
    return menu;
}

// exec() runs its own event loop, in which a pushed list may remove this row and, with it, the
// menu. Both are therefore held by guarded pointers, and no member is touched after exec() unless
// the row still exists.
void ReminderRow::contextMenuEvent(QContextMenuEvent *event) {
    QPointer<QMenu> menu = makeContextMenu();
    _model.setMenuTracking(true);
    QPointer<ReminderRow> self = this;
    menu->exec(event->globalPos());
    if (self) _model.setMenuTracking(false);
    if (menu) menu->deleteLater();
}

// Opens the editor on release, not on press. The body keeps the mouse while the button is down, so
// the position is checked: on a body 200 wide, a release at x = 210 does nothing, which lets the
// user drag off to cancel.
bool ReminderRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _body && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && _body->rect().contains(mouse->position().toPoint())) {
            _model.reminderTab().edit(_reminder);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- chips

WeekdayChips::WeekdayChips(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("reminder-weekdays"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _days = model.reminderTab().weekdayOrder();
    // The chips get no text here; they stay blank until the first refresh(). Each handler keeps
    // its position, not a day, and looks the day up in _days on click, so it reports the day the
    // chip shows even after the order changes. In a week starting on Sunday, chip 0 reports 7.
    for (int i = 0; i < 7; ++i) {
        auto *chip = new BrandButton(BrandButton::Style::chip, Brand::blue(), this);
        chip->setChip(BrandChipLook::choice(false, Brand::blue()), 26, 8, 11.5);
        chip->setMinTextScale(0.6);
        // Ignoring the text's own width, together with the equal stretch, makes all seven chips
        // equally wide however long the day names are.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            if (onSelect) onSelect(_days[i]);
        });
        row->addWidget(chip, 1);
        _chips << chip;
    }
}

// Reads the order again, so a changed first weekday moves names, object names and highlight
// together. The highlight comes only from `selected`; a click by itself does not move it.
void WeekdayChips::refresh(int selected) {
    _days = _model.reminderTab().weekdayOrder();
    for (int i = 0; i < _chips.size(); ++i) {
        const int day = _days[i];
        BrandButton *chip = _chips[i];
        chip->setObjectName(QStringLiteral("weekday-%1").arg(day));
        chip->setText(_model.reminderTab().shortWeekday(day));
        chip->setChipLook(BrandChipLook::choice(day == selected, Brand::blue()));
        const QString name = _model.reminderTab().weekdayName(day);
        chip->setToolTip(name);
        chip->setAccessibleName(name);
    }
}

// ---------------------------------------------------------------- editor

int ReminderEditor::countOf(const QString &text) {
    // Converting to UCS-4 counts a character outside the basic plane once, though QString stores
    // it as two units: "a😀" with spaces around it counts as 2. A letter followed by a combining
    // accent still counts as 2.
    return int(panel::trimmedText(text).toUcs4().size());
}

ReminderEditor::ReminderEditor(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(kId);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::field(), Brand::alpha(Brand::blue(), 0.45), 12, this);
    outer->addWidget(tile);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    _fieldTile = new BrandTile(Brand::field(), Brand::tileBorder(), 10, tile);
    _fieldTile->setFixedHeight(32);
    auto *fieldRow = new QHBoxLayout(_fieldTile);
    fieldRow->setContentsMargins(10, 0, 10, 0);
    fieldRow->setSpacing(6);
    _field = brandPlainField(13, Weight::regular, _fieldTile);
    _field->setObjectName(QStringLiteral("reminder-editor-text"));
    _field->installEventFilter(this);
    // textEdited is emitted for the user's typing but not for setText(), so refresh() can fill the
    // field without writing back to the draft.
    connect(_field, &QLineEdit::textEdited, this,
            [this](const QString &t) { edit([&t](PanelReminderDraft &d) { d.text = t; }); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { _model.reminderTab().saveDraft(); });
    fieldRow->addWidget(_field, 1);
    _counter = new BrandLabel(10.5, Weight::medium, Brand::faint(), _fieldTile);
    _counter->setObjectName(QStringLiteral("reminder-editor-count"));
    _counter->setLexend(true);
    // Count, slash, limit: left to right in every language.
    _counter->setLayoutDirection(Qt::LeftToRight);
    _counter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fieldRow->addWidget(_counter);
    column->addWidget(_fieldTile);

    _freq = new BrandSegments(26, 12, tile);
    _freq->setObjectName(QStringLiteral("reminder-editor-freq"));
    // Changes the frequency alone; weekday and day stay in the draft, so going to monthly and back
    // keeps the chosen weekday.
    _freq->onSelect = [this](const QString &id) { edit([&id](PanelReminderDraft &d) { d.freq = id; }); };
    column->addWidget(_freq);

    _chips = new WeekdayChips(model, tile);
    _chips->onSelect = [this](int day) { edit([day](PanelReminderDraft &d) { d.weekday = day; }); };
    column->addWidget(_chips);

    _stepper = new QWidget(tile);
    _stepper->setObjectName(QStringLiteral("reminder-editor-day"));
    auto *stepper = new QHBoxLayout(_stepper);
    stepper->setContentsMargins(0, 0, 0, 0);
    stepper->setSpacing(6);
    _dayLabel = new BrandLabel(12.5, Weight::medium, Brand::text(), _stepper);
    stepper->addWidget(_dayLabel, 1);
    const auto stepButton = [this](const QString &face, int step) {
        auto *b = new BrandButton(BrandButton::Style::secondary, Brand::text(), _stepper);
        b->setText(face);
        b->setFixedWidth(34);
        connect(b, &QAbstractButton::clicked, this, [this, step] {
            // The first limit brings a day above 28 into reach before the step: from 31, minus
            // gives min(31, 29) - 1 = 28 and not 30. Plus would give 28 + 1 = 29, clamped to 28.
            edit([step](PanelReminderDraft &d) {
                // A pushed day above 28 stays until the stepper is used.
                d.day = std::clamp(std::min(d.day, step > 0 ? 28 : 29) + step, 1, 28);
            });
        });
        return b;
    };
    _down = stepButton(QStringLiteral("\u2212"), -1);
    _down->setObjectName(QStringLiteral("reminder-editor-day-down"));
    _up = stepButton(QStringLiteral("+"), 1);
    _up->setObjectName(QStringLiteral("reminder-editor-day-up"));
    stepper->addWidget(_down);
    stepper->addWidget(_up);
    column->addWidget(_stepper);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(new BrandSymbol(QStringLiteral("clock"), 12, Brand::dim(), tile));
    _time = new BrandTimeField(tile);
    _time->setObjectName(QStringLiteral("reminder-editor-time"));
    _time->onEdited = [this](QTime t) {
        edit([t](PanelReminderDraft &d) {
            d.hour = t.hour();
            d.minute = t.minute();
        });
    };
    bottom->addWidget(_time);
    bottom->addStretch(1);
    bottom->addSpacing(4);
    _cancel = new BrandButton(BrandButton::Style::secondary, Brand::dim(), tile);
    _cancel->setObjectName(QStringLiteral("reminder-editor-cancel"));
    connect(_cancel, &QAbstractButton::clicked, this, [this] { _model.reminderTab().closeDraft(); });
    bottom->addWidget(_cancel);
    _save = new BrandButton(BrandButton::Style::primary, Brand::blue(), tile);
    _save->setObjectName(QStringLiteral("reminder-editor-save"));
    connect(_save, &QAbstractButton::clicked, this, [this] { _model.reminderTab().saveDraft(); });
    bottom->addWidget(_save);
    column->addLayout(bottom);

    // The text takes the keyboard once the editor is on screen.
    QPointer<QLineEdit> field = _field;
    // The call cannot be taken back if the editor is deleted first, hence the guarded pointer to
    // the field.
    model.clock().callLater(0, [field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
    refresh();
}

// Changes a copy and hands it back whole, so the model's setter sees every change. Input that
// arrives when the draft is already closed is dropped and does not open a new one.
void ReminderEditor::edit(const std::function<void(PanelReminderDraft &)> &change) {
    std::optional<PanelReminderDraft> draft = _model.reminderTab().reminderDraft();
    if (!draft) return;
    change(*draft);
    _model.reminderTab().setReminderDraft(draft);
}

// Shows the model's draft in every control, including the hidden ones. With no draft it falls back
// to an empty text, weekday 1, day 1 and 09:00.
void ReminderEditor::refresh() {
    const auto &draft = _model.reminderTab().reminderDraft();
    const QString text = draft ? draft->text : QString();
    // setText() moves the cursor to the end and clears the undo history, so it is skipped when the
    // text already matches; otherwise typing in the middle of a word would throw the cursor out at
    // each refresh.
    if (_field->text() != text) _field->setText(text);
    _field->setPlaceholderText(_model.label(QStringLiteral("reminderHint")));
    applyBrandFieldAlignment(_field, _model.rtl());
    const int count = countOf(text);
    _counter->setFullText(QStringLiteral("%1/%2").arg(count).arg(kTextLimit));
    // The field itself does not stop at the limit. 100/100 keeps the faint colour; 101/100 turns
    // to the overdue colour.
    _counter->setColour(count > kTextLimit ? Brand::overdue() : Brand::faint());
    const QString freq = draft ? draft->freq : QString();
    _freq->setItems({{QStringLiteral("daily"), _model.label(QStringLiteral("daily")), {}, 0, std::nullopt},
                     {QStringLiteral("weekly"), _model.label(QStringLiteral("weekly")), {}, 0, std::nullopt},
                     {QStringLiteral("monthly"), _model.label(QStringLiteral("monthly")), {}, 0, std::nullopt}},
                    freq);
    _chips->setVisible(freq == QLatin1String("weekly"));
    _chips->refresh(draft ? draft->weekday : 1);
    _stepper->setVisible(freq == QLatin1String("monthly"));
    const int day = draft ? draft->day : 1;
    _dayLabel->setFullText(
        panel::filled(_model.label(QStringLiteral("dayOfMonth")), QStringLiteral("day"), QString::number(day)));
    // For a pushed day 31 minus is enabled and plus is not, so the first step leads down to 28.
    _down->setEnabled(day > 1);
    _up->setEnabled(day < 28);
    _time->setLang(_model.lang());
    _time->setTime(QTime(draft ? draft->hour : 9, draft ? draft->minute : 0));
    _time->setAccessibleName(_model.label(QStringLiteral("reminderTime")));
    _cancel->setText(_model.label(QStringLiteral("cancel")));
    _save->setText(_model.label(QStringLiteral("save")));
    _save->setEnabled(_model.reminderTab().draftTextValid());
    // Draws the same border as eventFilter(), which acts only when focus changes; a refresh
    // between such changes must read the focus itself.
    _fieldTile->setTile(Brand::field(), _field->hasFocus() ? Brand::alpha(Brand::blue(), 0.45) : Brand::tileBorder(),
                        10);
}

// Key presses arrive here when the focused child leaves them unaccepted. Return with a modifier
// held, and all other keys, go on to the base class.
void ReminderEditor::keyPressEvent(QKeyEvent *event) {
    // Save is the default button: Return anywhere in the editor presses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        _model.reminderTab().saveDraft();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only watches: the event is passed on, so the field still handles its own focus. The border
// follows the event type and does not ask the field for its focus state.
bool ReminderEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _fieldTile->setTile(Brand::field(),
                            event->type() == QEvent::FocusIn ? Brand::alpha(Brand::blue(), 0.45) : Brand::tileBorder(),
                            10);
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory::runner

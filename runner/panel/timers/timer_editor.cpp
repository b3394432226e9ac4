/*
 * Edits the timer draft that the model's timer tab holds, for a new timer as well as an existing
 * one. The card keeps no copy of the draft: an edit fetches it, changes one field and hands it
 * back with setTimerDraft, and refresh copies the tab's state into the widgets. Whether the draft
 * is valid, its length editable or a save in progress is also asked of the tab. Focus changes are
 * not part of the draft, so an event filter on the two text fields redraws their outlines
 * separately.
 */
#include "panel/timers/timer_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/panel_model.h"
#include "panel/panel_support.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {

// The field draws no frame or background because the BrandTile around it supplies both. The native
// macOS focus ring is turned off for the same reason: paintOutlines shows the focus on the tile.
QLineEdit *plainField(QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Brand::text());
    pal.setColor(QPalette::PlaceholderText, Brand::faint());
    pal.setColor(QPalette::Highlight, Brand::alpha(Brand::blue(), 0.45));
    pal.setColor(QPalette::HighlightedText, Brand::text());
    field->setPalette(pal);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    return field;
}

// QLineEdit::setText moves the caret to the end and drops the selection. Text just typed comes
// back from the draft unchanged, so the comparison keeps typing in the middle of a name
// undisturbed.
void setText(QLineEdit *field, const QString &text) {
    // Only a real change is written, so the caret and selection stay.
    if (field->text() != text) field->setText(text);
}

}  // namespace

// Creates the widgets for all cases at once; refresh then shows or hides those that depend on the
// draft. Handlers go to the timer tab and do not touch other widgets of the card.
TimerEditorCard::TimerEditorCard(PanelModel &model, QWidget *parent) : TimerEntry(parent), _model(model) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _tile = new BrandTile(Brand::tile(), Brand::alpha(Brand::blue(), 0.45), 12, this);
    outer->addWidget(_tile);
    auto *column = new QVBoxLayout(_tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    _title = new BrandLabel(12, Weight::semibold, Brand::dim(), _tile);
    header->addWidget(_title, 1);
    _kindName = new BrandLabel(11, Weight::medium, Brand::faint(), _tile);
    header->addWidget(_kindName);
    column->addLayout(header);

    _kinds = new BrandSegments(26, 11.5, _tile);
    _kinds->setObjectName(QStringLiteral("timer-editor-kinds"));
    _kinds->onSelect = [this](const QString &kind) { _model.timerTab().setTimerDraftKind(kind); };
    column->addWidget(_kinds);

    _nameTile = new BrandTile(Brand::field(), Brand::tileBorder(), 10, _tile);
    _nameTile->setFixedHeight(30);
    auto *nameRow = new QHBoxLayout(_nameTile);
    nameRow->setContentsMargins(10, 0, 10, 0);
    _name = plainField(_nameTile);
    _name->setObjectName(QStringLiteral("timer-editor-name"));
    // Brings the field's focus events to eventFilter, which recolours the tile around it.
    _name->installEventFilter(this);
    nameRow->addWidget(_name);
    // textEdited fires for the user's typing but not for setText, so refresh can write the field
    // without setting off another draft change. The auto makes a copy of the draft, which is
    // changed and then handed back whole; once the draft is closed there is nothing to change.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        auto draft = _model.timerTab().timerDraft();
        if (!draft) return;
        draft->name = text;
        _model.timerTab().setTimerDraft(draft);
    });
    connect(_name, &QLineEdit::returnPressed, this, &TimerEditorCard::submit);
    column->addWidget(_nameTile);

    _length = new QWidget(_tile);
    auto *length = new QVBoxLayout(_length);
    length->setContentsMargins(0, 0, 0, 0);
    length->setSpacing(6);
    auto *caption = new BrandLabel(11, Weight::semibold, Brand::dim(), _length);
    caption->setFullText(model.label(QStringLiteral("duration")));
    length->addWidget(caption);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    _chipRow = new QWidget(_length);
    auto *chipRow = new QHBoxLayout(_chipRow);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    chips->addWidget(_chipRow);
    _customTile = new BrandTile(Brand::field(), Brand::tileBorder(), 8, _length);
    _customTile->setFixedSize(48, 26);
    auto *customRow = new QHBoxLayout(_customTile);
    customRow->setContentsMargins(4, 0, 4, 0);
    _custom = plainField(_customTile);
    _custom->setObjectName(QStringLiteral("timer-editor-minutes"));
    _custom->setFont(BrandFont::lexend(12, Weight::semibold));
    applyBrandFieldAlignment(_custom, false, Qt::AlignHCenter);
    _custom->setToolTip(model.label(QStringLiteral("duration")));
    _custom->setAccessibleName(model.label(QStringLiteral("duration")));
    _custom->installEventFilter(this);
    customRow->addWidget(_custom);
    // The text is stored as typed, not as a number. Even invalid input stays in the draft, so it
    // can be shown in the warning colour while the user corrects it.
    connect(_custom, &QLineEdit::textEdited, this, [this](const QString &text) {
        auto draft = _model.timerTab().timerDraft();
        if (!draft) return;
        draft->customText = text;
        _model.timerTab().setTimerDraft(draft);
    });
    connect(_custom, &QLineEdit::returnPressed, this, &TimerEditorCard::submit);
    chips->addWidget(_customTile);
    auto *unit = new BrandLabel(11.5, Weight::medium, Brand::dim(), _length);
    unit->setFullText(model.label(QStringLiteral("minUnit")));
    chips->addWidget(unit);
    chips->addStretch(1);
    length->addLayout(chips);
    // The allowed range is written once here; refresh reveals it only while the minutes are
    // invalid.
    _range = new BrandLabel(11, Weight::medium, Brand::overdue(), _length);
    _range->setObjectName(QStringLiteral("timer-editor-range"));
    _range->setFullText(model.label(QStringLiteral("minutesRange")));
    length->addWidget(_range);
    column->addWidget(_length);

    _error = new BrandLabel(11, Weight::medium, Brand::overdue(), _tile);
    _error->setObjectName(QStringLiteral("timer-editor-error"));
    _error->setWordWrap(true);
    column->addWidget(_error);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addStretch(1);
    _cancel = new BrandButton(BrandButton::Style::secondary, Brand::dim(), _tile);
    _cancel->setText(model.label(QStringLiteral("cancel")));
    connect(_cancel, &QAbstractButton::clicked, this, [this] { _model.timerTab().closeTimerDraft(); });
    footer->addWidget(_cancel);
    _save = new BrandButton(BrandButton::Style::secondary, Brand::text(), _tile);
    _save->setObjectName(QStringLiteral("timer-editor-save"));
    _save->setText(model.label(QStringLiteral("save")));
    // The flag is what separates the two buttons: false here saves the timer, true on the button
    // below saves and starts it.
    connect(_save, &QAbstractButton::clicked, this, [this] { _model.timerTab().saveTimerDraft(false); });
    footer->addWidget(_save);
    _start = new BrandButton(BrandButton::Style::primary, Brand::blue(), _tile);
    _start->setObjectName(QStringLiteral("timer-editor-start"));
    _start->setText(model.label(QStringLiteral("start")));
    _start->setSymbol(QStringLiteral("play.fill"), 9);
    connect(_start, &QAbstractButton::clicked, this, [this] { _model.timerTab().saveTimerDraft(true); });
    footer->addWidget(_start);
    column->addLayout(footer);

    // The field exists once this turn is over: focus it on the next one.
    QPointer<QLineEdit> name = _name;
    // With this as context the call is dropped if the card is destroyed first, and a field that is
    // hidden by then is not focused.
    QTimer::singleShot(0, this, [name] {
        if (name && name->isVisible()) name->setFocus(Qt::OtherFocusReason);
    });
}

// Keeps _chips and _presets parallel, so that chip i stands for preset i in refresh. The old chips
// are deleted at once, not after the current event. A chip's own click does not lead to that: it
// changes the minutes and the custom text but not the kind, which is what refresh asks the presets
// for.
void TimerEditorCard::rebuildChips(const QList<int> &presets) {
    if (presets == _presets) return;
    _presets = presets;
    qDeleteAll(_chips);
    _chips.clear();
    for (const int minutes : presets) {
        auto *chip = new BrandButton(BrandButton::Style::chip, Brand::blue(), _chipRow);
        chip->setChip(BrandChipLook::choice(false, Brand::blue()), 26, 8, 12);
        chip->setLexend(true);
        chip->setText(QString::number(minutes));
        chip->setMinimumWidth(20);
        chip->setCheckable(true);
        const QString spoken =
            panel::filled(_model.label(QStringLiteral("minutes")), QStringLiteral("minutes"), QString::number(minutes));
        chip->setToolTip(spoken);
        chip->setAccessibleName(spoken);
        connect(chip, &QAbstractButton::clicked, this, [this, minutes] {
            auto draft = _model.timerTab().timerDraft();
            if (!draft) return;
            draft->minutes = minutes;
            // Custom text takes precedence over a preset, so it has to be emptied for the clicked
            // chip to count as selected.
            draft->customText.clear();
            _model.timerTab().setTimerDraft(draft);
        });
        _chipRow->layout()->addWidget(chip);
        _chips << chip;
    }
}

// Does nothing without a draft, leaving the widgets as they were. A draft without an id is a new
// timer: it gets the kind selector and the start button, while an existing one shows its kind as
// plain text and can only be saved.
void TimerEditorCard::refresh() {
    PanelTimers &tab = _model.timerTab();
    const std::optional<PanelTimerDraft> &draft = tab.timerDraft();
    if (!draft) return;
    const bool isNew = !draft->id;
    _title->setFullText(_model.label(isNew ? QStringLiteral("newTimer") : QStringLiteral("editTimer")));
    _kindName->setVisible(!isNew);
    // A kind other than the first two is labelled as a stopwatch, so the label lookup is limited
    // to three known keys.
    const QString kind = draft->kind == QLatin1String("pomodoro")    ? QStringLiteral("pomodoro")
                         : draft->kind == QLatin1String("countdown") ? QStringLiteral("countdown")
                                                                     : QStringLiteral("stopwatch");
    _kindName->setFullText(_model.label(kind));
    _kinds->setVisible(isNew);
    if (isNew) {
        QList<BrandSegmentItem> items;
        for (const char *k : {"pomodoro", "countdown", "stopwatch"}) {
            // The same string serves as the segment's id, which onSelect passes back as the
            // draft's kind, and as the key of its label.
            const QString id = QString::fromLatin1(k);
            items << BrandSegmentItem{id, _model.label(id), QString(), 0, std::nullopt};
        }
        _kinds->setItems(items, draft->kind);
    }
    _name->setPlaceholderText(_model.label(QStringLiteral("timerName")));
    _name->setFont(brandFont(this, 13, Weight::semibold));
    applyBrandFieldAlignment(_name, _model.rtl());
    setText(_name, draft->name);

    const bool editable = tab.timerDraftLengthEditable();
    _length->setVisible(editable);
    const bool invalid = tab.timerDraftMinutesInvalid();
    const bool customInUse = !panel::blankText(draft->customText);
    // When the length cannot be edited the whole block is hidden, so its chips, field and range
    // text are left as they are until it is shown again.
    if (editable) {
        rebuildChips(PanelTimers::presets(draft->kind));
        for (int i = 0; i < _chips.size(); ++i) {
            // At most the chip matching the draft's minutes is selected, and none while custom
            // text is in use. With minutes at 25 and blank text, a 25 chip is selected; typing 40
            // clears it although the minutes still say 25.
            const bool selected = !customInUse && draft->minutes == _presets[i];
            _chips[i]->setChipLook(BrandChipLook::choice(selected, Brand::blue()));
            // A click toggles a checkable button by itself, so the checked state is set again from
            // the draft.
            _chips[i]->setChecked(selected);
        }
        setText(_custom, draft->customText);
        QPalette pal = _custom->palette();
        pal.setColor(QPalette::Text, invalid ? Brand::overdue() : Brand::text());
        _custom->setPalette(pal);
        _range->setVisible(invalid);
    }
    const std::optional<QString> &error = tab.timerError();
    _error->setVisible(error.has_value());
    // Writes an empty text when there is no error, so the hidden label does not hold on to an old
    // message.
    _error->setFullText(error.value_or(QString()));

    _save->setTint(isNew ? Brand::text() : QColor(Qt::white));
    _start->setVisible(isNew);
    // Saving in progress disables both buttons as well, so a second click cannot send the same
    // draft again.
    const bool enabled = tab.timerDraftValid() && !tab.savingTimerDraft();
    _save->setEnabled(enabled);
    _start->setEnabled(enabled);
    paintOutlines();
}

// Called from refresh and on focus changes, so it reads draft and focus afresh and copes with
// there being no draft. For the minutes the warning colour comes first, then blue for custom text
// or focus, then the neutral border: an invalid entry stays marked even while it is being edited.
void TimerEditorCard::paintOutlines() {
    const auto &draft = _model.timerTab().timerDraft();
    _nameTile->setTile(Brand::field(), _name->hasFocus() ? Brand::alpha(Brand::blue(), 0.45) : Brand::tileBorder(), 10);
    const bool invalid = _model.timerTab().timerDraftMinutesInvalid();
    const bool inUse = draft && !panel::blankText(draft->customText);
    const QColor outline = invalid                        ? Brand::alpha(Brand::overdue(), 0.7)
                           : inUse || _custom->hasFocus() ? Brand::alpha(Brand::blue(), 0.6)
                                                          : Brand::tileBorder();
    _customTile->setTile(Brand::field(), outline, 8);
}

// Return in either field acts like the main button on show. A new draft has no id, so the flag is
// true and the timer is saved and started; an existing one gives false and is just saved, as the
// start button is hidden then.
void TimerEditorCard::submit() {
    const auto &draft = _model.timerTab().timerDraft();
    _model.timerTab().saveTimerDraft(!draft || !draft->id);
}

// Qt moves the focus before it sends these events, so hasFocus already gives the new answer in
// paintOutlines. The event is only observed: the base class decides the result, and the fields
// still receive their focus events.
bool TimerEditorCard::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == _name || watched == _custom) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        paintOutlines();
    return TimerEntry::eventFilter(watched, event);
}

}  // namespace quillory::runner

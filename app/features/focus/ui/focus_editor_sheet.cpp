/*
 * Builds the sheet that creates or edits a focus timer, its segment and minute widgets, and a
 * plain confirm dialog. In the editor, the pickers write their choices to members, and _refresh
 * redraws the widgets that depend on them, while the name and minute texts are read only on
 * saving. save validates the fields of the current kind, turns minutes into seconds, hands the
 * timer to the provider and closes the sheet with a result. showFocusEditor awaits that result and
 * maps a dismissed sheet to none. While a save is pending, _busy blocks a second one and disables
 * the save and delete buttons.
 */
#include "features/focus/ui/focus_editor_sheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "config/app_fonts.h"
#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_swatch.h"
#include "features/focus/ui/minimal/minimal_view_setting.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "l10n/texts/focus_texts.h"
#include "services/text.service.h"
#include "ui/field_side.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace editor_sheet {

// Marks the delete button, the range errors and, unless the caller gives another colour, the
// action of the confirm dialog.
const QColor kRed(0xEF, 0x44, 0x44);

QLabel *caption(const QString &text, const FocusPalette &palette, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(quillory::font(13, QFont::DemiBold, palette.font));
    label->setStyleSheet(QStringLiteral("color:%1;padding-top:10px;").arg(Theme::css(palette.dim())));
    return label;
}

QString fieldCss(const FocusPalette &palette) {
    return QStringLiteral(
               "QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:8px 10px;"
               "font-size:15px;}QLineEdit:focus{border:1px solid %4;}")
        .arg(Theme::css(palette.field()), Theme::css(palette.text()), Theme::css(palette.tileBorder()),
             Theme::css(palette.brand()));
}

}  // namespace editor_sheet

// Rounds to the nearest minute and then lifts the result to min. 1500 s gives 25 and 90 s gives 2;
// 20 s gives 0 with min 0 but 1 with min 1. The text can therefore differ from the stored length,
// which _seconds makes up for on saving.
QString focusMinutesText(qint64 seconds, int min) {
    const qint64 minutes = std::max<qint64>(min, std::llround(double(seconds) / 60.0));
    return QString::number(minutes);
}

// ---- Segments ---------------------------------------------------------------------

FocusSegments::FocusSegments(const FocusPalette &palette, QList<std::pair<QVariant, QString>> items, QVariant selected,
                             std::function<void(QVariant)> onChanged, QWidget *parent)
    : QWidget(parent),
      _palette(palette),
      _items(std::move(items)),
      _selected(std::move(selected)),
      _onChanged(std::move(onChanged)) {
    // The style sheet below selects by this object name, so the background applies to the
    // container and not to the buttons inside it.
    setObjectName(QStringLiteral("focusSegments"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#focusSegments{background:%1;border-radius:14px;}").arg(Theme::css(palette.field())));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (int i = 0; i < _items.size(); ++i) {
        auto *b = new QPushButton(_items[i].second, this);
        b->setObjectName(QStringLiteral("focusSegment%1").arg(i));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setAccessibleName(_items[i].second);
        // An ignored width hint together with the equal stretch of 1 gives all segments the same
        // width, however long their texts are.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumHeight(36);
        // Copied per button, because the click handler runs long after the loop variable is gone.
        const QVariant value = _items[i].first;
        connect(b, &QPushButton::clicked, this, [this, value] {
            // A click on a checkable button has already toggled it, so pressing the selected
            // segment would switch it off. Restyling checks it again, and the callback is not
            // called as nothing changed.
            if (value == _selected) {
                _restyle();
                return;
            }
            Haptics::selectionClick();
            // The selection is stored and drawn before the callback, so a handler that calls
            // setSelected with the same value, as the editor's setKind does, finds a consistent
            // state.
            _selected = value;
            _restyle();
            if (_onChanged) _onChanged(value);
        });
        row->addWidget(b, 1);
        _buttons << b;
    }
    _restyle();
}

// Does not call _onChanged, which lets the owner set the value from inside that callback without a
// loop.
void FocusSegments::setSelected(const QVariant &value) {
    _selected = value;
    _restyle();
}

// Null for an index outside the row, negative ones included.
QAbstractButton *FocusSegments::segment(int index) const {
    return index >= 0 && index < _buttons.size() ? _buttons[index] : nullptr;
}

// Derives all looks from _selected, by comparing it with the item at the same index as the button;
// _items and _buttons must keep the same order. A value found in no item leaves every segment
// unchecked.
void FocusSegments::_restyle() {
    for (int i = 0; i < _buttons.size(); ++i) {
        const bool on = _items[i].first == _selected;
        _buttons[i]->setChecked(on);
        _buttons[i]->setFont(quillory::font(14, on ? QFont::Bold : QFont::Medium, _palette.font));
        _buttons[i]->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:10px;"
                                                  "padding:6px 4px;}")
                                       .arg(Theme::css(on ? _palette.text() : _palette.dim()),
                                            on ? Theme::css(focusAlpha(_palette.brand(), 0.22)) : "transparent"));
    }
}

// ---- Minute field -----------------------------------------------------------------

FocusMinuteField::FocusMinuteField(const QString &captionText, const FocusPalette &palette, int min, int max,
                                   const QString &text, QWidget *parent)
    : QWidget(parent), _min(min), _max(max) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *head = editor_sheet::caption(captionText, palette, this);
    head->setWordWrap(true);
    // Two lines of text plus 12 px, which covers the 10 px top padding that caption sets in its
    // style sheet. Without that share the second line would be clipped.
    head->setMaximumHeight(QFontMetrics(head->font()).lineSpacing() * 2 + 12);
    column->addWidget(head);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("focusMinuteBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#focusMinuteBox{background:%1;border:1px solid %2;border-radius:12px;}")
                           .arg(Theme::css(palette.field()), Theme::css(palette.tileBorder())));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 10, 2);
    _input = new QLineEdit(text, box);
    _input->setObjectName(QStringLiteral("focusMinuteInput"));
    _input->setAlignment(Qt::AlignCenter);
    // Four digits are enough for the largest limit used here, 1440.
    _input->setMaxLength(4);
    // Accepts Latin, Persian and Arabic digits and also an empty field. It limits only the
    // characters; whether the number lies within the range is decided in validate.
    _input->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9۰-۹٠-٩]{0,4}")), _input));
    _input->setFont(quillory::font(17, QFont::DemiBold, palette.font));
    // Keeps the digits in left-to-right order in a right-to-left layout too.
    _input->setLayoutDirection(Qt::LeftToRight);
    _input->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;padding:6px 0;}")
                              .arg(Theme::css(palette.text())));
    row->addWidget(_input, 1);
    auto *unit = new QLabel(focusTexts().focusMinUnit(), box);
    unit->setFont(quillory::font(13, QFont::Normal, palette.font));
    unit->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.dim())));
    row->addWidget(unit);
    column->addWidget(box);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("focusMinuteError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setFont(quillory::font(12, QFont::Normal, palette.font));
    _error->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(editor_sheet::kRed)));
    _error->setMaximumHeight(QFontMetrics(_error->font()).lineSpacing() * 3 + 2);
    // Takes no space in the layout until validate finds the text out of range.
    _error->hide();
    column->addWidget(_error);
}

QString FocusMinuteField::text() const {
    return _input->text();
}

// Parses the text against the field's own limits and shows or hides the error line to match, so a
// corrected field loses its message on the next call. It runs when saving, not while typing. With
// limits 1 and 1440, 0 is refused, while a break field with limits 0 and 120 takes it.
bool FocusMinuteField::validate() {
    const bool ok = parseFocusMinutes(_input->text(), _max, _min).has_value();
    _error->setText(ok ? QString() : focusTexts().focusRangeError(_min, _max));
    _error->setVisible(!ok);
    return ok;
}

// Empty when the message is not visible. Since isVisible also depends on the parents, a field
// within a hidden part reports no error.
QString FocusMinuteField::error() const {
    return _error->isVisible() ? _error->text() : QString();
}

// ---- Editor ------------------------------------------------------------------------

const QStringList &FocusEditor::emojis() {
    // Built once and shared. A tile is highlighted when its text equals the timer's emoji; one
    // that is not in this list highlights no tile but stays in _emoji and is saved unchanged. The
    // position in the list gives the tile its object name and its place in the grid.
    static const QStringList list = {
        QStringLiteral("🍅"),    QStringLiteral("🐝"),    QStringLiteral("🦥"),   QStringLiteral("🐢"),
        QStringLiteral("🥕"), QStringLiteral("🦉"), QStringLiteral("🍜"),      QStringLiteral("🦔"),
        QStringLiteral("🐰"),    QStringLiteral("🐱"),    QStringLiteral("🥭"),   QStringLiteral("📚"),
        QStringLiteral("🧠"), QStringLiteral("💻"),    QStringLiteral("✍️"), QStringLiteral("🎨"),
        QStringLiteral("🎧"),    QStringLiteral("🏃"),    QStringLiteral("🧘"),   QStringLiteral("☕"),
        QStringLiteral("🌱"),    QStringLiteral("🚀"),    QStringLiteral("⭐"),      QStringLiteral("🔥")};
    return list;
}

const QStringList &FocusEditor::swatches() {
    // The strings are stored as the timer's colour and compared as text, so a stored colour
    // written in another way selects no swatch, though it is kept on saving.
    static const QStringList list = {QStringLiteral("#FF6B57"), QStringLiteral("#FF9F43"), QStringLiteral("#FBBF24"),
                                     QStringLiteral("#34D399"), QStringLiteral("#2DD4BF"), QStringLiteral("#60A5FA"),
                                     QStringLiteral("#A78BFA"), QStringLiteral("#F472B6")};
    return list;
}

// An empty timer means a new one. Members are filled first because the widgets below start from
// them, and _refresh comes last because it touches widgets from every part of the sheet.
FocusEditor::FocusEditor(FocusProvider &focus, std::optional<FocusTimer> timer, const FocusPalette &palette,
                         QString initialName, std::function<void(const FocusTimer &)> onCreated, QWidget *parent)
    : QWidget(parent), _focus(focus), _timer(std::move(timer)), _palette(palette), _onCreated(std::move(onCreated)) {
    setObjectName(QStringLiteral("focusEditor"));
    const FocusTexts &l = focusTexts();
    QStringList names;
    for (const FocusTimer &t : focus.timers()) names << t.name;
    // One suggestion serves the whole life of the editor: its name is the placeholder and also
    // what save uses for an empty name, so the user gets the name that was shown. Its emoji is
    // preselected only for a new timer.
    _fun = pickFocusFunName(l, names);
    if (_timer) {
        _kind = _timer->kind;
        _emoji = _timer->emoji;
        _color = _timer->color;
        _rounds = int(_timer->roundsBeforeLongBreak);
        _autoBreaks = _timer->autoStartBreaks;
        _autoFocus = _timer->autoStartFocus;
        // Unset means that the timer has no view of its own; the picker then gets the store's view
        // as the default.
        _view = _timer->hasOwnMinimalView() ? _timer->minimalView : std::nullopt;
    } else {
        _emoji = _fun.emoji;
    }
    // The stored length is used only if the timer already has the kind of that field. Editing a
    // 10-minute countdown thus offers 25 minutes under pomodoro and not 10. These texts are kept
    // so that _seconds can tell an untouched field from an edited one.
    _focusInit = focusMinutesText(_timer && _timer->kind == FocusKind::pomodoro ? _timer->focusSeconds : 1500, 1);
    _countdownInit = focusMinutesText(_timer && _timer->kind == FocusKind::countdown ? _timer->focusSeconds : 600, 1);
    _shortInit = focusMinutesText(_timer ? _timer->shortBreakSeconds : 300, 0);
    _longInit = focusMinutesText(_timer ? _timer->longBreakSeconds : 900, 0);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 8, 18, 14);
    outer->setSpacing(6);
    outer->addWidget(new FocusSheetTitle(_timer ? l.focusEditTimer() : l.focusNewTimer(), palette, this));

    auto *body = new QWidget;
    auto *scroll = focusSheetScroll(QStringLiteral("focusEditorBody"), body, QStringLiteral("focusEditorInner"), this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(6);

    _kinds = new FocusSegments(
        palette,
        {{int(FocusKind::pomodoro), l.focusKindPomodoro()},
         {int(FocusKind::stopwatch), l.focusKindStopwatch()},
         {int(FocusKind::countdown), l.focusKindCountdown()}},
        int(_kind), [this](QVariant v) { setKind(FocusKind(v.toInt())); }, body);
    column->addWidget(_kinds);

    column->addWidget(editor_sheet::caption(l.commonName(), palette, body));
    _name = new QLineEdit(body);
    FieldSide::follow(_name);
    _name->setObjectName(QStringLiteral("focusEditorName"));
    _name->setMaxLength(120);
    _name->setPlaceholderText(_fun.name);
    _name->setText(_timer ? _timer->name : initialName);
    _name->setFont(quillory::font(15, QFont::Normal, palette.font));
    _name->setStyleSheet(editor_sheet::fieldCss(palette));
    // Lays the field out by the direction of the typed text; while it is empty, the editor's own
    // direction applies. It is called once by hand since the initial text was set before the
    // signal was connected.
    const auto direct = [this] {
        const QString t = _name->text().trimmed();
        _name->setLayoutDirection(t.isEmpty() ? layoutDirection() : TextService::getTextDirection(t));
    };
    direct();
    connect(_name, &QLineEdit::textChanged, this, direct);
    connect(_name, &QLineEdit::returnPressed, this, [this] { detach(save(), this, "Focus editor: save"); });
    column->addWidget(_name);

    column->addWidget(editor_sheet::caption(l.focusEmojiLabel(), palette, body));
    auto *grid = new QWidget(body);
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(6);
    for (int i = 0; i < emojis().size(); ++i) {
        auto *tile = new QToolButton(grid);
        tile->setObjectName(QStringLiteral("focus-emoji-%1").arg(i));
        tile->setText(emojis()[i]);
        tile->setAccessibleName(emojis()[i]);
        tile->setCheckable(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFixedSize(42, 42);
        tile->setFont(emojiFont(22));
        const QString e = emojis()[i];
        connect(tile, &QToolButton::clicked, this, [this, e] { pickEmoji(e); });
        // Eight tiles per row: index 10 lands in row 1, column 2, and the 24 emojis fill three
        // rows.
        gridLayout->addWidget(tile, i / 8, i % 8);
        _emojiTiles << tile;
    }
    column->addWidget(grid);

    column->addWidget(editor_sheet::caption(l.focusColorLabel(), palette, body));
    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(10);
    for (const QString &hex : swatches()) {
        auto *s = new FocusSwatchButton(hex, palette.roles().swatchRing, true, body);
        // Drops the # from the name: #FF6B57 becomes focus-color-FF6B57.
        s->setObjectName(QStringLiteral("focus-color-") + hex.mid(1));
        connect(s, &QAbstractButton::clicked, this, [this, hex] { pickColor(hex); });
        swatchRow->addWidget(s);
        _swatchTiles << s;
    }
    swatchRow->addStretch(1);
    column->addLayout(swatchRow);

    // Pomodoro: lengths, rounds, switches and the minimal view.
    _pomodoroPart = new QWidget(body);
    auto *pc = new QVBoxLayout(_pomodoroPart);
    pc->setContentsMargins(0, 6, 0, 0);
    pc->setSpacing(8);
    auto *lengths = new QHBoxLayout;
    lengths->setSpacing(10);
    // Limits are in minutes: up to a day of focus, and breaks from 0 to 120. save passes the same
    // limits to _seconds, so both places must change together.
    _focusMin = new FocusMinuteField(l.focusPhaseFocus(), palette, 1, 1440, _focusInit, _pomodoroPart);
    _focusMin->setObjectName(QStringLiteral("focus-min"));
    _shortMin = new FocusMinuteField(l.focusPhaseShortBreak(), palette, 0, 120, _shortInit, _pomodoroPart);
    _shortMin->setObjectName(QStringLiteral("short-min"));
    _longMin = new FocusMinuteField(l.focusPhaseLongBreak(), palette, 0, 120, _longInit, _pomodoroPart);
    _longMin->setObjectName(QStringLiteral("long-min"));
    for (FocusMinuteField *f : {_focusMin, _shortMin, _longMin}) {
        lengths->addWidget(f, 1, Qt::AlignTop);
        connect(f->input(), &QLineEdit::returnPressed, this, [this] { detach(save(), this, "Focus editor: save"); });
    }
    pc->addLayout(lengths);

    auto *stepper = new QHBoxLayout;
    auto *roundsLabel = new QLabel(l.focusRoundsLabel(), _pomodoroPart);
    roundsLabel->setFont(quillory::font(15, QFont::Normal, palette.font));
    roundsLabel->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    stepper->addWidget(roundsLabel, 1);
    // The outer lambda may capture by reference as it is used only within the constructor. The
    // click handler inside captures by value, because it runs after the constructor's locals are
    // gone.
    const auto stepButton = [&](const QString &glyph, const char *id, int delta) {
        auto *b = new QPushButton(glyph, _pomodoroPart);
        b->setObjectName(QString::fromLatin1(id));
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(34, 34);
        b->setFont(quillory::font(18, QFont::Bold, palette.font));
        connect(b, &QAbstractButton::clicked, this, [this, delta] { stepRounds(delta); });
        return b;
    };
    _minus = stepButton(QStringLiteral("−"), "focus-rounds-minus", -1);
    _plus = stepButton(QStringLiteral("+"), "focus-rounds-plus", 1);
    _roundsValue = new QLabel(_pomodoroPart);
    _roundsValue->setObjectName(QStringLiteral("focusRoundsValue"));
    _roundsValue->setAlignment(Qt::AlignCenter);
    _roundsValue->setMinimumWidth(32);
    _roundsValue->setFont(quillory::font(16, QFont::Bold, palette.font));
    _roundsValue->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    stepper->addWidget(_minus);
    stepper->addWidget(_roundsValue);
    stepper->addWidget(_plus);
    pc->addLayout(stepper);

    // The pointer passed as into must point to a member of the editor: the handler writes through
    // it on each toggle, and the connection ends with the editor.
    const auto switchRow = [&](const QString &text, bool value, const char *id, bool *into) {
        auto *box = new QCheckBox(text, _pomodoroPart);
        box->setObjectName(QString::fromLatin1(id));
        box->setChecked(value);
        // The direction is set against the palette's on purpose: in a left-to-right language the
        // indicator moves to the right end of the row, and in a right-to-left one to the left end.
        box->setLayoutDirection(palette.rtl ? Qt::LeftToRight : Qt::RightToLeft);
        box->setFont(quillory::font(15, QFont::Normal, palette.font));
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(
            QStringLiteral("QCheckBox{color:%1;spacing:12px;padding:4px 0;}"
                           "QCheckBox::indicator{width:38px;height:20px;border-radius:10px;background:%2;}"
                           "QCheckBox::indicator:checked{background:%3;}")
                .arg(Theme::css(palette.text()), Theme::css(palette.track()), Theme::css(palette.brand())));
        connect(box, &QCheckBox::toggled, this, [into](bool on) {
            Haptics::selectionClick();
            *into = on;
        });
        pc->addWidget(box);
    };
    switchRow(l.focusAutoStartBreaks(), _autoBreaks, "focus-auto-breaks", &_autoBreaks);
    switchRow(l.focusAutoStartFocus(), _autoFocus, "focus-auto-focus", &_autoFocus);

    pc->addWidget(editor_sheet::caption(l.settingsMinimalView(), palette, _pomodoroPart));
    // The picker writes its choice straight to _view, as a name or as unset for the default. No
    // refresh follows because _refresh draws nothing from _view.
    auto *picker = new FocusMinimalViewPicker(
        tryParseFocusMinimalView(_view),
        [this](std::optional<FocusMinimalView> v) {
            _view = v ? std::optional<QString>(focusMinimalViewName(*v)) : std::nullopt;
        },
        MinimalViewPickerLook{palette.paper, palette.brand(), palette.text(), palette.dim(), palette.font}, true,
        FocusMinimalViewStore::instance().view(), _pomodoroPart);
    // With the picker as context object, the connection to the shared store ends when the picker
    // is destroyed.
    connect(&FocusMinimalViewStore::instance(), &FocusMinimalViewStore::viewChanged, picker,
            [picker](FocusMinimalView view) { picker->setDefaultView(view); });
    pc->addWidget(picker);
    column->addWidget(_pomodoroPart);

    _countdownPart = new QWidget(body);
    auto *cc = new QHBoxLayout(_countdownPart);
    cc->setContentsMargins(0, 6, 0, 0);
    _countdownMin = new FocusMinuteField(l.focusDurationLabel(), palette, 1, 1440, _countdownInit, _countdownPart);
    _countdownMin->setObjectName(QStringLiteral("countdown-min"));
    connect(_countdownMin->input(), &QLineEdit::returnPressed, this,
            [this] { detach(save(), this, "Focus editor: save"); });
    cc->addWidget(_countdownMin, 1);
    cc->addStretch(2);
    column->addWidget(_countdownPart);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // _refresh needs both pointers to fit the sheet's height to the visible fields.
    _scroll = scroll;
    _body = body;

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 8, 0, 0);
    // A new timer has nothing to delete, so _delete is used behind a null test in _refresh.
    if (_timer) {
        _delete = new QPushButton(QStringLiteral("🗑  ") + l.commonDelete(), this);
        _delete->setObjectName(QStringLiteral("focus-editor-delete"));
        _delete->setCursor(Qt::PointingHandCursor);
        _delete->setFlat(true);
        _delete->setFont(quillory::font(15, QFont::DemiBold, palette.font));
        _delete->setStyleSheet(
            QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:10px 8px;}"
                           "QPushButton:disabled{color:%2;}")
                .arg(Theme::css(editor_sheet::kRed), Theme::css(focusAlpha(editor_sheet::kRed, 0.4))));
        connect(_delete, &QPushButton::clicked, this, [this] { requestDelete(); });
        footer->addWidget(_delete);
    }
    footer->addStretch(1);
    _save = new QPushButton(l.commonSave(), this);
    _save->setObjectName(QStringLiteral("focus-editor-save"));
    _save->setCursor(Qt::PointingHandCursor);
    _save->setFont(quillory::font(15, QFont::Bold, palette.font));
    _save->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:14px;"
                                        "padding:11px 28px;}QPushButton:disabled{background:%2;}")
                             .arg(Theme::css(palette.brand()), Theme::css(focusAlpha(palette.brand(), 0.4))));
    connect(_save, &QPushButton::clicked, this, [this] { detach(save(), this, "Focus editor: save"); });
    footer->addWidget(_save);
    outer->addLayout(footer);

    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                     QKeySequence(Qt::META | Qt::Key_Return)}) {
        auto *shortcut = new QShortcut(keys, this);
        // The keys work while the focus is on the editor or any widget inside it, the name and
        // minute fields included, but not elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { detach(save(), this, "Focus editor: save"); });
    }
    setMinimumWidth(380);
    _refresh();
}

// Finds a field by the object name given in the constructor, such as short-min or countdown-min;
// any other id gives null. Fields of a hidden part are found too.
FocusMinuteField *FocusEditor::field(const QString &id) const {
    for (FocusMinuteField *f : {_focusMin, _shortMin, _longMin, _countdownMin})
        if (f->objectName() == id) return f;
    return nullptr;
}

void FocusEditor::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _name->setFocus(Qt::OtherFocusReason);
}

// Reached from the segments' callback and open to direct calls, hence it sets the segments as
// well. The minute texts are left alone, so switching kinds and back loses no input.
void FocusEditor::setKind(FocusKind kind) {
    _kind = kind;
    _kinds->setSelected(int(kind));
    _refresh();
}

// Picking the current emoji again keeps it, unlike a colour. The refresh is needed even then,
// because the click has just unchecked the tile.
void FocusEditor::pickEmoji(const QString &emoji) {
    Haptics::selectionClick();
    _emoji = emoji;
    _refresh();
}

// A second click on the chosen colour clears it, which is the way back to a timer without a
// colour.
void FocusEditor::pickColor(const QString &color) {
    Haptics::selectionClick();
    if (_color == color)
        _color.reset();
    else
        _color = color;
    _refresh();
}

// Keeps the rounds within 1 to 12: from 12, a step of 1 gives 13 and returns before the haptic
// click and the redraw.
void FocusEditor::stepRounds(int delta) {
    const int next = _rounds + delta;
    if (next < 1 || next > 12) return;
    Haptics::selectionClick();
    _rounds = next;
    _refresh();
}

// Redraws from the members and changes none of them, so it can be called after any change. It
// needs every widget to exist, and therefore must not run before the end of the constructor.
void FocusEditor::_refresh() {
    _pomodoroPart->setVisible(_kind == FocusKind::pomodoro);
    _countdownPart->setVisible(_kind == FocusKind::countdown);
    const QColor accent = _palette.brand();
    for (QAbstractButton *tile : _emojiTiles) {
        const bool on = _emoji && *_emoji == tile->text();
        tile->setChecked(on);
        tile->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:%2 solid %3;border-radius:10px;}")
                                .arg(Theme::css(on ? focusAlpha(accent, 0.22) : _palette.field()), on ? "2px" : "1px",
                                     Theme::css(on ? accent : _palette.tileBorder())));
    }
    for (QAbstractButton *s : _swatchTiles) {
        // The cast holds because the constructor adds nothing but FocusSwatchButton objects to
        // this list.
        auto *swatch = static_cast<FocusSwatchButton *>(s);
        swatch->setSelected(_color && *_color == swatch->hex());
    }
    _roundsValue->setText(QString::number(_rounds));
    // Enables a step button only while a step in its direction stays within the limits that
    // stepRounds enforces. The radius of 17 px is half the fixed size of 34, which makes the
    // button round.
    const auto stepLook = [this](QAbstractButton *b, bool enabled) {
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:17px;"
                                        "padding:0;}")
                             .arg(Theme::css(enabled ? _palette.text() : _palette.faint()),
                                  Theme::css(_palette.field()), Theme::css(_palette.tileBorder())));
        b->setEnabled(enabled);
    };
    stepLook(_minus, _rounds > 1);
    stepLook(_plus, _rounds < 12);
    _save->setEnabled(!_busy);
    if (_delete) _delete->setEnabled(!_busy);
    // The sheet takes the height its fields need, up to what the window allows.
    _body->adjustSize();
    // Asks for the content's height up to 560 px: content of 400 px gets 400, and content of 700
    // px gets 560 and scrolls. It must follow the visibility changes above, since hidden parts
    // don't count towards the size hint.
    _scroll->setMinimumHeight(std::min(_body->sizeHint().height(), 560));
}

qint64 FocusEditor::_seconds(FocusMinuteField *f, const QString &initial, std::optional<qint64> exact, int max,
                             int min) const {
    // An untouched field returns the stored seconds, as its text may be rounded. A 90-second break
    // shows 2; leaving it alone saves 90, while typing 3 saves 180. Without this, saving only a
    // new name would turn the 90 into 120. If the text can't be parsed, min is used, but save
    // validates first.
    if (exact && f->text().trimmed() == initial) return *exact;
    return qint64(parseFocusMinutes(f->text(), max, min).value_or(min)) * 60;
}

// Started by the save button, Enter in the fields and the shortcuts. It stops early when another
// save is pending or a shown field is out of range, and closes the sheet once the provider is
// done.
QCoro::Task<void> FocusEditor::save() {
    if (_busy) co_return;
    // Only the fields of the current kind are checked, so a bad number left in a hidden part can't
    // block saving. A stopwatch has no fields and passes.
    QList<FocusMinuteField *> shown;
    if (_kind == FocusKind::pomodoro) shown = {_focusMin, _shortMin, _longMin};
    if (_kind == FocusKind::countdown) shown = {_countdownMin};
    bool valid = true;
    // validate stands on the left of the && so that it runs for every field; the other way round,
    // the first bad field would keep later ones from showing their errors.
    for (FocusMinuteField *f : shown) valid = f->validate() && valid;
    if (!valid) {
        Haptics::heavyImpact();
        co_return;
    }
    const QString typed = _name->text().trimmed();
    const QString name = typed.isEmpty() ? _fun.name : typed;
    const bool wasPomodoro = _timer && _timer->kind == FocusKind::pomodoro;
    const bool wasCountdown = _timer && _timer->kind == FocusKind::countdown;
    // A length left unset means that there is nothing to say about it. This happens for a new
    // timer only: a stopwatch sets none of the three, and a countdown only the first.
    std::optional<qint64> focusSeconds, shortSeconds, longSeconds;
    switch (_kind) {
        case FocusKind::countdown:
            // The stored seconds are offered only if the timer was a countdown before. For another
            // kind, the field began with the default text, which says nothing about the stored
            // length.
            focusSeconds = _seconds(_countdownMin, _countdownInit,
                                    wasCountdown ? std::optional<qint64>(_timer->focusSeconds) : std::nullopt, 1440, 1);
            break;
        case FocusKind::stopwatch:
            if (_timer) focusSeconds = _timer->focusSeconds;
            break;
        case FocusKind::pomodoro:
            focusSeconds = _seconds(_focusMin, _focusInit,
                                    wasPomodoro ? std::optional<qint64>(_timer->focusSeconds) : std::nullopt, 1440, 1);
            break;
    }
    if (_kind == FocusKind::pomodoro) {
        // Break lengths belong to a timer of any kind, so the stored ones are offered whatever the
        // kind was before.
        shortSeconds = _seconds(_shortMin, _shortInit,
                                _timer ? std::optional<qint64>(_timer->shortBreakSeconds) : std::nullopt, 120, 0);
        longSeconds = _seconds(_longMin, _longInit,
                               _timer ? std::optional<qint64>(_timer->longBreakSeconds) : std::nullopt, 120, 0);
    } else if (_timer) {
        // A timer saved as stopwatch or countdown keeps its break lengths, and they are there
        // again if it is turned back into a pomodoro.
        shortSeconds = _timer->shortBreakSeconds;
        longSeconds = _timer->longBreakSeconds;
    }
    // Set after validation, so an early return above can't leave the editor locked. The refresh
    // then disables both footer buttons before the await.
    _busy = true;
    _refresh();
    // The sheet can be closed and destroyed while the provider works. Once that happens, no member
    // may be touched, so the pointer is tested right after each await.
    QPointer<FocusEditor> self(this);
    if (!_timer) {
        FocusNewTimer options;
        options.kind = _kind;
        options.settings.emoji = _emoji;
        options.settings.color = _color;
        options.settings.focusSeconds = focusSeconds;
        options.settings.shortBreakSeconds = shortSeconds;
        options.settings.longBreakSeconds = longSeconds;
        options.settings.roundsBeforeLongBreak = _rounds;
        options.settings.autoStartBreaks = _autoBreaks;
        options.settings.autoStartFocus = _autoFocus;
        options.settings.minimalView = _kind == FocusKind::pomodoro ? _view : std::nullopt;
        const std::optional<FocusTimer> created = co_await _focus.createTimer(name, options);
        if (!self) co_return;
        if (!created) {
            // Nothing was created: the editor is unlocked and stays open with all input, ready for
            // another try.
            _busy = false;
            _refresh();
            co_return;
        }
        if (_onCreated) _onCreated(*created);
    } else {
        FocusTimerChanges c;
        c.name = name;
        c.emoji = _emoji;
        // An unset emoji or colour is sent with its clear flag, so that a removed value is told
        // apart from one that was simply not given.
        c.clearEmoji = !_emoji;
        c.color = _color;
        c.clearColor = !_color;
        c.kind = _kind;
        c.focusSeconds = focusSeconds;
        c.shortBreakSeconds = shortSeconds;
        c.longBreakSeconds = longSeconds;
        c.roundsBeforeLongBreak = _rounds;
        c.autoStartBreaks = _autoBreaks;
        c.autoStartFocus = _autoFocus;
        // The picker is shown for pomodoros only, so the other kinds carry over the timer's stored
        // view instead of the editor's value.
        const std::optional<QString> view = _kind == FocusKind::pomodoro ? _view : _timer->minimalView;
        c.minimalView = view;
        c.clearMinimalView = !view;
        co_await _focus.updateTimer(_timer->copyWith(c));
        if (!self) co_return;
    }
    Haptics::selectionClick();
    closeModal(this, int(FocusEditorResult::saved));
}

// Does nothing for a new timer. Otherwise it asks through the delete dialog and closes the sheet
// only if the timer really went; after a cancel or a failed clear, the editor stays open.
void FocusEditor::requestDelete() {
    if (!_timer) return;
    QPointer<FocusEditor> self(this);
    const FocusTimer timer = *_timer;
    const FocusPalette palette = _palette;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the first
    // suspension.
    detach(
        [](QPointer<FocusEditor> self, FocusTimer timer, FocusPalette palette) -> QCoro::Task<void> {
            if (!self) co_return;
            const bool deleted = co_await deleteFocusTimerAsking(self, self->_focus, palette, timer);
            if (deleted && self) closeModal(self, int(FocusEditorResult::deleted));
        }(self, timer, palette),
        this, "Focus editor: delete");
}

// Gives none when the sheet is dismissed or when a new timer would exceed the limit. In the latter
// case only a toast appears and no editor is built.
QCoro::Task<std::optional<FocusEditorResult>> showFocusEditor(QWidget *context, FocusModule &app,
                                                              std::optional<FocusTimer> timer, QString initialName,
                                                              std::function<void(const FocusTimer &)> onCreated) {
    FocusProvider &focus = app.focusProvider();
    // The limit applies to new timers alone; existing ones can still be edited when the list is
    // full.
    if (!timer && focus.timers().size() >= FocusProvider::kMaxTimers) {
        ToastService::show(context, focusTexts().focusLimitReached(), ToastIcon::Info, std::chrono::seconds(3));
        co_return std::nullopt;
    }
    const FocusPalette palette = FocusPalette::of(app);
    auto *editor = new FocusEditor(focus, std::move(timer), palette, std::move(initialName), std::move(onCreated));
    const QVariant result = co_await showFocusSheet(context, editor, palette, {480, 760});
    if (!result.isValid()) co_return std::nullopt;
    co_return FocusEditorResult(result.toInt());
}

// True only for the action button. Cancel closes with false and a dismissed dialog gives an
// invalid result, and both come back as false.
QCoro::Task<bool> showFocusConfirm(QWidget *context, QString action, QString message, FocusPalette palette,
                                   QString title, std::optional<QColor> actionColor) {
    const FocusTexts &l = focusTexts();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusConfirm"));
    content->setMinimumWidth(320);
    content->setMaximumWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 20, 22, 14);
    auto *head = new QLabel(title, content);
    head->setTextFormat(Qt::PlainText);
    head->setWordWrap(true);
    head->setFont(quillory::font(19, QFont::Bold, palette.font));
    head->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    column->addWidget(head);
    auto *body = new QLabel(message, content);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(quillory::font(14, QFont::Normal, palette.font));
    body->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.dim())));
    column->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    const auto button = [&](const QString &text, const QColor &color, const char *id) {
        QPushButton *b = focusSheetButton(text, color, id, palette, 14, content);
        actions->addWidget(b);
        return b;
    };
    QPushButton *cancel = button(l.commonCancel(), palette.dim(), "focus-confirm-cancel");
    // Red is the default, as for a destructive action; callers pass actionColor for a different
    // look.
    QPushButton *act = button(action, actionColor.value_or(editor_sheet::kRed), "focus-confirm-action");
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeModal(content, false); });
    QObject::connect(act, &QPushButton::clicked, content, [content] { closeModal(content, true); });
    column->addSpacing(8);
    column->addLayout(actions);
    const QVariant result = co_await showFocusDialog(context, content, palette);
    co_return result.isValid() && result.toBool();
}

}  // namespace quillory

/*
 * Builds the sheet in which the two daily goals, minutes and cards, are edited and saved. The
 * editor's own fields hold the values being edited; setOn(), setValue(), setScope() and
 * chooseTimer() change them and then call _refresh(), which writes the state back into the
 * widgets. Because buttons toggle themselves when clicked, that write is also what undoes a
 * refused change. save() checks the timer choice, marks the editor busy and starts _save(), which
 * either closes the sheet or shows an error at the section concerned. The editor may be destroyed
 * while a save is pending, so _save() looks at it through a guarded pointer afterwards.
 */
#include "features/goal/ui/goal_editor_sheet.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/goal_timer_row.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/texts/goal_texts.h"
#include "services/api.service.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

// The values are minimum, maximum, step and presets. goalRejectionError() repeats the minimum and
// maximum as its fallbacks, so a change here has to be made there too. The records are static, so
// the returned reference stays valid.
const GoalLimits &GoalLimits::of(DailyGoalKind kind) {
    static const GoalLimits minutes{60, 720, 15, {60, 90, 120, 180, 240}};
    static const GoalLimits cards{50, 1000, 10, {50, 75, 100, 150, 200}};
    return kind == DailyGoalKind::minutes ? minutes : cards;
}

QString goalValueText(const GoalTexts &l, DailyGoalKind kind, int value, const QString &languageCode) {
    QString text;
    if (kind == DailyGoalKind::cards) {
        text = l.goalCardsValue(value);
    } else {
        // 135 minutes is split into 2 and 15 and uses the hours and minutes text, 120 gives hours
        // alone and 45 gives minutes alone.
        const int h = value / 60, m = value % 60;
        text = h > 0 ? (m > 0 ? l.focusHoursMinutes(h, m) : l.focusHoursShort(h)) : l.focusMinutes(m);
    }
    // Digits are localised last, on the finished text, so the numbers inserted by each branch are
    // covered.
    return days::localDigits(text, languageCode);
}

// Turns a refusal from the service into a message and the section it belongs to. A code that is
// not listed gets the general failure text.
GoalEditorError goalRejectionError(const GoalTexts &l, const DailyGoalRejected &rejected, const QString &languageCode) {
    const bool cards = rejected.goal == DailyGoalKind::cards;
    GoalEditorError out;
    // Switching both goals off concerns no single section, so it is reported under minutes, as is
    // a refusal that names no goal.
    out.goal = rejected.code == QLatin1String("both_off") ? DailyGoalKind::minutes
                                                          : rejected.goal.value_or(DailyGoalKind::minutes);
    // The limit sent with the refusal goes before the local one: a refusal for cards with limit 80
    // says 80, and without a limit it says 50.
    if (rejected.code == QLatin1String("min_target"))
        out.message =
            cards ? l.goalMinCards(rejected.limit.value_or(50)) : l.goalMinMinutes(rejected.limit.value_or(60));
    else if (rejected.code == QLatin1String("max_target"))
        out.message =
            cards ? l.goalMaxCards(rejected.limit.value_or(1000)) : l.goalMaxMinutes(rejected.limit.value_or(720));
    else if (rejected.code == QLatin1String("bad_timer"))
        out.message = l.goalBadTimer();
    else if (rejected.code == QLatin1String("both_off"))
        out.message = l.goalOneStaysOn();
    else
        out.message = l.goalSaveFailed();
    out.message = days::localDigits(out.message, languageCode);
    return out;
}

// The sheet's parts, named so the editor's own record can hold them.
namespace goal_editor_parts {

QLabel *editorLabel(const QString &text, double px, QFont::Weight weight, const QColor &color,
                    const FocusPalette &palette, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    // Plain text is forced because QLabel would otherwise detect markup in a string and render it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(quillory::font(px, weight, palette.font));
    label->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(color)));
    return label;
}

// A minus or plus in a circle.
class StepButton : public QAbstractButton {
public:
    StepButton(const FocusPalette &palette, bool plus, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _plus(plus) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // The buttons stay out of the tab order; assistive tools work the stepper as a single
        // control through StepperAccessible.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = isEnabled() ? _palette.brand() : _palette.faint();
        p.setPen(QPen(color, 2));
        p.setBrush(isDown() ? Theme::alpha(color, 0.15) : QColor(Qt::transparent));
        const QRectF circle(9, 9, 22, 22);
        p.drawEllipse(circle);
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 20), QPointF(25, 20));
        if (_plus) p.drawLine(QPointF(20, 15), QPointF(20, 25));
    }

private:
    FocusPalette _palette;
    bool _plus;
};

// A preset: rounded, brand-tinted when it is the value.
class GoalChip : public QAbstractButton {
public:
    GoalChip(const FocusPalette &palette, const QString &text, QWidget *parent)
        : QAbstractButton(parent), _palette(palette) {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
    }
    // Measured in bold although an unchecked chip is drawn in medium weight, so selecting a chip
    // does not change its width and shift the row.
    QSize sizeHint() const override {
        const QFontMetrics fm(quillory::font(13, QFont::Bold, _palette.font));
        return {fm.horizontalAdvance(text()) + 28, 34};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(on ? Theme::alpha(_palette.brand(), 0.6) : _palette.tileBorder(), 1));
        p.setBrush(on ? Theme::alpha(_palette.brand(), _palette.paper ? 0.16 : 0.22) : _palette.field());
        // The radius is limited to half the height, which gives a 34 pixel chip round ends.
        p.drawRoundedRect(box, std::min(20.0, box.height() / 2), std::min(20.0, box.height() / 2));
        p.setFont(quillory::font(13, on ? QFont::Bold : QFont::Medium, _palette.font));
        p.setPen(_palette.text());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    FocusPalette _palette;
};

// Chips in rows that wrap at the available width, in reading order.
class ChipFlow : public QWidget {
public:
    explicit ChipFlow(QWidget *parent) : QWidget(parent) {}
    // The chip becomes a child of the flow, which then owns it; _chips keeps only the order.
    void add(QWidget *chip) {
        chip->setParent(this);
        _chips.append(chip);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return _place(w, false); }
    QSize sizeHint() const override { return {300, _place(300, false)}; }
    QSize minimumSizeHint() const override { return {60, 34}; }

protected:
    void resizeEvent(QResizeEvent *) override { _place(width(), true); }

private:
    // One routine both measures and places, so the height reported to the layout matches the rows
    // produced on resize. With move false nothing is touched and only the height is returned; with
    // no chips that is 0.
    int _place(int width, bool move) const {
        int x = 0, y = 0, line = 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (QWidget *chip : _chips) {
            const QSize s = chip->sizeHint();
            // Three chips of 100 by 34 in a width of 300: the first two start at 0 and 108, the
            // third would end at 316 and wraps to y = 42, for a total height of 76. The test for x
            // > 0 keeps a chip wider than the row from leaving an empty row above it.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + 8;
                line = 0;
            }
            // Right to left mirrors the position within the width: the first chip of 100 in 300
            // starts at 200.
            if (move) chip->setGeometry(rtl ? width - x - s.width() : x, y, s.width(), s.height());
            x += s.width() + 8;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    QList<QWidget *> _chips;
};

// The small white ring of a busy save button.
class BusyRing : public QWidget {
public:
    explicit BusyRing(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("goal-save-busy"));
        setFixedSize(18, 18);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _spin = new QVariantAnimation(this);
        _spin->setStartValue(0.0);
        _spin->setEndValue(360.0);
        _spin->setDuration(900);
        // A loop count of -1 repeats until stop() is called; one turn takes 900 milliseconds.
        _spin->setLoopCount(-1);
        connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _angle = v.toDouble();
            update();
        });
    }
    void setRunning(bool on) {
        setVisible(on);
        // With reduced motion the ring is still shown, but stands still.
        if (on && !MotionPrefs::reduceMotion())
            _spin->start();
        else
            _spin->stop();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree and anticlockwise, so the start angle is
        // negated to turn clockwise. The arc spans 270 degrees, and the gap makes the turning
        // visible.
        p.drawArc(QRectF(1, 1, 16, 16), int(-_angle * 16), 270 * 16);
    }

private:
    QVariantAnimation *_spin;
    double _angle = 0;
};

// The error line: an information sign and the message, in red.
class GoalErrorLine : public QWidget {
public:
    GoalErrorLine(const FocusPalette &palette, QWidget *parent) : QWidget(parent), _palette(palette) {
        setObjectName(QStringLiteral("goal-error"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 0);
        row->setSpacing(6);
        _sign = new QWidget(this);
        _sign->setFixedSize(18, 18);
        // The sign is a bare QWidget, drawn from eventFilter() below when its paint event arrives.
        _sign->installEventFilter(this);
        const QColor red = goalErrorColor();
        _text = editorLabel(QString(), 13, QFont::Normal, red, palette, this);
        _text->setObjectName(QStringLiteral("goal-error-text"));
        row->addWidget(_sign, 0, Qt::AlignTop);
        row->addWidget(_text, 1);
        setAccessibleName(QString());
    }
    void setMessage(const QString &text) {
        // Line height 1.35.
        _text->setText(text);
        // The message is also the widget's accessible name, so it can be read without seeing the
        // line.
        setAccessibleName(text);
    }
    QString message() const { return _text->text(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _sign && event->type() == QEvent::Paint) {
            QPainter p(_sign);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor red = goalErrorColor();
            p.setPen(QPen(red, 1.8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
            p.setPen(QPen(red, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 8.2), QPointF(9, 12.8));
            p.drawPoint(QPointF(9, 5.4));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    FocusPalette _palette;
    QWidget *_sign;
    QLabel *_text;
};

class GoalKindMark : public QWidget {
public:
    GoalKindMark(DailyGoalKind kind, const QColor &color, QWidget *parent)
        : QWidget(parent), _kind(kind), _color(color) {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintGoalKindIcon(p, _kind, rect(), _color);
    }

private:
    DailyGoalKind _kind;
    QColor _color;
};

// The stepper's value for assistive tools: its label, its value text and
// increase/decrease while allowed.
class StepperAccessible : public QAccessibleWidget {
public:
    explicit StepperAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::SpinBox) {}
    // The cast relies on the factory below, which creates this interface only for a
    // GoalAmountStepper.
    GoalAmountStepper *stepper() const { return static_cast<GoalAmountStepper *>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return stepper()->label();
        if (t == QAccessible::Value) return stepper()->valueText();
        return QAccessibleWidget::text(t);
    }
    // Actions are listed only while a step in that direction is allowed, so at the maximum just
    // the decrease remains.
    QStringList actionNames() const override {
        QStringList names;
        if (stepper()->can(1)) names << increaseAction();
        if (stepper()->can(-1)) names << decreaseAction();
        return names;
    }
    // Describes an action by the value it would lead to, taken from the stepper's preview, instead
    // of a general word.
    QString localizedActionDescription(const QString &name) const override {
        if (name == increaseAction()) return stepper()->preview(1);
        if (name == decreaseAction()) return stepper()->preview(-1);
        return {};
    }
    // Goes through step(), the same path as the buttons, so limits and haptics apply here too.
    void doAction(const QString &name) override {
        if (name == increaseAction()) stepper()->step(1);
        if (name == decreaseAction()) stepper()->step(-1);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *stepperAccessibleFactory(const QString &, QObject *object) {
    // Qt offers this factory other objects as well. Returning null passes them on to the next
    // factory.
    if (auto *stepper = dynamic_cast<GoalAmountStepper *>(object)) return new StepperAccessible(stepper);
    return nullptr;
}

}  // namespace goal_editor_parts

using namespace goal_editor_parts;

// ---- Switch -----------------------------------------------------------------

GoalSwitch::GoalSwitch(const FocusPalette &palette, QWidget *parent) : QAbstractButton(parent), _palette(palette) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void GoalSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.55);
    const bool on = isChecked();
    const QColor track = on ? _palette.brand() : _palette.track();
    const QRectF t(1, 3, width() - 2, height() - 6);
    p.setPen(on ? Qt::NoPen : QPen(_palette.tileBorder(), 1));
    p.setBrush(track);
    p.drawRoundedRect(t, t.height() / 2, t.height() / 2);
    // The knob leaves 3 pixels to the track on each side, hence 6 less than the track's height.
    const double d = t.height() - 6;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // On sits at the end of the reading direction: on is right in left-to-right and left in
    // right-to-left, and off is the reverse.
    const bool right = on != rtl;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : _palette.faint());
    p.drawEllipse(QRectF(right ? t.right() - d - 3 : t.left() + 3, t.top() + 3, d, d));
}

// ---- Stepper ----------------------------------------------------------------

GoalAmountStepper::GoalAmountStepper(const FocusPalette &palette, const QString &kindName, const QString &label,
                                     std::function<void(int)> onStep, std::function<QString(int)> preview,
                                     QWidget *parent)
    : QWidget(parent), _palette(palette), _label(label), _onStep(std::move(onStep)), _preview(std::move(preview)) {
    // The factory is registered once per process, by the first stepper built.
    static const bool installed = [] {
        QAccessible::installFactory(stepperAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("goal-amount-") + kindName);
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    _minus = new StepButton(palette, false, this);
    _minus->setObjectName(QStringLiteral("goal-minus-") + kindName);
    _plus = new StepButton(palette, true, this);
    _plus->setObjectName(QStringLiteral("goal-plus-") + kindName);
    _value = new ElidedLabel(this);
    _value->setObjectName(QStringLiteral("goal-amount-text-") + kindName);
    _value->setMaxLines(2);
    _value->setFont(quillory::font(16, QFont::Bold, palette.font));
    _value->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    _value->setAlignment(Qt::AlignCenter);
    row->addWidget(_minus);
    row->addWidget(_value, 1);
    row->addWidget(_plus);
    // Two timers make the hold: _hold fires once when a press has lasted long enough, then _repeat
    // steps on at its own interval until release or a limit.
    _hold.setSingleShot(true);
    _repeat.setInterval(kRepeatMs);
    connect(&_repeat, &QTimer::timeout, this, [this] { step(_direction); });
    connect(&_hold, &QTimer::timeout, this, [this] {
        // The hold is recognised: step once, then keep stepping.
        _held = true;
        _repeat.stop();
        step(_direction);
        // step() leads through the editor's refresh back into setValue(), so can() already answers
        // for the new value. A hold that has reached the limit starts no repeat.
        if (can(_direction)) _repeat.start();
    });
    for (auto [button, d] : {std::pair{_minus, -1}, std::pair{_plus, 1}}) {
        const int direction = d;
        connect(button, &QAbstractButton::pressed, this, [this, direction] { _press(direction); });
        connect(button, &QAbstractButton::released, this, [this, direction] { _release(direction); });
    }
}

// Receives the finished text and the two permissions; the stepper itself does not know the number
// or its limits.
void GoalAmountStepper::setValue(const QString &text, bool canDown, bool canUp) {
    _value->setFullText(text);
    _canDown = canDown;
    _canUp = canUp;
    _minus->setEnabled(canDown);
    _plus->setEnabled(canUp);
    // Ends a running repeat as soon as the limit is reached, even while the button is still held
    // down. The release that follows then counts as a tap, which step() turns away because can()
    // is false.
    if (_repeat.isActive() && !can(_direction)) _stop();
    // The event is built only when an assistive tool is listening.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, text);
        QAccessible::updateAccessibility(&event);
    }
}

// The full text is returned, since the label itself may show it shortened.
QString GoalAmountStepper::valueText() const {
    return _value->fullText();
}

// The single way to a new value for taps, repeats and assistive actions. It only reports the
// direction; the owner computes the value and answers through setValue().
void GoalAmountStepper::step(int direction) {
    if (!can(direction)) {
        _stop();
        return;
    }
    Haptics::selectionClick();
    if (_onStep) _onStep(direction);
}

void GoalAmountStepper::_press(int direction) {
    _stop();
    _direction = direction;
    _held = false;
    // How long a press must last to become a hold is the platform's setting.
    _hold.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void GoalAmountStepper::_release(int direction) {
    // Read before _stop() clears it. After a hold the steps are already done, so the release must
    // not add another; a short tap takes its one step here.
    const bool wasHeld = _held;
    _stop();
    if (!wasHeld && direction == _direction) step(direction);
}

void GoalAmountStepper::_stop() {
    _hold.stop();
    _repeat.stop();
    _held = false;
}

void GoalAmountStepper::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_palette.tileBorder(), 1));
    p.setBrush(_palette.field());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- Editor -----------------------------------------------------------------

struct GoalEditor::Section {
    DailyGoalKind kind;
    QWidget *card = nullptr;
    QLabel *hint = nullptr;
    GoalSwitch *toggle = nullptr;
    QWidget *body = nullptr;
    GoalAmountStepper *stepper = nullptr;
    // Each preset is stored with its chip, so _refresh() can compare values instead of reading
    // texts.
    QList<std::pair<int, GoalChip *>> chips;
    // scope and timers exist only in the minutes section and stay null in the cards section.
    FocusSegments *scope = nullptr;
    QWidget *timerBox = nullptr;
    GoalTimerRows *timers = nullptr;
    GoalErrorLine *error = nullptr;
};

GoalEditor::GoalEditor(DailyGoalService *service, FocusProvider *focus, FocusPalette palette, QString languageCode,
                       QWidget *parent)
    : QWidget(parent),
      _service(service),
      _focusProvider(focus),
      _palette(std::move(palette)),
      _lang(std::move(languageCode)) {
    setObjectName(QStringLiteral("goalEditor"));
    setMinimumWidth(420);
    _palette.wrap(this);
    const GoalTexts &l = GoalTexts::texts();

    // Start from the known goals, else the defaults, inside the limits.
    const DailyGoals start = _service ? _service->goals() : DailyGoals::defaults();
    _focusOn = start.focus.on;
    _cardsOn = start.cards.on;
    if (!_focusOn && !_cardsOn) _focusOn = true;  // one always stays on
    const GoalLimits &lm = GoalLimits::of(DailyGoalKind::minutes), &lc = GoalLimits::of(DailyGoalKind::cards);
    // Stored targets can lie outside the limits, and an amount out of range would leave the
    // stepper without a valid position. A target of 30 minutes opens as 60.
    _minutes = std::clamp(start.focus.target, lm.min, lm.max);
    _cards = std::clamp(start.cards.target, lc.min, lc.max);
    _timer = start.focus.timer();
    // The scope is not read separately: a goal with a timer starts as timer scope, one without as
    // all.
    _scope = _timer ? DailyGoalScope::timer : DailyGoalScope::all;
    if (_focusProvider) _timers = _focusProvider->timers();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    _header = new FocusSheetTitle(l.homeWidgetDailyGoal(), _palette, this, l.goalEditorHintTwo(), 2);
    column->addWidget(_header);

    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *inner = new QWidget;
    auto *body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    // Minutes must be built before cards, because _of() finds the sections by position.
    body->addWidget(_section(DailyGoalKind::minutes));
    body->addWidget(_section(DailyGoalKind::cards));
    auto *bottom = new GoalErrorLine(_palette, inner);
    bottom->setObjectName(QStringLiteral("goal-error"));
    // A second error line outside the sections, for errors whose own section is folded away;
    // _refresh() chooses between them.
    _bottomError = bottom;
    body->addWidget(bottom);
    body->addStretch(1);
    QScrollArea *scroll =
        focusSheetScroll(QStringLiteral("goalEditorScroll"), inner, QStringLiteral("goalEditorBody"), this);
    scroll->setWidget(inner);
    scroll->verticalScrollBar()->setStyleSheet(Theme::scrollBarStyleSheet(_palette.roles()));
    // Tall enough for the focus section without scrolling.
    scroll->setMinimumHeight(500);
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    _saveButton = new QPushButton(l.commonSave(), this);
    _saveButton->setObjectName(QStringLiteral("goal-save"));
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setMinimumSize(96, 44);
    _saveButton->setFont(quillory::font(15, QFont::Bold, _palette.font));
    _saveButton->setStyleSheet(
        QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:12px;padding:10px 22px;}"
                       "QPushButton:disabled{background:%1;}")
            .arg(Theme::css(_palette.brand())));
    // A child of the button, so it lies on top of it; _refresh() centres it there.
    auto *ring = new BusyRing(_saveButton);
    ring->hide();
    _ring = ring;
    connect(_saveButton, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(_saveButton);
    column->addLayout(actions);

    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                     QKeySequence(Qt::META | Qt::Key_Return), QKeySequence(Qt::META | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        // The shortcuts work while the focus is in the editor or one of its children, and do not
        // fire from the rest of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { save(); });
    }

    // A change in the service updates only the subtitle. The amounts being edited are left alone,
    // so news arriving in the background does not overwrite the user's input.
    if (_service) connect(_service, &DailyGoalService::changed, this, [this] { _refreshSubtitle(); });
    if (_focusProvider)
        connect(_focusProvider, &FocusProvider::changed, this, [this] {
            // The provider can signal changes that do not touch the list of timers. Comparing
            // first avoids rebuilding the rows under the user's finger.
            const QList<FocusTimer> now = _focusProvider->timers();
            if (now == _timers) return;
            _timers = now;
            _refreshTimers();
        });
    _refreshSubtitle();
    _refreshTimers();
    // Comes last, because it writes to the sections, the bottom error line, the save button and
    // the ring, which must all exist.
    _refresh();
}

GoalEditor::Section &GoalEditor::_of(DailyGoalKind kind) const {
    return *_sections[kind == DailyGoalKind::minutes ? 0 : 1];
}

GoalAmountStepper *GoalEditor::stepper(DailyGoalKind kind) const {
    return _of(kind).stepper;
}
GoalSwitch *GoalEditor::toggle(DailyGoalKind kind) const {
    return _of(kind).toggle;
}
QLabel *GoalEditor::subtitle() const {
    return _header->subtitle();
}

// The section records are ours; their widgets go with the editor.
GoalEditor::~GoalEditor() {
    // Section is a plain record outside Qt's parent tree, so nothing else would free it.
    qDeleteAll(_sections);
}

// Builds one card and records its widgets in _sections. Values, visibility and the checked state
// are not set here but by the _refresh() at the end of the constructor.
QWidget *GoalEditor::_section(DailyGoalKind kind) {
    const GoalTexts &l = GoalTexts::texts();
    const QString name = dailyGoalKindName(kind);
    const bool minutes = kind == DailyGoalKind::minutes;
    auto *s = new Section;
    s->kind = kind;
    _sections.append(s);

    auto *card = new QWidget;
    s->card = card;
    card->setObjectName(QStringLiteral("goal-section-") + name);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so border and background are not inherited by the
    // widgets inside the card.
    card->setStyleSheet(QStringLiteral("#goal-section-%1{background:%2;border:1px solid %3;border-radius:16px;}")
                            .arg(name, Theme::css(_palette.tile()), Theme::css(_palette.tileBorder())));
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(14, 12, 14, 14);
    lines->setSpacing(10);

    auto *header = new QWidget(card);
    header->setObjectName(QStringLiteral("goal-head-") + name);
    auto *head = new QHBoxLayout(header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(10);
    head->addWidget(new GoalKindMark(kind, goalAmber(_palette.paper), header), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    const QString title = minutes ? l.goalKindMinutes() : l.goalKindCards();
    titles->addWidget(editorLabel(title, 15, QFont::Bold, _palette.text(), _palette, header));
    s->hint = editorLabel(l.goalOneStaysOn(), 11.5, QFont::Normal, _palette.dim(), _palette, header);
    s->hint->setObjectName(QStringLiteral("goal-locked-") + name);
    titles->addWidget(s->hint);
    head->addLayout(titles, 1);
    s->toggle = new GoalSwitch(_palette, header);
    s->toggle->setObjectName(QStringLiteral("goal-switch-") + name);
    s->toggle->setAccessibleName(title);
    // Listens to clicked, not toggled: the setChecked() in _refresh() emits no clicked, so writing
    // the state back cannot call setOn() again.
    connect(s->toggle, &QAbstractButton::clicked, this, [this, kind](bool on) {
        Haptics::selectionClick();
        setOn(kind, on);
    });
    head->addWidget(s->toggle, 0, Qt::AlignVCenter);
    lines->addWidget(header);

    s->body = new QWidget(card);
    auto *body = new QVBoxLayout(s->body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(editorLabel(l.goalPerDay(), 12, QFont::DemiBold, _palette.dim(), _palette, s->body));
    const GoalLimits &limits = GoalLimits::of(kind);
    // The first callback applies a step, the second only describes it. Both read the current
    // amount when called, and limits is captured as a copy.
    s->stepper = new GoalAmountStepper(
        _palette, name, title,
        [this, kind, limits](int d) {
            setValue(kind, (kind == DailyGoalKind::minutes ? _minutes : _cards) + d * limits.step);
        },
        [this, kind, limits](int d) {
            const int now = kind == DailyGoalKind::minutes ? _minutes : _cards;
            // Clamped in the same way as setValue(), so the announced value is the one a step
            // gives: from 715 minutes, one step up previews 720, not 730.
            return goalValueText(GoalTexts::texts(), kind, std::clamp(now + d * limits.step, limits.min, limits.max),
                                 _lang);
        },
        s->body);
    body->addWidget(s->stepper);
    auto *chips = new ChipFlow(s->body);
    for (const int preset : limits.presets) {
        auto *chip = new GoalChip(_palette, goalValueText(l, kind, preset, _lang), chips);
        chip->setObjectName(QStringLiteral("goal-preset-%1-%2").arg(name).arg(preset));
        // Clicking a chip that is already selected would uncheck it, since it is checkable.
        // setValue() ends in _refresh(), which checks it again.
        connect(chip, &QAbstractButton::clicked, this, [this, kind, preset] {
            Haptics::selectionClick();
            setValue(kind, preset);
        });
        chips->add(chip);
        s->chips.append({preset, chip});
    }
    body->addWidget(chips);
    if (minutes) {
        body->addWidget(editorLabel(l.goalCountsLabel(), 12, QFont::DemiBold, _palette.dim(), _palette, s->body));
        s->scope = new FocusSegments(
            _palette,
            {{QVariant(int(DailyGoalScope::all)), l.goalScopeAll()},
             {QVariant(int(DailyGoalScope::timer)), l.goalScopeTimer()}},
            QVariant(int(_scope)),
            [this](QVariant v) {
                Haptics::selectionClick();
                setScope(DailyGoalScope(v.toInt()));
            },
            s->body);
        s->scope->setObjectName(QStringLiteral("goal-scope"));
        body->addWidget(s->scope);
        s->timers = new GoalTimerRows(_palette, s->body);
        s->timers->setObjectName(QStringLiteral("goal-timers"));
        body->addWidget(s->timers);
    }
    s->error = new GoalErrorLine(_palette, s->body);
    s->error->setObjectName(QStringLiteral("goal-error-") + name);
    body->addWidget(s->error);
    lines->addWidget(s->body);
    return card;
}

// Keeps the rule that at least one goal is on. With focus on and cards off, switching focus off
// changes neither the state nor a shown error.
void GoalEditor::setOn(DailyGoalKind kind, bool on) {
    const bool other = kind == DailyGoalKind::minutes ? _cardsOn : _focusOn;
    if (on || other) {
        (kind == DailyGoalKind::minutes ? _focusOn : _cardsOn) = on;
        _error.reset();
    }
    // Runs after a refusal too: the switch has already flipped itself and has to be set back.
    _refresh();
}

// Accepts any number and clamps it, so steps and presets need no check of their own. From 65
// minutes, one step down asks for 50 and gives 60.
void GoalEditor::setValue(DailyGoalKind kind, int value) {
    const GoalLimits &limits = GoalLimits::of(kind);
    (kind == DailyGoalKind::minutes ? _minutes : _cards) = std::clamp(value, limits.min, limits.max);
    _error.reset();
    _refresh();
}

void GoalEditor::setScope(DailyGoalScope scope) {
    _scope = scope;
    _error.reset();
    // With a single timer there is nothing to choose, so it is picked at once. An earlier choice
    // is kept, and switching back to all leaves _timer in place for a later return.
    if (scope == DailyGoalScope::timer && !_timer && _timers.size() == 1) _timer = _timers.first().timerUgid;
    _refreshTimers();
    _refresh();
}

void GoalEditor::chooseTimer(const QString &timerUgid) {
    _timer = timerUgid;
    _error.reset();
    _refreshTimers();
    _refresh();
}

// Hands the rows the current list and selection. It needs the minutes section, so it may run only
// after the sections are built.
void GoalEditor::_refreshTimers() {
    Section &s = _of(DailyGoalKind::minutes);
    s.timers->setTimers(_timers, _timer, [this](const QString &id) {
        Haptics::selectionClick();
        // Queued: the row that was tapped is replaced by the rebuild.
        QTimer::singleShot(0, this, [this, id] { chooseTimer(id); });
    });
}

void GoalEditor::_refreshSubtitle() {
    // The title may come without a subtitle label, in which case there is nothing to update.
    if (!_header->subtitle()) return;
    const GoalTexts &l = GoalTexts::texts();
    // The hint about derived goals appears only once the service knows its source; until then, and
    // without a service, the normal hint stands.
    const bool derived = _service && _service->sourceKnown() && _service->source() == DailyGoalSource::derived;
    _header->subtitle()->setText(derived ? l.goalDerivedHint() : l.goalEditorHintTwo());
}

void GoalEditor::_setError(std::optional<GoalEditorError> error) {
    _error = std::move(error);
    _refresh();
}

// Carries the state to the widgets and changes no goal value itself, so it can be called after any
// change and as often as needed.
void GoalEditor::_refresh() {
    const GoalTexts &l = GoalTexts::texts();
    for (Section *s : std::as_const(_sections)) {
        const bool minutes = s->kind == DailyGoalKind::minutes;
        const bool on = minutes ? _focusOn : _cardsOn;
        const bool otherOn = minutes ? _cardsOn : _focusOn;
        // The only goal that is on cannot be switched off: its switch is disabled and the hint
        // under the title says why.
        const bool locked = on && !otherOn;
        s->toggle->setChecked(on);
        s->toggle->setEnabled(!locked);
        s->hint->setVisible(locked);
        s->body->setVisible(on);
        const GoalLimits &limits = GoalLimits::of(s->kind);
        const int value = minutes ? _minutes : _cards;
        s->stepper->setValue(goalValueText(l, s->kind, value, _lang), value > limits.min, value < limits.max);
        // A chip is checked only on an exact match: 120 minutes marks its preset, 135 marks none.
        for (auto &[preset, chip] : s->chips) chip->setChecked(preset == value);
        // A non-null scope also stands for timers, since _section() creates both together.
        if (s->scope) {
            s->scope->setSelected(QVariant(int(_scope)));
            s->timers->setVisible(_scope == DailyGoalScope::timer);
        }
        // The error appears in the section it names. That line sits inside the body, which is
        // hidden while the goal is off.
        const bool here = _error && _error->goal == s->kind;
        s->error->setVisible(here);
        if (here) s->error->setMessage(_error->message);
    }
    // A focus error while the focus goal is off shows under both sections.
    const bool bottom = _error && _error->goal == DailyGoalKind::minutes && !_focusOn;
    _bottomError->setVisible(bottom);
    if (bottom) static_cast<GoalErrorLine *>(_bottomError)->setMessage(_error->message);
    // Disabling the button does not stop the keyboard shortcuts; save() checks _busy for those.
    _saveButton->setEnabled(!_busy);
    // The text gives way to the ring while busy, so the accessible name is set separately and
    // stays the same.
    _saveButton->setText(_busy ? QString() : l.commonSave());
    _saveButton->setAccessibleName(l.commonSave());
    static_cast<BusyRing *>(_ring)->setRunning(_busy);
    // Recomputed on each refresh because the button's size can change with its text and layout. At
    // 96 by 44 the 18 pixel ring lands at (39, 13).
    _ring->move((_saveButton->width() - _ring->width()) / 2, (_saveButton->height() - _ring->height()) / 2);
}

// A goal that is off still carries its target, so the amount is sent along with the switch state.
DailyGoals GoalEditor::goalsToSend() const {
    DailyGoals goals;
    goals.focus.kind = DailyGoalKind::minutes;
    goals.focus.target = _minutes;
    goals.focus.on = _focusOn;
    goals.focus.scope = _scope;
    // A timer chosen earlier is left out when the scope is all, although _timer still remembers
    // it.
    goals.focus.timerUgid = _scope == DailyGoalScope::timer ? _timer : std::nullopt;
    goals.cards.kind = DailyGoalKind::cards;
    goals.cards.target = _cards;
    goals.cards.on = _cardsOn;
    goals.cards.scope = DailyGoalScope::all;
    goals.cards.timerUgid.reset();
    return goals;
}

void GoalEditor::save() {
    if (_busy) return;
    // The timer is demanded only when the focus goal is on and limited to one. With that goal off,
    // the missing choice does not block saving.
    if (_focusOn && _scope == DailyGoalScope::timer && !_timer) {
        Haptics::heavyImpact();
        _setError(GoalEditorError{GoalTexts::texts().goalPickTimer(), DailyGoalKind::minutes});
        return;
    }
    // Set before the task starts: _save() clears it on failure, and setting it afterwards could
    // overwrite that and leave the button locked.
    _busy = true;
    _error.reset();
    _refresh();
    detach(_save(goalsToSend()), this, "Goal: save");
}

// goals is taken by value so that it lives in the coroutine's frame; a reference to the caller's
// temporary would dangle after the first suspension.
QCoro::Task<void> GoalEditor::_save(DailyGoals goals) {
    // The sheet can be closed and the editor deleted during co_await. Members may be used
    // afterwards only once self has been checked, which is why the language falls back to an empty
    // string below.
    QPointer<GoalEditor> self = this;
    QPointer<DailyGoalService> service = _service;
    std::optional<GoalEditorError> failed;
    bool rejected = false;
    try {
        if (!service) throw ApiException(QStringLiteral("no goal service"));
        co_await service->save(std::move(goals));
    } catch (const DailyGoalRejected &refusal) {
        // Handlers are tried in order, so the specific refusal stands before the general
        // exception. It keeps its own message and section, while other failures share one text
        // under minutes.
        rejected = true;
        failed = goalRejectionError(GoalTexts::texts(), refusal, self ? self->_lang : QString());
    } catch (const std::exception &) {
        failed = GoalEditorError{GoalTexts::texts().goalSaveFailed(), DailyGoalKind::minutes};
    }
    // Closed meanwhile: the outcome shows nowhere (a save still took effect).
    if (!self || !self->isVisible()) co_return;
    if (!failed) {
        Haptics::selectionClick();
        // _busy stays true on success, so no second save can start while the sheet is closing. The
        // value true becomes the result of showGoalEditor().
        closeModal(this, true);
        co_return;
    }
    if (rejected) Haptics::heavyImpact();
    // Cleared before _setError(), whose refresh then enables the button again and stops the ring.
    _busy = false;
    _setError(failed);
}

// Opens the editor and completes when the sheet is closed, with true after a successful save. A
// result that holds no value converts to false.
QCoro::Task<bool> showGoalEditor(QWidget *context, GoalModule &app) {
    const FocusPalette palette = FocusPalette::of(app);
    DailyGoalService *service = goalServiceOf(&app);
    // Started without waiting, so the sheet opens at once with the goals already known. When the
    // service then signals a change, the editor updates its subtitle.
    if (service) detach(service->refreshSource(), service, "Goal: source");
    auto *editor = new GoalEditor(service, &app.focus().focusProvider(), palette, goalLocale(&app));
    const QVariant result = co_await showFocusSheet(context, editor, palette, QSize(460, 720));
    co_return result.toBool();
}

}  // namespace quillory

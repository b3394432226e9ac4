/*
 * Turns planner data into text and small painted widgets: event times, long day titles, the
 * completion circle, task and event tiles, a dashed box and the goal tick and streak. Long titles
 * take one request form whether peeked at once or awaited, so both routes ask the calendar the
 * same thing. A task tile nests its parts in a body that a draggable wraps; presses reach that
 * body unless the circle takes them, and a release opens the task only if no drag took place. The
 * widgets change nothing in the planner themselves: taps go out through callbacks handed in at
 * construction.
 */
#include "features/planner/ui/planner_views.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/planner/planner_calendar_client.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"

namespace quillory {

// Escaping comes before wrapping; in the other order the wrapper's own tags would be escaped too
// and show up in the tip.
QString plannerPlainTip(const QString &text) {
    // Tooltips guess at markup; escaped text in a rich-text wrapper reads as typed.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

QColor plannerAmber(const TodoPalette &palette) {
    return palette.dueToday();
}

QColor plannerRed(const TodoPalette &palette) {
    return palette.overdue();
}

// ---- Texts ----------------------------------------------------------------

QString eventTime(const CalendarEvent &event, const QString &language) {
    // Empty means there is no time to show, and PlannerEventTile then leaves out both the time
    // label and the time in its tip. The check also guards the dereferences of startMs below.
    if (event.allDay || !event.startMs) return {};
    // A floating event stores its wall-clock time as if it were UTC, so it reads the same on every
    // device: 34200000 ms is 09:30 everywhere. The same value on a non-floating event reads 11:30
    // on a device two hours ahead of UTC. The offset for the ICU formatter is also taken from this
    // value, so daylight saving is that of the event's instant and not of the present moment.
    const QDateTime at = event.floating ? QDateTime::fromMSecsSinceEpoch(*event.startMs, QTimeZone::utc())
                                        : QDateTime::fromMSecsSinceEpoch(*event.startMs).toLocalTime();
    // Padded 24-hour form, such as 09:05, returned from each point below where ICU fails, so a
    // timed event still gets a readable time.
    const QString fallback = QStringLiteral("%1:%2")
                                 .arg(at.time().hour(), 2, 10, QLatin1Char('0'))
                                 .arg(at.time().minute(), 2, 10, QLatin1Char('0'));
    // One status runs through the ICU calls. ICU functions do nothing once it holds a failure, so
    // it is checked before each result is used.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(days::icuLanguage(language).toUtf8().constData());
    // The pattern generator is costly to make; a month shows hundreds of times.
    thread_local QHash<QString, icu::UnicodeString> patterns;
    // Patterns are kept per language and per thread, so no lock is needed. Only a successful
    // pattern is stored; after a failure the next call tries the generator again.
    auto known = patterns.find(language);
    if (known == patterns.end()) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(where, status));
        if (U_FAILURE(status) || !generator) return fallback;
        // The skeleton asks for a 24-hour hour and a minute; the locale decides the separator, the
        // padding and the order.
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString("Hm"), status);
        if (U_FAILURE(status)) return fallback;
        known = patterns.insert(language, best);
    }
    const icu::UnicodeString pattern = *known;
    icu::SimpleDateFormat format(pattern, where, status);
    if (U_FAILURE(status)) return fallback;
    // The instant is formatted in the zone it is read in: UTC for wall-clock
    // times, the device's zone otherwise.
    // ICU keeps the zone it first saw, so the device's offset comes from Qt.
    if (event.floating)
        format.adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    else
        format.adoptTimeZone(new icu::SimpleTimeZone(at.offsetFromUtc() * 1000, icu::UnicodeString("local")));
    icu::UnicodeString out;
    format.format(UDate(*event.startMs), out);
    if (out.isEmpty()) return fallback;
    // ICU and Qt both hold UTF-16, so the units can be copied as they are. The length is passed
    // because getBuffer does not promise a terminating null.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

// Both plannerLongDay and peekPlannerLongDay build their request here. A setting that affects the
// title has to be added here, and to PlannerLongDayText::keyOf as well.
CalendarRequest plannerLongDayRequest(const QString &day, const QString &reference, const PlannerSettings &settings,
                                      const QString &language) {
    CalendarRequest request;
    request.calendar = settings.calendar;
    request.locale = language;
    request.shift = settings.islamicShift;
    request.longOf = day;
    // The year is written out only when it differs from the reference day's. The first four
    // characters are compared, so 2025-01-01 against 2024-12-31 gives true, and against 2025-06-01
    // false.
    request.longYear = day.left(4) != reference.left(4);
    return request;
}

// The strings and settings are taken by value because the coroutine can suspend after the caller's
// own copies are gone. The calendar is a reference and must outlive the wait.
QCoro::Task<QString> plannerLongDay(PlannerCalendar &calendar, QString day, QString reference, PlannerSettings settings,
                                    QString language) {
    const CalendarText text = co_await calendar.describe(plannerLongDayRequest(day, reference, settings, language));
    // Without a long title the day key itself is shown, so the result is usable in either case.
    co_return text.longTitle.value_or(day);
}

// None can mean that the calendar has no answer at hand or that its answer has no long title.
// Unlike plannerLongDay, this does not fall back to the day key.
std::optional<QString> peekPlannerLongDay(const PlannerCalendar &calendar, const QString &day, const QString &reference,
                                          const PlannerSettings &settings, const QString &language) {
    const auto text = calendar.peek(plannerLongDayRequest(day, reference, settings, language));
    if (!text) return std::nullopt;
    return text->longTitle;
}

// Holds each input that can change the title, so two texts with equal keys show the same title.
// With shift -1 and language en the key ends in |-1|en.
QString PlannerLongDayText::keyOf(const QString &day, const QString &reference, const PlannerSettings &settings,
                                  const QString &language) {
    return QStringLiteral("long|") + day + QLatin1Char('|') + reference + QLatin1Char('|') + settings.calendar +
           QLatin1Char('|') + QString::number(settings.islamicShift) + QLatin1Char('|') + language;
}

PlannerLongDayText::PlannerLongDayText(PlannerCalendar *calendar, const QString &day, const QString &reference,
                                       const PlannerSettings &settings, const QString &language, QWidget *parent)
    : DayText(
          keyOf(day, reference, settings, language),
          [calendar = QPointer<PlannerCalendar>(calendar), day, reference, settings,
           language]() -> std::optional<QString> {
              // The guarded pointer is tested when the callable runs, not when it is made, so this
              // text may outlive the calendar; it then shows the plain day key.
              if (!calendar) return day;
              return peekPlannerLongDay(*calendar, day, reference, settings, language);
          },
          [calendar = QPointer<PlannerCalendar>(calendar), day, reference, settings,
           language]() -> QCoro::Task<QString> {
              if (!calendar) co_return day;
              co_return co_await plannerLongDay(*calendar, day, reference, settings, language);
          },
          parent) {}

// ---- Small pieces ---------------------------------------------------------

PlannerGlyph::PlannerGlyph(TodoIcon icon, int size, QColor color, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(std::move(color)) {
    setFixedSize(size, size);
    // Mouse events pass to the widget underneath, so a glyph inside a tile does not block the
    // tile's tap or drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlannerGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTodoIcon(p, _icon, rect(), _color);
}

PlannerTapArea::PlannerTapArea(std::function<void()> onTap, QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

// QAbstractButton leaves paintEvent pure virtual, so an override is required. The area draws
// nothing itself; what is seen are its children.
void PlannerTapArea::paintEvent(QPaintEvent *) {}

// ---- Completion circle ----------------------------------------------------

PlannerTaskCircle::State PlannerTaskCircle::stateOf(const TodoItem &task) {
    // Completion is tested first, so the skipped flag counts only on a completed task; an
    // uncompleted task with the flag set still reads as open.
    if (!task.isCompleted) return State::open;
    return task.isSkipped ? State::skipped : State::done;
}

PlannerTaskCircle::PlannerTaskCircle(const TodoItem &task, std::optional<QColor> ring, std::function<void()> onTap,
                                     const TodoPalette &palette, qreal diameter, int hitSize, QWidget *parent)
    : QAbstractButton(parent),
      _state(stateOf(task)),
      _ring(ring.value_or(palette.faint())),
      _palette(palette),
      _diameter(diameter) {
    // The widget has the size of the tap area, not of the circle: a small tile draws a 14 pixel
    // circle inside a 26 pixel target.
    setFixedSize(hitSize, hitSize);
    setCursor(Qt::PointingHandCursor);
    // A click must not flip the button's own state. What is shown comes from the task as it was at
    // construction, and the callback does the change.
    setCheckable(false);
    const TodoTexts &l = todoTexts();
    // A skipped task counts as completed here, so its circle offers to mark it not done, while the
    // checked-state property below is true for done alone.
    setAccessibleName(_state == State::open ? l.todoMarkDone() : l.todoMarkNotDone());
    setToolTip(accessibleName());
    setProperty("checked-state", _state == State::done);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        Haptics::lightImpact();
        if (onTap) onTap();
    });
}

void PlannerTaskCircle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the circle in the tap area: a 20 pixel circle in a 40 pixel widget starts at 10, 10.
    const QRectF box(QPointF(width() / 2.0 - _diameter / 2, height() / 2.0 - _diameter / 2),
                     QSizeF(_diameter, _diameter));
    // The pressed disc is half the tap area across, 20 pixels in a 40 pixel widget, and is drawn
    // first so that it lies behind the state's own shape.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(_palette.text(), 0.08));
        p.drawEllipse(QPointF(width() / 2.0, height() / 2.0), width() / 4.0, height() / 4.0);
    }
    switch (_state) {
        case State::open:
            p.setPen(QPen(_ring, 2));
            p.setBrush(Qt::NoBrush);
            // A pen 2 wide straddles its path. Moving the path in by 1 keeps the ring's outer edge
            // at the full diameter, equal to the filled circles of the other states.
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
            break;
        case State::done: {
            p.setPen(Qt::NoPen);
            p.setBrush(TodoPalette::done());
            p.drawEllipse(box);
            const qreal icon = _diameter * 0.7;
            paintTodoIcon(p, TodoIcon::check, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                          Theme::paperOrDark(false).onPrimary);
            break;
        }
        case State::skipped: {
            p.setPen(Qt::NoPen);
            p.setBrush(_palette.field());
            p.drawEllipse(box);
            const qreal icon = _diameter * 0.65;
            paintTodoIcon(p, TodoIcon::cross, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                          _palette.dim());
            break;
        }
    }
}

// ---- Task tile ------------------------------------------------------------

namespace {

// The tile's body: paints the large form's surface and opens the task on a
// tap that did not become a drag.
class TileBody : public QWidget {
public:
    TileBody(const TodoPalette &palette, bool large, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), _palette(palette), _large(large), _onTap(std::move(onTap)) {
        setCursor(Qt::OpenHandCursor);
        setObjectName(QStringLiteral("plannerTileBody"));
    }
    // Set after construction, because the draggable is itself built around this body. Until then
    // it is null, which the mouse handlers check for.
    PlannerDraggable *draggable = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        // The draggable hears of the press first, since the release asks it whether a drag has
        // happened since then.
        if (draggable) draggable->pressed();
        _down = true;
        update();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The flag is read before it is cleared: the pressed look ends with a release of any
        // button, but only a left release that follows a left press goes on to count as a tap.
        const bool wasDown = _down;
        _down = false;
        update();
        if (event->button() != Qt::LeftButton || !wasDown) return;
        if (draggable && draggable->draggedSincePress()) return;
        // Sliding off the body before letting go cancels the tap. The callback comes last, so no
        // member is touched after it.
        if (rect().contains(event->position().toPoint()) && _onTap) _onTap();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal radius = _large ? 12 : 8;
        if (_large) {
            p.setPen(QPen(_palette.tileBorder(), 1));
            p.setBrush(_palette.tile());
            // The half pixel inset puts the 1 pixel border on whole pixels and keeps it inside the
            // widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        if (_down) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(_palette.text(), 0.06));
            p.drawRoundedRect(QRectF(rect()), radius, radius);
        }
    }

private:
    TodoPalette _palette;
    bool _large;
    std::function<void()> _onTap;
    bool _down = false;
};

}  // namespace

PlannerTaskTile::PlannerTaskTile(const PlannerCtx &ctx, const TodoItem &task, bool large, std::optional<QString> note,
                                 bool showLabel, bool showFocus, QWidget *parent)
    : QWidget(parent), _ctx(ctx), _task(task), _large(large) {
    setObjectName(task.todoUgid);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The callbacks keep their own copies of the context and the task, so a tap passes on the task
    // as it was when the tile was built. The body has no parent yet; it is handed to the draggable
    // at the end.
    auto *body = new TileBody(
        ctx.palette, large,
        [ctx, task] {
            if (ctx.onOpen) ctx.onOpen(task);
        },
        nullptr);
    _content = body;
    auto *row = new QHBoxLayout(body);
    const int inset = large ? 8 : 3;
    row->setContentsMargins(large ? 4 : 0, inset, large ? 10 : 4, inset);
    row->setSpacing(large ? 4 : 2);

    // The circle keeps its mouse events, unlike the labels beside it, so a click on it toggles the
    // task and does not open it.
    _circle = new PlannerTaskCircle(
        task, ctx.labelColor(task),
        [ctx, task] {
            if (ctx.onToggle) ctx.onToggle(task);
        },
        ctx.palette, large ? 20 : 14, large ? 40 : 26, body);
    row->addWidget(_circle, 0, Qt::AlignTop);

    auto *title = new TodoTitleText(task, ctx.palette, large ? 4 : 2, large ? 14 : 12.5, body);
    // Without this the title would take the press, and tapping or dragging by the text would
    // depend on how it handles mouse events.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title, 1, Qt::AlignVCenter);

    if (task.seriesUgid) {
        auto *repeat = new PlannerGlyph(TodoIcon::repeat, large ? 14 : 11, ctx.palette.faint(), body);
        // showsRepeat finds the glyph by this name, as noteText and labelName find their labels;
        // renaming one means changing its lookup too.
        repeat->setObjectName(QStringLiteral("plannerRepeat"));
        repeat->setAccessibleName(todoTexts().todoRepeating());
        row->addWidget(repeat, 0, Qt::AlignVCenter);
    }
    if (!task.isCompleted) {
        auto *dot = new FocusTaskDot(ctx.focus, task.todoUgid, large ? 9 : 7, body);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(dot, 0, Qt::AlignVCenter);
    }
    // Focus time is looked up only for large tiles that ask for it, and a total of zero adds no
    // label.
    if (large && showFocus) {
        QPointer<PlannerTaskTile> self(this);
        _focusSeconds = TodoActions::focusSecondsOf(this, ctx.focus, task.todoUgid, {});
        if (_focusSeconds > 0) {
            auto *time = new TodoFocusTime(_focusSeconds, ctx.palette, ctx.language, body);
            time->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(time, 0, Qt::AlignVCenter);
        }
    }
    if (note) {
        QLabel *label = todoPlainLabel(*note, ctx.palette.font(11), plannerAmber(ctx.palette), body);
        label->setObjectName(QStringLiteral("plannerNote"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    if (showLabel && !ctx.isPhone()) {
        if (const auto focusLabel = ctx.labelOf(task)) {
            const QFont font = ctx.palette.font(12);
            // The name is shortened to 140 pixels in the same font the label uses, so it ends in
            // an ellipsis and is not cut off by the maximum width below.
            QLabel *label = todoPlainLabel(QFontMetrics(font).elidedText(focusLabel->name, Qt::ElideRight, 140), font,
                                           ctx.palette.faint(), body);
            label->setObjectName(QStringLiteral("plannerLabelName"));
            label->setMaximumWidth(140);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(label, 0, Qt::AlignVCenter);
        }
    }
    // This closes the loop between the two: the draggable holds the body, and the body reports
    // presses to the draggable. The outer layout holds only the draggable.
    auto *draggable = new PlannerDraggable(ctx, task, body, this);
    body->draggable = draggable;
    outer->addWidget(draggable);
}

// Returns the text on show, which may be shortened with an ellipsis. It is empty when the tile has
// no label, as on a phone.
QString PlannerTaskTile::labelName() const {
    const auto *label = findChild<QLabel *>(QStringLiteral("plannerLabelName"));
    return label ? label->text() : QString();
}

QString PlannerTaskTile::noteText() const {
    const auto *label = findChild<QLabel *>(QStringLiteral("plannerNote"));
    return label ? label->text() : QString();
}

bool PlannerTaskTile::showsRepeat() const {
    return findChild<PlannerGlyph *>(QStringLiteral("plannerRepeat")) != nullptr;
}

// ---- Event tile -----------------------------------------------------------

PlannerEventTile::PlannerEventTile(const PlannerCtx &ctx, const CalendarEvent &event, bool large, QWidget *parent)
    : QWidget(parent),
      _palette(ctx.palette),
      _time(eventTime(event, ctx.language)),
      _square(ctx.calendarColor(event.subUgid)),
      _tipTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("plannerEvent"));
    // Empty parts are left out, so no separator stands alone: a timed event gives title, time and
    // calendar name, an all-day one only title and calendar name. The same text serves as the
    // accessible name.
    QStringList parts{event.title};
    if (!_time.isEmpty()) parts << _time;
    const auto calendar = ctx.calendars.find(event.subUgid);
    if (calendar != ctx.calendars.end() && !calendar->name.isEmpty()) parts << calendar->name;
    _tooltip = parts.join(QStringLiteral(" · "));
    _tipTimer->setSingleShot(true);
    _tipTimer->setInterval(kTooltipMs);
    connect(_tipTimer, &QTimer::timeout, this, [this] { _showTip(); });
    setAccessibleName(_tooltip);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(large ? 8 : 2, large ? 6 : 2, large ? 8 : 2, large ? 6 : 2);
    row->setSpacing(6);
    // The width kept free here must match the 8 pixel square that paintEvent draws at the leading
    // margin.
    row->addSpacing(8);  // the calendar's square, painted
    if (!_time.isEmpty()) {
        QLabel *time = todoPlainLabel(_time, ctx.palette.font(large ? 12 : 11), ctx.palette.faint(), this);
        time->setObjectName(QStringLiteral("plannerEventTime"));
        // Keeps hours before minutes when the interface runs right to left.
        time->setLayoutDirection(Qt::LeftToRight);
        time->setTextFormat(Qt::PlainText);
        row->addWidget(time);
    }
    const QFont font = ctx.palette.font(large ? 13 : 11.5);
    QLabel *title = todoPlainLabel(event.title, font, ctx.palette.dim(), this);
    title->setObjectName(QStringLiteral("plannerEventTitle"));
    // The direction follows the title's own text, so a title in another script than the interface
    // still reads properly.
    title->setLayoutDirection(TextService::getTextDirection(event.title));
    // The title's wish for width is ignored, so a long one cannot widen the tile; the stretch
    // gives it whatever room is left.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(10);
    row->addWidget(title, 1);
}

// Entering starts the tip's delay and leaving ends it. Qt's own tooltip event is consumed, so its
// timing plays no part, while the other events still reach the base class.
bool PlannerEventTile::event(QEvent *e) {
    switch (e->type()) {
        case QEvent::Enter:
            _tipTimer->start();
            break;
        case QEvent::Leave:
            // Stopping the timer prevents a tip from appearing after the pointer has left; hiding
            // the text removes one already on show.
            _tipTimer->stop();
            QToolTip::hideText();
            break;
        case QEvent::ToolTip:
            return true;  // shown by our own delay
        default:
            break;
    }
    return QWidget::event(e);
}

void PlannerEventTile::_showTip() {
    QToolTip::showText(mapToGlobal(QPoint(0, height())), plannerPlainTip(_tooltip), this);
}

void PlannerEventTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QMargins m = layout()->contentsMargins();
    // The square follows the layout direction. In a large tile 200 wide with margins of 8 it
    // starts at 8 from left to right, and at 184 from right to left.
    const qreal x = layoutDirection() == Qt::RightToLeft ? width() - m.right() - 8 : m.left();
    p.setPen(Qt::NoPen);
    p.setBrush(_square);
    p.drawRoundedRect(QRectF(x, height() / 2.0 - 4, 8, 8), 2, 2);
}

// ---- Dashed box -----------------------------------------------------------

PlannerDashedBox::PlannerDashedBox(QColor outline, qreal radius, QWidget *parent)
    : QWidget(parent), _painter{std::move(outline), radius} {}

void PlannerDashedBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    _painter.paint(p, QSizeF(size()));
}

// ---- Goal tick and streak -------------------------------------------------

PlannerGoalTick::PlannerGoalTick(int size, const QString &label, QWidget *parent)
    : QWidget(parent), _size(size), _pop(new AnimationController(kPopMs, this)) {
    setFixedSize(size, size);
    setToolTip(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("plannerGoalTick"));
    connect(_pop, &AnimationController::valueChanged, this, [this] { update(); });
    // With reduced motion the value jumps to 1, so the tick stands at full size at once instead of
    // popping in.
    if (MotionPrefs::reduceMotion())
        _pop->setValue(1);
    else
        _pop->animateTo(1, kPopMs, Curves::easeOutBack());
}

qreal PlannerGoalTick::scale() const {
    // Maps the animation value to a size: 0 gives 0.3, 0.5 gives 0.65 and 1 gives full size, so
    // the tick does not grow from nothing.
    return 0.3 + 0.7 * _pop->value();
}

void PlannerGoalTick::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before scaling, so the tick grows around its middle and the
    // shapes below are placed around 0, 0.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale(), scale());
    p.setPen(Qt::NoPen);
    p.setBrush(TodoPalette::done());
    p.drawEllipse(QPointF(0, 0), _size / 2.0, _size / 2.0);
    const qreal icon = _size * 0.74;
    paintTodoIcon(p, TodoIcon::check, QRectF(-icon / 2, -icon / 2, icon, icon), Theme::paperOrDark(false).onPrimary);
}

PlannerGoalStreak::PlannerGoalStreak(const TodoPalette &palette, int streak, bool reachedToday,
                                     std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _palette(palette), _pop(new AnimationController(kPopMs, this)) {
    setObjectName(QStringLiteral("planner-goal-streak"));
    setCursor(Qt::PointingHandCursor);
    connect(_pop, &AnimationController::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        Haptics::selectionClick();
        if (onTap) onTap();
    });
    // Runs last, because it uses the pop animation and sets the first text and icon.
    _apply(streak, reachedToday);
}

void PlannerGoalStreak::setStreak(int streak, bool reachedToday) {
    _apply(streak, reachedToday);
}

// Wording and icon are refreshed on every call, but the pop plays only when the streak or the
// reached flag has changed. Calling setStreak again with the same values therefore does not replay
// it.
void PlannerGoalStreak::_apply(int streak, bool reachedToday) {
    const QString key =
        (reachedToday ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') + QString::number(streak);
    const TodoTexts &l = todoTexts();
    setText(streak < 1 ? l.plannerGoalStreakStart() : l.plannerGoalStreak(streak));
    setAccessibleName(text());
    // Reaching today's goal wins over the count: reached gives the check even at 0, not reached
    // gives the flag at 0 and the timer from 1 up.
    _icon = reachedToday ? TodoIcon::checkCircle : streak < 1 ? TodoIcon::flag : TodoIcon::timer;
    if (key == _key) return;
    _key = key;
    if (MotionPrefs::reduceMotion()) {
        _pop->setValue(1);
    } else {
        // The value goes back to 0 first; otherwise a second change would start from 1 and have
        // nothing to animate.
        _pop->setValue(0);
        _pop->animateTo(1, kPopMs, Curves::elasticOut());
    }
    updateGeometry();
    update();
}

qreal PlannerGoalStreak::iconScale() const {
    return 0.5 + 0.5 * _pop->value();
}

QSize PlannerGoalStreak::sizeHint() const {
    const QFontMetrics fm(_palette.font(13, QFont::Bold));
    // The text counts for at most 420 pixels, plus 76 for icons, gaps and margins: 100 pixels of
    // text ask for a width of 176. The height follows the font but is at least 36.
    return {std::min(fm.horizontalAdvance(text()), 420) + 12 + 18 + 8 + 8 + 18 + 12, std::max(fm.height() + 16, 36)};
}

void PlannerGoalStreak::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = TodoPalette::done();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(green, 0.45), 1));
    p.setBrush(Theme::alpha(green, _palette.papercraft ? 0.10 : 0.14));
    p.drawRoundedRect(box, 20, 20);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, text and chevron positions are mirrored by hand for right to left: at a width of 176
    // the icon starts at 12, or at 146 when mirrored.
    const qreal iconX = rtl ? width() - 12 - 18 : 12;
    p.save();
    p.translate(iconX + 9, height() / 2.0);
    p.scale(iconScale(), iconScale());
    paintTodoIcon(p, _icon, QRectF(-9, -9, 18, 18), green);
    p.restore();
    // Takes 72 pixels off the width for the icon and chevron, 4 less than sizeHint allows for, so
    // a text at its hinted width has a little slack. These numbers and those in sizeHint must
    // change together.
    const QRectF textBox(rtl ? 12 + 18 + 4 : 12 + 18 + 8, 4, width() - (12 + 18 + 8) - (12 + 18 + 4), height() - 8);
    p.setPen(_palette.text());
    p.setFont(_palette.font(13, QFont::Bold));
    // Text may wrap, so it is shortened to the width of two lines rather than one. The font has to
    // be set before this, since the painter's metrics depend on it.
    const QString shown = p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width()) * 2);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, shown);
    p.save();
    const qreal chevronX = rtl ? 8 : width() - 8 - 18;
    p.translate(chevronX + 9, height() / 2.0);
    // Flipped after the move to its centre, so the chevron turns around in place and points the
    // other way.
    if (rtl) p.scale(-1, 1);
    paintTodoIcon(p, TodoIcon::chevron, QRectF(-9, -9, 18, 18), Theme::alpha(_palette.text(), 0.7));
    p.restore();
}

}  // namespace quillory

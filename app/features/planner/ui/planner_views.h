#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/planner/ui/planner_ctx.h"
#include "features/planner/ui/planner_day_text.h"
#include "features/todo/ui/todo_style.h"
#include "widgets/common/adaptive_draggable.h"

class QEventLoop;
class QTimer;
class QScrollArea;
class QVariantAnimation;

namespace quillory {

class AnimationController;
class PointerAdaptiveDraggable;
class PlannerDayDrop;

// The time of a timed event in the language's 24-hour form; floating times
// are wall-clock times and are shown as written. Empty for all-day events.
QString eventTime(const CalendarEvent &event, const QString &language);

CalendarRequest plannerLongDayRequest(const QString &day, const QString &reference, const PlannerSettings &settings,
                                      const QString &language);
// The long title of a day in the user's calendar; the day key when none came.
QCoro::Task<QString> plannerLongDay(PlannerCalendar &calendar, QString day, QString reference, PlannerSettings settings,
                                    QString language);
std::optional<QString> peekPlannerLongDay(const PlannerCalendar &calendar, const QString &day, const QString &reference,
                                          const PlannerSettings &settings, const QString &language);

// The long title of a day, from the cache at once or when it arrives.
class PlannerLongDayText : public DayText {
    Q_OBJECT
public:
    PlannerLongDayText(PlannerCalendar *calendar, const QString &day, const QString &reference,
                       const PlannerSettings &settings, const QString &language, QWidget *parent = nullptr);
    static QString keyOf(const QString &day, const QString &reference, const PlannerSettings &settings,
                         const QString &language);
};

// A glyph of the todo kit as a small fixed-size widget.
class PlannerGlyph : public QWidget {
    Q_OBJECT
public:
    PlannerGlyph(TodoIcon icon, int size, QColor color, QWidget *parent = nullptr);
    TodoIcon icon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoIcon _icon;
    QColor _color;
};

// The completion circle: open ring, green tick or skipped cross.
class PlannerTaskCircle : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { open, done, skipped };
    static State stateOf(const TodoItem &task);

    PlannerTaskCircle(const TodoItem &task, std::optional<QColor> ring, std::function<void()> onTap,
                      const TodoPalette &palette, qreal diameter, int hitSize, QWidget *parent = nullptr);
    State state() const { return _state; }
    QColor ringColor() const { return _ring; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    State _state;
    QColor _ring;
    TodoPalette _palette;
    qreal _diameter;
};

// One todo as a row: circle, title and markers; a tap opens it, a drag
// moves it to another day.
class PlannerTaskTile : public QWidget {
    Q_OBJECT
public:
    PlannerTaskTile(const PlannerCtx &ctx, const TodoItem &task, bool large, std::optional<QString> note = {},
                    bool showLabel = false, bool showFocus = false, QWidget *parent = nullptr);
    const TodoItem &task() const { return _task; }
    bool large() const { return _large; }
    PlannerTaskCircle *circle() const { return _circle; }
    QWidget *content() const { return _content; }
    // Shown pieces, for tests.
    QString labelName() const;
    QString noteText() const;
    bool showsRepeat() const;
    qint64 focusSeconds() const { return _focusSeconds; }

private:
    PlannerCtx _ctx;
    TodoItem _task;
    bool _large;
    QWidget *_content = nullptr;
    PlannerTaskCircle *_circle = nullptr;
    qint64 _focusSeconds = 0;
};

// One outside event, read-only.
class PlannerEventTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTooltipMs = 600;
    PlannerEventTile(const PlannerCtx &ctx, const CalendarEvent &event, bool large, QWidget *parent = nullptr);
    const QString &timeText() const { return _time; }
    QColor squareColor() const { return _square; }
    const QString &tooltipText() const { return _tooltip; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _showTip();

    TodoPalette _palette;
    QString _time;
    QString _tooltip;
    QColor _square;
    QTimer *_tipTimer;
};

// Paints the planner's dashed outline behind its content.
class PlannerDashedBox : public QWidget {
    Q_OBJECT
public:
    PlannerDashedBox(QColor outline, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashedPainter _painter;
};

// The green tick of a day on which the daily goal was reached; pops in.
class PlannerGoalTick : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPopMs = 450;
    PlannerGoalTick(int size, const QString &label, QWidget *parent = nullptr);
    qreal scale() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
    AnimationController *_pop;
};

// The daily-goal streak badge above the planner.
class PlannerGoalStreak : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kPopMs = 600;
    PlannerGoalStreak(const TodoPalette &palette, int streak, bool reachedToday, std::function<void()> onTap,
                      QWidget *parent = nullptr);
    TodoIcon iconShown() const { return _icon; }
    qreal iconScale() const;
    // Restarts the pop only when the pair changes.
    void setStreak(int streak, bool reachedToday);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _apply(int streak, bool reachedToday);

    TodoPalette _palette;
    QString _key;
    TodoIcon _icon = TodoIcon::flag;
    AnimationController *_pop;
};

// ---- Drag and drop --------------------------------------------------------

// The card under the pointer while a task is dragged.
class PlannerDragGhost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 240;
    PlannerDragGhost(const TodoItem &task, std::optional<QColor> ring, const TodoPalette &palette,
                     QWidget *parent = nullptr);
    QSize sizeHint() const override;
    const QString &title() const { return _title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _title;
    QColor _ring;
    TodoPalette _palette;
    Qt::LayoutDirection _direction;
    QFont _font;
};

// A running in-app drag: the ghost follows the pointer over the window, the
// day under it is lit, a release drops there.
class PlannerDragSession : public QObject {
    Q_OBJECT
public:
    // `source` is the dragged tile: it and its ancestors outlive the drag.
    PlannerDragSession(const PlannerCtx &ctx, const TodoItem &task, QWidget *host, QPoint anchor,
                       QWidget *source = nullptr);
    ~PlannerDragSession() override;

    // Runs until the pointer is released or Escape; true when dropped on a day.
    bool exec();
    void move(const QPoint &globalPos);
    void release();
    void cancel();
    PlannerDragGhost *ghost() const { return _ghost; }
    PlannerDayDrop *target() const { return _target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _finish(bool drop);

    PlannerCtx _ctx;
    TodoItem _task;
    QPointer<QWidget> _host;
    QPoint _anchor;
    QPointer<PlannerDragGhost> _ghost;
    QPointer<PlannerDayDrop> _target;
    QPointer<QWidget> _source;
    QList<QPointer<QObject>> _postponed;
    QEventLoop *_loop = nullptr;
    bool _dropped = false;
    bool _done = false;
};

// The drag source around a task tile.
class PlannerDraggable : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDraggedOpacity = 0.35;
    static QPoint anchorFor(std::optional<PointerKind> kind);

    PlannerDraggable(const PlannerCtx &ctx, const TodoItem &task, QWidget *child, QWidget *parent = nullptr);
    PointerAdaptiveDraggable *source() const { return _source; }
    bool dragging() const { return _dragging; }
    // True once a drag ran since the last press, so the release opens nothing.
    bool draggedSincePress() const { return _dragged; }
    void pressed() { _dragged = false; }

private:
    bool _runDrag(QPoint origin);

    PlannerCtx _ctx;
    TodoItem _task;
    QWidget *_child;
    PointerAdaptiveDraggable *_source;
    bool _dragging = false;
    bool _dragged = false;
};

// The drop target of one day; the view's surface follows `hovering`.
class PlannerDayDrop : public QWidget {
    Q_OBJECT
public:
    struct Surface {
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        qreal borderWidth = 1;
        qreal radius = 12;
    };
    using Look = std::function<Surface(bool hovering)>;

    PlannerDayDrop(const PlannerCtx &ctx, QString day, Look look, QWidget *parent = nullptr);
    const QString &day() const { return _day; }
    bool hovering() const { return _hovering; }
    void setHovering(bool hovering);
    // A selection click, then the move callback.
    void drop(const TodoItem &task);
    // Content goes here, under the surface; `opacity` below 1 fades it all.
    void setOpacity(qreal opacity);
    qreal opacity() const { return _opacity; }
    Surface surface() const { return _look ? _look(_hovering) : Surface{}; }
    std::function<void()> onHoverChanged;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlannerCtx _ctx;
    QString _day;
    Look _look;
    bool _hovering = false;
    qreal _opacity = 1;
};

// A row of chips that scrolls sideways by wheel or by a mouse drag, with a
// thin bar of its own.
class MouseDragRow : public QWidget {
    Q_OBJECT
public:
    MouseDragRow(int itemHeight, const QList<QWidget *> &children, const TodoPalette &palette,
                 QWidget *parent = nullptr);
    QScrollArea *area() const { return _area; }
    int scrollValue() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QScrollArea *_area;
    TodoPalette _palette;
    std::optional<QPoint> _press;
    int _pressValue = 0;
    bool _pulling = false;
};

// A filled or plain tap target that runs a callback.
class PlannerTapArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlannerTapArea(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A tooltip text that shows user text as written, never as markup.
QString plannerPlainTip(const QString &text);

// Lets the surface under a scroll area show through it.
void plannerSeeThrough(QScrollArea *area);

// The amber of notes and leftovers, and the red of marked weekdays.
QColor plannerAmber(const TodoPalette &palette);
QColor plannerRed(const TodoPalette &palette);

}  // namespace quillory

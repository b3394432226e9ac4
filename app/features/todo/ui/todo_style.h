#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/todo/todo.model.h"
#include "features/todo/ui/todo_palette.h"

class QFont;
class QLabel;
class QPainter;
class QScrollArea;
class QTextOption;
class QToolButton;

namespace quillory {

class AnimationController;
class TodoTexts;
class FocusProvider;
class IdlePausableLoops;
class SlidableRow;
class TodoProvider;
class TodoTextField;

// ---- Due days -------------------------------------------------------------

// Whole days from `now`'s calendar day to `day`, negative when past; none
// for a text that names no real day. Both are calendar dates compared as UTC
// midnights, so a daylight-saving change never shifts the count.
std::optional<int> dueInDays(const QString &day, const QDateTime &now);
// "Today", "Tomorrow", else the language's short month and day (with the
// year when not in the current one). Empty for a day that does not parse.
QString dueLabel(const TodoTexts &l, const QString &languageCode, const QString &day, const QDateTime &now);

// ---- Glyphs ---------------------------------------------------------------

enum class TodoIcon {
    check,
    cross,
    calendar,
    flag,
    repeat,
    timer,
    trash,
    undo,
    add,
    send,
    close,
    event,
    notes,
    pencil,
    checklist,
    archive,
    sweep,
    more,
    chevron,      // towards the reading direction's end
    chevronBack,  // towards its start
    checkCircle
};
void paintTodoIcon(QPainter &painter, TodoIcon icon, const QRectF &box, const QColor &color);

// A painted glyph in a fixed square; clicks pass through it.
class TodoSquareGlyph : public QWidget {
public:
    TodoSquareGlyph(TodoIcon icon, QColor color, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TodoIcon _icon;
    QColor _color;
};

// ---- Shared view parts ----------------------------------------------------

// The frame of a list chip: brand-tinted while checked, else drawn with
// `idlePen` and `idleFill`; `lifted` fills it instead while it is dragged.
// A ring inside shows focus. Without a `radius` the ends are round.
void paintTodoChip(QPainter &p, const QAbstractButton &chip, const TodoPalette &palette, std::optional<qreal> radius,
                   const QPen &idlePen, const QBrush &idleFill, std::optional<QColor> lifted = std::nullopt);

// A painted rounded box: the sheet card, the confirm dialog, a row's tile.
class TodoCard : public QWidget {
public:
    TodoCard(QColor fill, QColor border, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor _fill, _border;
    qreal _radius;
};

// A count in a small pill, brand-tinted while its chip is selected.
QLabel *todoCountBadge(const TodoPalette &palette, int count, bool selected, QWidget *parent);

// A frameless, bar-less horizontal strip for a row of chips; `todoSetChipStrip`
// hands it its row and fits its height to it.
QScrollArea *todoChipStrip(const QString &objectName, QWidget *parent);
void todoSetChipStrip(QScrollArea *strip, QWidget *row);
// Scrolls the strip so that `chip` sits in its middle, sliding unless motion is reduced.
void todoRevealChip(QScrollArea *strip, QWidget *chip);

// Fades a selectable widget's `shown` (0 unselected … 1 selected) towards the
// new state, replacing a fade still running.
void todoFadeSelection(QWidget *widget, QPointer<QObject> &animation, double &shown, bool selected);

// `text` broken into at most `maxLines` trimmed lines of `width`; what does not
// fit ends the last line with an ellipsis. `simplifyTail` folds the runs of
// white space in that elided tail.
QStringList todoWrappedLines(const QString &text, const QFont &font, int width, int maxLines, const QTextOption &option,
                             bool simplifyTail);

// ---- Row parts ------------------------------------------------------------

// The round tick box; announced as a checkable button with its state.
class TodoCheckbox : public QAbstractButton {
    Q_OBJECT
public:
    TodoCheckbox(bool ticked, std::function<void()> onTap, const TodoPalette &palette, bool skippedLook = false,
                 QWidget *parent = nullptr);
    void setTicked(bool ticked, bool skippedLook = false);
    bool ticked() const { return isChecked(); }
    bool skippedLook() const { return _skipped; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    TodoPalette _palette;
    bool _skipped;
    AnimationController *_shown;  // 0 empty … 1 filled
};

// The title, cut with an ellipsis after `maxLines`, in its own direction.
class TodoTitleText : public QWidget {
    Q_OBJECT
public:
    TodoTitleText(const TodoItem &item, const TodoPalette &palette, int maxLines, qreal px, QWidget *parent = nullptr);
    Qt::LayoutDirection textDirection() const { return _direction; }
    // The lines as drawn at the current width.
    QStringList shownLines() const;
    QColor color() const;
    bool struck() const { return _item.isCompleted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid {
        QStringList lines;
        int height = 0;
    };
    Laid _lay(int width) const;

    TodoItem _item;
    TodoPalette _palette;
    int _maxLines;
    QFont _font;
    Qt::LayoutDirection _direction;
};

// The focus time: a timer glyph and h:mm in the language's digits.
class TodoFocusTime : public QWidget {
    Q_OBJECT
public:
    TodoFocusTime(qint64 seconds, const TodoPalette &palette, const QString &languageCode, QWidget *parent = nullptr);
    // Any focus shows at least one minute; nothing for 0.
    static QString text(qint64 seconds, const QString &languageCode);
    const QString &shown() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    QString _text;
    QFont _font;
};

// The due chip, priority flag, repeat glyph and focus time of an item.
class TodoMetaRow : public QWidget {
    Q_OBJECT
public:
    TodoMetaRow(const TodoItem &item, const TodoPalette &palette, qint64 focusSeconds, const QString &languageCode,
                const QDateTime &now, QWidget *parent = nullptr);
    static bool hasMeta(const TodoItem &item, qint64 focusSeconds);
    // The due chip's colour: overdue, today or dim; none without a day.
    static std::optional<QColor> dueColor(const TodoItem &item, const TodoPalette &palette, const QDateTime &now);
    bool isEmpty() const { return _pieces == 0; }
    // Lines the pieces take at the current width.
    int lineCount() const;

private:
    int _pieces = 0;
};

// A circle with an optional soft halo of its colour.
class TodoDot : public QWidget {
    Q_OBJECT
public:
    TodoDot(int size, QColor color, double glow = 0, QWidget *parent = nullptr);
    void setGlow(double glow);
    double glow() const { return _glow; }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
    QColor _color;
    double _glow;
};

// The running dot: green, breathing while the user is active, steady with
// reduced motion or while idle. Repaints only itself.
class TodoBlink : public QWidget {
    Q_OBJECT
public:
    explicit TodoBlink(int size, QWidget *parent = nullptr);
    bool running() const { return _running; }
    double value() const;
    int paints() const { return _paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    int _size;
    AnimationController *_controller;
    IdlePausableLoops *_loops;
    bool _running = false;
    int _paints = 0;
};

// Whether a timer runs (blinking) or pauses (amber) on the todo; nothing
// otherwise and without a focus controller. Rebuilds only when that changes.
class FocusTaskDot : public QWidget {
    Q_OBJECT
public:
    FocusTaskDot(FocusProvider *focus, QString todoUgid, int size, QWidget *parent = nullptr);
    int state() const { return _state; }

private:
    void rebuild();

    QPointer<FocusProvider> _focus;
    QString _todoUgid;
    int _size;
    int _state = -1;
    QWidget *_shown = nullptr;
};

// A row that fades and collapses upwards when it leaves.
class TodoExit : public QWidget {
    Q_OBJECT
public:
    TodoExit(bool leaving, std::function<void()> onFinished, QWidget *child, QWidget *parent = nullptr);
    void setLeaving(bool leaving);
    bool leaving() const { return _leaving; }
    double value() const;
    QWidget *child() const { return _child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void run();
    void apply();

    QWidget *_child;
    std::function<void()> _onFinished;
    bool _leaving = false;
    AnimationController *_controller;
};

// The field that adds a task to a list on Enter or its send button.
class TodoAddField : public QWidget {
    Q_OBJECT
public:
    TodoAddField(TodoProvider &todos, const TodoPalette &palette, bool autofocus, std::optional<QString> listUgid,
                 QWidget *focusProxy = nullptr, QWidget *parent = nullptr);
    TodoTextField *field() const { return _field; }
    QToolButton *sendButton() const { return _send; }
    void submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<TodoProvider> _todos;
    std::optional<QString> _listUgid;
    TodoTextField *_field;
    QToolButton *_send;
};

// The todo page's row: tick, title, notes and meta, swiped to the start to
// complete or restore and to the end to delete (after asking).
class TodoTile : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> tick, open, complete, remove;
        // Answers whether to delete; asked before every delete.
        std::function<QCoro::Task<bool>()> confirmDelete;
    };
    TodoTile(const TodoItem &item, const TodoPalette &palette, bool ticked, int trailingGap, Callbacks callbacks,
             FocusProvider *focus, const QString &languageCode, const QDateTime &now, QWidget *parent = nullptr);
    SlidableRow *row() const { return _row; }
    const TodoItem &item() const { return _item; }
    qint64 focusSeconds() const { return _focusSeconds; }
    // What a press on each pane does.
    void pressStart();
    void pressEnd();

private:
    QCoro::Task<void> askThenDelete(bool dismissAfter);
    QWidget *buildContent(const TodoPalette &palette, bool ticked, int trailingGap, FocusProvider *focus,
                          const QString &languageCode, const QDateTime &now);

    TodoItem _item;
    Callbacks _callbacks;
    qint64 _focusSeconds = 0;
    SlidableRow *_row = nullptr;
};

}  // namespace quillory

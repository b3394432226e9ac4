#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/todo/todo.model.h"
#include "features/todo/todo_repeat.h"
#include "features/todo/ui/todo_hooks.h"
#include "features/todo/ui/todo_palette.h"

class QLabel;
class QVBoxLayout;

namespace quillory {

class TodoModule;
class TodoTexts;
class Clock;
class FocusProvider;
class TodoProvider;
enum class TodoIcon;

// The kit every todo and planner sheet is made of.

// Shows `child` as a centred dialog at most 480 wide on a wide window (the
// shorter side 600 or more), else as a bottom sheet; completes with what it
// closed with, or null when dismissed. Takes `child`.
QCoro::Task<QVariant> showTodoModal(QWidget *context, const TodoPalette &palette, QWidget *child);

// The rounded card of a sheet: a drag handle on phones (a blank strip on
// wide windows) over the child, which scrolls inside when it is long.
class TodoSheetFrame : public QWidget {
    Q_OBJECT
public:
    TodoSheetFrame(const TodoPalette &palette, QWidget *child, bool wide, QWidget *parent = nullptr);
    bool wide() const { return _wide; }
    QWidget *handle() const { return _handle; }
    QWidget *card() const { return _card; }
    // A bar under the scrolling child (its main button), always in view.
    void setFooter(QWidget *footer);
    // As tall as the child at that width, so a wrapping child needs no bar.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // A dialog takes the full 480 it may have.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_child = nullptr;
    QWidget *_scroll = nullptr;
    QWidget *_footer = nullptr;
    bool _wide;
    QWidget *_card;
    QWidget *_handle = nullptr;
};

// The themed text field: filled, a brand border while focused, its
// direction following the typed text, its length enforced without a counter.
class TodoTextField : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        QString hint;
        QWidget *focusProxy = nullptr;  // takes focus in the field's place when set
        bool autofocus = false;
        int maxLength = 500;
        int minLines = 1;
        std::optional<int> maxLines = 1;  // none grows without limit
        qreal fontSize = 15;
        // Hints for the input method; none picks plain text or multi-line.
        std::optional<Qt::InputMethodHints> keyboard;
        std::function<void()> onSubmit;
        std::function<void()> onEditingComplete;
        QWidget *leading = nullptr;
        QWidget *trailing = nullptr;
    };
    TodoTextField(const TodoPalette &palette, Settings settings, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The line edit or the multi-line editor.
    QWidget *editor() const { return _editor; }
    bool multiLine() const { return _multi; }
    bool focused() const { return _focused; }
    QColor borderColor() const;
    Qt::LayoutDirection textDirection() const;
    int maxLength() const { return _settings.maxLength; }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    void fitLines();

    TodoPalette _palette;
    Settings _settings;
    QWidget *_editor;
    bool _multi;
    bool _focused = false;
    bool _clamping = false;
};

// Asks before a destructive step: "Cancel" answers false, "Delete" true; a
// caller gone by then gets false.
QCoro::Task<bool> showTodoConfirm(QWidget *context, const TodoPalette &palette, const QString &title,
                                  const QString &message);

// A rounded choice chip, announced as a button with its selected state.
class TodoPill : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        std::optional<TodoIcon> icon;
        QColor iconColor;  // invalid: brand when selected, else dim
        QWidget *leading = nullptr;
        QString key;  // object name
    };
    TodoPill(const TodoPalette &palette, QString label, bool selected, std::function<void()> onTap, Options options,
             QWidget *parent = nullptr);
    TodoPill(const TodoPalette &palette, QString label, bool selected, std::function<void()> onTap,
             QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return isChecked(); }
    // The label lines as drawn at the current width (at most two).
    QStringList shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    QStringList _lines(int width) const;
    int _labelSpace(int width) const;
    int _lead() const;

    TodoPalette _palette;
    Options _options;
    QFont _font, _boldFont;
    double _shown = 0;  // 0 unselected … 1 selected
    QPointer<QObject> _animation;
};

// The to-do screens' name for TodoTexts::texts(): the installed catalogue, else English.
const TodoTexts &todoTexts();

// A label that shows its text as it is, never as markup.
QLabel *todoPlainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

// The floating strip that offers to undo the last step: the message as plain
// text and, when `action` is given, a button in the brand colour.
class TodoUndoBar : public QWidget {
public:
    TodoUndoBar(const TodoPalette &palette, const QString &message, const QString &action,
                std::function<void()> onAction, QWidget *parent, bool boldMessage = false);
    QLabel *messageLabel() const { return _message; }
    QAbstractButton *actionButton() const { return _action; }
    // A glyph before the message, as a celebration shows.
    void setLeadingIcon(TodoIcon icon, QColor color);
    std::optional<TodoIcon> leadingIcon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    QLabel *_message = nullptr;
    QAbstractButton *_action = nullptr;
    std::optional<TodoIcon> _icon;
    QColor _iconColor;
};

// A flat text button with an optional glyph in front, in one colour.
class TodoTextButton : public QAbstractButton {
    Q_OBJECT
public:
    TodoTextButton(std::optional<TodoIcon> icon, QString label, QColor color, QFont font, QWidget *parent = nullptr);
    QColor color() const { return _color; }
    // Outlined in its colour, for a secondary action that stands alone.
    void setOutlined(bool outlined);
    QSize sizeHint() const override;
    // Used where its policy lets it shrink; the label then wraps or is cut.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<TodoIcon> _icon;
    QColor _color;
    QFont _font;
    bool _outlined = false;
};

// The filled main action of a sheet: white on the brand colour, sunk into
// the field colour while disabled.
class TodoFilledButton : public QAbstractButton {
    Q_OBJECT
public:
    TodoFilledButton(const TodoPalette &palette, QString label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    QFont _font;
};

// A round glyph button named by its tooltip.
class TodoIconButton : public QAbstractButton {
    Q_OBJECT
public:
    TodoIconButton(TodoIcon icon, QColor color, QString tooltip, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoIcon _icon;
    QColor _color;
};

// A sheet's title with its close button, which closes `sheet` without a result.
QWidget *todoSheetHeader(const TodoPalette &palette, const QString &title, QWidget *sheet);
// Ctrl+Enter (and Meta+Enter) run `save`, Escape closes without a result;
// the sheet takes the keyboard focus once shown.
void installTodoSheetKeys(QWidget *sheet, std::function<void()> save);

// Offers to settle a todo whose day has passed: done, another day, won't do.
class TodoLeftoverRow : public QWidget {
    Q_OBJECT
public:
    TodoLeftoverRow(const TodoPalette &palette, std::function<void()> onDone, std::function<void()> onAnotherDay,
                    std::function<void()> onWontDo, QWidget *parent = nullptr);
    QColor amber() const { return _amber; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _amber;
};

// ---- The editor ------------------------------------------------------------

// What the opener does once the editor closes; the editor writes its field
// edits itself but never deletes, completes or skips.
enum class TodoEditorResult { deleted, focus, completed, skipped, deletedFollowing };

// What the editor works with; the focus controller and the planner's day
// picker may be absent.
struct TodoEditorSeams {
    TodoProvider &todos;
    Clock &clock;
    FocusProvider *focus = nullptr;
    TodoDayPicker planner;
    QString languageCode = QStringLiteral("en");
    // The focus sheets (label picker, timer picker) open with its services;
    // absent, the editor offers no label pick and no focus run.
    TodoModule *app = nullptr;
};

// Opens the editor of `todo`; with `focus` as the answer it also starts a
// focus timer on the todo.
QCoro::Task<std::optional<TodoEditorResult>> showTodoEditor(QWidget *context, TodoModule &app, TodoItem todo);
QCoro::Task<std::optional<TodoEditorResult>> showTodoEditor(QWidget *context, TodoEditorSeams seams,
                                                            const TodoPalette &palette, TodoItem todo);
// A bottom sheet holding the add field of a list, open for one task after another.
QCoro::Task<void> showTodoQuickAdd(QWidget *context, TodoProvider &todos, const TodoPalette &palette,
                                   std::optional<QString> listUgid);
// Whether a change or delete of a repeating todo is for this one alone or
// this one and the following; none when cancelled.
QCoro::Task<std::optional<TodoSeriesScope>> askTodoSeriesScope(QWidget *context, const TodoPalette &palette,
                                                               bool forDelete);

// The editor's content.
class TodoEditor : public QWidget {
    Q_OBJECT
public:
    TodoEditor(TodoEditorSeams seams, const TodoPalette &palette, TodoItem opened, QWidget *parent = nullptr);
    ~TodoEditor() override;

    // The editing state.
    const std::optional<QString> &due() const { return _due; }
    int priority() const { return _priority; }
    const std::optional<QString> &list() const { return _list; }
    const std::optional<QString> &label() const { return _label; }
    std::optional<TodoRepeatRule> rule() const { return _rule; }
    std::optional<TodoRepeatSpan> span() const { return _span; }
    TodoTextField *titleField() const { return _title; }
    TodoTextField *notesField() const { return _notes; }
    bool jalali() const;
    bool repeatChanged() const;
    bool sharedChanged() const;
    // The spans offered for a rule from a day, and the one picked first.
    QList<TodoRepeatSpan> spansFor(TodoRepeatRule rule, const QString &start) const;
    TodoRepeatSpan defaultSpan(TodoRepeatRule rule, const QString &start) const;

    // The choices, as their pills make them.
    void setDue(std::optional<QString> day);
    void setPriority(int priority);
    void setList(std::optional<QString> listUgid);
    void setLabel(std::optional<QString> labelUgid);
    void pickRule(std::optional<TodoRepeatRule> rule);
    void pickSpan(TodoRepeatSpan span);
    // The actions.
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickLabel();
    void focusNow();
    void closeWith(TodoEditorResult result);

private:
    void rebuild();
    void commit(bool series);
    void applyRepeat();
    QString shortDay(const QString &day) const;
    QString today() const;
    QString tomorrow() const;
    QWidget *pillRow(const QString &caption, QList<QWidget *> pills, bool scrolls, const char *name);

    TodoEditorSeams _seams;
    TodoPalette _palette;
    TodoItem _opened;
    std::optional<QString> _openedList;
    std::optional<QString> _due;
    int _priority = 0;
    std::optional<QString> _list;
    std::optional<QString> _label;
    std::optional<TodoRepeatRule> _rule0, _rule;
    std::optional<TodoRepeatSpan> _span;
    bool _jalali = false;
    TodoTextField *_title = nullptr;
    TodoTextField *_notes = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyBox = nullptr;
    bool _busy = false;
};

}  // namespace quillory

#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/productivity/todo/todo_palette.h"

class QLabel;

namespace quillory {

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

private:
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

}  // namespace quillory

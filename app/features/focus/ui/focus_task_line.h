#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"

namespace quillory {

class ElidedLabel;
class FocusProvider;
class FocusRoundButton;
class PomodoroClockIcon;

// One line naming the todo a timer runs on: a done mark in the accent, the
// title cut with an ellipsis, and a remove button when there is a callback.
// Only as wide as its content; centred in its space or at the start.
class FocusTaskLine : public QWidget {
public:
    FocusTaskLine(QString title, const FocusPalette &palette, qreal textSize, QColor textColor,
                  std::optional<QColor> accent = std::nullopt, std::function<void()> onRemove = {},
                  bool centred = false, QWidget *parent = nullptr);

    const QString &title() const { return _title; }
    bool centred() const { return _centred; }
    // The title as drawn at the current width.
    QString shownTitle() const;
    FocusRoundButton *removeButton() const { return _remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The content box inside the widget, after centring.
    QRect _contentRect() const;
    int _iconSize() const;
    int _gap() const { return 4; }

    QString _title;
    QFont _font;
    QColor _textColor, _accent;
    std::function<void()> _onRemove;
    bool _centred;
    FocusRoundButton *_remove = nullptr;
};

// A timer's emoji in a circle of its colour at 16 %; the tomato clock when it
// has none.
class FocusEmojiBadge : public QWidget {
public:
    FocusEmojiBadge(std::optional<QString> emoji, QColor color, int diameter, bool paper, QWidget *parent = nullptr);

    // The trimmed emoji drawn, empty when the clock icon stands in.
    const QString &emoji() const { return _emoji; }
    PomodoroClockIcon *clockIcon() const { return _clockIcon; }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _emoji;
    QColor _color;
    int _diameter;
    bool _paper;
    PomodoroClockIcon *_clockIcon = nullptr;
};

// The task line of the todo attached to a timer, following the controller;
// nothing while none is attached. Removable: its button detaches the todo.
class FocusAttachedTask : public QWidget {
public:
    FocusAttachedTask(FocusProvider &focus, QString timerUgid, const FocusPalette &palette, qreal fontSize,
                      QColor color, bool centred, bool removable, QWidget *parent = nullptr);

    FocusTaskLine *line() const { return _line; }
    QString title() const { return _shown; }
    // Called after the line came, went or changed its title.
    void setOnChanged(std::function<void()> onChanged) { _onChanged = std::move(onChanged); }
    // Reads the controller again (it also does so on each of its changes).
    void sync();

private:
    QPointer<FocusProvider> _focus;
    QString _timerUgid;
    FocusPalette _palette;
    qreal _fontSize;
    QColor _color;
    bool _centred, _removable;
    QString _shown;
    FocusTaskLine *_line = nullptr;
    std::function<void()> _onChanged;
};

// The parts of the rows of the timer sheets: a flat tappable row, and one
// line of text at the row's start side in the direction of its own text.
QPushButton *focusSheetRow(const QString &name, const FocusPalette &palette, int minHeight, QWidget *parent);
ElidedLabel *focusRowLine(const QString &text, const FocusPalette &palette, int px, QFont::Weight weight,
                          const QColor &color, QWidget *parent);

// The start of a timer's row in the timer sheets: the emoji badge in the
// timer's focus colour, then its name ("focusTimerRowName") over the summary
// ("focusTimerRowSummary"). Further lines go into `texts`, trailing parts
// into `line`.
struct FocusTimerRow {
    QPushButton *row;
    QHBoxLayout *line;
    QVBoxLayout *texts;
    QColor color;
};
FocusTimerRow focusTimerRow(const QString &name, const FocusTimer &timer, const QString &summary,
                            const FocusPalette &palette, int badge, int minHeight, QWidget *parent);

// The body of a timer sheet: its title over a list of rows that grows with
// them and scrolls past 440.
class FocusSheetList {
public:
    FocusSheetList(QWidget *sheet, const QString &title, const FocusPalette &palette, const QString &name);
    QWidget *rows() const { return _rows; }
    QVBoxLayout *list() const { return _list; }
    // Hides and lets go of every row.
    void clear();
    // Ends a rebuild: a closing stretch and the height of the rows.
    void fit();

private:
    QScrollArea *_scroll;
    QWidget *_rows;
    QVBoxLayout *_list;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "features/focus/focus_minimal_view.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillory {

class FocusModule;

class FocusProvider;

enum class FocusEditorResult { saved, deleted };

// Segments side by side in equal widths; a tap on another one reports its value.
class FocusSegments : public QWidget {
public:
    FocusSegments(const FocusPalette &palette, QList<std::pair<QVariant, QString>> items, QVariant selected,
                  std::function<void(QVariant)> onChanged, QWidget *parent = nullptr);
    QVariant selected() const { return _selected; }
    void setSelected(const QVariant &value);
    QAbstractButton *segment(int index) const;

private:
    void _restyle();

    FocusPalette _palette;
    QList<std::pair<QVariant, QString>> _items;
    QVariant _selected;
    std::function<void(QVariant)> _onChanged;
    QList<QAbstractButton *> _buttons;
};

// A caption over a centred numeric input in minutes; the check runs on demand.
class FocusMinuteField : public QWidget {
public:
    FocusMinuteField(const QString &caption, const FocusPalette &palette, int min, int max, const QString &text,
                     QWidget *parent = nullptr);
    QLineEdit *input() const { return _input; }
    QString text() const;
    // Shows or clears the range error; true when the text is in range.
    bool validate();
    QString error() const;
    int min() const { return _min; }
    int max() const { return _max; }

private:
    QLineEdit *_input;
    QLabel *_error;
    int _min, _max;
};

// The create-or-edit form of one timer.
class FocusEditor : public QWidget {
public:
    static const QStringList &emojis();
    static const QStringList &swatches();

    FocusEditor(FocusProvider &focus, std::optional<FocusTimer> timer, const FocusPalette &palette,
                QString initialName = {}, std::function<void(const FocusTimer &)> onCreated = {},
                QWidget *parent = nullptr);

    bool busy() const { return _busy; }
    FocusKind kind() const { return _kind; }
    const FocusFunName &funName() const { return _fun; }
    std::optional<QString> emoji() const { return _emoji; }
    std::optional<QString> color() const { return _color; }
    int rounds() const { return _rounds; }
    FocusMinuteField *field(const QString &id) const;
    QLineEdit *nameField() const { return _name; }
    void setKind(FocusKind kind);
    void pickEmoji(const QString &emoji);
    void pickColor(const QString &color);
    void stepRounds(int delta);
    QCoro::Task<void> save();
    void requestDelete();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _refresh();
    qint64 _seconds(FocusMinuteField *field, const QString &initial, std::optional<qint64> exact, int max,
                    int min) const;

    FocusProvider &_focus;
    std::optional<FocusTimer> _timer;
    FocusPalette _palette;
    std::function<void(const FocusTimer &)> _onCreated;
    FocusFunName _fun;
    FocusKind _kind = FocusKind::pomodoro;
    std::optional<QString> _emoji;
    std::optional<QString> _color;
    int _rounds = 4;
    bool _autoBreaks = true;
    bool _autoFocus = false;
    std::optional<QString> _view;
    bool _busy = false;
    QString _focusInit, _countdownInit, _shortInit, _longInit;

    QLineEdit *_name;
    FocusSegments *_kinds;
    QList<QAbstractButton *> _emojiTiles;
    QList<QAbstractButton *> _swatchTiles;
    FocusMinuteField *_focusMin, *_shortMin, *_longMin, *_countdownMin;
    QWidget *_pomodoroPart, *_countdownPart;
    QLabel *_roundsValue;
    QAbstractButton *_minus, *_plus;
    QPushButton *_save;
    QPushButton *_delete = nullptr;
    QWidget *_scroll = nullptr;
    QWidget *_body = nullptr;
};

// Opens the editor (a dialog on wide windows, else a bottom sheet); none when
// it was closed without saving, or nothing opened at 100 timers.
QCoro::Task<std::optional<FocusEditorResult>> showFocusEditor(QWidget *context, FocusModule &app,
                                                              std::optional<FocusTimer> timer = std::nullopt,
                                                              QString initialName = {},
                                                              std::function<void(const FocusTimer &)> onCreated = {});

// Cancel and an action; true only when the action was pressed.
QCoro::Task<bool> showFocusConfirm(QWidget *context, QString action, QString message, FocusPalette palette,
                                   QString title, std::optional<QColor> actionColor = std::nullopt);

// The minutes text of a field: rounded, at least `min`.
QString focusMinutesText(qint64 seconds, int min);

}  // namespace quillory

#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/focus/label_suggestions.h"
#include "features/planner/planner_frame.h"
#include "features/planner/planner_label_guess.h"
#include "features/planner/planner_settings.h"
#include "features/planner/ui/planner_views.h"
#include "features/todo/ui/todo_palette.h"

namespace quillory {

class PlannerModule;
class FocusProvider;
class PlannerCalendar;
class PlannerProvider;
class TodoTextField;
struct FocusLabelChoice;

// ---- Quick add --------------------------------------------------------------

// What the quick add field works with. The focus controller and the
// suggestions may be absent; then `labels` are the ones offered.
struct PlannerQuickAddSeams {
    using Add = std::function<void(const QString &day, const QString &title, const std::optional<QString> &labelUgid)>;
    using Picker = std::function<QCoro::Task<std::optional<FocusLabelChoice>>(QWidget *, std::optional<QString>)>;

    TodoPalette palette;
    Add onAdd;
    FocusProvider *focus = nullptr;
    LabelSuggestions *suggestions = nullptr;
    QList<FocusLabel> labels;
    // Unset: the ring opens nothing.
    Picker pickLabel;
};

// The app's todos, focus labels and suggestions: each title becomes a todo.
PlannerQuickAddSeams plannerQuickAddSeams(PlannerModule &app);

// The one-line field that adds a task to a day, guessing its label from the
// words typed; the ring in front shows the guess and opens the label picker.
class PlannerQuickAdd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;

    PlannerQuickAdd(PlannerQuickAddSeams seams, QString day, QString hint, bool autofocus,
                    std::function<void()> onBlur = {}, bool compact = false, QWidget *parent = nullptr);
    ~PlannerQuickAdd() override;

    TodoTextField *field() const { return _field; }
    QAbstractButton *ring() const { return _ring; }
    QAbstractButton *sendButton() const { return _send; }
    QLabel *hintLine() const { return _hint; }
    const QString &day() const { return _day; }
    QList<FocusLabel> labels() const;
    // The ring's colour and whether it only shows a guess.
    QColor ringColor() const;
    bool ringGuessOnly() const;
    bool picked() const { return _picked; }
    const std::optional<QString> &pickedId() const { return _pickedId; }
    bool compact() const { return _compact; }
    // Typed in, focused or picking a label: a rebuild must keep it.
    bool inUse() const;
    bool hasKeyboard() const;
    // The host that now holds the field closes it.
    void setOnBlur(std::function<void()> onBlur) { _onBlur = std::move(onBlur); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // None while a pick holds.
    std::optional<planner_model::LabelGuess> _guess(const QString &text) const;
    QCoro::Task<void> _submit();
    QCoro::Task<void> _pickLabel(std::optional<QString> current);
    void _refresh();
    QList<LabelSuggestion> _suggestions() const;
    bool _canFocus() const;

    PlannerQuickAddSeams _seams;
    QPointer<FocusProvider> _focus;
    QPointer<LabelSuggestions> _labelSuggestions;
    QString _day;
    std::function<void()> _onBlur;
    bool _compact;
    bool _picked = false;
    std::optional<QString> _pickedId;
    bool _picking = false;
    QColor _ringColor;
    bool _ringGuessOnly = false;
    TodoTextField *_field = nullptr;
    QAbstractButton *_ring = nullptr;
    QAbstractButton *_send = nullptr;
    QLabel *_hint = nullptr;
};

// What the add sheet needs beyond the field's seams: the long title.
struct PlannerAddSheetSeams {
    PlannerQuickAddSeams quickAdd;
    PlannerCalendar &calendar;
    PlannerSettings settings;
    QString language = QStringLiteral("en");
    QString today;
};

// The sheet of one day's quick add; it stays open for the next title and
// completes when closed.
QCoro::Task<void> showPlannerAddSheet(QWidget *context, PlannerAddSheetSeams seams, QString day);
// The same with the app's todos, focus labels, suggestions and planner
// settings for `language`; each title becomes a todo due that day.
QCoro::Task<void> showPlannerAddSheet(QWidget *context, PlannerModule &app, QString language, QString today,
                                      QString day);

// ---- Date picker ------------------------------------------------------------

// The day picked in the date picker.
struct PlannerDateChoice {
    QString day;
    bool operator==(const PlannerDateChoice &) const = default;
};

// A month grid in the settings' calendar to pick a due day on, with steps
// between months and chips for today and tomorrow.
class PlannerDatePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridHeight = 252;
    static constexpr int kRowHeight = 42;

    PlannerDatePicker(PlannerCalendar &calendar, const TodoPalette &palette, PlannerSettings settings, QString language,
                      QString today, std::optional<QString> due, std::function<void(const QString &)> onPick,
                      QWidget *parent = nullptr);

    const QString &anchor() const { return _anchor; }
    const std::optional<PlannerFrame> &frame() const { return _frame; }
    QWidget *grid() const { return _grid; }
    QLabel *title() const { return _title; }
    // The day buttons in grid order.
    QList<QAbstractButton *> dayButtons() const;

private:
    QCoro::Task<void> _step(int n);
    QCoro::Task<void> _load();
    void _showFrame();

    QPointer<PlannerCalendar> _calendar;
    TodoPalette _palette;
    PlannerSettings _settings;
    QString _language;
    QString _today;
    std::optional<QString> _due;
    std::function<void(const QString &)> _onPick;
    QString _anchor;
    std::optional<PlannerFrame> _frame;
    int _loads = 0;
    QLabel *_title = nullptr;
    QWidget *_grid = nullptr;
};

// Opens the picker on the due day's month (today's when it has none or an
// unusable one); none when dismissed.
QCoro::Task<std::optional<PlannerDateChoice>> showPlannerDatePicker(QWidget *context, PlannerProvider &planner,
                                                                    TodoPalette palette, QString language,
                                                                    QString today, std::optional<QString> due);

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/review/review.api.h"
#include "features/review/review_history.h"
#include "features/review/week_plan.h"
#include "features/todo/ui/todo_palette.h"

class QLabel;
class QVBoxLayout;

namespace quillory {

class TodoModule;
class TodoTextField;

// What the week plan window is opened with.
struct WeekPlanArgs {
    ReviewApi api{ReviewApi::Request()};
    QString week;  // the reviewed week, or the current one: the next is planned
    std::optional<QString> decision;
    std::optional<QStringList> ideas;  // none: the window loads the review
    int goalDays = 0;
    QString today;
    QString language;
    TodoPalette palette;
    ReviewCalendar calendar;
    TodoModule *todo = nullptr;
};

// The seven days of the coming week filled with typed tasks, the review's
// ideas and the AI's suggestions; saved into the todo lists at once.
class WeekPlanWindow : public QWidget {
    Q_OBJECT
public:
    struct Draft {
        QString day;
        PlanDraftKind kind = PlanDraftKind::manual;
        std::optional<QString> labelUgid;
        std::optional<QString> todoId;
        QString source;
        TodoTextField *field = nullptr;  // the title, edited in place
    };

    WeekPlanWindow(WeekPlanArgs args, bool asDialog, QWidget *parent = nullptr);
    ~WeekPlanWindow() override;

    const QStringList &days() const { return _days; }
    const QList<Draft> &drafts() const { return _drafts; }
    const std::optional<PlanUsage> &usage() const { return _usage; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<QString> &note() const { return _note; }
    const std::optional<QString> &decision() const { return _decision; }
    const QStringList &ideas() const { return _ideas; }
    bool busy() const { return _busy; }
    bool asDialog() const { return _asDialog; }
    int reviewLoads() const { return _reviewLoads; }
    // The AI button takes taps.
    bool aiEnabled() const;
    // The status line under the AI button, empty when none shows.
    QString usageLine() const;

    void addDraft(const PlanDraft &draft);
    void addTyped(const QString &day);
    void addIdea(const QString &idea, const QString &day);
    void remove(int index);
    QCoro::Task<void> suggest();
    void save();
    // A request to close: refused while there are drafts, which asks first.
    void requestClose();
    QCoro::Task<bool> confirmDiscard();
    TodoTextField *addField(const QString &day) const { return _addFields.value(day); }

    // Set by the opener: closes the window with the plan, or with none.
    std::function<void(std::optional<WeekPlanUndo>)> finish;

Q_SIGNALS:
    void loaded();
    void suggested();
    void rebuilt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> _loadRange();
    QCoro::Task<void> _loadUsage();
    QCoro::Task<void> _loadReview();
    void _takeAi(const QList<PlanDraft> &drafts);
    void _scheduleBuild();
    void _build();
    QWidget *_aiBox();
    QWidget *_fromReview();
    QWidget *_dayCard(const QString &day);
    QCoro::Task<std::optional<QString>> _pickLabel(std::optional<QString> current);
    QString _date(const QDateTime &moment) const;
    bool _online() const;

    WeekPlanArgs _args;
    bool _asDialog;
    QString _today;
    QString _start;
    QStringList _days;
    QString _rangeTitle;
    std::optional<QString> _decision;
    QStringList _ideas;
    std::optional<PlanUsage> _usage;
    QList<Draft> _drafts;
    std::optional<QString> _note;
    bool _busy = false;
    std::optional<QString> _error;
    bool _leaving = false;
    std::optional<QString> _openIdea;
    QHash<QString, TodoTextField *> _addFields;
    QHash<QString, std::optional<QString>> _addLabels;
    int _reviewLoads = 0;
    QVBoxLayout *_column = nullptr;
    QPointer<QWidget> _shown;
    QWidget *_saveButton = nullptr;
    bool _buildPending = false;
};

// Opens the window over `from` (a dialog on a tablet, else a page);
// completes with the saved plan, or none.
QCoro::Task<std::optional<WeekPlanUndo>> showWeekPlan(QWidget *from, WeekPlanArgs args);

}  // namespace quillory

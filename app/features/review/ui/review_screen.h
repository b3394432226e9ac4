#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "features/review/review.api.h"
#include "features/review/review_history.h"
#include "features/review/week_plan.h"
#include "features/todo/ui/todo_palette.h"
#include "utils/clock_fwd.h"

class QLabel;
class QVBoxLayout;

namespace quillory {

class AsyncEvent;
class ReviewReminder;
class TodoModule;
class TodoTextField;

// What every opener of the review hands it: the request function its own
// client is built over, the user's calendar and week, and the modules whose
// todos, labels and timers it reads and changes.
struct ReviewScreenArgs {
    ReviewApi::Request request;
    QString weekStart;
    QString thisWeek;  // first day of the current week
    QString today;
    QString language;
    int weekStartDay = 1;  // 0 = Sunday
    TodoPalette palette;
    ReviewCalendar calendar;
    ReviewDaySeconds daySeconds;
    TodoModule *todo = nullptr;
    // The home screen's end-of-week reminder, while one runs.
    std::function<ReviewReminder *()> reminder;
    // Tells the planner that a week's decision changed.
    std::function<void()> decisionChanged;
};

// The pure rules of the review's texts and bars.
namespace review_screen {
// "+12%" or "−7%" (U+2212); none without last week's focus or when it rounds to 0.
std::optional<QString> change(qint64 seconds, qint64 lastWeek, const QString &language);
// The integer in the language's digits and grouping.
QString number(qint64 value, const QString &language);
// The goal line's progress text and bar fraction.
struct GoalProgress {
    QString text;
    double fraction = 0;
};
GoalProgress goalProgress(const ReviewGoal &goal, const QString &language);
// The editors' texts, trimmed, without blank lines.
QStringList linesOf(const QList<TodoTextField *> &editors);
// The day a coach suggestion lands on: the first day of the week after the current one.
QString nextWeekDay(const QString &shownWeek, const QString &thisWeek);
}  // namespace review_screen

// A text-input rule: at most `limit` code points, a cut never splitting a
// user-perceived character.
struct CodePointEdit {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;
    std::optional<std::pair<int, int>> composing;  // start, end
    bool operator==(const CodePointEdit &) const = default;
};
CodePointEdit limitCodePoints(const CodePointEdit &before, const CodePointEdit &after, int limit);
// Keeps a field's text within `limit` code points as it is edited.
void keepCodePoints(TodoTextField *field, int limit);

// The review of one week: its figures, the user's notes and decision, the
// coach, and the ways to the next week's plan and the earlier weeks.
class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWentWellLines = 5;
    static constexpr int kToImproveLines = 3;
    static constexpr int kLineCodePoints = 300;
    static constexpr int kDecisionCodePoints = 200;
    static constexpr qint64 kDecisionDelayMs = 1'500;
    static constexpr int kWeeksBack = 183;  // days: 26 weeks before the current one

    explicit ReviewScreen(ReviewScreenArgs args, QWidget *parent = nullptr);
    ~ReviewScreen() override;
    // Pushes a new screen for the week over `from`; completes when it is closed.
    static QCoro::Task<void> route(QWidget *from, ReviewScreenArgs args);

    const QString &weekStart() const { return _week; }
    const std::optional<WeekBundle> &bundle() const { return _bundle; }
    bool loading() const { return _loading; }
    bool failed() const { return _failed; }
    bool notesDirty() const { return _notesDirty; }
    bool decisionDirty() const { return _decisionDirty; }
    bool asking() const { return _asking; }
    bool leaving() const { return _leaving; }
    bool allowLeave() const { return _allowLeave; }
    QString weekTitle() const { return _title; }
    const QSet<QString> &added() const { return _added; }
    const QList<TodoTextField *> &wentWell() const { return _wentWell; }
    const QList<TodoTextField *> &toImprove() const { return _toImprove; }
    TodoTextField *decisionField() const { return _decision; }
    bool canGoBack() const;
    bool canGoForward() const;
    // The plan saved from here, while its snack bar offers to undo it.
    std::shared_ptr<WeekPlanUndo> planUndo() const { return _planUndo; }

    QCoro::Task<void> load();
    QCoro::Task<void> goWeek(QString week);
    QCoro::Task<void> save(bool silent = false);
    QCoro::Task<void> saveAll();
    QCoro::Task<bool> saveDecision(bool silent = true);
    QCoro::Task<void> ask();
    QCoro::Task<void> openHistory();
    QCoro::Task<void> openPlan();
    void addToNextWeek(const QString &suggestion);
    QCoro::Task<void> setGoal();
    // The back gesture: the back button, Escape, the mouse's back button.
    void back();

Q_SIGNALS:
    void weekLoaded();
    void loadFailed();
    void saved();
    void decisionSaved();
    void answered();
    void rebuilt();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> _loadTitles(QString week, int generation);
    QCoro::Task<void> _leave();
    void _fill(QList<TodoTextField *> &editors, const QStringList &lines, int maximum);
    TodoTextField *_lineEditor(const QString &hint);
    void _showReview(const WeekBundle &held, const WeekReview &review, const std::optional<CoachUsage> &usage);
    void _changed();
    void _decisionChanged();
    void _markReviewed(const QString &week);
    void _scheduleBuild();
    void _build();
    void _close();
    QWidget *_weekBar();
    QWidget *_content();
    QWidget *_failedBox();
    QWidget *_coachRow(int width);
    QString _date(const QDateTime &moment) const;
    TodoProvider *_todos() const;
    Clock &_clock() const;

    ReviewScreenArgs _args;
    ReviewApi _api;
    QString _week;
    std::optional<WeekBundle> _bundle;
    bool _loading = true;
    bool _failed = false;
    bool _saving = false;
    bool _asking = false;
    bool _notesDirty = false;
    bool _decisionDirty = false;
    bool _leaving = false;
    bool _allowLeave = false;
    bool _closing = false;
    int _generation = 0;
    QString _title;
    QHash<QString, QString> _weekdays;
    QSet<QString> _added;
    QList<TodoTextField *> _wentWell;
    QList<TodoTextField *> _toImprove;
    TodoTextField *_decision = nullptr;
    std::optional<ClockTimerId> _decisionTimer;
    // Decision saves run one after another in the order asked: the last
    // one asked fires this when it is done.
    std::shared_ptr<AsyncEvent> _decisionLast;
    std::shared_ptr<WeekPlanUndo> _planUndo;
    QVBoxLayout *_column = nullptr;
    QPointer<QWidget> _shown;
    bool _buildPending = false;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "features/focus/focus_alerts.h"
#include "utils/clock_fwd.h"

namespace quillory {

class Clock;
class FocusProvider;
class Preferences;

// Which weeks were reviewed on this device (the latest 12).
class ReviewStateStore {
public:
    static constexpr const char *kKey = "weekly_review_state";
    static constexpr int kKept = 12;

    explicit ReviewStateStore(Preferences &preferences) : _preferences(preferences) {}
    // Unreadable or malformed state reads as none.
    QSet<QString> reviewedWeeks() const;
    void markReviewed(const QString &weekStart);

private:
    Preferences &_preferences;
};

// 18:00 local time on the week's seventh day.
QDateTime reviewReminderTime(const QString &weekStart);
// The end-of-week alert, or none: reviewed, five hours or less of focus, or
// its time has come.
std::optional<FocusAlertSpec> planReviewReminder(const QString &body, qint64 focusSeconds, qint64 nowMs, bool reviewed,
                                                 const QString &title, const QString &weekStart);
// The week of a review alert's id.
std::optional<QString> reviewWeekOfAlert(const std::optional<QString> &id);

// Keeps the end-of-week review alert in step with the week's focus and the
// reviewed weeks, and hands it to the focus controller as its extra alert.
class ReviewReminder : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFocusNeeded = 18'000;
    static constexpr qint64 kPokeDelayMs = 3'000;
    static constexpr qint64 kRefreshEveryMs = 600'000;

    struct Texts {
        QString title;
        std::function<QString(qint64 focusSeconds)> body;
    };
    // None once the owner is gone.
    using TextsSource = std::function<std::optional<Texts>()>;
    // The first weekday of the user's week, 0 = Sunday.
    using WeekStartSource = std::function<QCoro::Task<int>()>;

    // What it uses of the focus controller.
    struct Focus {
        std::function<QCoro::Task<void>()> initialize;
        // The focus seconds of the days [from, to].
        std::function<QCoro::Task<qint64>(QString from, QString to, bool refresh)> seconds;
        // History-cleared and sessions-removed revisions, pending sessions.
        std::function<std::array<int, 3>()> counters;
        std::function<void(QList<FocusAlertSpec>)> setAlerts;
        // Calls the function on each change of the controller, while `to` lives.
        std::function<QMetaObject::Connection(QObject *to, std::function<void()>)> listen;
    };
    static Focus focusOf(FocusProvider &focus);

    ReviewReminder(Focus focus, Preferences &preferences, Clock &clock, TextsSource texts, WeekStartSource weekStart,
                   QObject *parent = nullptr);
    ~ReviewReminder() override;

    void start();
    // A check 3 s from now; later pokes move it.
    void poke();
    QCoro::Task<void> check();
    QCoro::Task<void> markReviewed(QString weekStart);
    void dispose();
    bool disposed() const { return _disposed; }
    bool busy() const { return _busy; }
    // Checks that ran to their end.
    int checksDone() const { return _checksDone; }
    ReviewStateStore &store() { return _store; }

Q_SIGNALS:
    // A check ran to its end (whether or not it planned an alert).
    void checked();

private:
    void _onFocus();
    QCoro::Task<void> _check();

    Focus _focus;
    Clock &_clock;
    TextsSource _texts;
    WeekStartSource _weekStart;
    ReviewStateStore _store;
    std::optional<ClockTimerId> _debounce;
    bool _busy = false;
    bool _again = false;
    bool _disposed = false;
    int _checksDone = 0;
    qint64 _lastRefreshMs = 0;
    std::array<int, 3> _seen{-1, -1, -1};
    QMetaObject::Connection _listener;
};

// Opens the review of the week whose alert the user tapped, one at a time.
class ReviewTapOpener {
public:
    using TakeTap = std::function<QCoro::Task<std::optional<QString>>()>;
    // The owner is shown and a sign-in is stored.
    using CanOpen = std::function<bool()>;
    // Shows the week's review; completes when it is closed.
    using Open = std::function<QCoro::Task<void>(QString weekStart)>;

    QCoro::Task<void> take(TakeTap takeTap, CanOpen canOpen, Open open);
    bool showing() const { return *_showing; }

private:
    // Shared with a take in flight, which may outlive its opener.
    std::shared_ptr<bool> _showing = std::make_shared<bool>(false);
};

}  // namespace quillory

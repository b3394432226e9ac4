#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/planner/planner_events.h"
#include "features/planner/planner_feed_links.h"
#include "features/planner/planner_settings.h"
#include "features/todo/ui/todo_palette.h"
#include "utils/clock_fwd.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quillory {

class PlannerModule;
class TodoTexts;
class PlannerProvider;
class TodoFilledButton;
class TodoTextField;

// Hands an address to the system's opener; false when it could not.
using PlannerOpener = std::function<bool(const QUrl &)>;
// QDesktopServices::openUrl.
PlannerOpener systemPlannerOpener();

struct PlannerSettingsSeams {
    PlannerProvider &planner;
    Clock &clock;
    TodoPalette palette;
    QString language = QStringLiteral("en");
    QString today;
    PlannerOpener opener;
    planner::FeedHosts hosts;
};

// The text of a subscription's error code; "limit" names the maximum.
QString plannerErrorText(const TodoTexts &l, const QString &code, int max);
// The code itself when known, else "generic".
QString plannerErrorCode(const QString &code);

// One labelled drop-down of the sheet. A current value no pair has shows
// no selection.
class PlannerChoice : public QWidget {
    Q_OBJECT
public:
    struct Pair {
        QString value;
        QString text;
    };
    PlannerChoice(const TodoPalette &palette, const QString &label, const QString &current, QList<Pair> pairs,
                  std::function<void(const QString &)> onChange, QWidget *parent = nullptr);
    QAbstractButton *button() const { return _button; }
    QStringList values() const;
    QStringList texts() const;
    // The value shown, or none.
    std::optional<QString> selected() const;
    // As a pick in the drop-down does.
    void choose(const QString &value);

private:
    void _open();

    QList<Pair> _pairs;
    int _current = -1;
    TodoPalette _palette;
    QAbstractButton *_button;
    std::function<void(const QString &)> _onChange;
};

// The private outgoing link of the user's dated tasks.
class PlannerFeedSection : public QWidget {
    Q_OBJECT
public:
    enum class Service { google, apple, outlook };
    static constexpr qint64 kCopiedMs = 2000;

    PlannerFeedSection(PlannerSettingsSeams seams, QWidget *parent = nullptr);
    ~PlannerFeedSection() override;

    const std::optional<CalendarFeed> &feed() const { return _feed; }
    bool busy() const { return _busy; }
    bool error() const { return _error; }
    bool copied() const { return _copied; }
    bool confirming() const { return _confirm; }

    void open(Service service);
    void askReset();
    void cancelReset();

private:
    QCoro::Task<void> _run(QString action);
    void _copy();
    QCoro::Task<void> _loadFeed();
    void _rebuild();

    PlannerSettingsSeams _seams;
    QPointer<PlannerProvider> _planner;
    std::optional<CalendarFeed> _feed;
    bool _busy = false, _error = false, _copied = false, _confirm = false;
    std::optional<ClockTimerId> _copiedTimer;
    QWidget *_body = nullptr;
};

// The outside calendars the planner shows: add by address, recolour, hide,
// refresh and remove.
class PlannerSubscriptionsSection : public QWidget {
    Q_OBJECT
public:
    PlannerSubscriptionsSection(PlannerSettingsSeams seams, QWidget *parent = nullptr);

    const std::optional<QList<OutsideCalendar>> &calendars() const { return _calendars; }
    int max() const { return _max; }
    bool adding() const { return _adding; }
    const std::optional<QString> &errorCode() const { return _errorCode; }
    TodoTextField *addressField() const { return _address; }
    QWidget *addButton() const;

    QCoro::Task<void> recolor(QString subUgid);
    QCoro::Task<void> flip(QString subUgid);
    QCoro::Task<void> refresh(QString subUgid);
    QCoro::Task<void> remove(QString subUgid);

private:
    friend struct PlannerSubscriptionsSectionTestAccess;

    // The palette colour after `color` (ignoring case); the first for one
    // not in the palette.
    static QString _nextColor(const QString &color);
    QCoro::Task<void> _add();
    QCoro::Task<void> _load();
    QCoro::Task<void> _update(QString subUgid, std::optional<QString> color, std::optional<bool> enabled);
    void _rebuildRows();
    void _syncAdd();

    PlannerSettingsSeams _seams;
    QPointer<PlannerProvider> _planner;
    std::optional<QList<OutsideCalendar>> _calendars;
    int _max = 10;
    bool _adding = false;
    std::optional<QString> _errorCode;
    TodoTextField *_address = nullptr;
    TodoFilledButton *_addButton = nullptr;
    QLabel *_error = nullptr;
    QWidget *_rows = nullptr;
};

// The sheet's content: calendar, second calendar, week start, the Islamic
// shift, then the feed and the subscriptions. Every choice saves at once.
class PlannerSettingsBody : public QWidget {
    Q_OBJECT
public:
    PlannerSettingsBody(PlannerSettingsSeams seams, QWidget *parent = nullptr);

    PlannerSettings settings() const;
    const QMap<QString, QString> &names() const { return _names; }
    PlannerChoice *choice(const char *name) const;
    PlannerFeedSection *feedSection() const { return _feed; }
    PlannerSubscriptionsSection *subscriptionsSection() const { return _subs; }

private:
    QCoro::Task<void> _loadNames();
    void _rebuild();
    QString _nameOf(const QString &id) const;
    void _save(const PlannerSettings &settings);

    PlannerSettingsSeams _seams;
    QPointer<PlannerProvider> _planner;
    QMap<QString, QString> _names;
    QWidget *_choices = nullptr;
    QVBoxLayout *_choicesBox = nullptr;
    PlannerFeedSection *_feed = nullptr;
    PlannerSubscriptionsSection *_subs = nullptr;
};

// Opens the planner settings sheet; completes when it closes.
QCoro::Task<void> showPlannerSettings(QWidget *context, PlannerSettingsSeams seams);
// The same with the app's planner, clock, palette, opener and host preferences.
QCoro::Task<void> showPlannerSettings(QWidget *context, PlannerModule &app, QString language, QString today);

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "features/reminders/mac_reminder.model.h"

namespace quillory {

class Clock;
class Preferences;

// The user's reminders (at most 20) under "mac_reminders_v1". Every change
// is written through at once with the whole list, so the stored list is the
// last one changed; logout empties it and bumps the epoch. Every operation
// but `resetForLogout` loads first.
class MacReminderStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMax = 20;
    static constexpr const char *kKey = "mac_reminders_v1";

    MacReminderStore(Clock &clock, Preferences &prefs, QObject *parent = nullptr);

    QCoro::Task<void> load();
    bool loaded() const { return _loaded; }
    int epoch() const { return _epoch; }

    QCoro::Task<MacReminderResult> add(QString text, MacReminderFreq freq, qint64 hour, qint64 minute,
                                       std::optional<qint64> weekday, std::optional<qint64> day, bool enabled);
    QCoro::Task<MacReminderResult> update(QString id, QString text, MacReminderFreq freq, qint64 hour, qint64 minute,
                                          std::optional<qint64> weekday, std::optional<qint64> day, bool enabled);
    QCoro::Task<MacReminderResult> toggle(QString id, bool enabled);
    QCoro::Task<MacReminderResult> remove(QString id);
    QCoro::Task<MacReminderResult> undoDelete(QString id);
    void resetForLogout();

    const QList<MacReminder> &items() const { return _reminders; }
    std::optional<MacReminder> byId(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    void _read();
    void _changed();
    int _indexOf(const QString &id) const;

    struct Undo {
        int index = 0;
        MacReminder reminder;
    };

    Clock &_clock;
    Preferences &_prefs;
    QList<MacReminder> _reminders;
    QHash<QString, Undo> _undo;
    bool _loaded = false;
    int _epoch = 0;
};

}  // namespace quillory

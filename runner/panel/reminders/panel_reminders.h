#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "panel/panel_records.h"
#include "utils/clock_fwd.h"

namespace quillory::runner {

class PanelModel;

// The panel's Reminders tab: the pushed reminders and study reminder, the
// reminder editor, and the texts of times and weekdays in the panel's
// language. Changes are requests to the UI program; the model's
// remindersChanged tells the view.
class PanelReminders {
public:
    static constexpr qint64 kStudyDebounceMs = 600;

    explicit PanelReminders(PanelModel &model);
    ~PanelReminders();
    PanelReminders(const PanelReminders &) = delete;
    PanelReminders &operator=(const PanelReminders &) = delete;

    const MenuBarStudyReminder &study() const { return _study; }
    void setStudyEnabled(bool enabled);
    const QList<MenuBarReminder> &reminders() const { return _reminders; }
    const QString &permission() const { return _permission; }
    qint64 maxReminders() const { return _maxReminders; }
    const std::optional<PanelReminderDraft> &reminderDraft() const { return _reminderDraft; }
    void setReminderDraft(const std::optional<PanelReminderDraft> &draft);
    const std::optional<QString> &reminderError() const { return _reminderError; }

    void newReminder();
    void edit(const MenuBarReminder &reminder);
    bool draftTextValid() const;
    void saveDraft();
    // Cancel: the draft and the error line go; nothing is sent.
    void closeDraft() { handleEscape(); }
    void toggleReminder(const MenuBarReminder &reminder, bool enabled);
    void deleteReminder(const MenuBarReminder &reminder);
    void undoReminder();
    void setStudyTime(const QDateTime &picked);
    void sendStudy(qint64 afterMs);
    QDateTime studyTime() const;
    // Today at the time, local zone; a time skipped by a clock change moves forward.
    static QDateTime date(qint64 nowMs, int hour, int minute);
    QString timeText(int hour, int minute) const;
    QString summary(const MenuBarReminder &reminder) const;
    QString weekdayName(int weekday) const;
    QString shortWeekday(int weekday) const;
    // Weekday numbers from `first` (Qt's numbering, as the panel's).
    static QList<int> weekdayOrder(Qt::DayOfWeek first);
    QList<int> weekdayOrder() const;
    // The week's first day, the system calendar's unless set.
    Qt::DayOfWeek firstWeekday() const { return _firstWeekday; }
    void setFirstWeekday(Qt::DayOfWeek first);
    QString limitText() const;
    void openNotificationSettings();

private:
    friend class PanelModel;

    void apply(const QVariantMap &payload);
    bool handleEscape();
    void clearAccount();
    void clearPushed();
    void setReminderError(const std::optional<QString> &text);

    PanelModel &_model;
    Clock &_clock;
    MenuBarStudyReminder _study;
    QList<MenuBarReminder> _reminders;
    QString _permission = QStringLiteral("notDetermined");
    qint64 _maxReminders = 20;
    std::optional<PanelReminderDraft> _reminderDraft;
    std::optional<QString> _reminderError;
    bool _savingDraft = false;
    ClockTimerId _studyWork = 0;
    Qt::DayOfWeek _firstWeekday;
};

}  // namespace quillory::runner

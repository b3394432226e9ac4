/*
 * Keeps the panel's reminders and study reminder, and the draft being edited. Pushes replace the
 * stored state through apply; user actions are sent through the model's sendGuarded, and their
 * replies set an error, close the draft or offer an undo. Changes are announced by the model's
 * remindersChanged signal. The study setting is the one value changed here before it is sent: it
 * goes out through a single delayed call, and while that call waits, pushes leave the setting
 * alone.
 */
#include "panel/reminders/panel_reminders.h"

#include <QLocale>
#include <QPointer>

#include "panel/panel_model.h"
#include "panel/panel_support.h"
#include "utils/clock.h"

namespace quillory::runner {

using panel::assign;
using Reply = PanelModel::Reply;

PanelReminders::PanelReminders(PanelModel &model)
    : _model(model), _clock(model._clock), _firstWeekday(QLocale::system().firstDayOfWeek()) {}

// The waiting call uses this object, and its QPointer only watches the model, so it must not
// outlive us.
PanelReminders::~PanelReminders() {
    if (_studyWork) _clock.cancel(_studyWork);
}

void PanelReminders::apply(const QVariantMap &payload) {
    const MenuBarReminders pushed = MenuBarReminders::fromMap(payload);
    bool changed = false;
    // A study time still being sent wins over the push; so does a push without one.
    if (payload.value(QStringLiteral("study")).typeId() == QMetaType::QVariantMap && !_studyWork)
        changed |= assign(_study, pushed.study);
    changed |= assign(_reminders, pushed.items);
    changed |= assign(_permission, pushed.permission);
    changed |= assign(_maxReminders, pushed.max);
    if (changed) Q_EMIT _model.remindersChanged();
}

// True tells the caller that Escape was used up: it closed the draft and dropped its unsaved text.
bool PanelReminders::handleEscape() {
    if (!_reminderDraft) return false;
    _reminderDraft.reset();
    _reminderError.reset();
    Q_EMIT _model.remindersChanged();
    return true;
}

void PanelReminders::clearAccount() {
    // The handle must go back to 0 as well, or apply would go on ignoring the study setting in
    // pushes.
    if (_studyWork) _clock.cancel(std::exchange(_studyWork, 0));
    _reminderDraft.reset();
    _reminderError.reset();
    _savingDraft = false;
}

// Like clearAccount this emits nothing, so the caller has to announce the change. The reminder
// limit stays until the next push.
void PanelReminders::clearPushed() {
    _reminders.clear();
    _study = MenuBarStudyReminder{};
    _permission = QStringLiteral("notDetermined");
}

void PanelReminders::setStudyEnabled(bool enabled) {
    if (assign(_study.enabled, enabled)) Q_EMIT _model.remindersChanged();
    // Sent without delay, and even if the value was the same. It replaces a waiting time change,
    // but loses nothing, since each send carries the switch and the time together.
    sendStudy(0);
}

void PanelReminders::setReminderDraft(const std::optional<PanelReminderDraft> &draft) {
    if (assign(_reminderDraft, draft)) Q_EMIT _model.remindersChanged();
}
void PanelReminders::setReminderError(const std::optional<QString> &text) {
    if (assign(_reminderError, text)) Q_EMIT _model.remindersChanged();
}

void PanelReminders::newReminder() {
    const QDateTime now = panel::localNow(_clock);
    const QDate today = now.date();
    const int hour = now.isValid() ? now.time().hour() : 8;
    _reminderError.reset();
    // Proposes the next full hour of today: 14:20 gives 15:00, and 23:05 stays at 23:00. The day
    // of the month stops at 28, which every month has, so the 31st becomes 28.
    _reminderDraft = PanelReminderDraft{std::nullopt,
                                        QString(),
                                        QStringLiteral("daily"),
                                        std::min(hour + 1, 23),
                                        0,
                                        today.isValid() ? today.dayOfWeek() : 1,
                                        today.isValid() ? std::min(today.day(), 28) : 1};
    Q_EMIT _model.remindersChanged();
}

void PanelReminders::edit(const MenuBarReminder &reminder) {
    const QDate today = panel::localNow(_clock).date();
    _reminderError.reset();
    // A daily reminder may carry no weekday or day, so today's values fill in and the draft is
    // complete if the frequency is changed.
    _reminderDraft = PanelReminderDraft{reminder.id,
                                        reminder.text,
                                        reminder.freq,
                                        int(reminder.hour),
                                        int(reminder.minute),
                                        reminder.weekday ? int(*reminder.weekday) : today.dayOfWeek(),
                                        reminder.day ? int(*reminder.day) : std::min(today.day(), 28)};
    Q_EMIT _model.remindersChanged();
}

bool PanelReminders::draftTextValid() const {
    if (!_reminderDraft) return false;
    const QString text = panel::trimmedText(_reminderDraft->text);
    // Counts code points, not UTF-16 units, so a simple emoji that takes two units counts as one
    // of the 100.
    return !text.isEmpty() && text.toUcs4().size() <= 100;
}

void PanelReminders::saveDraft() {
    // _savingDraft stays set until the reply, so a second click cannot save the same draft twice.
    if (!_reminderDraft || !draftTextValid() || _savingDraft) return;
    const PanelReminderDraft draft = *_reminderDraft;
    MenuBarReminderSave call;
    call.id = draft.id;
    call.text = panel::trimmedText(draft.text);
    call.freq = draft.freq;
    call.hour = draft.hour;
    call.minute = draft.minute;
    // Only the field that belongs to the frequency is sent; for a daily reminder both stay unset.
    if (draft.freq == QLatin1String("weekly")) call.weekday = draft.weekday;
    if (draft.freq == QLatin1String("monthly")) call.day = draft.day;
    _savingDraft = true;
    _reminderError.reset();
    Q_EMIT _model.remindersChanged();
    // By the time the reply comes, another reminder may be open. Its id then differs and it stays
    // open; after a refusal the draft stays too, with the message.
    const std::optional<QString> savedId = draft.id;
    _model.sendGuarded(call, [this, savedId](Reply reply) {
        _savingDraft = false;
        if (panel::refused(reply)) {
            _reminderError = panel::messageOf(reply);
        } else if (_reminderDraft && _reminderDraft->id == savedId) {
            _reminderDraft.reset();
        }
        Q_EMIT _model.remindersChanged();
    });
}

// The stored list is not touched here; a refusal only sets the error text.
void PanelReminders::toggleReminder(const MenuBarReminder &reminder, bool enabled) {
    setReminderError(std::nullopt);
    _model.sendGuarded(MenuBarReminderToggle{reminder.id, enabled}, [this](Reply reply) {
        if (const auto text = _model.refusal(reply)) setReminderError(text);
    });
}

void PanelReminders::deleteReminder(const MenuBarReminder &reminder) {
    const QString id = reminder.id;
    // Closes the editor if it holds this very reminder, so that it cannot be saved after its
    // deletion.
    if (_reminderDraft && _reminderDraft->id == id) setReminderDraft(std::nullopt);
    _model.sendGuarded(MenuBarItemAction{MenuBarActionKind::reminderDelete, id}, [this, id](Reply reply) {
        if (panel::refused(reply)) return;
        _model.showUndo({PanelUndo::Kind::reminderDeleted, id, _model.label(QStringLiteral("reminderDeleted"))});
    });
}

void PanelReminders::undoReminder() {
    const std::optional<PanelUndo> record = _model.popUndo(PanelTab::reminders);
    if (!record) return;
    _model.sendGuarded(MenuBarItemAction{MenuBarActionKind::reminderUndo, record->id}, [this](Reply reply) {
        if (panel::refused(reply)) setReminderError(panel::messageOf(reply));
    });
}

// Only the local hour and minute count, not the date. An invalid value keeps the old time, but the
// send is still scheduled.
void PanelReminders::setStudyTime(const QDateTime &picked) {
    if (picked.isValid()) {
        const QTime time = picked.toLocalTime().time();
        MenuBarStudyReminder study = _study;
        study.hour = time.hour();
        study.minute = time.minute();
        if (assign(_study, study)) Q_EMIT _model.remindersChanged();
    }
    sendStudy(kStudyDebounceMs);
}

void PanelReminders::sendStudy(qint64 afterMs) {
    // At most one call waits. Each new pick restarts the delay, so turning through several times
    // sends just the last one.
    if (_studyWork) _clock.cancel(_studyWork);
    QPointer<PanelModel> self = &_model;
    _studyWork = _clock.callLater(afterMs, [self, this] {
        if (!self) return;
        _studyWork = 0;
        // Read when the call fires, not when it was scheduled, so it carries the latest switch and
        // time.
        const MenuBarStudyReminder study = _study;
        setReminderError(std::nullopt);
        self->sendGuarded(MenuBarStudyReminderSet{study.enabled, study.hour, study.minute}, [this](Reply reply) {
            if (!panel::refused(reply)) return;
            // After a refusal the switch goes off, while the chosen time is kept.
            _study.enabled = false;
            _reminderError = panel::messageOf(reply);
            Q_EMIT _model.remindersChanged();
        });
    });
}

QDateTime PanelReminders::studyTime() const {
    return date(_clock.nowMs(), _study.hour, _study.minute);
}

// Today at the given time, or the current moment if that is no valid time: 9 and 5 give 09:05,
// hour 24 gives now.
QDateTime PanelReminders::date(qint64 nowMs, int hour, int minute) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const QDateTime at(now.date(), QTime(hour, minute));
    return at.isValid() ? at : now;
}

QString PanelReminders::timeText(int hour, int minute) const {
    return _model._dates.time(date(_clock.nowMs(), hour, minute));
}

// Any other frequency reads as daily, and a missing weekday or day counts as 1. The time is filled
// in last because all three texts share that placeholder.
QString PanelReminders::summary(const MenuBarReminder &reminder) const {
    const QString time = timeText(int(reminder.hour), int(reminder.minute));
    QString text;
    if (reminder.freq == QLatin1String("weekly")) {
        text = _model.label(QStringLiteral("everyWeek"))
                   .replace(QStringLiteral("{weekday}"), weekdayName(int(reminder.weekday.value_or(1))));
    } else if (reminder.freq == QLatin1String("monthly")) {
        text = _model.label(QStringLiteral("everyMonth"))
                   .replace(QStringLiteral("{day}"), QString::number(reminder.day.value_or(1)));
    } else {
        text = _model.label(QStringLiteral("everyDay"));
    }
    return text.replace(QStringLiteral("{time}"), time);
}

QString PanelReminders::weekdayName(int weekday) const {
    return _model._dates.weekdayName(weekday, false);
}

QString PanelReminders::shortWeekday(int weekday) const {
    return _model._dates.weekdayName(weekday, true);
}

QList<int> PanelReminders::weekdayOrder(Qt::DayOfWeek first) {
    QList<int> out;
    for (int i = 0; i < 7; ++i) {
        // Days run from 1, Monday, to 7, Sunday. Shifting to 0-based lets the remainder wrap: a
        // first day of 7 gives 7, 1, 2 up to 6, and a first day of 1 gives 1 to 7.
        const int n = (int(first) - 1 + i) % 7 + 1;
        out << n;
    }
    return out;
}

QList<int> PanelReminders::weekdayOrder() const {
    return weekdayOrder(_firstWeekday);
}

// Replaces the first day taken from the system locale at construction; weekdayOrder uses it from
// then on.
void PanelReminders::setFirstWeekday(Qt::DayOfWeek first) {
    if (assign(_firstWeekday, first)) Q_EMIT _model.remindersChanged();
}

QString PanelReminders::limitText() const {
    return panel::filled(_model.label(QStringLiteral("reminderLimit")), QStringLiteral("count"),
                         QString::number(_maxReminders));
}

void PanelReminders::openNotificationSettings() {
    _model.onOpenNotificationSettings();
}

}  // namespace quillory::runner

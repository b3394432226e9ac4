/*
 * Gives each channel's name one shared constant. `inline` makes each a single object across the
 * program; the notification channel's name follows another pattern, so names can't be built from a
 * prefix.
 */
#pragma once

#include <QString>

namespace quillory::channels {

inline const QString kMenuBar = QStringLiteral("quillory/menu_bar");
inline const QString kFocusAlerts = QStringLiteral("quillory/focus_alerts");
inline const QString kReminders = QStringLiteral("quillory/reminders");
inline const QString kNotification = QStringLiteral("quillory_notification_channel");
inline const QString kTextActions = QStringLiteral("quillory/text_actions");
inline const QString kCalendar = QStringLiteral("quillory/calendar");
inline const QString kOpenWith = QStringLiteral("quillory/open_with");

}  // namespace quillory::channels

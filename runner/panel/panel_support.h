#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "channels/channel_args.h"
#include "channels/menu_bar_actions.h"
#include "utils/clock.h"

// What the panel model's sections share: change-tracking assignment, the
// reading of replies and pushes, and the panel's text rules.
namespace quillory::runner::panel {

inline const QString kDot = QStringLiteral(" \u00B7 ");

template <typename T>
bool assign(T &field, const T &value) {
    if (field == value) return false;
    field = value;
    return true;
}

// False only for a boolean false "ok".
inline bool refused(const std::optional<QVariantMap> &reply) {
    return reply && !MenuBarActionReply::fromMap(*reply).ok;
}

inline std::optional<QString> messageOf(const std::optional<QVariantMap> &reply) {
    if (!reply) return std::nullopt;
    return MenuBarActionReply::fromMap(*reply).message;
}

// A label with its "{placeholder}" filled in.
inline QString filled(QString label, const QString &placeholder, const QString &value) {
    return label.replace(u'{' + placeholder + u'}', value);
}

inline QDateTime localNow(Clock &clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs());
}

// White space and line breaks off both ends.
inline QString trimmedText(const QString &s) {
    return s.trimmed();
}

// Blank: nothing but spaces and tabs (a line break is not blank).
inline bool blankText(const QString &s) {
    for (const QChar c : s)
        if (c != u'\t' && c.category() != QChar::Separator_Space) return false;
    return true;
}

inline std::optional<QDate> posixDay(const QString &text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || text.size() != 10) return std::nullopt;
    return day;
}

}  // namespace quillory::runner::panel

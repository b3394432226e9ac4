/*
 * Records the current local day in a JSON object held in one preference string: the stored text is
 * parsed, the day is added if new, and the whole object is written back.
 */
#include "features/common/activity_streak.service.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "services/preferences.h"
#include "utils/clock.h"

namespace quillory {

QCoro::Task<void> ActivityStreakService::markTodayAsActive(Preferences &prefs, const Clock &clock) {
    const QString key = QString::fromLatin1(kKey);
    // An unreadable stored map starts over rather than blocking every start.
    QJsonObject days = QJsonDocument::fromJson(prefs.getString(key).toUtf8()).object();
    const QString today =
        QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // A second call on the same day ends here and leaves the preference unwritten.
    if (days.contains(today)) co_return;
    days.insert(today, true);
    if (!prefs.setString(key, QString::fromUtf8(QJsonDocument(days).toJson(QJsonDocument::Compact))))
        throw std::runtime_error("the activity days could not be saved");
    co_return;
}

}  // namespace quillory

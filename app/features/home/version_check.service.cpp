/*
 * Fetches the service's version, compares it with the one stored on the device and, when they
 * differ, stores the new one and shows the release messages as spaced toasts. It all runs in one
 * coroutine, which checks the notices, and before showing also the owner, again after its waits,
 * since either may go meanwhile. Exceptions end in a log line.
 */
#include "features/home/version_check.service.h"

#include <QDebug>
#include <QPointer>
#include <QStringList>

#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/stores/cache.store.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace version_check {

// The text form of any JSON value: strings as they are, the rest as JSON.
QString textForm(const Json &value) {
    // dump() would put a string in quotes, so strings are handled apart. The number 42 and the
    // string "42" thus give the same text and count as the same version.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace version_check

QCoro::Task<void> VersionCheckService::checkVersion(ApiClient &api, std::shared_ptr<DatabaseService> database,
                                                    Clock &clock, Notices &notices, const QObject *owner) {
    QPointer<const QObject> guard(owner);
    // Goes with the app context: nothing is told past it.
    QPointer<Notices> alive(&notices);
    try {
        const Json reply = co_await api.get(QStringLiteral("/v1/version"));
        if (!reply.is_object()) co_return;
        const auto found = reply.find("version");
        if (found == reply.end() || found->is_null()) co_return;
        const QString version = version_check::textForm(*found);

        QStringList messages;
        const auto list = reply.find("messages");
        if (list != reply.end() && list->is_array()) {
            for (const Json &element : *list) {
                if (!element.is_object()) continue;
                const auto message = element.find("message");
                if (message == element.end() || message->is_null()) continue;
                messages << version_check::textForm(*message);
            }
        }

        if (!alive) co_return;
        CacheStore db(*database);
        const std::optional<QString> stored = co_await db.getAppVersion();
        if (!alive) co_return;
        if (!stored) {
            co_await db.saveAppVersion(version);
            co_return;
        }
        if (*stored == version) co_return;
        // Saved before showing: leaving midway does not repeat the messages.
        co_await db.saveAppVersion(version);
        // The version is stored by now, so if the owner has gone at this point, the next check
        // finds it unchanged and the messages are not shown later.
        if (messages.isEmpty() || guard.isNull() || !alive) co_return;
        for (int i = 0; i < messages.size(); ++i) {
            // No wait before the first toast. Three messages appear at about 0, 4.5 and 9 seconds,
            // each 4-second toast ending before the next starts.
            if (i > 0 && !co_await sleepWhileAlive(guard.data(), kToastSpacing, clock)) co_return;
            if (!alive || !guard) co_return;
            alive->showInfo(messages[i], kToastDuration);
        }
    } catch (const std::exception &e) {
        qDebug() << "Version check stopped:" << e.what();
    } catch (...) {
        qDebug() << "Version check stopped";
    }
}

}  // namespace quillory

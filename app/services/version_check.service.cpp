#include "services/version_check.service.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/cache.store.h"
#include "services/toast.service.h"

namespace quillory {

namespace {

VersionCheckService::Sleeper &sleeper() {
    static VersionCheckService::Sleeper s;
    return s;
}

VersionCheckService::ToastSink &toastSink() {
    static VersionCheckService::ToastSink s;
    return s;
}

// The text form of any JSON value: strings as they are, the rest as JSON.
QString textForm(const Json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QCoro::Task<void> pause(std::chrono::milliseconds delay) {
    if (sleeper()) {
        co_await sleeper()(delay);
        co_return;
    }
    co_await QCoro::sleepFor(delay);
}

}  // namespace

void VersionCheckService::setSleeper(Sleeper s) {
    sleeper() = std::move(s);
}
void VersionCheckService::setToastSink(ToastSink s) {
    toastSink() = std::move(s);
}

QCoro::Task<void> VersionCheckService::checkVersion(QWidget *context) {
    QPointer<QWidget> guard(context);
    try {
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/version"));
        if (!reply.is_object()) co_return;
        const auto found = reply.find("version");
        if (found == reply.end() || found->is_null()) co_return;
        const QString version = textForm(*found);

        QStringList messages;
        const auto list = reply.find("messages");
        if (list != reply.end() && list->is_array()) {
            for (const Json &element : *list) {
                if (!element.is_object()) continue;
                const auto message = element.find("message");
                if (message == element.end() || message->is_null()) continue;
                messages << textForm(*message);
            }
        }

        CacheStore db(DatabaseService::instance());
        const std::optional<QString> stored = co_await db.getAppVersion();
        if (!stored) {
            co_await db.saveAppVersion(version);
            co_return;
        }
        if (*stored == version) co_return;
        // Saved before showing: leaving midway does not repeat the messages.
        co_await db.saveAppVersion(version);
        if (messages.isEmpty() || guard.isNull()) co_return;
        for (int i = 0; i < messages.size(); ++i) {
            if (i > 0) co_await pause(kToastSpacing);
            if (toastSink())
                toastSink()(guard.data(), messages[i], kToastDuration);
            else if (guard)
                ToastService::show(guard.data(), messages[i], ToastIcon::None, kToastDuration);
        }
    } catch (const std::exception &e) {
        qDebug() << "Version check stopped:" << e.what();
    } catch (...) {
        qDebug() << "Version check stopped";
    }
}

}  // namespace quillory

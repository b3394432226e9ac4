#include "services/connection.service.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "config/api_config.h"
#include "utils/async.h"

namespace quillory {

QCoro::Task<bool> ConnectionService::isOnline(std::chrono::milliseconds timeout) {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    try {
        ReplyPtr reply(manager->get(QNetworkRequest(QUrl(apiBaseUrl()))));
        QNetworkReply *raw = reply.get();
        // A reply late past the time-out is aborted: not reachable.
        co_await waitForReply(raw, nullptr, timeout);
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return raw->error() == QNetworkReply::NoError &&status == 200;
    } catch (...) {
        co_return false;
    }
}

}  // namespace quillory

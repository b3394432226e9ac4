#include "services/connection.service.h"

#include "config/api_config.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace quillory {

QCoro::Task<bool> ConnectionService::isOnline(std::chrono::milliseconds timeout) {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    try {
        std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(apiBaseUrl()))));
        QNetworkReply *raw = reply.get();
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, raw, &QNetworkReply::abort);
        deadline.start(timeout);
        if (!raw->isFinished()) co_await raw;
        deadline.stop();
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return raw->error() == QNetworkReply::NoError && status == 200;
    } catch (...) {
        co_return false;
    }
}

}  // namespace quillory

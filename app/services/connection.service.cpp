#include "services/connection.service.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "config/api_config.h"

namespace quillory {

QCoro::Task<bool> ConnectionService::isOnline(std::chrono::milliseconds timeout) {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    try {
        // Deleted from the event loop: the reply finishes inside its own signal.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            manager->get(QNetworkRequest(QUrl(apiBaseUrl()))), [](QNetworkReply *r) { r->deleteLater(); });
        QNetworkReply *raw = reply.get();
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, raw, &QNetworkReply::abort);
        deadline.start(timeout);
        if (!raw->isFinished()) co_await raw;
        deadline.stop();
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return raw->error() == QNetworkReply::NoError &&status == 200;
    } catch (...) {
        co_return false;
    }
}

}  // namespace quillory

/*
 * Fetches a web page with one GET request and reports its status and either its body or an error
 * text. The coroutine waits for the reply, which is deleted later from the event loop. If the
 * given owner is destroyed first, the request is aborted and the resumed caller finds ownerGone
 * set.
 */
#include "services/plain_page.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "services/network_errors.h"

namespace quillory {

namespace {

QNetworkAccessManager &network() {
    // The application object owns the manager; the QPointer turns null with it, so a later call
    // makes a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

}  // namespace

QCoro::Task<PlainPage> fetchPlainPage(QUrl url, const QObject *owner) {
    QPointer<const QObject> alive(owner);
    const auto later = [](QNetworkReply *r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(network().get(QNetworkRequest(url)), later);
    if (owner) {
        // Queued: aborting inside the owner's destructor would resume the
        // caller while the owner still looks alive.
        QPointer<QNetworkReply> pending(reply.get());
        QObject::connect(owner, &QObject::destroyed, reply.get(), [pending] {
            if (pending) QMetaObject::invokeMethod(pending.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        });
    }
    co_await reply.get();
    PlainPage page;
    page.ownerGone = owner && !alive;
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP status arrived.
    page.complete = page.status != 0 && !isTransportError(reply.get());
    if (page.status == 0 || !page.complete)
        page.error = reply->errorString();
    else
        page.body = reply->readAll();
    co_return page;
}

}  // namespace quillory

#include "widgets/web/plain_page.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>

#include "services/network_errors.h"
#include "utils/async.h"

namespace quillory {

QCoro::Task<PlainPage> fetchPlainPage(QNetworkAccessManager &network, QUrl url, const QObject *owner) {
    ReplyPtr reply(network.get(QNetworkRequest(url)));
    // The owner's end aborts the fetch, on the next turn after it is gone.
    const ReplyWait waited = co_await waitForReply(reply.get(), owner, std::chrono::milliseconds(-1));
    PlainPage page;
    page.ownerGone = waited == ReplyWait::OwnerGone;
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.complete = page.status != 0 && !isTransportError(reply.get());
    if (page.status == 0 || !page.complete)
        page.error = reply->errorString();
    else
        page.body = reply->readAll();
    co_return page;
}

}  // namespace quillory

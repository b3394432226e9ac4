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
    if (page.status == 0 || !page.complete) {
        page.error = reply->errorString();
        co_return page;
    }
    page.body = reply->readAll();
    // When the server closes mid-body Qt may resend the request and then end
    // without an error: a body shorter than its stated length is cut too.
    // (A compressed body is stated in its compressed length.)
    bool hasLength = false;
    const qlonglong stated = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&hasLength);
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty() &&
                         reply->rawHeader("Content-Encoding").compare("identity", Qt::CaseInsensitive) != 0;
    if (hasLength && !encoded && stated != page.body.size()) {
        page.complete = false;
        page.error = QStringLiteral("Connection closed before the page was whole");
        page.body.clear();
    }
    co_return page;
}

}  // namespace quillory

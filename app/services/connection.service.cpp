/*
 * Tests whether the service can be reached by sending one GET to its base address, without
 * credentials or toasts.
 */
#include "services/connection.service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>

#include "config/api_config.h"
#include "utils/async.h"

namespace quillory {

QCoro::Task<bool> ConnectionService::isOnline(const PreferenceReader &preferences, QNetworkAccessManager &network,
                                              std::chrono::milliseconds timeout) {
    try {
        ReplyPtr reply(network.get(QNetworkRequest(QUrl(apiBaseUrl(preferences)))));
        QNetworkReply *raw = reply.get();
        // A reply late past the time-out is aborted: not reachable.
        co_await waitForReply(raw, nullptr, timeout);
        // The wait's result can be ignored: an aborted reply carries an error and fails the test
        // below. Statuses other than 200 count as offline too.
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return raw->error() == QNetworkReply::NoError &&status == 200;
    } catch (...) {
        co_return false;
    }
}

}  // namespace quillory

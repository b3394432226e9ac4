#include "services/network_errors.h"

#include <QNetworkRequest>

namespace quillory {

TransportFailure classifyNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
            return TransportFailure::Connection;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::ProxyTimeoutError:
            return TransportFailure::Timeout;
        case QNetworkReply::SslHandshakeFailedError:
            return TransportFailure::Tls;
        default:
            return TransportFailure::Other;
    }
}

bool isTransportError(const QNetworkReply *reply) {
    const int code = int(reply->error());
    if (code == 0) return false;
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return true;
    return code < 200 || code == QNetworkReply::ProtocolUnknownError || code == QNetworkReply::ProtocolFailure;
}

}  // namespace quillory

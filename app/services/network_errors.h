#pragma once

#include <QNetworkReply>

namespace quillory {

// How a transfer failed, read from Qt's error code. One table for every
// client of the REST service (requests and uploads), which word it for the
// user in its own way.
enum class TransportFailure {
    Connection,  // no connection, refused, dropped, no such host, proxy unreachable
    Timeout,
    Tls,    // the TLS handshake failed
    Other,  // protocol errors, cancelled, redirects, and everything else
};
TransportFailure classifyNetworkError(QNetworkReply::NetworkError error);

// A failure of the transfer itself, as opposed to the errors Qt derives from
// an HTTP status (400 becomes ProtocolInvalidOperationError), which still
// come with a readable reply.
bool isTransportError(const QNetworkReply *reply);

}  // namespace quillory

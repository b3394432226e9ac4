#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class QNetworkAccessManager;
class QObject;
class QUrl;

namespace quillory {

// A web page fetched with a plain GET: no app headers, no time-out of its
// own. Used for the website's legal pages, which are cached for offline use.
struct PlainPage {
    int status = 0;          // 0 when no reply came
    bool complete = false;   // the whole body arrived (a cut-off page is not)
    bool ownerGone = false;  // the owner went while waiting; nothing may be stored
    QByteArray body;
    QString error;  // Qt's text of a failed transfer

    // A page that may replace a stored copy.
    bool usable() const { return !ownerGone && status == 200 && complete; }
    // No connection, or the connection broke before the page was whole.
    bool transportFailed() const { return !ownerGone && (status == 0 || !complete); }
};

// Fetches `url`. When `owner` is destroyed first the transfer is aborted and
// the result says so; the reply is always deleted from the event loop, never
// inside its own signal.
QCoro::Task<PlainPage> fetchPlainPage(QNetworkAccessManager &network, QUrl url, const QObject *owner);

}  // namespace quillory

#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include "utils/async.h"

class QNetworkAccessManager;

namespace quillory {

// Posts `body` so that it goes out at most once. Qt sends a request again
// by itself when the connection drops before the reply began; for an
// exchange of a one-time sign-in code that would spend the code twice (or
// sign in twice). Here the body cannot be read a second time, so such a drop
// fails the reply (ContentReSendError) instead.
ReplyPtr postOnce(QNetworkAccessManager &network, QNetworkRequest request, const QByteArray &body);

}  // namespace quillory

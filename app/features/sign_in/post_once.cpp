/*
 * Wraps the body in a sequential device that refuses reset() and seek(), and posts that instead of
 * the bytes, so Qt has nothing to rewind when it wants to send the request again.
 */
#include "features/sign_in/post_once.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstring>

namespace quillory {

namespace {

// A body that is read once, front to back, and cannot be rewound.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : _data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    bool atEnd() const override { return _read >= _data.size(); }
    qint64 bytesAvailable() const override { return _data.size() - _read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override {
        const qint64 n = std::min<qint64>(max, _data.size() - _read);
        // At the end gives -1, which QIODevice takes as end of data; 0 is left for a read of no
        // bytes.
        if (n <= 0) return _read >= _data.size() ? -1 : 0;
        std::memcpy(out, _data.constData() + _read, size_t(n));
        _read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _data;
    qint64 _read = 0;
};

}  // namespace

ReplyPtr postOnce(QNetworkAccessManager &network, QNetworkRequest request, const QByteArray &body) {
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // A sequential device has no total size to ask for, so the length is set by hand.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *device = new OneShotBody(body);
    ReplyPtr reply(network.post(request, device));
    // The upload reads from the device while the reply runs, so the reply owns it.
    device->setParent(reply.get());
    return reply;
}

}  // namespace quillory

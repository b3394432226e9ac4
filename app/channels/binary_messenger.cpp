/*
 * Carries byte messages by channel name between two messengers in one process, one holding the
 * runner's handlers and one the App's. A send waits for the next turn of the event loop, looks up
 * the handler and awaits its reply. With tracing on, it also writes a line before delivery and one
 * after, joined by a shared sequence number.
 */
#include "channels/binary_messenger.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <atomic>
#include <chrono>

#include "channels/standard_codec.h"

namespace quillory {

namespace {

// With QUILLORY_CHANNEL_TRACE naming a file, every call and its reply is one
// JSON line there (the file is the user's alone); without it, nothing.
class ChannelTrace {
public:
    static ChannelTrace &instance() {
        static ChannelTrace trace;
        return trace;
    }
    bool on() {
        // Read again on each call, so tracing can be switched on, off or to another file while the
        // app runs. The path is remembered before the open, so a file that fails to open is not
        // tried again until the variable changes.
        const QString path = qEnvironmentVariable("QUILLORY_CHANNEL_TRACE");
        QMutexLocker lock(&_mutex);
        if (path != _path) {
            _file.close();
            _path = path;
            if (!path.isEmpty()) {
                const int fd =
                    ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
                // On success the QFile owns the descriptor and closes it; on failure it is still
                // ours to close.
                if (fd >= 0 && !_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFile::AutoCloseHandle))
                    ::close(fd);
            }
        }
        return _file.isOpen();
    }
    qint64 nextSeq() { return ++_seq; }
    void write(QVariantMap line) {
        line.insert(QStringLiteral("t"), QDateTime::currentMSecsSinceEpoch());
        QMutexLocker lock(&_mutex);
        // The path may have changed since on() was asked, for instance while a reply was awaited.
        // The line then goes to the file open now, or is dropped when there is none.
        if (!_file.isOpen()) return;
        _file.write(QJsonDocument(QJsonObject::fromVariantMap(line)).toJson(QJsonDocument::Compact) + '\n');
        _file.flush();
    }

private:
    QMutex _mutex;
    QString _path;
    QFile _file;
    std::atomic<qint64> _seq{0};
};

// Turns a raw reply into something readable for the trace. A first byte of 0 marks success with
// one value behind it; another first byte is read as an error with its parts. The empty case has
// to be tested before that byte is read.
QVariant replyValue(const std::optional<QByteArray> &reply) {
    if (!reply) return QStringLiteral("noHandler");
    if (reply->isEmpty()) return QStringLiteral("notImplemented");
    try {
        if (reply->at(0) == 0) return StandardCodec::decode(reply->mid(1));
        return QVariantMap{{QStringLiteral("error"), StandardCodec::decodeAll(reply->mid(1))}};
    } catch (const CodecError &) {
        return QStringLiteral("unreadable");
    }
}

}  // namespace

BinaryMessenger &BinaryMessenger::instance() {
    static BinaryMessenger messenger;
    return messenger;
}

BinaryMessenger &BinaryMessenger::appSide() {
    static BinaryMessenger messenger;
    return messenger;
}

void BinaryMessenger::setMessageHandler(const QString &channel, Handler handler) {
    if (handler)
        _handlers.insert(channel, std::move(handler));
    else
        _handlers.remove(channel);
}

bool BinaryMessenger::hasHandler(const QString &channel) const {
    return _handlers.contains(channel);
}

// The arguments are taken by value because the coroutine outlives the caller's expression;
// references could dangle across the wait.
QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(QString channel, QByteArray message) {
    ChannelTrace &trace = ChannelTrace::instance();
    if (trace.on()) {
        const qint64 seq = trace.nextSeq();
        QVariantMap call{{QStringLiteral("seq"), seq},
                         {QStringLiteral("channel"), channel},
                         {QStringLiteral("to"), this == &appSide() ? QStringLiteral("app") : QStringLiteral("runner")}};
        try {
            // Decoded for the trace alone. A message that is no method call is logged with a null
            // method and still delivered unchanged.
            const std::pair<QString, QVariant> decoded = StandardCodec::decodeMethodCall(message);
            call.insert(QStringLiteral("method"), decoded.first);
            call.insert(QStringLiteral("arguments"), decoded.second);
        } catch (const CodecError &) {
            call.insert(QStringLiteral("method"), QVariant());
        }
        // Written before delivery, so a handler that hangs leaves a call line without a reply
        // line.
        trace.write(call);
        std::optional<QByteArray> reply = co_await deliver(std::move(channel), std::move(message));
        trace.write({{QStringLiteral("seq"), seq}, {QStringLiteral("reply"), replyValue(reply)}});
        co_return reply;
    }
    co_return co_await deliver(std::move(channel), std::move(message));
}

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::deliver(QString channel, QByteArray message) {
    // Hop to the next turn of the loop, as a real platform boundary would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Looked up after the hop, so a handler set or removed between the send and this turn counts.
    const auto it = _handlers.constFind(channel);
    if (it == _handlers.constEnd()) co_return std::nullopt;
    // Copy: the handler may replace itself while it runs.
    Handler handler = it.value();
    try {
        // Awaited inside the try so that an exception thrown after the handler has suspended is
        // caught too. The local copy keeps the handler's captures alive until then.
        co_return co_await handler(std::move(message));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Channel]" << channel << "handler failed:" << e.what();
        // The caller gets the same empty reply as for a method that is not implemented; the
        // warning is what tells the two apart.
        co_return QByteArray();
    }
}

void BinaryMessenger::reset() {
    _handlers.clear();
}

}  // namespace quillory

#include "channels/binary_messenger.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <chrono>

namespace quillory {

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

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(QString channel, QByteArray message) {
    // Hop to the next turn of the loop, as a real platform boundary would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const auto it = _handlers.constFind(channel);
    if (it == _handlers.constEnd()) co_return std::nullopt;
    // Copy: the handler may replace itself while it runs.
    Handler handler = it.value();
    try {
        co_return co_await handler(std::move(message));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Channel]" << channel << "handler failed:" << e.what();
        co_return QByteArray();
    }
}

void BinaryMessenger::reset() {
    _handlers.clear();
}

}  // namespace quillory

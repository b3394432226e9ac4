#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace quillory {

// The byte pipe between the App library and the desktop runner. Both live in
// one process; every message is still delivered as bytes on a later turn of
// the event loop so neither side can rely on shared objects or re-entrancy.
class BinaryMessenger {
public:
    using Handler = std::function<QCoro::Task<QByteArray>(QByteArray)>;

    // The runner's handlers: where the App sends.
    static BinaryMessenger &instance();
    // The App's own handlers: where the runner sends (menu-bar actions).
    static BinaryMessenger &appSide();

    // Installs (or, with an empty handler, removes) the receiver of a channel.
    void setMessageHandler(const QString &channel, Handler handler);
    bool hasHandler(const QString &channel) const;

    // Delivers a message (traced to QUILLORY_CHANNEL_TRACE when that names a
    // file). Gives nullopt when no handler is installed for the
    // channel; an empty array is the not-implemented reply.
    QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message);

    // Removes every handler (tests and shutdown).
    void reset();

private:
    QCoro::Task<std::optional<QByteArray>> deliver(QString channel, QByteArray message);
    QHash<QString, Handler> _handlers;
};

}  // namespace quillory

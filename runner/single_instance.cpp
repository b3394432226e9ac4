/*
 * Decides whether this process becomes the running app or passes its message to one that already
 * is. start first asks over the local socket, then tries the folder's lock, and on a held lock
 * keeps asking until a deadline; startHolding skips the asking. The process that runs listens, and
 * accept feeds a received line to answer, which calls the handler set for its command. Both ends
 * check the other's user before they exchange data.
 */
#include "single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include "instance_lock.h"
#include "utils/app_dirs.h"

namespace quillory::runner {

namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
// A start that holds the folder may not be listening yet.
constexpr int kStartingUpMs = 5000;
// A connection that sends no whole line in this time is dropped.
constexpr int kIdleMs = 5000;
// sun_path holds 108 bytes; the server binds a slightly longer name first.
constexpr int kMaxSocketPath = 96;

// Only the user's own processes are talked to, whatever the socket's mode.
bool peerIsThisUser(qintptr fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // A failed lookup counts as a stranger.
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::getuid();
}

QByteArray line(const QJsonObject &object) {
    // Compact JSON escapes line breaks inside strings, so the added "\n" is the sole one and can
    // mark the end.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject refusal(const QString &error) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

}  // namespace

SingleInstance::SingleInstance(const QString &dataDir, QObject *parent)
    : QObject(parent), _dataDir(dataDir.isEmpty() ? defaultDataDir() : dataDir) {
    // The folder comes before the name: canonicalFilePath gives an empty text for a path that does
    // not exist, and the fallback path could hash to another name where a symlink is involved.
    app_dirs::ensurePrivateDir(_dataDir);
    _name = serverNameFor(_dataDir);
}

SingleInstance::~SingleInstance() {
    // Closing lets the lock go; the file stays for the next start to lock.
    if (_lock >= 0) ::close(_lock);
}

QString SingleInstance::serverNameFor(const QString &dataDir) {
    const QFileInfo info(dataDir);
    QString folder = info.canonicalFilePath();
    if (folder.isEmpty()) folder = QDir::cleanPath(info.absoluteFilePath());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(quint64(::getuid())) + '\n');
    hash.addData(folder.toUtf8());
    const QString name = QStringLiteral("quillory-") + QString::fromLatin1(hash.result().toHex().left(20));
    // The private temporary folder when the path fits; else the system's,
    // where the socket's mode and the peer check keep it the user's.
    const QString inPrivate = QDir(app_dirs::temp()).filePath(name);
    // The size is in bytes, as the socket limit is. The name has 29 (9 for "quillory-", 20 hex
    // digits), so with the slash a folder path of up to 66 bytes fits in 96.
    return inPrivate.toLocal8Bit().size() <= kMaxSocketPath ? inPrivate : name;
}

void SingleInstance::setHandler(const QString &command, Handler handler) {
    _handlers.insert(command, std::move(handler));
}

QJsonObject SingleInstance::answer(const QByteArray &text) const {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refusal(QStringLiteral("malformed message"));
    const QJsonObject message = document.object();
    const QJsonValue command = message.value(QStringLiteral("command"));
    if (!command.isString()) return refusal(QStringLiteral("malformed message: no command"));
    const auto handler = _handlers.constFind(command.toString());
    if (handler == _handlers.constEnd()) return refusal(QStringLiteral("unknown command"));
    // The handler runs here while the sender waits; start gives up on an answer after 5 seconds.
    const QString failure = (*handler)(message);
    if (!failure.isEmpty()) return refusal(failure);
    return {{QStringLiteral("ok"), true}};
}

std::optional<QJsonObject> SingleInstance::send(const QString &serverName, const QJsonObject &message, int timeoutMs,
                                                QString *error) {
    const auto fail = [error](const QString &why) -> std::optional<QJsonObject> {
        if (error) *error = why;
        return std::nullopt;
    };
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(qMin(timeoutMs, kConnectMs))) return fail(socket.errorString());
    if (!peerIsThisUser(socket.socketDescriptor())) return fail(QStringLiteral("the socket belongs to another user"));
    socket.write(line(message));
    QByteArray received;
    // The clock starts after connecting, so a call with 5000 can take 1 second to connect and
    // about 5 more to be answered.
    QDeadlineTimer deadline(timeoutMs);
    qsizetype end = -1;
    while ((end = received.indexOf('\n')) < 0) {
        if (received.size() > kMaxLineBytes) return fail(QStringLiteral("the answer is too long"));
        // Bytes that are already buffered are read even when the wait fails, as the peer may close
        // right after its answer.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) && !socket.bytesAvailable())
            return fail(QStringLiteral("no answer: ") + socket.errorString());
        received += socket.readAll();
    }
    const QJsonDocument answer = QJsonDocument::fromJson(received.left(end));
    if (!answer.isObject()) return fail(QStringLiteral("the answer is not a JSON object"));
    return answer.object();
}

SingleInstance::Start SingleInstance::start(const QJsonObject &message) {
    _problem.clear();
    _reply = {};
    QString unanswered;
    if (auto reply = send(_name, message, kAnswerMs, &unanswered)) {
        _reply = *reply;
        return Start::HandedOver;
    }
    const QString lockPath = instanceLockPath(_dataDir);
    // A lock kept from an earlier start of this object is let go before a new one is taken.
    if (_lock >= 0) {
        ::close(_lock);
        _lock = -1;
    }
    const InstanceLock lock = takeInstanceLock(lockPath, _lock);
    if (lock == InstanceLock::Taken) {
        app_dirs::makePrivate(lockPath);
        // Holding the lock comes first: listen removes the socket found under this name, which
        // must not belong to a running instance.
        listen();
        return Start::Primary;
    }
    if (lock == InstanceLock::Held) {
        const auto [pid, host] = instanceLockHolder(lockPath);
        // The deadline is checked between tries, so the last one can end after it.
        QDeadlineTimer deadline(kStartingUpMs);
        while (!deadline.hasExpired()) {
            QThread::msleep(100);
            if (auto reply = send(_name, message, kAnswerMs, &unanswered)) {
                _reply = *reply;
                return Start::HandedOver;
            }
        }
        // One arg call inserts the four texts together, so a "%2" inside a path is not taken for a
        // placeholder.
        _problem = QStringLiteral("another instance (process %1 on %2) uses %3 but does not answer on %4: %5")
                       .arg(pid)
                       .arg(host, _dataDir, _name, unanswered);
        return Start::Unreachable;
    }
    // Without the lock this start still runs; the store's own lock keeps the
    // data safe.
    _problem =
        QStringLiteral("cannot create the instance lock %1; later starts may open a second window").arg(lockPath);
    qWarning().noquote() << "[Instance]" << _problem;
    listen();
    return Start::Primary;
}

SingleInstance::Start SingleInstance::startHolding(int lockFd) {
    _problem.clear();
    _reply = {};
    // Ownership of lockFd passes to this object; being given the one it already holds must not
    // close it.
    if (_lock >= 0 && _lock != lockFd) ::close(_lock);
    // Nobody else can hold the folder: there is no one to ask first.
    _lock = lockFd;
    app_dirs::makePrivate(instanceLockPath(_dataDir));
    listen();
    return Start::Primary;
}

bool SingleInstance::listen() {
    delete _server;
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Nobody answered on this name, so what is there was left by a process
    // that is gone.
    QLocalServer::removeServer(_name);
    // A failure here does not stop the start: the callers still report Primary, and problem()
    // holds the reason.
    if (_server->listen(_name)) return true;
    _problem = QStringLiteral("later starts cannot reach this one: %1: %2").arg(_name, _server->errorString());
    qWarning().noquote() << "[Instance]" << _problem;
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            qWarning().noquote() << "[Instance] a connection from another user was refused";
            socket->abort();
            continue;
        }
        // With the socket as context, the timer goes when the socket does. The 5 seconds cover the
        // whole connection, not the gap between two pieces.
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
        struct Pending {
            QByteArray received;
            bool answered = false;
        };
        // A line may arrive in pieces, so what came so far lives as long as the connection's
        // handler.
        auto pending = std::make_shared<Pending>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, pending] {
            if (pending->answered) return;
            pending->received += socket->readAll();
            const qsizetype end = pending->received.indexOf('\n');
            if (end < 0 && pending->received.size() <= kMaxLineBytes) return;
            // Set before answer runs, so that more data cannot cause a second answer.
            pending->answered = true;
            socket->write(
                line(end < 0 ? refusal(QStringLiteral("message too long")) : answer(pending->received.left(end))));
            // Closes once the written answer has gone out.
            socket->disconnectFromServer();
        });
    }
}

}  // namespace quillory::runner

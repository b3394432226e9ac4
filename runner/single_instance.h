#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace quillory::runner {

// One running app per user and data folder. A later start hands its message
// to the running one over a local socket and ends; the socket is private to
// the user and named after the user and the data folder.
//
// Wire form: one message per connection, a JSON object on one line ended by
// "\n" with a text member "command" (for now only "activate": raise and focus
// the window). The answer is one line too: {"ok":true}, or {"ok":false,
// "error":"…"} for a malformed message or a command nobody handles.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        Primary,     // no other instance: this one runs and listens
        HandedOver,  // the running instance took the message (see reply())
        Unreachable  // another instance holds the folder but does not answer
    };

    // Longest message line accepted, in bytes.
    static constexpr int kMaxLineBytes = 1 << 20;

    // An empty `dataDir` means the app-data folder.
    explicit SingleInstance(const QString &dataDir = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's full name for this user and data folder.
    static QString serverNameFor(const QString &dataDir);
    QString serverName() const { return _name; }

    // Hands `message` to the instance already running, or becomes the one
    // that runs. Blocks for at most a few seconds; call before the window.
    Start start(const QJsonObject &message);
    // Becomes the one that runs with the folder's instance lock, held by
    // `lockFd` (taken by the launcher), which it closes at its end.
    Start startHolding(int lockFd);
    // The running instance's answer after HandedOver.
    const QJsonObject &reply() const { return _reply; }
    // Why the last start failed to hand over or to listen (empty when neither failed).
    const QString &problem() const { return _problem; }

    // Gives an error text for the answer, or an empty text for success.
    using Handler = std::function<QString(const QJsonObject &message)>;
    void setHandler(const QString &command, Handler handler);

    // The answer to one received line (without its "\n").
    QJsonObject answer(const QByteArray &line) const;

    // Sends one message line and waits for the answer. Empty, with `error`
    // set, when nobody answered or the answer was not a JSON object.
    static std::optional<QJsonObject> send(const QString &serverName, const QJsonObject &message, int timeoutMs,
                                           QString *error = nullptr);

private:
    bool listen();
    void accept();

    QString _dataDir;
    QString _name;
    // The folder's instance lock while this one runs (a file descriptor).
    int _lock = -1;
    QLocalServer *_server = nullptr;
    QHash<QString, Handler> _handlers;
    QJsonObject _reply;
    QString _problem;
};

}  // namespace quillory::runner

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <stdexcept>
#include <variant>

#include "channels/binary_messenger.h"

namespace quillory {

// An error reply from the other side of a channel.
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, QString message, QVariant details = {});
    const QString &code() const { return _code; }
    const QString &message() const { return _message; }
    const QVariant &details() const { return _details; }

private:
    QString _code;
    QString _message;
    QVariant _details;
};

// The other side has no handler for the channel, or its handler does not
// implement the method. `noHandler()` tells the two apart.
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(QString channel, QString method, bool noHandler);
    bool noHandler() const { return _noHandler; }
    const QString &channel() const { return _channel; }
    const QString &method() const { return _method; }

private:
    QString _channel;
    QString _method;
    bool _noHandler;
};

// One incoming call. The typed readers fall back to defaults on anything
// missing or of the wrong type, so a malformed payload never reaches a handler
// as a surprise.
struct MethodCall {
    QString method;
    QVariant arguments;

    QVariantMap argumentsMap() const;
    QVariantList argumentsList() const;

    QString stringArg(const QString &key, const QString &fallback = {}) const;
    bool boolArg(const QString &key, bool fallback = false) const;
    qint64 intArg(const QString &key, qint64 fallback = 0) const;
    double doubleArg(const QString &key, double fallback = 0) const;
    QVariantMap mapArg(const QString &key) const;
    QVariantList listArg(const QString &key) const;
};

class MethodResult {
public:
    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message = {}, QVariant details = {});
    static MethodResult notImplemented();

    bool isNotImplemented() const { return _kind == Kind::NotImplemented; }
    QByteArray toEnvelope() const;

private:
    enum class Kind { Success, Error, NotImplemented };
    Kind _kind = Kind::Success;
    QVariant _value;
    QString _code;
    QString _message;
};

class MethodChannel {
public:
    using AsyncHandler = std::function<QCoro::Task<MethodResult>(MethodCall)>;
    using SyncHandler = std::function<MethodResult(const MethodCall &)>;

    explicit MethodChannel(QString name, BinaryMessenger &messenger = BinaryMessenger::instance());

    const QString &name() const { return _name; }

    // Sends a call and gives the reply's value. Throws PlatformException for an
    // error reply and MissingPluginException when nobody implements it.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    void setMethodCallHandler(AsyncHandler handler) const;
    void setMethodCallHandler(SyncHandler handler) const;
    void clearMethodCallHandler() const;

    // Decodes a reply envelope (exposed for tests of the boundary).
    static QVariant decodeReply(const QString &channel, const QString &method, const QByteArray &reply);

private:
    QString _name;
    BinaryMessenger *_messenger;
};

}  // namespace quillory

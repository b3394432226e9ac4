/*
 * Carries method calls over a BinaryMessenger and turns replies into values or exceptions.
 * invokeMethod encodes a call, awaits the messenger and hands the bytes to decodeReply. On the
 * receiving side, the closure that setMethodCallHandler registers decodes the call, runs the
 * handler and sends back the MethodResult as an envelope. toEnvelope and decodeReply must agree on
 * the reply format: empty bytes for not implemented, otherwise a status byte followed by the
 * encoded body.
 */
#include "channels/method_channel.h"

#include <QDebug>

#include "channels/standard_codec.h"

namespace quillory {

// The base class is initialised before the members, so the text for what() is built while code and
// message are still intact, and only then are they moved. The two-argument form of arg fills both
// places at once, so a "%2" inside the code is not replaced.
PlatformException::PlatformException(QString code, QString message, QVariant details)
    : std::runtime_error(QStringLiteral("PlatformException(%1, %2)").arg(code, message).toStdString()),
      _code(std::move(code)),
      _message(std::move(message)),
      _details(std::move(details)) {}

// noHandler separates two failures: true when the messenger gave no reply at all, false when a
// reply came but was empty. The numbered places let both texts take channel and method in the same
// order.
MissingPluginException::MissingPluginException(QString channel, QString method, bool noHandler)
    : std::runtime_error(
          (noHandler ? QStringLiteral("MissingPluginException(No handler for channel %1, method %2)")
                     : QStringLiteral("MissingPluginException(No implementation found for method %2 on channel %1)"))
              .arg(channel, method)
              .toStdString()),
      _channel(std::move(channel)),
      _method(std::move(method)),
      _noHandler(noHandler) {}

// ---- MethodCall readers ----

QVariantMap MethodCall::argumentsMap() const {
    // The keyed readers below all go through here, so a call whose arguments are a list or null
    // gives them an empty map, and each returns its fallback.
    return arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap();
}

QVariantList MethodCall::argumentsList() const {
    return arguments.typeId() == QMetaType::QVariantList ? arguments.toList() : QVariantList();
}

QString MethodCall::stringArg(const QString &key, const QString &fallback) const {
    const QVariant v = argumentsMap().value(key);
    // The type is tested first because QVariant would otherwise convert, turning the number 5 into
    // "5". A missing key is an invalid QVariant and fails the same test.
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

bool MethodCall::boolArg(const QString &key, bool fallback) const {
    const QVariant v = argumentsMap().value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

qint64 MethodCall::intArg(const QString &key, qint64 fallback) const {
    const QVariant v = argumentsMap().value(key);
    // Both widths of whole number are accepted, but a real is not: 3.0 gives the fallback.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) return v.toLongLong();
    return fallback;
}

double MethodCall::doubleArg(const QString &key, double fallback) const {
    const QVariant v = argumentsMap().value(key);
    // Whole numbers are welcome here, so 1 reads as 1.0. Those beyond 2^53 may lose their last
    // digits.
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toDouble();
        default:
            return fallback;
    }
}

QVariantMap MethodCall::mapArg(const QString &key) const {
    const QVariant v = argumentsMap().value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList MethodCall::listArg(const QString &key) const {
    const QVariant v = argumentsMap().value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

// ---- MethodResult ----

MethodResult MethodResult::success(QVariant value) {
    MethodResult r;
    r._kind = Kind::Success;
    r._value = std::move(value);
    return r;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details) {
    MethodResult r;
    r._kind = Kind::Error;
    r._code = std::move(code);
    r._message = std::move(message);
    // The details share _value with the success value; _kind tells which of the two it holds.
    r._value = std::move(details);
    return r;
}

MethodResult MethodResult::notImplemented() {
    MethodResult r;
    r._kind = Kind::NotImplemented;
    return r;
}

QByteArray MethodResult::toEnvelope() const {
    switch (_kind) {
        case Kind::NotImplemented:
            // Empty bytes are the marker for not implemented, which decodeReply turns into a
            // MissingPluginException.
            return {};
        case Kind::Error:
            return StandardCodec::encodeErrorEnvelope(_code, _message, _value);
        case Kind::Success:
            break;
    }
    // A value the codec can't encode becomes an error envelope, so the caller gets a
    // PlatformException with the code "encoding-error" instead of a value.
    try {
        return StandardCodec::encodeSuccessEnvelope(_value);
    } catch (const CodecError &e) {
        return StandardCodec::encodeErrorEnvelope(QStringLiteral("encoding-error"), QString::fromUtf8(e.what()), {});
    }
}

// ---- MethodChannel ----

MethodChannel::MethodChannel(QString name, BinaryMessenger &messenger)
    : _name(std::move(name)), _messenger(&messenger) {}

QVariant MethodChannel::decodeReply(const QString &channel, const QString &method, const QByteArray &reply) {
    // Must come before the status byte is read, since an empty reply has no first byte.
    if (reply.isEmpty()) throw MissingPluginException(channel, method, false);
    const quint8 status = quint8(reply[0]);
    const QByteArray rest = reply.mid(1);
    try {
        if (status == 0) return StandardCodec::decode(rest);
        if (status == 1) {
            const QVariantList parts = StandardCodec::decodeAll(rest);
            // Only the code has to be a text. A null message becomes an empty string and the
            // details pass through as they are. The CodecError thrown here is caught just below
            // and comes out as "malformed-reply".
            if (parts.size() != 3 || parts[0].typeId() != QMetaType::QString)
                throw CodecError("malformed error envelope");
            // Not a CodecError, so it passes the catch below and reaches the caller with the
            // sender's own code.
            throw PlatformException(parts[0].toString(), parts[1].toString(), parts[2]);
        }
    } catch (const CodecError &e) {
        throw PlatformException(QStringLiteral("malformed-reply"), QString::fromUtf8(e.what()));
    }
    // Reached only when the status is neither 0 nor 1, such as a first byte of 2.
    throw PlatformException(QStringLiteral("malformed-reply"), QStringLiteral("unknown reply status"));
}

// The parameters are taken by value so that they live in the coroutine's own frame and are still
// valid after the await.
QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    QByteArray message;
    try {
        message = StandardCodec::encodeMethodCall(method, arguments);
    } catch (const CodecError &e) {
        throw PlatformException(QStringLiteral("encoding-error"), QString::fromUtf8(e.what()));
    }
    // A local copy, so that nothing after the await reads a member of this channel object.
    const QString channel = _name;
    const std::optional<QByteArray> reply = co_await _messenger->send(channel, std::move(message));
    if (!reply) throw MissingPluginException(channel, method, true);
    co_return decodeReply(channel, method, *reply);
}

void MethodChannel::setMethodCallHandler(AsyncHandler handler) const {
    // An empty handler means unregister.
    if (!handler) {
        clearMethodCallHandler();
        return;
    }
    // Copied for the log line; the closure captures no this, so it does not depend on this
    // MethodChannel object staying alive.
    const QString channel = _name;
    _messenger->setMessageHandler(
        _name, [handler = std::move(handler), channel](QByteArray bytes) -> QCoro::Task<QByteArray> {
            MethodCall call;
            try {
                auto [method, args] = StandardCodec::decodeMethodCall(bytes);
                call.method = std::move(method);
                call.arguments = std::move(args);
            } catch (const CodecError &e) {
                qWarning().noquote() << "[Channel]" << channel << "malformed call:" << e.what();
                // A call that can't be decoded still gets an answer, and the sender sees a
                // PlatformException with the code "malformed-call".
                co_return MethodResult::error(QStringLiteral("malformed-call"), QString::fromUtf8(e.what()))
                    .toEnvelope();
            }
            // Covers both the handler and the encoding of its result. Whatever exception is
            // caught, the code sent is "error"; a PlatformException thrown by the handler shows
            // its own code only within the message text.
            try {
                const MethodResult result = co_await handler(std::move(call));
                co_return result.toEnvelope();
            } catch (const std::exception &e) {
                co_return MethodResult::error(QStringLiteral("error"), QString::fromUtf8(e.what())).toEnvelope();
            }
        });
}

void MethodChannel::setMethodCallHandler(SyncHandler handler) const {
    // Has to be tested before wrapping: the lambda below would make a non-empty AsyncHandler even
    // around an empty handler, and the other overload would register it.
    if (!handler) {
        clearMethodCallHandler();
        return;
    }
    // Naming AsyncHandler selects the other overload, so synchronous handlers share its decoding
    // and its error replies.
    setMethodCallHandler(AsyncHandler(
        [handler = std::move(handler)](MethodCall call) -> QCoro::Task<MethodResult> { co_return handler(call); }));
}

void MethodChannel::clearMethodCallHandler() const {
    _messenger->setMessageHandler(_name, {});
}

}  // namespace quillory

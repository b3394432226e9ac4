#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace quillory {

// Thrown by the codec on bytes it cannot read, or on a value outside the
// channel's value set. Callers at the channel boundary turn it into defaults.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Binary codec for the channel value set: null, bool, 32/64-bit integers,
// double, UTF-8 strings, lists and maps with string keys.
// QVariant mapping: invalid/nullptr <-> null, bool, int <-> int32,
// qlonglong <-> int64, double, QString, QVariantList, QVariantMap.
namespace StandardCodec {

QByteArray encode(const QVariant &value);
QVariant decode(const QByteArray &bytes);
// Decodes values written one after another until the bytes end.
QVariantList decodeAll(const QByteArray &bytes);

// Method-call and reply envelopes.
QByteArray encodeMethodCall(const QString &method, const QVariant &arguments);
// Throws CodecError when the method name cannot be read; unreadable arguments
// come back as null so the handler falls back to its defaults.
std::pair<QString, QVariant> decodeMethodCall(const QByteArray &bytes);

QByteArray encodeSuccessEnvelope(const QVariant &result);
QByteArray encodeErrorEnvelope(const QString &code, const QString &message, const QVariant &details);

}  // namespace StandardCodec

}  // namespace quillory

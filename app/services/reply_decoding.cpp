// Reply decoding of the REST client, apart from its network code so that it
// builds on its own (the fuzz target links only this).
#include <QList>
#include <QString>
#include <QStringDecoder>

#include "services/api.service.h"

namespace quillory {

namespace {

QByteArray charsetOf(const QByteArray &contentType) {
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.size() > 8 && p.left(8).toLower() == "charset=") {
            QByteArray v = p.mid(8).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
            return v.toLower();
        }
    }
    return {};
}

}  // namespace

namespace api_detail {

std::optional<QByteArray> replyBodyAsUtf8(const QByteArray &body, const QByteArray &contentType) {
    // JSON is UTF-8 unless the server says otherwise; a declared character set
    // is honoured, an unknown one is read as UTF-8.
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(body);
            if (decoder.hasError()) return std::nullopt;
            return text.toUtf8();
        }
    }
    return body;
}

DecodeError decodeReplyBody(const QByteArray &body, const QByteArray &contentType, Json &out) {
    const std::optional<QByteArray> utf8 = replyBodyAsUtf8(body, contentType);
    if (!utf8) return DecodeError::NotJson;
    // The parser rejects ill-formed UTF-8 inside strings.
    Json parsed = Json::parse(utf8->constBegin(), utf8->constEnd(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return DecodeError::NotJson;
    if (!parsed.is_object()) return DecodeError::NotObject;
    out = std::move(parsed);
    return DecodeError::None;
}

}  // namespace api_detail

}  // namespace quillory

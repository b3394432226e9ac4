/*
 * Uploads files as multipart forms and turns the server's answer into JSON or an ApiException.
 * MultipartBody lists its segments first and reads file contents from disk only while the network
 * client pulls them, reporting progress through two callbacks. post() uses those callbacks to
 * restart a watchdog, postWithRetry() adds a second attempt, and uploadFile() maps failures to
 * user messages. uploadFileWithFields() sends form fields and several files in a single attempt
 * under one deadline. A body must get all its parts before finish(), which closes the form and
 * opens it for reading.
 */
#include "services/resilient_upload.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <memory>

#include "config/api_config.h"
#include "services/api.service.h"
#include "services/network_errors.h"
#include "services/preferences.h"
#include "utils/async.h"

namespace quillory {

using namespace std::chrono_literals;

namespace {

// For example, a"b.pdf becomes a%22b.pdf. Other characters go out as plain UTF-8, and a percent
// sign already in the name is left as it is.
QByteArray quotedName(const QString &name) {
    // Header-safe: no quote or line break can end the parameter early.
    QByteArray out = name.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

// Unclassified network errors become Protocol rather than Kind::Other, because postWithRetry()
// does not retry Kind::Other.
UploadError::Kind kindOf(QNetworkReply::NetworkError e) {
    switch (classifyNetworkError(e)) {
        case TransportFailure::Connection:
            return UploadError::Kind::Socket;
        case TransportFailure::Timeout:
            return UploadError::Kind::Timeout;
        case TransportFailure::Tls:
            return UploadError::Kind::Tls;
        case TransportFailure::Other:
            break;
    }
    return UploadError::Kind::Protocol;
}

// Replies and clients finish inside their own signals; they go from the
// event loop, never in the middle of an emission.
using ClientPtr = LaterPtr<QNetworkAccessManager>;

// Detaches a body's callbacks from the attempt that set them, however it ends.
struct BodyCallbacksGuard {
    MultipartBody *body;
    // The callbacks refer to local variables of post(), so they must be gone before the body can
    // outlive that coroutine's frame.
    ~BodyCallbacksGuard() {
        body->onChunk = nullptr;
        body->onDone = nullptr;
    }
};

QNetworkRequest uploadRequest(const QUrl &url, const HeaderList &headers, const MultipartBody &body) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentTypeHeader());
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    return request;
}

HeaderList credentialHeaders(const ApiClient &client) {
    return {{"Authorization", client.authorizationHeader()},
            {"Accept", "application/json"},
            {"Cache-Control", client.cacheControlHeader()}};
}

// Takes the reply's "message" first, then its "error", then the fallback.
QString replyText(const Json &reply, const char *fallback) {
    if (auto m = api_detail::textOf(reply, "message")) return *m;
    if (auto e = api_detail::textOf(reply, "error")) return *e;
    return QString::fromLatin1(fallback);
}

}  // namespace

// ---- MultipartBody ----------------------------------------------------------

MultipartBody::MultipartBody(QObject *parent) : QIODevice(parent) {
    // Two random 64-bit numbers in hex make a clash with the content very unlikely; the content
    // itself is not searched for the boundary.
    _boundary = "quillory-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

void MultipartBody::addBytes(QByteArray bytes) {
    Segment s;
    // The size is taken before the move, which leaves the argument without its bytes.
    s.size = bytes.size();
    s.bytes = std::move(bytes);
    _total += s.size;
    _segments.push_back(std::move(s));
}

void MultipartBody::addField(const QString &name, const QString &value) {
    addBytes("--" + _boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n" +
             value.toUtf8() + "\r\n");
}

// Records the path and the present size, not the content. That size goes into the announced
// Content-Length, so the file must stay readable and unchanged until it is sent. An unreadable
// file returns false before anything is added, which leaves the body as it was.
bool MultipartBody::addFile(const QString &fieldName, const QString &filePath, const QByteArray &contentType,
                            const QString &fileName) {
    const QFileInfo info(filePath);
    QFile probe(filePath);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) return false;
    addBytes("--" + _boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedName(fieldName) +
             "\"; filename=\"" + quotedName(fileName.isEmpty() ? info.fileName() : fileName) +
             "\"\r\nContent-Type: " + contentType + "\r\n\r\n");
    // A non-empty path marks a segment as a file; readData() copies segments without one from
    // memory.
    Segment file;
    file.path = filePath;
    file.size = info.size();
    _total += file.size;
    _segments.push_back(file);
    addBytes("\r\n");
    return true;
}

bool MultipartBody::finish() {
    addBytes("--" + _boundary + "--\r\n");
    // Unbuffered, so QIODevice does not read ahead and the callbacks follow what the network
    // client really takes.
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

QByteArray MultipartBody::contentTypeHeader() const {
    return "multipart/form-data; boundary=" + _boundary;
}

// Lets the network client rewind the body if it has to send it again. readData() works from _pos,
// so it must move together with the base class position; the end itself is a valid target.
bool MultipartBody::seek(qint64 pos) {
    if (pos < 0 || pos > _total) return false;
    QIODevice::seek(pos);
    _pos = pos;
    return true;
}

// Fills the buffer across segment borders. With segments of 100 and 50 bytes, _pos at 90 and
// maxSize 30, the first segment gives its last 10 bytes and the second its first 20, leaving _pos
// at 120.
qint64 MultipartBody::readData(char *data, qint64 maxSize) {
    if (_pos >= _total) return -1;
    qint64 written = 0;
    qint64 start = 0;
    for (const Segment &s : std::as_const(_segments)) {
        if (written >= maxSize) break;
        const qint64 end = start + s.size;
        // False for segments that lie wholly before the read position and for empty files, which
        // are passed over.
        if (_pos + written < end) {
            const qint64 offset = _pos + written - start;
            const qint64 n = qMin(maxSize - written, s.size - offset);
            if (s.path.isEmpty()) {
                memcpy(data + written, s.bytes.constData() + offset, size_t(n));
            } else {
                // The file is opened afresh for each read, so no handle stays open between reads.
                // A short read means that the file no longer matches its recorded size; the read
                // then fails, as the announced length could not be met.
                QFile f(s.path);
                if (!f.open(QIODevice::ReadOnly) || !f.seek(offset) || f.read(data + written, n) != n) {
                    setErrorString(QStringLiteral("file changed while uploading"));
                    return -1;
                }
            }
            written += n;
        }
        start = end;
    }
    _pos += written;
    // onChunk comes before onDone: on the last read post() first sets the stall limit and then
    // replaces it with the wait for the reply. In the reverse order the stall limit would stay in
    // force.
    if (written > 0 && onChunk) onChunk(written);
    if (_pos >= _total && !_doneSignalled) {
        _doneSignalled = true;
        if (onDone) onDone();
    }
    return written;
}

// ---- ResilientUpload --------------------------------------------------------

QCoro::Task<UploadReply> ResilientUpload::post(QUrl url, QString filePath, HeaderList headers, UploadTiming timing) {
    // This attempt's own client; destroying it closes its connections.
    ClientPtr client(new QNetworkAccessManager);
    // The body is a child of the client, so it lives as long as the client that reads from it.
    auto *body = new MultipartBody(client.get());
    const BodyCallbacksGuard detach{body};
    if (!body->addFile(QStringLiteral("file"), filePath, "application/octet-stream") || !body->finish())
        throw UploadError(UploadError::Kind::Other, "the file cannot be read");

    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Aborting the reply also leaves a network error on it; this flag tells the watchdog's abort
    // from a failure of the connection.
    bool stalled = false;
    ReplyPtr owned;
    // The watchdog's handler holds this variable by reference, so it sees the null before the
    // request starts and the reply afterwards.
    QNetworkReply *reply = nullptr;
    auto arm = [&watchdog](std::chrono::milliseconds d) { watchdog.start(d); };
    QObject::connect(&watchdog, &QTimer::timeout, [&stalled, &reply] {
        stalled = true;
        if (reply) reply->abort();
    });
    // Covers the time before the first chunk is read, such as connecting. From then on each chunk
    // restarts the stall limit, the end of the body switches to replyWait, and arriving headers
    // start replyWait anew.
    arm(timing.stall);
    body->onChunk = [&arm, &timing](qint64) { arm(timing.stall); };
    body->onDone = [&arm, &timing] { arm(timing.replyWait); };

    owned.reset(client->post(uploadRequest(url, headers, *body), body));
    reply = owned.get();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watchdog, [&arm, &timing] { arm(timing.replyWait); });
    co_await waitForReply(reply, nullptr, std::chrono::milliseconds(-1));
    watchdog.stop();

    // Checked before the network error, since the abort would otherwise be reported as one.
    if (stalled) throw UploadError(UploadError::Kind::Timeout, "The upload stopped");
    if (isTransportError(owned.get())) throw UploadError(kindOf(owned->error()), owned->errorString().toStdString());
    UploadReply out;
    out.status = owned->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = owned->readAll();
    out.contentType = owned->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return out;
}

// Makes at most two attempts, each with a new client and the file from its beginning. Only an
// UploadError leads to the second: a reply with an HTTP error status that post() returns is passed
// on at once. A failure of the second attempt reaches the caller.
QCoro::Task<UploadReply> ResilientUpload::postWithRetry(QUrl url, QString filePath, HeaderList headers,
                                                        UploadTiming timing) {
    try {
        co_return co_await post(url, filePath, headers, timing);
    } catch (const UploadError &e) {
        // Kind::Other is what post() throws for a file it cannot read, and trying again at once
        // would not help.
        if (e.kind() == UploadError::Kind::Other) throw;
        qDebug().noquote() << "[Upload] attempt failed, retrying:" << e.what();
    }
    // The pause stands after the handler because C++ does not allow co_await inside a catch block.
    QTimer pause;
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    pause.start(timing.retryDelay);
    co_await pause;
    co_return co_await post(url, filePath, headers, timing);
}

// Chooses the type by the text after the last dot, ignoring case: scan.final.PDF gives
// application/pdf. A path without a dot, or with an unlisted ending, gives the general binary
// type.
QByteArray uploadContentType(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return "application/octet-stream";
    const QString ext = path.mid(dot + 1).toLower();
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("pdf"), "application/pdf"}, {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},     {QStringLiteral("png"), "image/png"},
        {QStringLiteral("gif"), "image/gif"},       {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("mp3"), "audio/mpeg"},      {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("m4a"), "audio/mp4"},       {QStringLiteral("mp4"), "audio/mp4"},
        {QStringLiteral("aac"), "audio/mp4"},       {QStringLiteral("webm"), "audio/webm"},
        {QStringLiteral("flac"), "audio/flac"},     {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("txt"), "text/plain"},
    };
    return types.value(ext, "application/octet-stream");
}

// ---- ApiService uploads -----------------------------------------------------

QCoro::Task<Json> ResilientUpload::uploadFile(ApiClient &client, QString path, QString filePath, UploadTiming timing) {
    UploadReply reply;
    try {
        reply = co_await postWithRetry(QUrl(apiBaseUrl(client.preferences()) + path), filePath,
                                       credentialHeaders(client), timing);
    } catch (const UploadError &e) {
        switch (e.kind()) {
            case UploadError::Kind::Timeout:
                throw ApiException(QLatin1String(api_messages::kTimedOut));
            // Every network failure other than a time-out is shown to the user as a missing
            // connection.
            case UploadError::Kind::Socket:
            case UploadError::Kind::Protocol:
            case UploadError::Kind::Tls:
                throw ApiException(QLatin1String(api_messages::kNoInternet));
            case UploadError::Kind::Other:
                break;
        }
        throw ApiException(QLatin1String(api_messages::kUnexpected));
    }
    Json decoded;
    // The body is decoded before the status is looked at, so an error page that is not JSON is
    // reported as an invalid response, whatever its status.
    switch (api_detail::decodeReplyBody(reply.body, reply.contentType, decoded)) {
        case api_detail::DecodeError::NotJson:
            throw ApiException(QLatin1String(api_messages::kInvalidResponse));
        case api_detail::DecodeError::NotObject:
            throw ApiException(QLatin1String(api_messages::kUnexpected));
        case api_detail::DecodeError::None:
            break;
    }
    if (reply.status >= 400) {
        throw ApiException(api_detail::textOf(decoded, "message").value_or(QLatin1String(api_messages::kErrorOccurred)),
                           reply.status, ApiService::errorData(decoded));
    }
    // A status below 400 is not enough: the reply itself must also report success.
    if (api_detail::isSuccessReply(decoded)) co_return decoded;
    throw ApiException(replyText(decoded, api_messages::kErrorOccurred));
}

QCoro::Task<Json> ResilientUpload::uploadFileWithFields(ApiClient &client, std::optional<QString> filePath,
                                                        QMap<QString, QString> fields, QStringList files,
                                                        UploadTiming timing) {
    static const char *kFailed = "File upload failed";
    ClientPtr network(new QNetworkAccessManager);
    auto *body = new MultipartBody(network.get());
    // The fields come before the files in the form, in key order, as QMap iterates sorted.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) body->addField(it.key(), it.value());
    bool readable = true;
    if (filePath) readable = body->addFile(QStringLiteral("file"), *filePath, uploadContentType(*filePath));
    // After the first unreadable file the && keeps further files from being added, and the whole
    // upload is refused before anything is sent.
    for (const QString &f : std::as_const(files))
        readable = readable && body->addFile(QStringLiteral("files"), f, uploadContentType(f));
    if (!readable || !body->finish()) throw ApiException(QStringLiteral("File upload failed unexpectedly"));

    const QUrl url(apiBaseUrl(client.preferences()) + QStringLiteral("/v1/card/ai/file"));
    ReplyPtr owned(network->post(uploadRequest(url, credentialHeaders(client), *body), body));
    QNetworkReply *reply = owned.get();
    // The time-out covers sending and the reply's headers; the body may take
    // as long as it takes.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The abort ends the wait below, and the flag makes the result a time-out instead of a network
    // error.
    QObject::connect(&deadline, &QTimer::timeout, [&timedOut, &reply] {
        timedOut = true;
        if (reply) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &deadline, &QTimer::stop);
    deadline.start(timing.fieldsUpload);
    co_await waitForReply(reply, nullptr, std::chrono::milliseconds(-1));
    deadline.stop();

    if (timedOut) throw ApiException(QStringLiteral("File upload timed out"));
    if (isTransportError(owned.get())) {
        // Unlike uploadFile(), only a connection failure is shown as missing internet here; TLS
        // and protocol failures get the general upload message.
        if (kindOf(owned->error()) == UploadError::Kind::Socket)
            throw ApiException(QLatin1String(api_messages::kNoInternet));
        if (kindOf(owned->error()) == UploadError::Kind::Timeout)
            throw ApiException(QStringLiteral("File upload timed out"));
        throw ApiException(QStringLiteral("File upload failed unexpectedly"));
    }
    const int status = owned->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Json decoded;
    if (api_detail::decodeReplyBody(owned->readAll(), owned->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                                    decoded) != api_detail::DecodeError::None)
        throw ApiException(QLatin1String(api_messages::kInvalidResponse));
    // Decoding came first, so the server's own message can go into the exception along with the
    // status and error data.
    if (status >= 400)
        throw ApiException(api_detail::textOf(decoded, "message").value_or(QLatin1String(kFailed)), status,
                           ApiService::errorData(decoded));
    if (api_detail::isSuccessReply(decoded)) co_return decoded;
    throw ApiException(replyText(decoded, kFailed));
}

}  // namespace quillory

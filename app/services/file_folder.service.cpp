#include "services/file_folder.service.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "config/api_config.h"
#include "services/api_paths.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/resilient_upload.h"
#include "services/stores/cloud_file.store.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/file_type_util.h"
#include "utils/safe_path.h"

namespace quillory {

namespace {

// The app is closing its requests: nothing may touch the store afterwards.
bool isCancelled(const std::exception &e) {
    const auto *api = dynamic_cast<const ApiException *>(&e);
    return api && api->message() == QLatin1String(api_messages::kCancelled);
}

QString idPath(const char *prefix, const QString &ugid, const char *suffix = "") {
    return api_paths::withId(prefix, ugid, suffix);
}

Json optionalText(const std::optional<QString> &v) {
    return v ? Json(v->toStdString()) : Json(nullptr);
}

QCoro::Task<Json> call(QString path, QString method, Json body, QString idempotencyKey = {}) {
    ApiRequestOptions options;
    options.method = std::move(method);
    options.body = std::move(body);
    options.silent = true;
    options.idempotencyKey = std::move(idempotencyKey);
    co_return co_await ApiService::get(std::move(path), std::move(options));
}

// One multipart request with the credential headers; error statuses become
// ApiException with the reply's message.
struct FilePart {
    QString field;
    QString path;
    QString name;  // the part's file name
    QByteArray contentType;
};

QCoro::Task<Json> multipart(QString method, QString path, QList<QPair<QString, QString>> fields, QList<FilePart> files,
                            QString failureText, QString idempotencyKey = {},
                            std::function<void(double)> onProgress = {}) {
    // The reply and its manager go from the event loop, never inside the
    // reply's own signal.
    LaterPtr<QNetworkAccessManager> client(new QNetworkAccessManager);
    auto *body = new MultipartBody(client.get());
    for (const auto &[name, value] : fields) body->addField(name, value);
    for (const auto &part : files) {
        if (!body->addFile(part.field, part.path, part.contentType, part.name))
            throw ApiException(QStringLiteral("file cannot be read"), 400);
    }
    body->finish();
    if (onProgress) {
        const qint64 total = body->size();
        auto sent = std::make_shared<qint64>(0);
        body->onChunk = [onProgress, total, sent](qint64 n) {
            *sent += n;
            if (total > 0) onProgress(std::clamp(double(*sent) / double(total), 0.0, 1.0));
        };
    }
    QNetworkRequest request(QUrl(ApiService::baseUrl() + path));
    request.setRawHeader("Authorization", ApiService::authorizationHeader());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", ApiService::cacheControlHeader());
    if (!idempotencyKey.isEmpty()) request.setRawHeader("Idempotency-Key", idempotencyKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, body->contentTypeHeader());
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    request.setTransferTimeout(300000);
    ReplyPtr reply(client->sendCustomRequest(request, method.toLatin1(), body));
    co_await waitForReply(reply.get(), nullptr, std::chrono::milliseconds(-1));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    if (status == 0) {
        if (reply->error() == QNetworkReply::TimeoutError || reply->error() == QNetworkReply::OperationCanceledError)
            throw ApiException(QString::fromLatin1(api_messages::kTimedOut));
        throw ApiException(QString::fromLatin1(api_messages::kNoInternet));
    }
    Json decoded = Json::object();
    const auto decodeError =
        api_detail::decodeReplyBody(bytes, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), decoded);
    if (status < 200 || status >= 300) {
        const auto message = decodeError == api_detail::DecodeError::None ? api_detail::textOf(decoded, "message")
                                                                          : std::optional<QString>();
        throw ApiException(
            message.value_or(failureText + QStringLiteral(" (") + QString::number(status) + QLatin1Char(')')), status,
            decodeError == api_detail::DecodeError::None ? ApiService::errorData(decoded) : std::nullopt);
    }
    co_return decoded;
}

template <typename T>
QCoro::Task<T> logged(const char *what, QCoro::Task<T> task) {
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] Error" << what << e.what();
        throw;
    }
}

}  // namespace

bool FileFolderService::isSuccess(const Json &reply) {
    return api_paths::saysSuccess(reply);
}

QCoro::Task<std::optional<FileFolder>> FileFolderService::createFolder(Clock &clock, QString name, QString color,
                                                                       std::optional<QString> parentUgid,
                                                                       QString idempotencyKey) {
    Json body = Json::object();
    body["folderName"] = name.toStdString();
    body["folderColor"] = color.toStdString();
    if (parentUgid) body["parentFolderUgid"] = parentUgid->toStdString();
    const Json reply =
        co_await logged("creating folder:", call(QStringLiteral("/v1/file-folder"), "POST", body, idempotencyKey));
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) co_return std::nullopt;
    const auto id = api_detail::textOf(*data, "folder_ugid");
    if (!id || id->isEmpty()) co_return std::nullopt;
    FileFolder folder;
    folder.folderUgid = *id;
    folder.folderName = name;
    folder.folderColor = color;
    folder.parentFolderUgid = parentUgid;
    folder.timeCreated = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    co_return folder;
}

QCoro::Task<bool> FileFolderService::deleteFolder(QString folderUgid) {
    const Json reply =
        co_await logged("deleting folder:", call(idPath("/v1/file-folder/", folderUgid), "DELETE", Json::object()));
    co_return isSuccess(reply);
}

QCoro::Task<bool> FileFolderService::deleteFile(QString fileUgid) {
    const Json reply =
        co_await logged("deleting file:", call(idPath("/v1/file-folder/files/", fileUgid), "DELETE", Json::object()));
    co_return isSuccess(reply);
}

QCoro::Task<bool> FileFolderService::updateFolder(QString folderUgid, QString name, QString color) {
    Json body = Json::object();
    body["folderName"] = name.toStdString();
    body["folderColor"] = color.toStdString();
    const Json reply = co_await logged("updating folder:", call(idPath("/v1/file-folder/", folderUgid), "PUT", body));
    co_return isSuccess(reply);
}

QCoro::Task<bool> FileFolderService::moveFolder(QString folderUgid, std::optional<QString> parentUgid) {
    Json body = Json::object();
    body["parentFolderUgid"] = optionalText(parentUgid);
    const Json reply = co_await logged("moving folder:", call(idPath("/v1/file-folder/", folderUgid), "PUT", body));
    co_return isSuccess(reply);
}

QCoro::Task<bool> FileFolderService::renameFile(QString fileUgid, QString newName, QString source) {
    Json body = Json::object();
    body["newFilename"] = newName.toStdString();
    body["source"] = source.toStdString();
    const Json reply =
        co_await logged("renaming file:", call(idPath("/v1/file-folder/files/", fileUgid, "/rename"), "PUT", body));
    co_return isSuccess(reply);
}

QCoro::Task<bool> FileFolderService::moveFile(QString fileUgid, std::optional<QString> folderUgid, QString source) {
    Json body = Json::object();
    body["folderUgid"] = optionalText(folderUgid);
    body["source"] = source.toStdString();
    const Json reply =
        co_await logged("moving file:", call(idPath("/v1/file-folder/files/", fileUgid, "/move"), "PUT", body));
    co_return isSuccess(reply);
}

QCoro::Task<QList<CloudFile>> FileFolderService::uploadFiles(QStringList paths, QStringList filenames,
                                                             std::optional<QString> folderUgid, QString idempotencyKey,
                                                             std::function<void(double)> onProgress) {
    QList<QPair<QString, QString>> fields;
    if (folderUgid) fields.append({QStringLiteral("folderUgid"), *folderUgid});
    QList<FilePart> files;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        std::optional<QString> given;
        if (i < filenames.size() && !filenames[i].isEmpty()) given = filenames[i];
        const QString name = co_await FileTypeUtil::resolveUploadName(paths[i], given);
        files.append({QStringLiteral("files"), paths[i], name, FileTypeUtil::uploadContentType(name)});
    }
    const auto token = ApiService::token();
    const Json reply = co_await logged(
        "uploading files:", multipart(QStringLiteral("POST"), QStringLiteral("/v1/file-folder/files"), fields, files,
                                      QStringLiteral("Upload failed"), idempotencyKey, onProgress));
    QList<CloudFile> out;
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_object()) {
        const auto list = data->find("files");
        if (list != data->end() && list->is_array())
            for (const auto &f : *list) out.append(CloudFile::fromJson(f));
    }
    if (!out.isEmpty() && ApiService::isSession(token))
        co_await CloudFileStore(DatabaseService::instance()).insertCloudFiles(out);
    co_return out;
}

QCoro::Task<void> FileFolderService::updateFileContent(QString fileUgid, QString path) {
    QList<FilePart> files{{QStringLiteral("file"), path, QString(), QByteArrayLiteral("application/pdf")}};
    co_await multipart(QStringLiteral("PUT"), idPath("/v1/file-folder/files/", fileUgid, "/content"), {}, files,
                       QStringLiteral("Content update failed"));
}

QCoro::Task<bool> FileFolderService::saveAnnotations(QString fileUgid, Json annotations) {
    Json body = Json::object();
    body["annotations"] = std::move(annotations);
    const Json reply = co_await logged("saving annotations:",
                                       call(idPath("/v1/file-folder/files/", fileUgid, "/annotations"), "PUT", body));
    co_return isSuccess(reply);
}

Json FileFolderService::listOf(const Json &reply, const char *key) {
    if (!reply.is_object()) return Json();
    const auto data = reply.find("data");
    if (data != reply.end() && !data->is_null()) {
        if (data->is_object()) {
            const auto list = data->find(key);
            if (list != data->end() && list->is_array()) return *list;
        }
        return data->is_array() ? *data : Json();
    }
    const auto list = reply.find(key);
    return list != reply.end() && list->is_array() ? *list : Json();
}

QCoro::Task<QList<FileFolder>> FileFolderService::getFolders() {
    const auto token = ApiService::token();
    Json reply;
    bool failed = false;
    try {
        reply = co_await ApiService::get(QStringLiteral("/v1/file-folder"), ApiRequestOptions{});
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] Error getting folders:" << e.what();
        if (isCancelled(e)) throw;
        failed = true;
    }
    // The store is the one serving now: the context that asked may have
    // closed while the request was out.
    if (failed) {
        if (!ApiService::isServed()) co_return {};
        co_return co_await CloudFileStore(DatabaseService::instance()).getFileFolders();
    }
    QList<FileFolder> out;
    for (const auto &f : listOf(reply, "folders")) out.append(FileFolder::fromJson(f));
    // A reply for a session that has ended writes nothing.
    if (!ApiService::isSession(token)) co_return {};
    if (!out.isEmpty()) co_await CloudFileStore(DatabaseService::instance()).insertFileFolders(out);
    co_return out;
}

namespace {

// One listing written to the local table; none when the request failed.
QCoro::Task<std::optional<QList<CloudFile>>> listFiles(std::optional<QString> folderUgid) {
    QString path = QStringLiteral("/v1/file-folder/files");
    if (folderUgid) path += QStringLiteral("?folderUgid=") + QString::fromLatin1(QUrl::toPercentEncoding(*folderUgid));
    const auto token = ApiService::token();
    Json reply;
    try {
        reply = co_await ApiService::get(path, ApiRequestOptions{});
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] Error getting files:" << e.what();
        if (isCancelled(e)) throw;
        co_return std::nullopt;
    }
    QList<CloudFile> out;
    for (const auto &f : FileFolderService::listOf(reply, "files")) out.append(CloudFile::fromJson(f));
    // A reply for a session that has ended writes nothing.
    if (!ApiService::isSession(token)) co_return QList<CloudFile>();
    if (!out.isEmpty()) co_await CloudFileStore(DatabaseService::instance()).insertCloudFiles(out);
    co_return out;
}

}  // namespace

QCoro::Task<QList<CloudFile>> FileFolderService::getFiles(std::optional<QString> folderUgid) {
    std::optional<QList<CloudFile>> listed = co_await listFiles(folderUgid);
    if (listed) co_return *listed;
    QList<CloudFile> local = co_await CloudFileStore(DatabaseService::instance()).getCloudFiles(folderUgid);
    if (!folderUgid) local.removeIf([](const CloudFile &f) { return f.folderUgid && !f.folderUgid->isEmpty(); });
    co_return local;
}

QCoro::Task<std::optional<StorageInfo>> FileFolderService::getStorageInfo() {
    try {
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/file-folder/storage"), ApiRequestOptions{});
        const auto data = reply.find("data");
        if (data == reply.end() || data->is_null()) co_return std::nullopt;
        co_return StorageInfo::fromJson(*data);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] Error getting storage info:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<void> FileFolderService::syncAllFiles(Progress onProgress) {
    const auto report = [&onProgress](const QString &text) {
        if (onProgress) onProgress(text);
    };
    try {
        const auto token = ApiService::token();
        // The store of the context that began the pass: after each wait the
        // pass goes on only while that context serves and the session holds
        // (a context closed meanwhile has deleted its store).
        DatabaseService *const db = &DatabaseService::instance();
        const auto current = [&token, db] {
            return ApiService::isSession(token) && &DatabaseService::instance() == db;
        };
        CloudFileStore store(*db);
        report(QStringLiteral("Syncing cloud files (root)"));
        const std::optional<QList<CloudFile>> top = co_await listFiles(std::nullopt);
        if (!current()) co_return;
        bool complete = top.has_value();
        QSet<QString> seen;
        for (const CloudFile &f : top.value_or(QList<CloudFile>())) seen.insert(f.fileUgid);
        QList<FileFolder> folders = co_await store.getFileFolders();
        if (!current()) co_return;
        folders.removeIf([](const FileFolder &f) { return f.pendingOp.has_value(); });
        const auto n = folders.size();
        qsizetype listed = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Another session's pass goes no further.
            if (!current()) co_return;
            report(QStringLiteral("Syncing folder %1/%2").arg(i + 1).arg(n));
            const auto files = co_await listFiles(folders[i].folderUgid);
            if (!current()) co_return;
            complete = complete && files.has_value();
            for (const CloudFile &f : files.value_or(QList<CloudFile>())) seen.insert(f.fileUgid);
            ++listed;
        }
        if (listed > 0) report(QStringLiteral("Cloud synced"));
        // Every listing came back: a file none of them holds is gone from the
        // service, and its row goes too (the mirror's pass then drops its
        // copy). Rows waiting in the outbox stay.
        if (complete && listed == n && current()) {
            const QList<CloudFile> rows = co_await store.getCloudFiles(std::nullopt, true);
            for (const CloudFile &f : rows) {
                if (!current()) co_return;
                if (!f.pendingOp && !f.fileUgid.startsWith(QLatin1String("local_")) && !seen.contains(f.fileUgid))
                    co_await store.deleteCloudFile(f.fileUgid);
            }
        }
        qDebug().noquote() << "[FileFolderService] syncAllFiles: synced root +" << n << "folders";
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] syncAllFiles failed:" << e.what();
        if (isCancelled(e)) throw;
    }
}

QCoro::Task<Json> FileFolderService::getAnnotations(QString fileUgid) {
    const Json reply =
        co_await ApiService::get(idPath("/v1/file-folder/files/", fileUgid, "/annotations"), ApiRequestOptions{});
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_object()) {
        const auto list = data->find("annotations");
        if (list != data->end() && list->is_array()) {
            Json out = Json::array();
            for (const auto &a : *list)
                if (a.is_object()) out.push_back(a);
            co_return out;
        }
    }
    co_return Json::array();
}

QString FileFolderService::getFileProxyUrl(const QString &fileUgid) {
    return ApiService::baseUrl() + idPath("/v1/file-folder/files/", fileUgid, "/proxy");
}

namespace {

QNetworkRequest credentialed(const QUrl &url) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", ApiService::authorizationHeader());
    request.setRawHeader("Cache-Control", ApiService::cacheControlHeader());
    return request;
}

}  // namespace

QCoro::Task<std::optional<QString>> FileFolderService::getFileContent(QString fileUgid) {
    try {
        LaterPtr<QNetworkAccessManager> client(new QNetworkAccessManager);
        QNetworkRequest request =
            credentialed(QUrl(ApiService::baseUrl() + idPath("/v1/file-folder/files/", fileUgid, "/content")));
        request.setTransferTimeout(15000);
        ReplyPtr reply(client->get(request));
        co_await waitForReply(reply.get(), nullptr, std::chrono::milliseconds(-1));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) throw ApiException(QString::fromLatin1(api_messages::kNoInternet));
        const QByteArray body = reply->readAll();
        if (status < 200 || status >= 300) co_return std::nullopt;
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        QString charset;
        for (const QString &param : type.split(QLatin1Char(';')).mid(1)) {
            const QString p = param.trimmed();
            if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
                charset = p.mid(8).remove(QLatin1Char('"')).trimmed();
        }
        QStringDecoder decoder(charset.isEmpty() ? "ISO-8859-1" : charset.toLatin1().constData(),
                               QStringDecoder::Flag::Stateless);
        if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
        QString text = decoder.decode(body);
        if (decoder.hasError()) throw std::runtime_error("the content does not decode");
        co_return text;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] Error getting file content:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<int> FileFolderService::streamToFile(QString url, QString target, std::chrono::milliseconds headerTimeout,
                                                 std::chrono::milliseconds idleTimeout) {
    LaterPtr<QNetworkAccessManager> client(new QNetworkAccessManager);
    ReplyPtr reply(client->get(credentialed(QUrl(url))));
    QNetworkReply *r = reply.get();
    QFile file(target);
    bool opened = false;
    bool headers = false;
    bool writeFailed = false;
    enum class Stop { None, HeaderTimeout, Stalled } stopped = Stop::None;
    QTimer headerTimer;
    headerTimer.setSingleShot(true);
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    QObject::connect(&headerTimer, &QTimer::timeout, r, [&] {
        stopped = Stop::HeaderTimeout;
        r->abort();
    });
    QObject::connect(&idleTimer, &QTimer::timeout, r, [&] {
        stopped = Stop::Stalled;
        r->abort();
    });
    const auto onHeaders = [&] {
        if (headers) return;
        headers = true;
        headerTimer.stop();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300) {
            opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            if (!opened) {
                writeFailed = true;
                r->abort();
                return;
            }
        }
        idleTimer.start(idleTimeout);
    };
    const auto drain = [&] {
        if (!headers) onHeaders();
        const QByteArray chunk = r->readAll();
        if (opened && !writeFailed && file.write(chunk) != chunk.size()) {
            writeFailed = true;
            r->abort();
        }
        if (stopped == Stop::None && !writeFailed) idleTimer.start(idleTimeout);
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, onHeaders);
    QObject::connect(r, &QNetworkReply::readyRead, r, drain);
    headerTimer.start(headerTimeout);
    co_await waitForReply(r, nullptr, std::chrono::milliseconds(-1));
    headerTimer.stop();
    idleTimer.stop();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (stopped == Stop::None && !writeFailed && status != 0) drain();
    const bool transferFailed = writeFailed || stopped != Stop::None || status == 0 ||
                                (status >= 200 && status < 300 && r->error() != QNetworkReply::NoError);
    if (transferFailed) {
        if (opened) {
            file.close();
            file.remove();
        }
        if (writeFailed) throw std::runtime_error("the download cannot be written");
        if (stopped != Stop::None) throw ApiException(QString::fromLatin1(api_messages::kTimedOut));
        throw ApiException(QString::fromLatin1(api_messages::kNoInternet));
    }
    if (opened) {
        if (!file.flush()) {
            file.close();
            file.remove();
            throw std::runtime_error("the download cannot be written");
        }
        file.close();
    }
    co_return status;
}

QString FileFolderService::downloadFolder() {
    return QDir(app_dirs::temp()).filePath(QStringLiteral("zorvi_dl"));
}

QCoro::Task<std::optional<QString>> FileFolderService::downloadToTemp(QString fileUgid, QString fileName,
                                                                      bool previewPdf) {
    try {
        const QString folder = downloadFolder();
        if (!QDir().mkpath(folder)) throw std::runtime_error("the download folder cannot be made");
        const QString segment = safe_path::sanitizeSegment(fileName.section(QLatin1Char('/'), -1));
        const QString target = QDir(folder).filePath(segment);
        QString url = getFileProxyUrl(fileUgid);
        if (previewPdf) url += QStringLiteral("?preview=pdf");
        const int status = co_await streamToFile(url, target, std::chrono::seconds(120));
        if (status >= 200 && status < 300) co_return target;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FileFolderService] Error downloading file:" << e.what();
        co_return std::nullopt;
    }
}

}  // namespace quillory

#include "services/file_folder.service.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>

#include "config/api_config.h"
#include "services/api_paths.h"
#include "services/preferences.h"
#include "services/resilient_upload.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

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
QCoro::Task<Json> multipart(QString method, QString path, QList<QPair<QString, QString>> fields,
                            QList<QPair<QString, QString>> files, QByteArray fileType, QString idempotencyKey = {}) {
    // The reply and its manager go from the event loop, never inside the
    // reply's own signal.
    LaterPtr<QNetworkAccessManager> client(new QNetworkAccessManager);
    auto *body = new MultipartBody(client.get());
    for (const auto &[name, value] : fields) body->addField(name, value);
    for (const auto &[name, file] : files) {
        if (!body->addFile(name, file, fileType.isEmpty() ? uploadContentType(file) : fileType))
            throw ApiException(QStringLiteral("file cannot be read"), 400);
    }
    body->finish();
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
    api_detail::decodeReplyBody(bytes, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), decoded);
    if (status < 200 || status >= 300) {
        const auto message = api_detail::textOf(decoded, "message");
        throw ApiException(message.value_or(QString::fromLatin1(api_messages::kErrorOccurred)), status,
                           ApiService::errorData(decoded));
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

CloudFile FileFolderService::cloudFileFromJson(const Json &object) {
    QVariantMap row;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->is_string())
                row.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
            else if (it->is_number_integer())
                row.insert(QString::fromStdString(it.key()), qint64(it->get<int64_t>()));
        }
    }
    return CloudFile::fromDb(row);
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
                                                             std::optional<QString> folderUgid,
                                                             QString idempotencyKey) {
    QList<QPair<QString, QString>> fields;
    if (folderUgid) fields.append({QStringLiteral("folderUgid"), *folderUgid});
    Json names = Json::array();
    for (const auto &n : filenames) names.push_back(n.toStdString());
    fields.append({QStringLiteral("filenames"), QString::fromStdString(names.dump())});
    QList<QPair<QString, QString>> files;
    for (const auto &p : paths) files.append({QStringLiteral("files"), p});
    const Json reply =
        co_await logged("uploading files:", multipart(QStringLiteral("POST"), QStringLiteral("/v1/file-folder/files"),
                                                      fields, files, QByteArray(), idempotencyKey));
    QList<CloudFile> out;
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_array())
        for (const auto &f : *data) out.append(cloudFileFromJson(f));
    co_return out;
}

QCoro::Task<void> FileFolderService::updateFileContent(QString fileUgid, QString path) {
    QList<QPair<QString, QString>> files{{QStringLiteral("file"), path}};
    co_await logged("updating content:",
                    multipart(QStringLiteral("PUT"), idPath("/v1/file-folder/files/", fileUgid, "/content"), {}, files,
                              QByteArrayLiteral("application/pdf")));
}

QCoro::Task<bool> FileFolderService::saveAnnotations(QString fileUgid, Json annotations) {
    Json body = Json::object();
    body["annotations"] = std::move(annotations);
    const Json reply = co_await logged("saving annotations:",
                                       call(idPath("/v1/file-folder/files/", fileUgid, "/annotations"), "PUT", body));
    co_return isSuccess(reply);
}

}  // namespace quillory

/*
 * Sorts the exceptions of sync calls into four kinds and sends silent API requests. The
 * exception_ptr overload rethrows to reach the typed one, which looks for an upload error, then an
 * API error, and takes anything else as retriable.
 */
#include "features/common/sync_errors.h"

#include "services/resilient_upload.h"

namespace quillory {

SyncErrorKind classifySyncError(const std::exception &error) {
    if (const auto *upload = dynamic_cast<const UploadError *>(&error)) {
        return upload->kind() == UploadError::Kind::Socket ? SyncErrorKind::offline : SyncErrorKind::retriable;
    }
    const auto *api = dynamic_cast<const ApiException *>(&error);
    if (!api) return SyncErrorKind::retriable;
    if (!api->status()) {
        return api->message() == QLatin1String(api_messages::kNoInternet) ? SyncErrorKind::offline
                                                                          : SyncErrorKind::retriable;
    }
    const int status = *api->status();
    // Has to come before the test for statuses below 500, which would make this refusal
    // `rejected`.
    if (status == 400 && isCredentialRefusal(api->message())) return SyncErrorKind::auth;
    if (status == 401 || status == 403) return SyncErrorKind::auth;
    // A 404 ends here as rejected, while a 503 falls through to retriable.
    if (status < 500) return SyncErrorKind::rejected;
    return SyncErrorKind::retriable;
}

SyncErrorKind classifySyncError(std::exception_ptr error) {
    // std::rethrow_exception must not be given a null pointer.
    if (!error) return SyncErrorKind::retriable;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return classifySyncError(e);
    } catch (...) {
        return SyncErrorKind::retriable;
    }
}

QCoro::Task<Json> silentApiCall(QString path, QString method, std::optional<Json> body) {
    if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0) {
        body.reset();
    } else if (!body) {
        body = Json::object();
    }
    co_return co_await ApiService::get(std::move(path), std::move(method), std::move(body), true);
}

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

#include "services/api.service.h"

namespace quillory {

enum class SyncErrorKind { offline, auth, retriable, rejected };

// Sorts a failure of a sync call into what the sync loop should do with it.
SyncErrorKind classifySyncError(std::exception_ptr error);
SyncErrorKind classifySyncError(const std::exception &error);

// The request of sync code: never shows a toast. A GET carries no body; any
// other method sends an empty object when no body is given.
QCoro::Task<Json> silentApiCall(QString path, QString method = QStringLiteral("GET"),
                                std::optional<Json> body = std::nullopt);

}  // namespace quillory

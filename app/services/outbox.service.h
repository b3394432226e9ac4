#pragma once

#include "services/api.service.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quillory {

class Clock;

struct CoalesceDecision {
    std::optional<qint64> deleteId;
    std::optional<qint64> updateId;
};

struct QueuedEdit {
    std::optional<QString> annotationsPath;
    std::optional<QString> contentPath;
};

// The durable queue of cloud-file operations: sent one at a time in queue
// order once the server can be reached, with back-off on outages, undo of
// refused operations, and coalescing of document edits. Process-wide.
class OutboxService {
public:
    static constexpr int kMaxRetries = 20;
    static constexpr qint64 kBaseBackoffMs = 5000;
    static constexpr qint64 kMaxBackoffMs = 600000;

    static QCoro::Task<qint64> enqueue(QString kind, Json payload, std::optional<QString> localFilePath = std::nullopt);
    static QCoro::Task<void> enqueueEdit(QString kind, QString fileUgid, QString stagedPath, Json payload);
    // Writes bytes to a new staged file "<prefix>_<micros>.<extension>".
    static QString stageBytes(const QString &prefix, const QByteArray &bytes, const QString &extension);
    // Copies a file to upload into the staging folder as "<localUgid>_<name>".
    static QString stageUpload(const QString &localUgid, const QString &sourcePath, const QString &originalName);
    static QCoro::Task<void> process(bool force = false);
    static QCoro::Task<void> dropEditsFor(QString fileUgid);
    static QCoro::Task<void> cancelOpsFor(QString ugid);
    static QCoro::Task<QSet<QString>> pendingEditUgids();
    static QCoro::Task<QueuedEdit> queuedEditFor(QString fileUgid);
    static CoalesceDecision coalesceDecision(const QList<QVariantMap> &rows, const QString &kind,
                                             const QString &fileUgid, std::optional<qint64> currentId);

    // The wait before the next attempt after `retryCount` earlier retries.
    static qint64 backoffFor(int retryCount);

    static void setChangeHook(std::function<void()> hook);
    static void clearChangeHook();
    static void setClock(Clock *clock);  // null restores the wall clock
    // The time before which an unforced pass does nothing (0 = none).
    static qint64 nextAttemptMs();
    static void resetState();  // tests

    // A staged-file name part: [A-Za-z0-9_-] kept, everything else encoded.
    static QString safeNamePart(const QString &text);
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "models/cloud_file.model.h"
#include "services/api.service.h"

namespace quillory {

class Clock;
class DatabaseService;
class Notices;

struct CoalesceDecision {
    std::optional<qint64> deleteId;
    std::optional<qint64> updateId;
};

struct QueuedEdit {
    std::optional<QString> annotationsPath;
    std::optional<QString> contentPath;
};

// What the queue asks of the offline mirror, which the cloud feature keeps;
// each is skipped while unset (a sent upload's staged copy is then deleted).
struct OutboxMirror {
    // Moves a sent upload's staged copy in as the record's mirror copy.
    std::function<QCoro::Task<void>(CloudFile, QString)> adopt;
    // The staged annotation array; throws when it is not one.
    std::function<Json(const QString &)> decodeAnnotations;
    std::function<void(const QString &)> evictContent;
    std::function<void(const QString &)> evictAnnotations;
};

// The durable queue of cloud-file operations: sent one at a time in queue
// order once the server can be reached, with back-off on outages, undo of
// refused operations, and coalescing of document edits. One per app context,
// on its clock, store and notices.
class Outbox {
public:
    Outbox(Clock &clock, Notices &notices, DatabaseService &database);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    QCoro::Task<qint64> enqueue(QString kind, Json payload, std::optional<QString> localFilePath = std::nullopt);
    QCoro::Task<void> enqueueEdit(QString kind, QString fileUgid, QString stagedPath, Json payload);
    // Writes bytes to a new staged file "<prefix>_<micros>.<extension>", the
    // micros read on the queue's clock.
    QString stageBytes(const QString &prefix, const QByteArray &bytes, const QString &extension);
    QCoro::Task<void> process(bool force = false);
    QCoro::Task<void> dropEditsFor(QString fileUgid);
    QCoro::Task<void> cancelOpsFor(QString ugid);
    QCoro::Task<QSet<QString>> pendingEditUgids();
    QCoro::Task<QueuedEdit> queuedEditFor(QString fileUgid);

    // One slot, called after each operation finished, dropped or rolled
    // back. A clear with an owner clears only that owner's hook.
    void setChangeHook(std::function<void()> hook, const void *owner = nullptr);
    void clearChangeHook(const void *owner = nullptr);
    void setMirror(OutboxMirror mirror);
    // The time before which an unforced pass does nothing (0 = none).
    qint64 nextAttemptMs() const;

    // What a pass in flight uses; it may outlive the queue object.
    struct State;

private:
    std::shared_ptr<State> _state;
};

// The queue's operations as the rest of the app calls them: thin forwards to
// the queue of the app context that serves them (the newest alive).
class OutboxService {
public:
    // The newest app context alive sets the queue (an empty getter: none).
    static void serve(std::function<Outbox &()> queue);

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

    // A staged-file name part: [A-Za-z0-9_-] kept, everything else encoded.
    static QString safeNamePart(const QString &text);
};

}  // namespace quillory

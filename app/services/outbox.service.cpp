#include "services/outbox.service.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <algorithm>
#include <memory>

#include "services/database.service.h"
#include "services/file_folder.service.h"
#include "services/notices.h"
#include "services/resilient_upload.h"
#include "services/session_cleanup.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/outbox.store.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/fixed_text.h"

namespace quillory {

struct Outbox::State {
    State(Clock &c, Notices &n, DatabaseService &d) : clock(&c), notices(&n), db(d) {}
    bool running = false;
    qint64 nextAttempt = 0;
    std::optional<qint64> current;
    QFuture<void> lockTail;
    std::function<void()> changeHook;
    const void *hookOwner = nullptr;
    OutboxMirror mirror;
    QPointer<Clock> clock;
    QPointer<Notices> notices;
    DatabaseService &db;
    qint64 lastStageMicros = 0;
};

namespace {

using State = Outbox::State;
using StatePtr = std::shared_ptr<Outbox::State>;

const QString kUpload = QStringLiteral("upload");
const QString kCreateFolder = QStringLiteral("createFolder");
const QString kReplaceFile = QStringLiteral("replaceFile");
const QString kSaveAnnotations = QStringLiteral("saveAnnotations");

qint64 now(const State &s) {
    return (s.clock ? *s.clock : Clock::system()).nowMs();
}

class StagedMissing : public std::runtime_error {
public:
    StagedMissing() : std::runtime_error("staged file missing") {}
};

// The lock: a chain in which each action starts when the previous one ended.
struct LockHold {
    std::shared_ptr<QPromise<void>> promise;
    ~LockHold() {
        if (promise) promise->finish();
    }
};
QCoro::Task<std::unique_ptr<LockHold>> acquireLock(StatePtr state) {
    auto hold = std::make_unique<LockHold>();
    hold->promise = std::make_shared<QPromise<void>>();
    hold->promise->start();
    QFuture<void> previous = state->lockTail;
    state->lockTail = hold->promise->future();
    if (previous.isValid() && !previous.isFinished()) co_await previous;
    co_return hold;
}

bool isEditKind(const QString &kind) {
    return kind == kReplaceFile || kind == kSaveAnnotations;
}

Json decode(const QVariant &payload) {
    Json j = Json::parse(payload.toString().toStdString(), nullptr, false);
    return j.is_object() ? j : Json();
}
std::optional<QString> text(const Json &payload, const char *key) {
    if (!payload.is_object()) return std::nullopt;
    return api_detail::textOf(payload, key);
}
std::optional<QString> payloadUgid(const QVariantMap &row) {
    return text(decode(row.value("payload")), "fileUgid");
}

QString stagingDir() {
    return app_dirs::outboxFiles();
}

// Deletes a staged file, but only one inside the staging folder.
void deleteStaged(const QVariant &path) {
    const QString p = path.toString();
    if (p.isEmpty()) return;
    const QFileInfo info(p);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QDir(stagingDir()).absolutePath())) {
        qDebug().noquote() << "[Outbox] refusing to delete a file outside the staging folder:" << p;
        return;
    }
    QFile::remove(info.absoluteFilePath());
}

void notifyChange(const State &s) {
    if (s.changeHook) {
        try {
            s.changeHook();
        } catch (...) {
        }
    }
}

enum class Failure { Waiting, Retriable, Refused };

Failure classify(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const UploadError &e) {
        return e.kind() == UploadError::Kind::Socket ? Failure::Waiting : Failure::Retriable;
    } catch (const ApiException &e) {
        if (!e.status()) {
            return e.message() == QLatin1String(api_messages::kNoInternet) ? Failure::Waiting : Failure::Retriable;
        }
        const int status = *e.status();
        if (status == 400 && isCredentialRefusal(e.message())) return Failure::Waiting;
        // Time-outs and rate limits pass with time.
        if (status >= 500 || status == 408 || status == 429) return Failure::Retriable;
        return Failure::Refused;
    } catch (...) {
        return Failure::Refused;
    }
}

// What a sent operation leaves to record, in the transaction that removes
// it from the queue.
struct Outcome {
    bool sent = true;
    std::function<void(sqlite::Connection &)> record;
    std::optional<OutboxStore::IdChange> idChange;
    // An uploaded file whose staged copy becomes its mirror copy.
    std::optional<CloudFile> adopt;
};

// Sends one operation. Creates carry the row's key, so a repeat after a crash
// or a lost reply is answered with the first result instead of a second copy.
QCoro::Task<Outcome> execute(Clock &clock, OutboxMirror mirror, QString kind, Json payload, QString stagedPath,
                             QString key) {
    const auto str = [&](const char *name) { return text(payload, name); };
    Outcome outcome;
    if (kind == kCreateFolder) {
        const QString localId = str("localUgid").value_or(QString());
        auto folder = co_await FileFolderService::createFolder(clock, str("name").value_or(QString()),
                                                               str("color").value_or(QStringLiteral("#6366f1")),
                                                               str("parentUgid"), key);
        if (!folder) throw ApiException(QStringLiteral("create folder failed"), 400);
        const FileFolder created = *folder;
        outcome.record = [localId, created](sqlite::Connection &db) {
            CloudFileStore::adoptCreatedFolder(db, localId, created);
        };
        outcome.idChange = OutboxStore::IdChange{localId, created.folderUgid};
    } else if (kind == QLatin1String("updateFolder")) {
        co_await FileFolderService::updateFolder(str("folderUgid").value_or(QString()), str("name").value_or(QString()),
                                                 str("color").value_or(QString()));
    } else if (kind == QLatin1String("moveFolder")) {
        co_await FileFolderService::moveFolder(str("folderUgid").value_or(QString()), str("parentFolderUgid"));
    } else if (kind == QLatin1String("deleteFolder")) {
        co_await FileFolderService::deleteFolder(str("folderUgid").value_or(QString()));
    } else if (kind == QLatin1String("renameFile")) {
        co_await FileFolderService::renameFile(str("fileUgid").value_or(QString()), str("newName").value_or(QString()),
                                               str("source").value_or(QString()));
    } else if (kind == QLatin1String("moveFile")) {
        co_await FileFolderService::moveFile(str("fileUgid").value_or(QString()), str("folderUgid"),
                                             str("source").value_or(QString()));
    } else if (kind == QLatin1String("deleteFile")) {
        co_await FileFolderService::deleteFile(str("fileUgid").value_or(QString()));
    } else if (kind == kUpload) {
        if (stagedPath.isEmpty() || !QFileInfo(stagedPath).isFile())
            throw ApiException(QStringLiteral("staged upload file missing"), 400);
        auto folder = str("folderUgid");
        if (folder && folder->startsWith(QLatin1String("local_"))) folder.reset();
        const QString name = str("filename").value_or(stagedPath.section(QLatin1Char('/'), -1));
        QStringList paths(stagedPath), names(name);
        const auto files = co_await FileFolderService::uploadFiles(paths, names, folder, key);
        if (files.isEmpty()) throw ApiException(QStringLiteral("upload failed"), 400);
        const QString localId = str("localUgid").value_or(QString());
        const CloudFile uploaded = files.first();
        outcome.record = [localId, uploaded](sqlite::Connection &db) {
            CloudFileStore::adoptUploadedFile(db, localId, uploaded);
        };
        outcome.idChange = OutboxStore::IdChange{localId, uploaded.fileUgid};
        outcome.adopt = uploaded;
    } else if (kind == kReplaceFile) {
        const QFileInfo info(stagedPath);
        if (stagedPath.isEmpty() || !info.isFile()) throw StagedMissing();
        const QString fileUgid = str("fileUgid").value_or(QString());
        const qint64 size = info.size();
        co_await FileFolderService::updateFileContent(fileUgid, stagedPath);
        outcome.record = [fileUgid, size](sqlite::Connection &db) { CloudFileStore::setFileSize(db, fileUgid, size); };
    } else if (kind == kSaveAnnotations) {
        if (stagedPath.isEmpty() || !QFileInfo(stagedPath).isFile()) throw StagedMissing();
        Json list;
        try {
            if (!mirror.decodeAnnotations) throw std::runtime_error("no annotation reader");
            list = mirror.decodeAnnotations(stagedPath);
        } catch (const std::exception &) {
            throw ApiException(QStringLiteral("save annotations failed"), 400);
        }
        if (!co_await FileFolderService::saveAnnotations(str("fileUgid").value_or(QString()), list))
            throw ApiException(QStringLiteral("save annotations failed"), 400);
    } else {
        qDebug().noquote() << "[Outbox] unknown op " + kind + " — dropping";
        outcome.sent = false;
    }
    co_return outcome;
}

// Undoes the local effect of a refused operation; true when the not-synced
// toast is due.
QCoro::Task<void> dropEdits(StatePtr state, QString fileUgid);

QCoro::Task<bool> rollback(StatePtr state, QString kind, Json payload, QString stagedPath, std::exception_ptr error) {
    CloudFileStore cloud(state->db);
    try {
        if (kind == kUpload) {
            co_await cloud.deleteCloudFile(text(payload, "localUgid").value_or(QString()));
            deleteStaged(stagedPath);
            co_return false;
        }
        if (kind == kCreateFolder) {
            co_await cloud.deleteFileFolder(text(payload, "localUgid").value_or(QString()));
            co_return false;
        }
        if (kind == kReplaceFile) {
            const QString fileUgid = text(payload, "fileUgid").value_or(QString());
            std::optional<int> status;
            try {
                std::rethrow_exception(error);
            } catch (const ApiException &e) {
                status = e.status();
            } catch (...) {
            }
            if (status == 404 || status == 410) co_await cloud.deleteCloudFile(fileUgid);
            if (state->mirror.evictContent) state->mirror.evictContent(fileUgid);
            co_await dropEdits(state, fileUgid);
            deleteStaged(stagedPath);
            co_return true;
        }
        if (kind == kSaveAnnotations) {
            if (state->mirror.evictAnnotations)
                state->mirror.evictAnnotations(text(payload, "fileUgid").value_or(QString()));
            deleteStaged(stagedPath);
            co_return true;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Outbox] rollback failed: " << e.what();
        co_return isEditKind(kind);
    }
    co_return false;
}

}  // namespace

qint64 OutboxService::backoffFor(int retryCount) {
    if (retryCount < 0) retryCount = 0;
    if (retryCount >= 20) return kMaxBackoffMs;
    return std::min(kBaseBackoffMs << retryCount, kMaxBackoffMs);
}

QString OutboxService::safeNamePart(const QString &textIn) {
    QString out;
    for (const QChar c : textIn) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-')) {
            out += c;
        } else {
            for (const char b : QString(c).toUtf8())
                out += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString Outbox::stageBytes(const QString &prefix, const QByteArray &bytes, const QString &extension) {
    QDir().mkpath(stagingDir());
    QStringList parts = extension.split(QLatin1Char('.'));
    for (QString &part : parts) part = OutboxService::safeNamePart(part);
    const QString suffix = QLatin1Char('.') + parts.join(QLatin1Char('.'));
    // Microseconds on the queue's clock, strictly increasing, so two stages
    // in one millisecond never share a name; a name another queue took
    // meanwhile is skipped, never overwritten.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        _state->lastStageMicros = std::max(_state->lastStageMicros + 1, now(*_state) * 1000);
        const QString path = QDir(stagingDir())
                                 .filePath(OutboxService::safeNamePart(prefix) + QLatin1Char('_') +
                                           QString::number(_state->lastStageMicros) + suffix);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            break;
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) break;
        return path;
    }
    throw std::runtime_error("cannot stage file");
}

QString OutboxService::stageUpload(const QString &localUgid, const QString &sourcePath, const QString &originalName) {
    QDir().mkpath(stagingDir());
    QString base = QFileInfo(originalName).fileName();  // never a path
    QStringList parts = base.split(QLatin1Char('.'));
    for (QString &part : parts) part = safeNamePart(part);
    const QString path = QDir(stagingDir()).filePath(safeNamePart(localUgid) + QLatin1Char('_') + parts.join('.'));
    QFile::remove(path);
    if (!QFile::copy(sourcePath, path)) throw std::runtime_error("cannot stage upload");
    return path;
}

namespace {

QCoro::Task<qint64> enqueueOp(DatabaseService &db, QString kind, Json payload, std::optional<QString> localFilePath) {
    const QString text = QString::fromStdString(payload.dump());
    const qint64 id = co_await OutboxStore(db).insertOutboxOp(kind, text, localFilePath);
    qDebug().noquote() << "[Outbox] enqueued " + kind + " " + text;
    co_return id;
}

}  // namespace

CoalesceDecision OutboxService::coalesceDecision(const QList<QVariantMap> &rows, const QString &kind,
                                                 const QString &fileUgid, std::optional<qint64> currentId) {
    int candidate = -1;
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const qint64 id = rows[i].value("id").toLongLong();
        if (currentId && id == *currentId) continue;
        if (rows[i].value("op_type").toString() == kind && payloadUgid(rows[i]) == fileUgid) {
            candidate = i;
            break;
        }
    }
    if (candidate < 0) return {};
    const qint64 candidateId = rows[candidate].value("id").toLongLong();
    for (int i = candidate + 1; i < int(rows.size()); ++i) {
        if (payloadUgid(rows[i]) == fileUgid) return {candidateId, std::nullopt};
    }
    return {std::nullopt, candidateId};
}

namespace {

QCoro::Task<void> enqueueEditOp(StatePtr state, QString kind, QString fileUgid, QString stagedPath, Json payload) {
    auto hold = co_await acquireLock(state);
    OutboxStore queue(state->db);
    const auto rows = co_await queue.getOutboxOps();
    const auto decision = OutboxService::coalesceDecision(rows, kind, fileUgid, state->current);
    const auto superseded = decision.updateId ? decision.updateId : decision.deleteId;
    QVariant oldPath;
    for (const auto &row : rows)
        if (superseded && row.value("id").toLongLong() == *superseded) oldPath = row.value("local_file_path");
    if (decision.updateId) {
        co_await queue.updateOutboxOp(*decision.updateId, QString::fromStdString(payload.dump()), std::nullopt,
                                      stagedPath);
        qDebug().noquote() << "[Outbox] merged " + kind + " for " + fileUgid;
    } else {
        if (decision.deleteId) co_await queue.deleteOutboxOp(*decision.deleteId);
        co_await enqueueOp(state->db, kind, payload, stagedPath);
    }
    if (!oldPath.isNull() && oldPath.toString() != stagedPath) deleteStaged(oldPath);
}

QCoro::Task<void> dropEdits(StatePtr state, QString fileUgid) {
    auto hold = co_await acquireLock(state);
    OutboxStore queue(state->db);
    for (const auto &row : co_await queue.getOutboxOps()) {
        const qint64 id = row.value("id").toLongLong();
        const QString kind = row.value("op_type").toString();
        if ((state->current && id == *state->current) || !isEditKind(kind) || payloadUgid(row) != fileUgid) continue;
        co_await queue.deleteOutboxOp(id);
        deleteStaged(row.value("local_file_path"));
        qDebug().noquote() << "[Outbox] dropped " + kind + " for " + fileUgid;
    }
}

// The members naming what an operation acts on, and those naming only where
// it goes (a folder).
struct OpMembers {
    QList<const char *> subject;
    QList<const char *> target;
};
OpMembers membersOf(const QString &kind) {
    if (kind == kUpload) return {{"localUgid"}, {"folderUgid"}};
    if (kind == kCreateFolder) return {{"localUgid"}, {"parentUgid"}};
    if (kind == QLatin1String("moveFolder")) return {{"folderUgid"}, {"parentFolderUgid"}};
    if (kind == QLatin1String("updateFolder") || kind == QLatin1String("deleteFolder")) return {{"folderUgid"}, {}};
    if (kind == QLatin1String("moveFile")) return {{"fileUgid"}, {"folderUgid"}};
    return {{"fileUgid", "localUgid", "folderUgid"}, {}};
}

// An operation on the cancelled item goes; one that only puts something into
// it (a cancelled offline folder) now goes to the top level, as its local
// rows do.
QCoro::Task<void> cancelOps(DatabaseService &db, QString ugid) {
    OutboxStore queue(db);
    for (const auto &row : co_await queue.getOutboxOps()) {
        Json payload = decode(row.value("payload"));
        const QString kind = row.value("op_type").toString();
        const OpMembers members = membersOf(kind);
        bool subject = false;
        for (const char *key : members.subject) subject = subject || text(payload, key) == ugid;
        const qint64 id = row.value("id").toLongLong();
        if (!subject) {
            bool changed = false;
            for (const char *key : members.target) {
                if (text(payload, key) != ugid) continue;
                payload[key] = nullptr;
                changed = true;
            }
            if (changed) {
                co_await queue.updateOutboxOp(id, QString::fromStdString(payload.dump()));
                qDebug().noquote() << "[Outbox] " + kind + " now to the top level instead of " + ugid;
            }
            continue;
        }
        deleteStaged(row.value("local_file_path"));
        if (kind == kUpload)
            co_await CloudFileStore(db).deleteCloudFile(text(payload, "localUgid").value_or(QString()));
        co_await queue.deleteOutboxOp(id);
        qDebug().noquote() << "[Outbox] cancelled " + kind + " for " + ugid;
    }
    if (ugid.startsWith(QLatin1String("local_"))) co_await CloudFileStore(db).detachFromFolder(ugid);
}

QCoro::Task<QSet<QString>> pendingEdits(DatabaseService &db) {
    QSet<QString> out;
    for (const auto &row : co_await OutboxStore(db).getOutboxOps()) {
        if (!isEditKind(row.value("op_type").toString())) continue;
        if (auto ugid = payloadUgid(row)) out.insert(*ugid);
    }
    co_return out;
}

QCoro::Task<QueuedEdit> queuedEdit(DatabaseService &db, QString fileUgid) {
    QueuedEdit out;
    for (const auto &row : co_await OutboxStore(db).getOutboxOps()) {
        const QString kind = row.value("op_type").toString();
        const QString path = row.value("local_file_path").toString();
        if (!isEditKind(kind) || payloadUgid(row) != fileUgid || path.isEmpty() || !QFileInfo::exists(path)) continue;
        (kind == kReplaceFile ? out.contentPath : out.annotationsPath) = path;
    }
    co_return out;
}

QCoro::Task<void> processPass(StatePtr state, bool force) {
    State &s = *state;
    const auto token = ApiService::token();
    if (!token || token->isEmpty()) co_return;
    if (!co_await SessionCleanupService::isLocalDataOwner()) co_return;
    if (!force && s.nextAttempt > now(s)) co_return;
    if (s.running) co_return;
    s.running = true;
    s.nextAttempt = 0;
    bool toastDue = false;
    OutboxStore queue(s.db);
    try {
        while (true) {
            QVariantMap row;
            {
                auto hold = co_await acquireLock(state);
                const auto rows = co_await queue.getOutboxOps();
                if (rows.isEmpty()) break;
                row = rows.first();
                s.current = row.value("id").toLongLong();
            }
            const qint64 id = row.value("id").toLongLong();
            const QString kind = row.value("op_type").toString();
            const Json payload = decode(row.value("payload"));
            const QString staged = row.value("local_file_path").toString();
            const int retries = row.value("retry_count").isNull() ? 0 : row.value("retry_count").toInt();
            const QString key = row.value("idempotency_key").toString();
            std::exception_ptr error;
            bool missing = false;
            Outcome outcome;
            try {
                outcome = co_await execute(s.clock ? *s.clock : Clock::system(), s.mirror, kind, payload, staged, key);
            } catch (const StagedMissing &) {
                missing = true;
            } catch (...) {
                error = std::current_exception();
            }
            if (!error && !missing) {
                if (outcome.sent) qDebug().noquote() << "[Outbox] " + kind + " accepted by the server";
                // The result and the end of the operation commit together; the
                // staged file goes only after that, so a crash in between
                // leaves the operation to send again, never a lost upload.
                co_await queue.completeOutboxOp(id, outcome.record, outcome.idChange);
                qDebug().noquote() << "[Outbox] " + kind + " recorded";
                if (outcome.adopt && s.mirror.adopt) {
                    const auto adopt = s.mirror.adopt;
                    co_await adopt(*outcome.adopt, staged);
                }
                if (isEditKind(kind) || kind == kUpload) deleteStaged(staged);
                notifyChange(s);
            } else if (missing) {
                qDebug().noquote() << "[Outbox] " + kind + " dropped: staged file missing";
                co_await queue.deleteOutboxOp(id);
                notifyChange(s);
            } else {
                const Failure failure = classify(error);
                if (failure == Failure::Waiting) {
                    qDebug().noquote() << "[Outbox] " + kind + " waiting: " + errorText(error);
                    s.current.reset();
                    break;
                }
                if (failure == Failure::Retriable) {
                    if (retries < OutboxService::kMaxRetries) {
                        qDebug().noquote() << "[Outbox] " + kind + " parked (retry " + QString::number(retries) +
                                                  "): " + errorText(error);
                        co_await queue.updateOutboxOp(id, std::nullopt, retries + 1);
                        s.nextAttempt = now(s) + OutboxService::backoffFor(retries);
                    } else {
                        // An outage never costs the user their change: it stays
                        // first in the queue until a forced pass.
                        qDebug().noquote() << "[Outbox] " + kind + " still failing after " + QString::number(retries) +
                                                  " retries; held: " + errorText(error);
                        s.nextAttempt = now(s) + OutboxService::kMaxBackoffMs;
                    }
                    s.current.reset();
                    break;
                }
                qDebug().noquote() << "[Outbox] " + kind + " dropped: " + errorText(error);
                if (co_await rollback(state, kind, payload, staged, error)) toastDue = true;
                co_await queue.deleteOutboxOp(id);
                notifyChange(s);
            }
            s.current.reset();
        }
    } catch (...) {
        s.running = false;
        s.current.reset();
        throw;
    }
    s.running = false;
    s.current.reset();
    if (toastDue && s.notices)
        s.notices->showError(fixedText("pdfEditsNotSynced"), Notices::kDefaultDuration, Notices::Kind::SyncProblem);
}

}  // namespace

Outbox::Outbox(Clock &clock, Notices &notices, DatabaseService &database)
    : _state(std::make_shared<State>(clock, notices, database)) {}

Outbox::~Outbox() = default;

QCoro::Task<qint64> Outbox::enqueue(QString kind, Json payload, std::optional<QString> localFilePath) {
    return enqueueOp(_state->db, std::move(kind), std::move(payload), std::move(localFilePath));
}
QCoro::Task<void> Outbox::enqueueEdit(QString kind, QString fileUgid, QString stagedPath, Json payload) {
    return enqueueEditOp(_state, std::move(kind), std::move(fileUgid), std::move(stagedPath), std::move(payload));
}
QCoro::Task<void> Outbox::process(bool force) {
    return processPass(_state, force);
}
QCoro::Task<void> Outbox::dropEditsFor(QString fileUgid) {
    return dropEdits(_state, std::move(fileUgid));
}
QCoro::Task<void> Outbox::cancelOpsFor(QString ugid) {
    return cancelOps(_state->db, std::move(ugid));
}
QCoro::Task<QSet<QString>> Outbox::pendingEditUgids() {
    return pendingEdits(_state->db);
}
QCoro::Task<QueuedEdit> Outbox::queuedEditFor(QString fileUgid) {
    return queuedEdit(_state->db, std::move(fileUgid));
}
void Outbox::setChangeHook(std::function<void()> hook, const void *owner) {
    _state->changeHook = std::move(hook);
    _state->hookOwner = owner;
}
void Outbox::clearChangeHook(const void *owner) {
    if (owner && _state->hookOwner != owner) return;
    _state->changeHook = nullptr;
    _state->hookOwner = nullptr;
}
void Outbox::setMirror(OutboxMirror mirror) {
    _state->mirror = std::move(mirror);
}
qint64 Outbox::nextAttemptMs() const {
    return _state->nextAttempt;
}

namespace {
std::function<Outbox &()> &servedQueue() {
    static std::function<Outbox &()> queue;
    return queue;
}
Outbox &queue() {
    if (!servedQueue())
        qFatal("OutboxService: no app context is alive; the root view (or the test) must make one first");
    return servedQueue()();
}
}  // namespace

void OutboxService::serve(std::function<Outbox &()> queue) {
    servedQueue() = std::move(queue);
}

QCoro::Task<qint64> OutboxService::enqueue(QString kind, Json payload, std::optional<QString> localFilePath) {
    return queue().enqueue(std::move(kind), std::move(payload), std::move(localFilePath));
}
QCoro::Task<void> OutboxService::enqueueEdit(QString kind, QString fileUgid, QString stagedPath, Json payload) {
    return queue().enqueueEdit(std::move(kind), std::move(fileUgid), std::move(stagedPath), std::move(payload));
}
QString OutboxService::stageBytes(const QString &prefix, const QByteArray &bytes, const QString &extension) {
    return queue().stageBytes(prefix, bytes, extension);
}
QCoro::Task<void> OutboxService::process(bool force) {
    return queue().process(force);
}
QCoro::Task<void> OutboxService::dropEditsFor(QString fileUgid) {
    return queue().dropEditsFor(std::move(fileUgid));
}
QCoro::Task<void> OutboxService::cancelOpsFor(QString ugid) {
    return queue().cancelOpsFor(std::move(ugid));
}
QCoro::Task<QSet<QString>> OutboxService::pendingEditUgids() {
    return queue().pendingEditUgids();
}
QCoro::Task<QueuedEdit> OutboxService::queuedEditFor(QString fileUgid) {
    return queue().queuedEditFor(std::move(fileUgid));
}

}  // namespace quillory

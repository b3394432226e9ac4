#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "features/focus/focus.repository.h"
#include "features/focus/focus_json.h"
#include "features/focus/focus_label.model.h"
#include "features/focus/focus_session.model.h"
#include "features/focus/focus_timer.model.h"

namespace quillory {

// A reply of the timer service without the data the request relies on.
class FocusFormatError : public std::runtime_error {
public:
    FocusFormatError() : std::runtime_error("no data") {}
};

// One batch for POST /v1/timer/sync, cut from the local state.
struct FocusSyncRequest {
    static constexpr int kMaxUpserts = 100;
    static constexpr int kMaxDeletes = 100;
    static constexpr int kMaxSessions = 500;
    static constexpr int kMaxLabels = 60;
    static constexpr int kMaxLabelDeletes = 60;

    QList<FocusTimer> upserts;
    QStringList deletes;
    QList<FocusSession> sessions;
    QList<FocusLabel> labels;
    QStringList labelDeletes;
    bool more = false;

    Json toBody() const;
    QHash<QString, qint64> sentStamps() const;
    QHash<QString, qint64> sentLabelStamps() const;
    bool isEmpty() const;
};

FocusSyncRequest buildFocusSyncRequest(const FocusCache &cache, const QList<FocusSession> &pending,
                                       const FocusLabelCache &labels);

// YYYY-MM-DD, digits only; a date the service accepts.
bool isFocusWireDate(const QString &text);
// A queued session the batch builder can send: its ids and date are valid.
bool isSendableFocusSession(const FocusSession &session);

struct FocusStarsAward {
    qint64 total = 0;
    static std::optional<FocusStarsAward> fromJson(const Json &value);
    bool operator==(const FocusStarsAward &) const = default;
};

// All sessions of one scope up to a time were deleted on the server.
struct FocusScopeClear {
    bool isTimer = false;
    std::optional<QString> scopeUgid;  // none: the sessions without a label
    qint64 clearedBeforeMs = 0;

    static std::optional<FocusScopeClear> fromJson(const Json &value);
    bool covers(const FocusSession &session) const;
    // "timer:<id>", "label:<id>" or "label:".
    QString key() const;
    bool operator==(const FocusScopeClear &) const = default;
};

size_t qHash(const FocusScopeClear &mark, size_t seed = 0) noexcept;

struct FocusSyncResponse {
    std::optional<FocusStarsAward> stars;
    QList<FocusTimer> timers;
    std::optional<QList<FocusLabel>> labels;
    std::optional<qint64> serverNowMs;
    QMap<QString, QString> skipped;
    qint64 sessionsAccepted = 0;
    bool limitReached = false;
    std::optional<qint64> sessionsClearedBeforeMs;
    std::optional<QList<FocusScopeClear>> sessionScopeClears;

    // Throws FocusFormatError when the reply cannot be read.
    static FocusSyncResponse fromData(const Json &data);
};

// The server's timer service; every call goes through the transport.
class FocusSyncApi {
public:
    using Transport = std::function<QCoro::Task<Json>(QString path, QString method, std::optional<Json> body)>;

    struct ScopeCleared {
        qint64 deleted = 0;
        FocusScopeClear mark;
    };

    explicit FocusSyncApi(Transport transport);
    // Over the silent call of the service core.
    static FocusSyncApi silent();

    QCoro::Task<FocusSyncResponse> sync(FocusSyncRequest request) const;
    // The statistics object of a range, as the service sends it.
    QCoro::Task<Json> stats(QString fromDate, QString toDate, std::optional<QString> label = std::nullopt,
                            std::optional<QString> timer = std::nullopt) const;
    QCoro::Task<QList<FocusSession>> sessions(QString fromDate, QString toDate, int limit,
                                              std::optional<QString> label = std::nullopt,
                                              std::optional<QString> timer = std::nullopt) const;
    QCoro::Task<QMap<QString, qint64>> todoTotals() const;
    QCoro::Task<qint64> userStars() const;
    QCoro::Task<qint64> deleteSessions(QStringList sessionUgids) const;
    QCoro::Task<qint64> clearSessions() const;
    // With a timer, the timer's sessions; else the label's, "none" for the
    // unlabelled ones.
    QCoro::Task<ScopeCleared> clearScope(std::optional<QString> timerUgid, std::optional<QString> labelUgid) const;

    // The path with its query, members in the given order, encoded.
    static QString withQuery(const QString &path, const QList<std::pair<QString, QString>> &query);

private:
    Transport _transport;
};

struct FocusMergeResult {
    FocusCache cache;
    QList<FocusSession> sessions;
    bool limitReached = false;
};

// The server's version wins unless the local record changed since the batch
// was cut (its stamp differs from the one sent) or was not in the batch.
FocusMergeResult mergeFocusSyncResponse(const FocusCache &cache, const QList<FocusSession> &pending,
                                        const FocusSyncResponse &reply, const FocusSyncRequest &batch);
FocusLabelCache mergeFocusLabels(const FocusLabelCache &cache, const std::optional<QList<FocusLabel>> &serverLabels,
                                 const FocusSyncRequest &batch);

// The sessions after a clear; the given list itself when nothing goes.
QList<FocusSession> dropClearedFocusSessions(const QList<FocusSession> &sessions, qint64 clearedBeforeMs);
QList<FocusSession> dropScopeClearedFocusSessions(const QList<FocusSession> &sessions,
                                                  const QList<FocusScopeClear> &marks);

}  // namespace quillory

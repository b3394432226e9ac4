/*
 * Runs the registered steps one after another for the current session token and remembers the
 * token once the pass completes. Only one pass runs at a time; a request to repeat that arrives
 * meanwhile is kept in _again and served when the pass ends.
 */
#include "features/decks/full_sync.service.h"

#include <QDebug>
#include <QPointer>
#include <exception>
#include <utility>

#include "services/api.service.h"
#include "utils/async.h"
#include "utils/value_notifier.h"

namespace quillory {

namespace {

QString currentToken() {
    return ApiService::token().value_or(QString());
}

}  // namespace

FullSyncService::FullSyncService(QObject *parent) : QObject(parent) {}

void FullSyncService::registerStep(QString name, Step step) {
    _steps.append(Entry{std::move(name), std::move(step)});
}

void FullSyncService::clearSteps() {
    _steps.clear();
}

bool FullSyncService::isDue() const {
    // A missing token and a pass that never completed both read as the empty string, so nothing is
    // due while signed out at first start.
    return _lastToken.value_or(QString()) != currentToken();
}

QCoro::Task<void> FullSyncService::run(const QObject *owner) {
    if (_running) co_return;
    QPointer<FullSyncService> self(this);
    QPointer<const QObject> shown(owner);
    const bool hadOwner = owner != nullptr;
    // Taken before the first wait: if the account changes during the pass, the old token is
    // recorded and isDue() stays true for the new one.
    const QString token = currentToken();
    // A copy, so steps registered or cleared during a wait do not disturb the loop.
    const QList<Entry> steps = _steps;
    if (steps.isEmpty()) {
        // Nothing of the account is synchronised yet: the pass is complete.
        _lastToken = token;
        co_return;
    }
    _running = true;
    Q_EMIT started();
    const Progress progress = [self](const QString &text) {
        if (self) Q_EMIT self->progress(text);
    };
    bool completed = false;
    try {
        bool first = true;
        for (const Entry &entry : steps) {
            co_await entry.step(progress);
            // Both objects may have gone during the wait, so they are checked before any member is
            // used.
            if (!self || (hadOwner && !shown)) break;
            if (first) {
                first = false;
                dashboardRefreshTick().bump();
                Q_EMIT firstStepDone();
            }
        }
        completed = self && (!hadOwner || shown);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[FullSync] full sync failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[FullSync] full sync failed";
    }
    if (!self) co_return;
    // Cleared before finished() is emitted, so a slot may start the next pass. A slot may also
    // delete this object, hence the second check of self below.
    _running = false;
    if (completed) _lastToken = token;
    Q_EMIT finished(completed);
    if (self && std::exchange(_again, false)) runAgain();
}

void FullSyncService::runAgain() {
    _lastToken.reset();
    if (currentToken().isEmpty()) return;
    if (_running) {
        // What the pass in flight wrote before the store was replaced is lost.
        _again = true;
        return;
    }
    detach(run(nullptr), this, "FullSync: again");
}

}  // namespace quillory

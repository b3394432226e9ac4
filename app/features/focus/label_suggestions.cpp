/*
 * Fetches label names from the server, keeps them for a while and filters them by what the user
 * typed. `load` starts `_fetch` or joins the one under way, and callers wait on the shared event
 * in `_pending`. `reset` raises `_generation`, by which a running `_fetch` knows that its answer
 * is out of date.
 */
#include "features/focus/label_suggestions.h"

#include <QDebug>
#include <chrono>
#include <exception>

#include "services/api.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

LabelSuggestions::LabelSuggestions(Clock &clock, QObject *parent) : QObject(parent), _clock(clock) {}

LabelSuggestions::~LabelSuggestions() = default;

QCoro::Task<void> LabelSuggestions::load() {
    // With a load at 0 ms, a call at 119,999 ms reuses the list and one at 120,000 ms fetches
    // again.
    if (_loadedAt && _clock.nowMs() - *_loadedAt < kReuseMs) co_return;
    if (!_pending) {
        const auto token = ApiService::token();
        if (!token || token->isEmpty()) co_return;
        auto *done = new AsyncEvent(this);
        _pending = done;
        detach(_fetch(done), this, "[Labels] suggestions");
    }
    QPointer<AsyncEvent> pending = _pending;
    if (pending && !pending->isFired())
        co_await waitForSignal(pending.data(), &AsyncEvent::fired, this, std::chrono::milliseconds(-1), _clock);
}

QCoro::Task<void> LabelSuggestions::_fetch(QPointer<AsyncEvent> done) {
    const int generation = _generation;
    // The object may be destroyed during the request, so every access after the await goes through
    // this pointer.
    QPointer<LabelSuggestions> self = this;
    try {
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/timer/label-suggestions"),
                                                    QStringLiteral("GET"), std::nullopt, true);
        if (self && generation == self->_generation) {
            QList<LabelSuggestion> out;
            const Json *data = reply.is_object() && reply.contains("data") ? &reply["data"] : nullptr;
            const Json *list =
                data && data->is_object() && data->contains("suggestions") ? &(*data)["suggestions"] : nullptr;
            if (list && list->is_array())
                for (const Json &e : *list) {
                    // Malformed entries are skipped one by one. A reply with no list at all still
                    // counts as a load and leaves the suggestions empty.
                    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) continue;
                    const QString name = QString::fromStdString(e["name"].get<std::string>()).trimmed();
                    if (!name.isEmpty()) out << LabelSuggestion{name};
                }
            self->_suggestions = out;
            self->_loadedAt = self->_clock.nowMs();
            Q_EMIT self->changed();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[Labels] suggestions failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Labels] suggestions failed: unknown error");
    }
    // After a `reset`, `_pending` may already belong to a newer request, so only the current
    // generation clears it. A failure leaves `_loadedAt` alone, so it does not start a new reuse
    // period.
    if (self && generation == self->_generation) self->_pending = nullptr;
    if (done) {
        // Reached after a failure too, so waiting callers are released either way.
        done->fire();
        done->deleteLater();
    }
}

QList<LabelSuggestion> LabelSuggestions::offered(const QList<FocusLabel> &labels, const QString &query) const {
    const QString q = query.trimmed().toLower();
    QList<LabelSuggestion> out;
    for (const LabelSuggestion &s : _suggestions) {
        // The limit counts accepted names, so entries filtered out below do not use up places.
        if (out.size() >= kMaxOffered) break;
        if (!q.isEmpty() && !s.name.toLower().contains(q)) continue;
        if (findFocusLabelByName(labels, s.name)) continue;
        out << s;
    }
    return out;
}

void LabelSuggestions::reset() {
    ++_generation;
    _suggestions.clear();
    _loadedAt.reset();
    if (_pending) {
        // Whoever waits is let go; the answer is dropped.
        _pending->fire();
        _pending = nullptr;
    }
    Q_EMIT changed();
}

}  // namespace quillory

// The focus controller's labels: the cache, its order, and creating,
// renaming and deleting labels.
#include <algorithm>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "services/notices.h"

namespace quillory {

// ---- Labels ---------------------------------------------------------------

std::optional<FocusLabel> FocusLabelBook::byId(const std::optional<QString> &labelUgid) const {
    if (!labelUgid) return std::nullopt;
    for (const FocusLabel &l : _labels.labels)
        if (l.labelUgid == *labelUgid) return l;
    return std::nullopt;
}

std::optional<FocusLabel> FocusLabelBook::of(const QString &timerUgid) const {
    const auto timer = _p.store.timerById(timerUgid);
    // An unknown timer, a timer with no label and a label no longer in the cache all give an empty
    // result.
    return timer ? byId(timer->runLabelUgid) : std::nullopt;
}

void FocusLabelBook::set(FocusLabelCache cache) {
    _labels = std::move(cache);
    // The sorted list is derived from the cache, so changes to _labels go through here; a direct
    // write would leave the order and the revision behind.
    _sorted = sortFocusLabels(_labels.labels);
    ++_p.store.revisions.labels;
}

void FocusLabelBook::_change(FocusLabelCache cache) {
    if (_p.store.disposed) return;
    // Compared before set replaces _labels, as afterwards there would be no difference to find. A
    // change to timerLabels alone is saved but schedules no sync.
    const bool needsSync =
        cache.dirty != _labels.dirty || cache.deletes != _labels.deletes || cache.labels != _labels.labels;
    set(std::move(cache));
    _p.store.persist(false, true);
    Q_EMIT _p.face.changed();
    _p.display.pushMenuBar();
    if (needsSync) _p.sync.schedule();
}

// Works on a copy and leaves _labels alone, so several touches can be chained before one set.
FocusLabelCache FocusLabelBook::_touch(const FocusLabelCache &cache, const QString &labelUgid) const {
    const qint64 s = _p.ticking.stampNow();
    QList<FocusLabel> labels = cache.labels;
    for (FocusLabel &l : labels) {
        if (l.labelUgid != labelUgid) continue;
        // The update stamp must rise even if the clock is behind: an old stamp of 1000 at time 900
        // becomes 1001, while lastUsedAtMs takes 900.
        l = l.copyWith({.lastUsedAtMs = s, .clientUpdatedAtMs = l.clientUpdatedAtMs < s ? s : l.clientUpdatedAtMs + 1});
    }
    FocusIdSet dirty = cache.dirty;
    dirty.insert(labelUgid);
    return cache.copyWith({.labels = labels, .dirty = dirty});
}

bool FocusLabelBook::touchUsed(const QList<FocusSession> &sessions) {
    QStringList ids;
    // Each label is touched once however many sessions used it. Sessions outside the focus phase
    // or with a label no longer cached are passed over; touching an unknown id would mark it dirty
    // with no label behind it.
    for (const FocusSession &s : sessions)
        if (s.phase == FocusPhase::focus && s.labelUgid && byId(s.labelUgid) && !ids.contains(*s.labelUgid))
            ids << *s.labelUgid;
    if (ids.isEmpty()) return false;
    FocusLabelCache cache = _labels;
    for (const QString &id : ids) cache = _touch(cache, id);
    set(std::move(cache));
    return true;
}

// Moves labels from the separate timer-to-label map onto the timers themselves. Once the map is
// empty, further calls return at once.
void FocusLabelBook::migrateRunLabels() {
    if (_labels.timerLabels.isEmpty()) return;
    const qint64 s = _p.ticking.stampNow();
    QList<FocusTimer> list = _p.store.cache.timers;
    FocusIdSet dirty = _p.store.cache.dirty;
    bool any = false;
    for (FocusTimer &t : list) {
        const auto it = _labels.timerLabels.constFind(t.timerUgid);
        // A label the timer already carries wins over the map, and an entry whose label is unknown
        // is not carried over.
        if (it == _labels.timerLabels.constEnd() || t.runLabelUgid || !byId(*it)) continue;
        t = t.copyWith(
            {.clientUpdatedAtMs = t.clientUpdatedAtMs < s ? s : t.clientUpdatedAtMs + 1, .runLabelUgid = *it});
        dirty.insert(t.timerUgid);
        any = true;
    }
    // The timers are replaced only if one took a label, but the map is emptied in either case, so
    // entries that were passed over go too.
    if (any) _p.store.cache = _p.store.cache.copyWith(std::move(list), std::move(dirty));
    set(_labels.copyWith({.timerLabels = QMap<QString, QString>{}}));
    _p.store.persist(false, true);
}

void FocusLabelBook::_showLimitToast() {
    _p.notices.showInfo(currentText(&SharedTexts::focusLabelLimit, "You can have up to 60 labels."));
}

QCoro::Task<std::optional<FocusLabel>> FocusLabelBook::create(QString name, QString color) {
    co_await _p.store.initialize();
    // Checked after the await, since loading may have failed or the store been disposed meanwhile.
    if (!_p.store.loaded || _p.store.disposed) co_return std::nullopt;
    const auto clean = sanitizeLabelName(name);
    if (!clean) co_return std::nullopt;
    const auto existing = findFocusLabelByName(_labels.labels, *clean);
    // Comes before the limit check, so a name already in use still gives its label when no more
    // can be created. That label keeps its own color.
    if (existing) co_return existing;
    if (!canCreate()) {
        _showLimitToast();
        co_return std::nullopt;
    }
    const qint64 s = _p.ticking.stampNow();
    FocusLabel label;
    label.labelUgid = focus_support::newUgid();
    label.name = *clean;
    label.color = color;
    label.lastUsedAtMs = s;
    label.clientUpdatedAtMs = s;
    QList<FocusLabel> labels = _labels.labels;
    labels << label;
    FocusIdSet dirty = _labels.dirty;
    dirty.insert(label.labelUgid);
    _change(_labels.copyWith({.labels = labels, .dirty = dirty}));
    co_return label;
}

QCoro::Task<bool> FocusLabelBook::update(QString labelUgid, std::optional<QString> color, QString name) {
    co_await _p.store.initialize();
    const auto label = byId(labelUgid);
    if (!label || _p.store.disposed) co_return false;
    const auto clean = sanitizeLabelName(name);
    if (!clean) co_return false;
    const auto other = findFocusLabelByName(_labels.labels, *clean);
    // Another label may not hold the name, but finding the label itself is fine, so a change of
    // color alone passes.
    if (other && other->labelUgid != labelUgid) co_return false;
    FocusLabel copy = label->copyWith({.name = *clean, .color = color});
    // Nothing differs, so the call succeeds without a new stamp, a save or a sync.
    if (copy == *label) co_return true;
    const qint64 s = _p.ticking.stampNow();
    copy = copy.copyWith({.clientUpdatedAtMs = label->clientUpdatedAtMs < s ? s : label->clientUpdatedAtMs + 1});
    QList<FocusLabel> labels = _labels.labels;
    for (FocusLabel &l : labels)
        if (l.labelUgid == labelUgid) l = copy;
    FocusIdSet dirty = _labels.dirty;
    dirty.insert(labelUgid);
    _change(_labels.copyWith({.labels = labels, .dirty = dirty}));
    co_return true;
}

QCoro::Task<void> FocusLabelBook::remove(QString labelUgid) {
    co_await _p.store.initialize();
    if (!byId(labelUgid) || _p.store.disposed) co_return;
    QList<FocusLabel> labels = _labels.labels;
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [&](const FocusLabel &l) { return l.labelUgid == labelUgid; }),
        labels.end());
    FocusIdSet dirty = _labels.dirty;
    // The id moves from dirty to deletes, so that the label is not marked both as changed and as
    // deleted.
    dirty.remove(labelUgid);
    FocusIdSet deletes = _labels.deletes;
    deletes.insert(labelUgid);
    _change(_labels.copyWith({.labels = labels, .dirty = dirty, .deletes = deletes}));
    FocusTimerMap changed;
    // Timers still pointing to the label are cleared after it has left the cache. A timer without
    // a label compares unequal and is skipped.
    for (const FocusTimer &t : _p.store.cache.timers)
        if (t.runLabelUgid == labelUgid) changed.append({t.timerUgid, t.copyWith({.clearRunLabel = true})});
    // With no timer affected there is no commit; the label's own change has already been saved by
    // _change.
    if (!changed.isEmpty()) _p.store.commit(changed, {}, _p.ticking.systemNowMs());
}

}  // namespace quillory

// The focus controller's labels: the cache, its order, and creating,
// renaming and deleting labels.
#include <algorithm>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_support.h"
#include "l10n/app_localizations.h"
#include "l10n/current_text.h"
#include "services/notices.h"

namespace quillory {

// ---- Labels ---------------------------------------------------------------

std::optional<FocusLabel> FocusProvider::labelById(const std::optional<QString> &labelUgid) const {
    if (!labelUgid) return std::nullopt;
    for (const FocusLabel &l : _labels.labels)
        if (l.labelUgid == *labelUgid) return l;
    return std::nullopt;
}

std::optional<FocusLabel> FocusProvider::labelOf(const QString &timerUgid) const {
    const auto timer = timerById(timerUgid);
    return timer ? labelById(timer->runLabelUgid) : std::nullopt;
}

void FocusProvider::_setLabelCache(FocusLabelCache cache) {
    _labels = std::move(cache);
    _sortedLabels = sortFocusLabels(_labels.labels);
    ++_labelsRevision;
}

void FocusProvider::_changeLabels(FocusLabelCache cache) {
    if (_disposed) return;
    const bool needsSync =
        cache.dirty != _labels.dirty || cache.deletes != _labels.deletes || cache.labels != _labels.labels;
    _setLabelCache(std::move(cache));
    _persist(false, true);
    Q_EMIT changed();
    _pushMenuBar();
    if (needsSync) _runner->schedule();
}

FocusLabelCache FocusProvider::_touchLabel(const FocusLabelCache &cache, const QString &labelUgid) const {
    const qint64 s = stampNow();
    QList<FocusLabel> labels = cache.labels;
    for (FocusLabel &l : labels) {
        if (l.labelUgid != labelUgid) continue;
        l = l.copyWith({.lastUsedAtMs = s, .clientUpdatedAtMs = l.clientUpdatedAtMs < s ? s : l.clientUpdatedAtMs + 1});
    }
    FocusIdSet dirty = cache.dirty;
    dirty.insert(labelUgid);
    return cache.copyWith({.labels = labels, .dirty = dirty});
}

bool FocusProvider::_touchUsedLabels(const QList<FocusSession> &sessions) {
    QStringList ids;
    for (const FocusSession &s : sessions)
        if (s.phase == FocusPhase::focus && s.labelUgid && labelById(s.labelUgid) && !ids.contains(*s.labelUgid))
            ids << *s.labelUgid;
    if (ids.isEmpty()) return false;
    FocusLabelCache cache = _labels;
    for (const QString &id : ids) cache = _touchLabel(cache, id);
    _setLabelCache(std::move(cache));
    return true;
}

void FocusProvider::_migrateRunLabels() {
    if (_labels.timerLabels.isEmpty()) return;
    const qint64 s = stampNow();
    QList<FocusTimer> list = _cache.timers;
    FocusIdSet dirty = _cache.dirty;
    bool any = false;
    for (FocusTimer &t : list) {
        const auto it = _labels.timerLabels.constFind(t.timerUgid);
        if (it == _labels.timerLabels.constEnd() || t.runLabelUgid || !labelById(*it)) continue;
        t = t.copyWith(
            {.clientUpdatedAtMs = t.clientUpdatedAtMs < s ? s : t.clientUpdatedAtMs + 1, .runLabelUgid = *it});
        dirty.insert(t.timerUgid);
        any = true;
    }
    if (any) _cache = _cache.copyWith(std::move(list), std::move(dirty));
    _setLabelCache(_labels.copyWith({.timerLabels = QMap<QString, QString>{}}));
    _persist(false, true);
}

void FocusProvider::_showLabelLimitToast() {
    _context.notices().showInfo(currentText(&AppLocalizations::focusLabelLimit, "You can have up to 60 labels."));
}

QCoro::Task<std::optional<FocusLabel>> FocusProvider::createLabel(QString name, QString color) {
    co_await initialize();
    if (!_loaded || _disposed) co_return std::nullopt;
    const auto clean = sanitizeLabelName(name);
    if (!clean) co_return std::nullopt;
    const auto existing = findFocusLabelByName(_labels.labels, *clean);
    if (existing) co_return existing;
    if (!canCreateLabel()) {
        _showLabelLimitToast();
        co_return std::nullopt;
    }
    const qint64 s = stampNow();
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
    _changeLabels(_labels.copyWith({.labels = labels, .dirty = dirty}));
    co_return label;
}

QCoro::Task<bool> FocusProvider::updateLabel(QString labelUgid, std::optional<QString> color, QString name) {
    co_await initialize();
    const auto label = labelById(labelUgid);
    if (!label || _disposed) co_return false;
    const auto clean = sanitizeLabelName(name);
    if (!clean) co_return false;
    const auto other = findFocusLabelByName(_labels.labels, *clean);
    if (other && other->labelUgid != labelUgid) co_return false;
    FocusLabel copy = label->copyWith({.name = *clean, .color = color});
    if (copy == *label) co_return true;
    const qint64 s = stampNow();
    copy = copy.copyWith({.clientUpdatedAtMs = label->clientUpdatedAtMs < s ? s : label->clientUpdatedAtMs + 1});
    QList<FocusLabel> labels = _labels.labels;
    for (FocusLabel &l : labels)
        if (l.labelUgid == labelUgid) l = copy;
    FocusIdSet dirty = _labels.dirty;
    dirty.insert(labelUgid);
    _changeLabels(_labels.copyWith({.labels = labels, .dirty = dirty}));
    co_return true;
}

QCoro::Task<void> FocusProvider::deleteLabel(QString labelUgid) {
    co_await initialize();
    if (!labelById(labelUgid) || _disposed) co_return;
    QList<FocusLabel> labels = _labels.labels;
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [&](const FocusLabel &l) { return l.labelUgid == labelUgid; }),
        labels.end());
    FocusIdSet dirty = _labels.dirty;
    dirty.remove(labelUgid);
    FocusIdSet deletes = _labels.deletes;
    deletes.insert(labelUgid);
    _changeLabels(_labels.copyWith({.labels = labels, .dirty = dirty, .deletes = deletes}));
    TimerMap changed;
    for (const FocusTimer &t : _cache.timers)
        if (t.runLabelUgid == labelUgid) changed.append({t.timerUgid, t.copyWith({.clearRunLabel = true})});
    if (!changed.isEmpty()) _commit(changed, {}, _systemNowMs());
}

}  // namespace quillory

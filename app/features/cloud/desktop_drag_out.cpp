/*
 * Remembers paths handed to the desktop and tracks whether a drag-out is running. `registerPath`
 * fills a bounded list that `ownership` searches, so a drop can be recognised as the app's own.
 * `begin` starts a drag with two timers: a watchdog for one that never starts, and a delay after
 * completion. Callbacks compare a generation number, so those of a replaced drag do nothing.
 */
#include "features/cloud/desktop_drag_out.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "utils/app_dirs.h"

namespace quillory {

DesktopDragOut::DesktopDragOut(Clock &clock, QObject *parent) : QObject(parent), _clock(clock) {}

DesktopDragOut::~DesktopDragOut() {
    cancelTimers();
}

QString DesktopDragOut::tempRoot() {
    return app_dirs::temp();
}

// `canonicalFilePath` is empty for a path that does not exist, so such a path is only cleaned as
// text.
QString DesktopDragOut::resolve(const QString &path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : QDir::cleanPath(canonical);
}

// Keeps the path as given beside its cleaned and resolved forms, so it is still found by its
// spelling after the file is gone.
QList<QString> DesktopDragOut::variants(const QString &path) {
    QList<QString> out{path};
    for (const QString &v : {QDir::cleanPath(path), resolve(path)})
        if (!out.contains(v)) out.append(v);
    return out;
}

void DesktopDragOut::registerPath(const QString &path, std::optional<QString> fileUgid) {
    for (const QString &v : variants(path)) {
        // Removing the old entry first moves a path to the newest end and replaces its ugid.
        _paths.removeIf([&v](const auto &entry) { return entry.first == v; });
        _paths.append({v, fileUgid});
    }
    while (_paths.size() > kMaxPaths) _paths.removeFirst();
}

void DesktopDragOut::cancelTimers() {
    if (_startWatchdog) _clock.cancel(*std::exchange(_startWatchdog, std::nullopt));
    if (_endDelay) _clock.cancel(*std::exchange(_endDelay, std::nullopt));
}

void DesktopDragOut::setDragging(bool on) {
    if (_dragging == on) return;
    _dragging = on;
    Q_EMIT draggingChanged(on);
}

void DesktopDragOut::begin(std::shared_ptr<DragSession> session, bool folder) {
    cancelTimers();
    const quint64 generation = ++_generation;
    _isFolderDrag = folder;
    setDragging(true);
    QPointer<DesktopDragOut> self(this);
    session->whenCompleted([self, generation] {
        if (!self || self->_generation != generation) return;
        if (self->_endDelay) self->_clock.cancel(*std::exchange(self->_endDelay, std::nullopt));
        // Keeps `dragging()` true for another 1500 ms after completion.
        self->_endDelay = self->_clock.callLater(kEndDelayMs, [self, generation] {
            if (!self || self->_generation != generation) return;
            self->_endDelay.reset();
            self->end();
        });
    });
    _startWatchdog = _clock.callLater(kStartWatchdogMs, [self, generation, session] {
        if (!self || self->_generation != generation) return;
        self->_startWatchdog.reset();
        if (!session->hasStarted()) {
            ++self->_generation;  // stop listening
            self->end();
        }
    });
}

void DesktopDragOut::end() {
    if (_startWatchdog) _clock.cancel(*std::exchange(_startWatchdog, std::nullopt));
    setDragging(false);
}

std::pair<std::optional<QString>, bool> DesktopDragOut::ownership(const QString &path) const {
    for (const QString &v : variants(path))
        for (auto it = _paths.crbegin(); it != _paths.crend(); ++it)
            if (it->first == v) return {it->second, true};
    const QString resolved = resolve(path);
    const QString temp = resolve(tempRoot());
    // The slash in the prefix test below keeps a sibling such as `zorvi_dl2` from matching.
    const QString downloads = temp + QStringLiteral("/zorvi_dl");
    if (resolved == downloads || resolved.startsWith(downloads + QLatin1Char('/'))) return {std::nullopt, true};
    if (resolved.startsWith(temp + QLatin1Char('/'))) {
        // For a temp root `/t`, `/t/zorvi_drag_7/a.txt` gives `zorvi_drag_7`; only the first level
        // below the root counts.
        const QString first = resolved.mid(temp.size() + 1).section(QLatin1Char('/'), 0, 0);
        if (first.startsWith(QLatin1String("zorvi_drag_"))) return {std::nullopt, true};
    }
    return {std::nullopt, false};
}

void DesktopDragOut::reset() {
    _paths.clear();
    cancelTimers();
    // Makes a pending completion callback stale; cancelling the timers alone would not stop it.
    ++_generation;
    _isFolderDrag = false;
    setDragging(false);
}

}  // namespace quillory

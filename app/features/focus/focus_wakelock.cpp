/*
 * Keeps the display awake over D-Bus while a timer needs it, and passes menu bar updates on to the
 * side effects and the face. FreedesktopWakeLock asks the screen saver on the session bus first
 * and turns to logind on the system bus if that fails, so a held lock is either a cookie or a
 * descriptor. Replies come later, so `_wanted` keeps the latest wish and is checked again when a
 * grant arrives. FocusDisplay works out whether the lock is wanted and calls `setHeld` only when
 * that answer changes.
 */
#include "features/focus/focus_wakelock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"

namespace quillory {

namespace {

const QString kApp = QStringLiteral("Quillory");
const QString kReason = QStringLiteral("A focus timer is running");

QDBusMessage screenSaverCall(const QString &method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

}  // namespace

FreedesktopWakeLock::~FreedesktopWakeLock() {
    _wanted = false;
    _release();
}

void FreedesktopWakeLock::setHeld(bool on, Done done) {
    _wanted = on;
    // While a request is under way there is nothing to release yet; the reply handler then sees
    // `_wanted` false and gives the lock back.
    if (!on) {
        _release();
        done(QString());
        return;
    }
    // One lock or one open request is enough: a second grant would overwrite the first cookie,
    // which could then no longer be returned.
    if (_cookie || _fd || _asking) {
        done(QString());
        return;
    }
    _asking = true;
    _askScreenSaver(std::move(done));
}

void FreedesktopWakeLock::_askScreenSaver(Done done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        _askLogind(QStringLiteral("no session bus"), std::move(done));
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << kApp << kReason;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            // `_asking` stays true across the fallback, so a `setHeld(true)` in between starts no
            // second chain.
            _askLogind(reply.error().message(), done);
            return;
        }
        _asking = false;
        _cookie = reply.value();
        if (!_wanted) _release();
        done(QString());
    });
}

// `earlier` carries the screen saver's error, so when both ways fail `done` hears both, as in "no
// session bus; no system bus".
void FreedesktopWakeLock::_askLogind(QString earlier, Done done) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        _asking = false;
        done(earlier + QStringLiteral("; no system bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << kApp << kReason << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, earlier, done](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        _asking = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // A reply without an error can still lack a usable descriptor, and without one no lock is
        // held.
        if (reply.isError() || !reply.value().isValid()) {
            done(earlier + QStringLiteral("; ") +
                 (reply.isError() ? reply.error().message() : QStringLiteral("no descriptor")));
            return;
        }
        _fd = reply.value();
        if (!_wanted) _release();
        done(QString());
    });
}

// Does nothing when no lock is held, so repeated calls are harmless. The answer to UnInhibit is
// not awaited.
void FreedesktopWakeLock::_release() {
    if (_cookie) {
        QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
        call << *_cookie;
        QDBusConnection::sessionBus().asyncCall(call);
        _cookie.reset();
    }
    // The descriptor's last copy closes it, which ends the inhibitor.
    _fd.reset();
}

// ---- The controller's side ------------------------------------------------

FocusDisplay::FocusDisplay(FocusParts &parts, std::unique_ptr<WakeLock> wakeLock)
    : _p(parts), _wakeLock(std::move(wakeLock)) {}

void FocusDisplay::pushMenuBar() {
    if (_p.sideEffects.pushMenuBar) _p.sideEffects.pushMenuBar();
    if (!_p.store.disposed) Q_EMIT _p.face.menuBarChanged();
}

void FocusDisplay::clearMenuBar() {
    if (_p.sideEffects.clearMenuBar) _p.sideEffects.clearMenuBar();
    Q_EMIT _p.face.menuBarCleared();
}

void FocusDisplay::updateWakelock() {
    if (_p.sideEffects.updateWakelock) _p.sideEffects.updateWakelock();
    // All five conditions must hold. A disposed store comes first and ends the test, so an update
    // after disposal lets the lock go.
    _setWakelock(!_p.store.disposed && _p.ticking.focusScreenVisible() && _keepScreenOn && _p.ticking.inFront() &&
                 _p.store.hasRunning());
}

void FocusDisplay::_setWakelock(bool wanted) {
    if (wanted == _applied) return;
    // Records the wish and not the outcome, so a failed request counts as applied too.
    _applied = wanted;
    if (!_wakeLock) return;
    // No retry: the next change of what is wanted tries again.
    _wakeLock->setHeld(wanted, [](QString error) {
        if (!error.isEmpty()) focus_support::log(QStringLiteral("[Focus] wakelock failed: ") + error);
    });
}

QCoro::Task<void> FocusDisplay::setKeepScreenOn(bool on) {
    if (on == _keepScreenOn) co_return;
    _keepScreenOn = on;
    if (!_p.store.disposed) Q_EMIT _p.face.changed();
    // The lock follows the new setting at once; only the save is awaited.
    updateWakelock();
    FocusRepository &repo = _p.repo;
    _p.store.queueSave([&repo, on] { repo.saveKeepScreenOn(on); });
    co_await _p.store.flushSaves();
}

}  // namespace quillory

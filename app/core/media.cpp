/*
 * Loads the media module at most once per process and puts a text-to-speech engine in front of it
 * that can exist before the module does. Every path to the module ends in Media::factories(),
 * whose static initializer does the load and keeps the result, null included, so a failed load is
 * not tried again. SystemTtsEngine creates the real engine on first need and passes calls on to
 * it; awaiting prepare() first moves the load to a worker thread.
 */
#include "core/media.h"

#include <dlfcn.h>

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLibrary>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <optional>

namespace quillory {

QCoro::Task<void> TtsEngine::prepare() {
    co_return;
}

namespace {

// The module's file: beside the library this code is in.
QString modulePath() {
    Dl_info info{};
    // The address of this very function tells dladdr which library to report. If that fails, the
    // bare name is left to the dynamic loader's own search.
    if (dladdr(reinterpret_cast<const void *>(&modulePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname))
            .absoluteDir()
            .filePath(QStringLiteral("libquillory_media.so"));
    return QStringLiteral("libquillory_media.so");
}

std::atomic<bool> loadEnded{false};

const MediaFactories *loadModule() {
    QLibrary module(modulePath());
    // The returned table and the functions it points to live inside the module, so it must stay
    // mapped after this QLibrary is gone.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    using Entry = const MediaFactories *(*)();
    // resolve() loads the library first if needed, so null covers both a missing file and a
    // missing symbol.
    const auto entry = reinterpret_cast<Entry>(module.resolve("quilloryMedia"));
    if (!entry) {
        qCritical().noquote() << "[Media] the media module could not be loaded:" << module.errorString();
        return nullptr;
    }
    return entry();
}

// The platform's engine once the module is in; until then (or without the
// module) an engine that is not available.
class SystemTtsEngine : public TtsEngine {
public:
    explicit SystemTtsEngine(QString backEnd) : _backEnd(std::move(backEnd)) {}

    QCoro::Task<void> prepare() override {
        // The engine may be destroyed while the load is awaited; the guard is then null and
        // nothing is touched.
        QPointer<SystemTtsEngine> self(this);
        co_await Media::load();
        if (self) self->engine();
    }
    bool isAvailable(QString *reason) const override {
        if (TtsEngine *inner = engine()) return inner->isAvailable(reason);
        if (reason) *reason = QStringLiteral("no media module");
        return false;
    }
    void setVolume(double volume) override {
        if (TtsEngine *inner = engine()) inner->setVolume(volume);
    }
    void setRate(double rate) override {
        if (TtsEngine *inner = engine()) inner->setRate(rate);
    }
    void setPitch(double pitch) override {
        if (TtsEngine *inner = engine()) inner->setPitch(pitch);
    }
    QStringList languages() const override {
        TtsEngine *inner = engine();
        return inner ? inner->languages() : QStringList();
    }
    bool setLanguage(const QString &locale, QString *reason) override {
        if (TtsEngine *inner = engine()) return inner->setLanguage(locale, reason);
        if (reason) *reason = QStringLiteral("no media module");
        return false;
    }
    void say(const QString &text) override {
        if (TtsEngine *inner = engine()) inner->say(text);
    }
    void stop() override {
        // Nothing speaks before the engine exists: no reason to load it.
        if (_inner) _inner->stop();
    }
    State state() const override {
        // Asking for the state never triggers the load: it is Ready before the first attempt and
        // Error once an attempt gave no engine.
        if (_inner) return _inner->state();
        return _made ? State::Error : State::Ready;
    }
    QString errorString() const override {
        if (_inner) return _inner->errorString();
        return _made ? QStringLiteral("no media module") : QString();
    }

private:
    TtsEngine *engine() const {
        if (!_made) {
            // Set before the attempt, so without a module later calls return null at once.
            _made = true;
            if (const MediaFactories *media = Media::factories()) {
                auto *self = const_cast<SystemTtsEngine *>(this);
                _inner = media->speechEngine(_backEnd, self);
                connect(_inner, &TtsEngine::stateChanged, self, &TtsEngine::stateChanged);
            }
        }
        return _inner;
    }

    QString _backEnd;
    mutable bool _made = false;
    mutable TtsEngine *_inner = nullptr;  // a child of this one
};

}  // namespace

std::unique_ptr<TtsEngine> makeSystemTtsEngine(const QString &backEnd) {
    return std::make_unique<SystemTtsEngine>(backEnd);
}

namespace Media {

const MediaFactories *factories() {
    // Thread-safe: a call during a worker's load waits for it.
    static const MediaFactories *const loaded = [] {
        const MediaFactories *module = loadModule();
        // Set just before the initializer returns: a caller that already sees true waits in
        // factories() for that last step at most.
        loadEnded = true;
        return module;
    }();
    return loaded;
}

bool isLoaded() {
    return loadEnded;
}

QCoro::Task<const MediaFactories *> load() {
    if (isLoaded()) co_return factories();
    // One worker for every caller (callers are on the UI thread).
    static std::optional<QFuture<const MediaFactories *>> pending;
    if (!pending) {
        auto work = [] { return factories(); };
        pending = QtConcurrent::run(work);
    }
    // Each caller awaits its own copy of the future, so those arriving during the load share one
    // result.
    QFuture<const MediaFactories *> waiting = *pending;
    co_return co_await waiting;
}

}  // namespace Media

}  // namespace quillory

#pragma once

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "features/ai/math/math_engine.h"

class QThread;
class QTimer;

namespace quillory {

class MathWorker;

// A typeset formula's size in ex, from the SVG root: width, height and the
// depth below the baseline (from its vertical-align).
struct MathMetrics {
    double widthEx = 0;
    double heightEx = 0;
    double depthEx = 0;
};
std::optional<MathMetrics> mathMetrics(const QByteArray &svg);
// An SVG that holds no error mark, with a size in ex.
bool isUsableMathSvg(const QByteArray &svg);

// Typesets TeX off the UI thread, one engine per process. One request is
// queued per formula; answers arrive on the UI thread (arrived()), and a
// formula past the time limit fails and the engine starts anew. Answers are
// kept in memory, and good ones on disk (app_dirs::cache()/math, one
// <sha-256>.svg per engine version, style and source, under 50 MB).
class MathService : public QObject {
    Q_OBJECT
public:
    enum class State { pending, ready, failed };
    struct Answer {
        State state = State::pending;
        QByteArray svg;
        MathMetrics metrics;
    };

    static MathService &instance();

    // The answer so far; a first look queues the request.
    Answer lookup(const QString &tex, bool display);
    // The formula drawn at `exPixels` per ex in `color` (none unless ready).
    // Pictures are kept in memory by source, style, size, colour and ratio.
    QImage picture(const QString &tex, bool display, double exPixels, const QColor &color, qreal pixelRatio);

    // The engine the math thread makes (the bundled typesetter by default)
    // and its version, part of every disk cache name.
    void setEngineFactory(MathEngineFactory factory, QString version);
    void useBundledEngine();
    void setTimeLimit(int milliseconds);
    // The disk cache's folder (empty: none); by default the app's cache
    // folder of the moment + math/.
    void setCacheFolder(const QString &folder);
    void useDefaultCacheFolder();
    QString cacheFolder() const;
    QString cacheFileName(const QString &tex, bool display) const;
    // Stops the engine and forgets every answer (the tests' reset).
    void reset();
    // The logout's cache step: the disk cache and the answers in memory.
    void clearCaches();
    int requestsSent() const { return _requestsSent; }
    int diskHits() const { return _diskHits; }

    static constexpr qint64 kDiskLimit = 50LL * 1024 * 1024;

signals:
    void arrived(const QString &tex, bool display);

private:
    MathService();
    ~MathService() override;
    void ensureThread();
    void sendNext();
    void onAnswer(quint64 ticket, const QString &tex, bool display, const MathResult &result, bool fromDisk);
    void onTimeLimit();

    struct Request {
        QString tex;
        bool display = false;
    };
    static QString keyOf(const QString &tex, bool display) { return (display ? u'D' : u'I') + tex; }

    QHash<QString, Answer> _answers;
    QList<Request> _queue;
    QSet<QString> _queued;
    QCache<QString, QImage> _pictures{64 * 1024 * 1024};
    MathEngineFactory _factory;
    std::optional<QString> _cacheFolder;
    QString _engineVersion;
    QThread *_thread = nullptr;
    MathWorker *_worker = nullptr;
    QTimer *_limit = nullptr;
    int _timeLimitMs = 4000;
    bool _busy = false;
    quint64 _ticket = 0;
    int _requestsSent = 0;
    int _diskHits = 0;
};

}  // namespace quillory

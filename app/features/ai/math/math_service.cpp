/*
 * Turns TeX into sized SVG and coloured images without blocking the caller. A lookup finds its
 * answer in memory or queues the formula; one request at a time goes to a worker on its own
 * thread, which tries the disk, then the engine, and answers by a queued signal. That answer is
 * stored and announced, and the next request goes out. Tickets tie the two sides together: the
 * time limit interrupts by ticket, and a reset raises the number so that late answers are dropped.
 * The service's own maps and queue have no lock and belong to its thread.
 */
#include "features/ai/math/math_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "features/ai/math/mathjax_module.h"
#include "utils/app_dirs.h"

namespace quillory {

namespace {

// Accepts both spellings the root tag can use: the attribute width="12.5ex" gives 12.5, and the
// style entry vertical-align: -0.566ex gives -0.566. Another unit, or digits that form no number
// such as 1.2.3, gives nothing.
std::optional<double> exValue(const QByteArray &root, const char *name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\s*[=:]\\s*\"?\\s*(-?[0-9.]+)ex").arg(QLatin1String(name)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(root));
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<MathMetrics> mathMetrics(const QByteArray &svg) {
    const qsizetype start = svg.indexOf("<svg");
    if (start < 0) return std::nullopt;
    const qsizetype end = svg.indexOf('>', start);
    if (end < 0) return std::nullopt;
    // Cut at the root tag's end, so that sizes on inner elements are never read as the formula's
    // own.
    const QByteArray root = svg.mid(start, end - start);
    const auto width = exValue(root, "width");
    const auto height = exValue(root, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    // The sign is turned: a vertical-align of -0.566ex becomes a depth of 0.566. A root without
    // one sits on the baseline with depth 0, whereas a missing width or height makes the whole
    // answer unusable.
    return MathMetrics{*width, *height, -exValue(root, "vertical-align").value_or(0.0)};
}

bool isUsableMathSvg(const QByteArray &svg) {
    return svg.trimmed().startsWith("<svg") && !svg.contains("merror") && !svg.contains("data-mjx-error") &&
           mathMetrics(svg).has_value();
}

// Lives on the math thread: reads the disk cache, runs the engine, writes
// good answers back.
class MathWorker : public QObject {
    Q_OBJECT
public:
    explicit MathWorker(MathEngineFactory factory) : _factory(std::move(factory)) {}

    // Emits one answer on each path, failures included. The service sends nothing more until it
    // comes, so a new early return here must emit too.
    void run(quint64 ticket, const QString &tex, bool display, const QString &file) {
        if (!file.isEmpty()) {
            QFile cached(file);
            if (cached.open(QIODevice::ReadOnly)) {
                const QByteArray svg = cached.readAll();
                cached.close();
                if (isUsableMathSvg(svg)) {
                    emit answered(ticket, tex, display, MathResult{true, svg, {}}, true);
                    return;
                }
                // Not a picture of ours: it is made again.
                QFile::remove(file);
            }
        }
        MathResult result;
        {
            // The engine pointer changes under the lock because interrupt() reads it from another
            // thread. A factory that gave nothing is asked again at the next formula.
            QMutexLocker lock(&_mutex);
            if (!_engine && _factory) {
                _engine = _factory();
                if (_engine) qDebug().noquote() << "[Math] engine started";
            }
            // Tickets start at 1, so 0 can stand for "nothing is running".
            _running = _engine ? ticket : 0;
        }
        if (!_engine) {
            result.error = QStringLiteral("no engine");
        } else {
            // Runs without the lock; otherwise interrupt() would wait for the very call it has to
            // stop.
            result = _engine->typeset(tex, display);
            // An engine can report success and still hand back a drawing of an error message; that
            // counts as a failure and is not stored on disk.
            if (result.ok && !isUsableMathSvg(result.svg)) result = MathResult{false, {}, QStringLiteral("TeX error")};
        }
        {
            // From here a late interrupt for this ticket finds nothing running and does nothing,
            // so it cannot hit the next formula.
            QMutexLocker lock(&_mutex);
            _running = 0;
            // Checked even if typesetting succeeded: an interrupt may land just as the result is
            // ready, and the engine that received it is dropped all the same.
            if (_interrupted == ticket) {
                // Past the time limit: the next formula gets a fresh engine.
                _engine.reset();
                result = MathResult{false, {}, QStringLiteral("time limit")};
            }
        }
        if (!result.ok) qDebug().noquote() << "[Math] a formula failed:" << result.error.left(200);
        if (result.ok && !file.isEmpty()) store(file, result.svg);
        emit answered(ticket, tex, display, result, false);
    }

    // Any thread.
    void interrupt(quint64 ticket) {
        QMutexLocker lock(&_mutex);
        // The ticket must still be the running one; a timeout that fires during a disk read or
        // after the run has ended is ignored.
        if (_running != ticket || !_engine) return;
        _interrupted = ticket;
        _engine->interrupt();
    }

signals:
    void answered(quint64 ticket, const QString &tex, bool display, const MathResult &result, bool fromDisk);

private:
    void store(const QString &file, const QByteArray &svg) {
        const QString folder = QFileInfo(file).absolutePath();
        // Only inside a cache folder that still exists (it goes at logout).
        if (!QFileInfo(QFileInfo(folder).absolutePath()).isDir() || !QDir().mkpath(folder)) return;
        // Written to a temporary file and renamed on commit, so a reader never meets half a
        // picture. A failure at any step just leaves the formula uncached.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(svg) != svg.size() || !out.commit()) return;
        // The folder is listed once, at this worker's first store, and that sum already includes
        // the file just written. Later stores add their own size instead of listing again.
        if (_folderBytes < 0) {
            _folderBytes = 0;
            for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.svg")}, QDir::Files))
                _folderBytes += info.size();
        } else {
            _folderBytes += svg.size();
        }
        // Going down to nine tenths (47,185,920 of 52,428,800 bytes) leaves room for many more
        // stores before the folder must be listed again.
        if (_folderBytes <= MathService::kDiskLimit) return;
        // Oldest first, down to nine tenths of the limit.
        QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Time);
        qint64 total = 0;
        for (const QFileInfo &info : files) total += info.size();
        while (!files.isEmpty() && total > MathService::kDiskLimit * 9 / 10) {
            // QDir::Time sorts the newest first, so the oldest file is at the end. One that cannot
            // be removed leaves the list but stays in the total.
            const QFileInfo oldest = files.takeLast();
            if (QFile::remove(oldest.absoluteFilePath())) total -= oldest.size();
        }
        // The fresh total replaces the running sum, which also drops files that were removed
        // behind the worker's back, as clearCaches() does.
        _folderBytes = total;
    }

    MathEngineFactory _factory;
    std::unique_ptr<MathEngine> _engine;
    QMutex _mutex;
    quint64 _running = 0;
    quint64 _interrupted = 0;
    // -1 means not yet measured. A reset makes a new worker, which measures again.
    qint64 _folderBytes = -1;
};

MathService &MathService::instance() {
    // Kept on the heap and never deleted, so no static destructor runs; the post routine set in
    // the constructor stops the thread instead.
    static MathService *service = new MathService();
    return *service;
}

MathService::MathService() {
    // Queued signals copy their arguments through the meta-type system, which must know this type
    // before the first answer crosses threads.
    qRegisterMetaType<MathResult>("quillory::MathResult");
    _factory = [] { return mathjax::createEngine(); };
    _engineVersion = mathjax::engineVersion();
    // The math thread ends before the application object goes.
    qAddPostRoutine([] { MathService::instance().reset(); });
}

MathService::~MathService() {
    reset();
}

void MathService::setEngineFactory(MathEngineFactory factory, QString version) {
    // The worker holds its own copy of the factory, so the old one has to go first; the next
    // request builds a worker with the new factory. The new version also changes the cache names,
    // so files of the former engine are no longer found.
    reset();
    _factory = std::move(factory);
    _engineVersion = std::move(version);
}

void MathService::useBundledEngine() {
    setEngineFactory([] { return mathjax::createEngine(); }, mathjax::engineVersion());
}

// Counts from the next request sent; a timer already running keeps its old limit.
void MathService::setTimeLimit(int milliseconds) {
    _timeLimitMs = milliseconds;
}

void MathService::setCacheFolder(const QString &folder) {
    reset();
    _cacheFolder = folder;
}

void MathService::useDefaultCacheFolder() {
    reset();
    _cacheFolder.reset();
}

QString MathService::cacheFolder() const {
    // An unset folder and an empty one differ: unset follows the app's cache folder as it is at
    // each call, while a set but empty string turns the disk cache off.
    return _cacheFolder.value_or(QDir(app_dirs::cache()).filePath(QStringLiteral("math")));
}

QString MathService::cacheFileName(const QString &tex, bool display) const {
    // Named by hash alone: nothing of the formula reaches the file system.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(_engineVersion.toUtf8());
    // The zero bytes keep the fields apart, so that the end of one cannot be read as the start of
    // the next. The length is given because a plain literal would end at its first zero. The name
    // is 64 hex digits plus ".svg".
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(display ? QByteArrayView("display") : QByteArrayView("inline"));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(tex.toUtf8());
    return QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".svg");
}

// Started by the first request and again by the first one after a reset. The worker has no parent,
// since an object with one cannot be moved to another thread.
void MathService::ensureThread() {
    if (_thread) return;
    _thread = new QThread();
    _thread->setObjectName(QStringLiteral("math"));
    _worker = new MathWorker(_factory);
    _worker->moveToThread(_thread);
    // The signal is emitted on the math thread; the queued connection brings onAnswer() to the
    // service's thread, which is why the maps need no lock.
    connect(_worker, &MathWorker::answered, this, &MathService::onAnswer, Qt::QueuedConnection);
    _limit = new QTimer(this);
    _limit->setSingleShot(true);
    connect(_limit, &QTimer::timeout, this, &MathService::onTimeLimit);
    _thread->start(QThread::LowPriority);
}

// Returns pending after queueing, and the caller looks again on arrived(). Failures are answers
// too: a formula that failed is not tried again until reset() or clearCaches() forgets it.
MathService::Answer MathService::lookup(const QString &tex, bool display) {
    const QString key = keyOf(tex, display);
    const auto it = _answers.constFind(key);
    if (it != _answers.constEnd()) return *it;
    // The key stays in the set from queueing until the answer, so repeated looks while it is
    // pending add no second request.
    if (!_queued.contains(key)) {
        _queued.insert(key);
        _queue.append({tex, display});
        sendNext();
    }
    return {};
}

void MathService::sendNext() {
    if (_busy || _queue.isEmpty()) return;
    // Must come before the worker and the timer are used below, as it makes both.
    ensureThread();
    const Request next = _queue.takeFirst();
    _busy = true;
    const quint64 ticket = ++_ticket;
    ++_requestsSent;
    const QString folder = cacheFolder();
    const QString file = folder.isEmpty() ? QString() : QDir(folder).filePath(cacheFileName(next.tex, next.display));
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, ticket, next, file] { worker->run(ticket, next.tex, next.display, file); },
        Qt::QueuedConnection);
    // Started per request sent, so time spent waiting in the queue does not count against a
    // formula.
    _limit->start(_timeLimitMs);
}

void MathService::onTimeLimit() {
    // Leaves the busy flag set: the worker still answers, with a failure, and onAnswer() then
    // moves the queue on.
    if (_worker && _busy) _worker->interrupt(_ticket);
}

void MathService::onAnswer(quint64 ticket, const QString &tex, bool display, const MathResult &result, bool fromDisk) {
    if (ticket != _ticket) return;  // from before a reset
    _limit->stop();
    _busy = false;
    if (fromDisk) ++_diskHits;
    const QString key = keyOf(tex, display);
    _queued.remove(key);
    const auto metrics = result.ok ? mathMetrics(result.svg) : std::nullopt;
    // An answer counts as ready only if it also has a size, as picture() multiplies by it.
    _answers.insert(key, Answer{metrics ? State::ready : State::failed, result.svg, metrics.value_or(MathMetrics{})});
    // Stored before it is announced, so a slot that calls lookup() finds it. Such a slot may also
    // send the next request itself; sendNext() below then sees the busy flag and returns.
    emit arrived(tex, display);
    sendNext();
}

QImage MathService::picture(const QString &tex, bool display, double exPixels, const QColor &color, qreal pixelRatio) {
    const QString key = keyOf(tex, display);
    const auto it = _answers.constFind(key);
    if (it == _answers.constEnd() || it->state != State::ready) return {};
    // Keyed with the alpha and with the scale to three decimals, so scales that differ by less
    // than that share one picture.
    const QString pictureKey = QStringLiteral("%1|%2|%3|%4")
                                   .arg(key)
                                   .arg(exPixels, 0, 'f', 3)
                                   .arg(color.name(QColor::HexArgb))
                                   .arg(pixelRatio);
    if (const QImage *cached = _pictures.object(pictureKey)) return *cached;
    const MathMetrics *metrics = &it->metrics;
    QByteArray svg = it->svg;
    // The SVG gets the colour without its alpha; the painter's opacity below applies that part to
    // the whole drawing.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    const QSizeF size(metrics->widthEx * exPixels, metrics->heightEx * exPixels);
    // At 10 by 2 ex, 8 pixels per ex and a ratio of 2, the size is 80 by 16 and the image 160 by
    // 32 device pixels. Rounding may give 0 for a tiny formula, hence the minimum of 1 by 1.
    QImage image((size * pixelRatio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied into the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
    }
    const qsizetype cost = qMax<qsizetype>(1, image.sizeInBytes());
    // The cache owns the copy and counts it in bytes. It may delete a picture larger than its
    // whole budget at once, so the local image is returned and not the cached pointer.
    _pictures.insert(pictureKey, new QImage(image), cost);
    return image;
}

// The order matters: interrupt, so that the wait does not last as long as a slow formula; then end
// the thread; then delete the worker, which no thread is running any more.
void MathService::reset() {
    if (_thread) {
        if (_worker && _busy) _worker->interrupt(_ticket);
        _thread->quit();
        _thread->wait();
        delete _worker;
        delete _thread;
        _thread = nullptr;
        _worker = nullptr;
    }
    if (_limit) {
        delete _limit;
        _limit = nullptr;
    }
    _busy = false;
    // Answers already posted to this thread outlive the worker; the raised number makes onAnswer()
    // drop them.
    ++_ticket;
    _answers.clear();
    _queue.clear();
    _queued.clear();
    _pictures.clear();
    _requestsSent = 0;
    _diskHits = 0;
}

// The queue and its key set stay, so formulas still waiting get their answers. Those already
// answered are asked for anew at their next lookup.
void MathService::clearCaches() {
    _answers.clear();
    _pictures.clear();
    const QString folder = cacheFolder();
    if (!folder.isEmpty() && QFileInfo::exists(folder)) app_dirs::emptyFolder(folder);
}

}  // namespace quillory

#include "math_service.moc"

/*
 * Fetches a card picture from memory, then from a file, then over the network, and keeps what it
 * finds in the layers above. Callers asking for the same key during a load share one Pending
 * entry; the load runs detached and fires that entry's event when it ends, with empty bytes on
 * failure. File work and base64 decoding run on the thread pool. Code that touches the loader
 * after an await first checks through a QPointer that it still exists.
 */
#include "core/imageloader.service.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmapCache>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

#include "config/api_config.h"
#include "services/api.service.h"
#include "services/api_paths.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/image_size_cache.h"

namespace quillory {

// Shared by the running load and its waiters, so it survives both the loader and its removal from
// _inflight. `bytes` is set before `done` fires, because waiters read it as soon as they resume.
struct ImageLoaderService::Pending {
    AsyncEvent done;
    QByteArray bytes;
};

namespace {

// Keeps [A-Za-z0-9.-]; every other byte of the UTF-8 form, "_" included,
// becomes "_" and two hex digits. An encoded part never holds "__".
QString encodePart(const QString &part) {
    QString out;
    for (const char c : part.toUtf8()) {
        // char may be signed; without the cast, bytes above 0x7F could turn negative and give
        // wrong hex digits. As an example, "a_b/é" becomes "a_5Fb_2F_C3_A9".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// An empty string passes this test, so callers that need a non-empty part check that themselves.
bool unsafeName(const QString &part) {
    return part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part == QLatin1String(".") ||
           part == QLatin1String("..");
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A file that cannot be opened and an empty file give the same result, which loadUncached()
    // treats as a miss.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Whole or not at all: a write cut short never leaves a file behind.
bool writeFile(const QString &folder, const QString &path, const QByteArray &bytes) {
    if (!app_dirs::ensurePrivateDir(folder)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

// Static and handed a QPointer, since the loader may be destroyed while the folder is being
// removed. The shared caches at the end are cleared even then, but not when the loader was already
// gone at the start.
QCoro::Task<void> ImageLoaderService::clearAllCaches(QPointer<ImageLoaderService> loader) {
    if (!loader) co_return;
    loader->clearMemoryCache();
    try {
        co_await loader->clearLocalStorage();
    } catch (...) {
        qDebug().noquote() << "[SessionCleanup] image disk cache failed";
    }
    if (loader) Q_EMIT loader->frontCachesCleared();
    ImageSizeCache::shared().clear();
    QPixmapCache::clear();
}

ImageLoaderService::ImageLoaderService(Clock &clock, const PreferenceReader &preferences,
                                       QNetworkAccessManager &network, QString imagesDir, QObject *parent)
    : QObject(parent), _clock(clock), _preferences(preferences), _network(network), _imagesDir(std::move(imagesDir)) {}

ImageLoaderService::~ImageLoaderService() {
    // Waiters of loads still running get nothing rather than waiting on.
    for (const auto &pending : std::as_const(_inflight))
        if (!pending->done.isFired()) pending->done.fire();
}

QString ImageLoaderService::localFileName(const QString &reference, const QString &boxUgid) {
    if (reference.isEmpty() || unsafeName(reference) || unsafeName(boxUgid)) return {};
    // "__" cannot occur inside an encoded part, so it separates them.
    const QString name = encodePart(reference) + QStringLiteral("__") + encodePart(boxUgid) + QStringLiteral(".img");
    if (name.toUtf8().size() > kMaxFileNameBytes) return {};
    return name;
}

QString ImageLoaderService::localImagePath(const QString &reference, const QString &boxUgid) const {
    const QString name = localFileName(reference, boxUgid);
    return name.isEmpty() ? QString() : QDir(_imagesDir).filePath(name);
}

bool ImageLoaderService::isInMemory(const QString &reference, const QString &boxUgid) const {
    return _memoryImageCache.contains(cacheKey(reference, boxUgid));
}

QCoro::Task<QByteArray> ImageLoaderService::loadImage(QString reference, QString boxUgid) {
    const QString key = cacheKey(reference, boxUgid);
    if (auto hit = _memoryImageCache.constFind(key); hit != _memoryImageCache.constEnd()) {
        const QByteArray bytes = *hit;
        // Moving the key to the end marks it as the most recently used, because rememberInMemory()
        // evicts from the front.
        _order.removeOne(key);
        _order.append(key);
        co_return bytes;
    }
    std::shared_ptr<Pending> pending = _inflight.value(key);
    if (!pending) {
        pending = std::make_shared<Pending>();
        // Inserted before the load starts: the coroutine runs at once up to its first suspension,
        // and one that ended there would otherwise find no entry to remove and leave a finished
        // one behind.
        _inflight.insert(key, pending);
        detach(run(pending, reference, boxUgid, key), this, "card image load");
    }
    // A load that has already ended will not signal again, so waiting without this test would
    // hang; the wait has no time limit. After it only the shared entry is used, not the loader.
    if (!pending->done.isFired())
        co_await waitForSignal(&pending->done, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    const QByteArray bytes = pending->bytes;
    co_return bytes;
}

QCoro::Task<void> ImageLoaderService::run(std::shared_ptr<Pending> pending, QString reference, QString boxUgid,
                                          QString key) {
    QPointer<ImageLoaderService> self(this);
    QByteArray bytes;
    // Every exception becomes empty bytes, so that the waiters below are released whatever happens
    // in the load.
    try {
        bytes = co_await loadUncached(reference, boxUgid, key);
    } catch (...) {
        bytes.clear();
    }
    // Only this load's own entry: a clear and a newer load may have replaced it.
    if (self && self->_inflight.value(key) == pending) self->_inflight.remove(key);
    pending->bytes = bytes;
    // The loader's destructor may have fired the event already.
    if (!pending->done.isFired()) pending->done.fire();
}

QCoro::Task<QByteArray> ImageLoaderService::loadUncached(QString reference, QString boxUgid, QString key) {
    QPointer<ImageLoaderService> self(this);
    const QString path = localImagePath(reference, boxUgid);
    if (!path.isEmpty() && QFile::exists(path)) {
        // Started outside the co_await: g++ 12 mangles temporaries there.
        QFuture<QByteArray> reading = QtConcurrent::run(readFile, path);
        QByteArray stored = co_await reading;
        if (!self) co_return QByteArray();
        // An empty file is a miss.
        if (!stored.isEmpty()) {
            rememberInMemory(key, stored);
            co_return stored;
        }
    }
    QByteArray bytes = co_await fetch(reference, boxUgid);
    // Empty bytes are not stored in either layer, so the next request for this picture tries the
    // network again.
    if (!self || bytes.isEmpty()) co_return bytes;
    if (!path.isEmpty()) {
        QFuture<bool> writing = QtConcurrent::run(writeFile, _imagesDir, path, bytes);
        const bool written = co_await writing;
        if (!self) co_return bytes;
        // A failed write is only logged; the picture still goes into memory and to the caller.
        if (!written) qDebug().noquote() << "[ImageLoader] disk write failed:" << path;
    }
    rememberInMemory(key, bytes);
    co_return bytes;
}

QCoro::Task<QByteArray> ImageLoaderService::fetch(QString reference, QString boxUgid) {
    QPointer<ImageLoaderService> self(this);
    if (reference.isEmpty() || unsafeName(reference) || boxUgid == QLatin1String(".") || boxUgid == QLatin1String(".."))
        co_return QByteArray();
    // Each part is one path segment: "/", "?", "#" or ".." cannot lead the
    // credentials to another endpoint.
    const QString path = api_paths::withId("/v1/card/image-proxy/", reference) + api_paths::withId("/", boxUgid) +
                         QStringLiteral("?timestamp=%1").arg(_clock.nowMs());
    QNetworkRequest request(QUrl(apiBaseUrl(_preferences) + path));
    request.setRawHeader("Authorization", "Bearer " + ApiService::token().value_or(QString()).toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", "deviceid=" + ApiService::deviceId().value_or(QString()).toUtf8());
    // A redirect is not followed, so the Authorization header is not carried on to its target; the
    // 3xx answer then fails the check for 200 below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ReplyPtr reply(_network.get(request));
    const ReplyWait wait = co_await waitForReply(reply.get(), this, kTimeout, _clock);
    if (!self || wait != ReplyWait::Finished || reply->error() != QNetworkReply::NoError) co_return QByteArray();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) co_return QByteArray();
    const QByteArray body = reply->readAll();
    const QString type = QString::fromLatin1(reply->rawHeader("content-type")).toLower();
    // The picture comes in one of two forms: any other content type is taken as the raw bytes,
    // while JSON must be an object with a non-empty base64 string under "data".
    if (!type.contains(QLatin1String("application/json"))) co_return body;
    // The last argument turns exceptions off: malformed text gives a discarded value, which
    // is_object() rejects.
    const auto json = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object()) co_return QByteArray();
    const auto data = json.find("data");
    if (data == json.end() || !data->is_string() || data->get_ref<const std::string &>().empty())
        co_return QByteArray();
    const QByteArray encoded = QByteArray::fromStdString(data->get<std::string>());
    // Large pictures: decoded off the UI thread.
    QFuture<QByteArray> decoding = QtConcurrent::run([encoded] {
        // Decoding is strict: "SGk=" gives "Hi", but a stray character such as "*" gives an empty
        // result and not a damaged picture.
        auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        return result ? *result : QByteArray();
    });
    QByteArray decoded = co_await decoding;
    co_return decoded;
}

void ImageLoaderService::rememberInMemory(const QString &key, const QByteArray &bytes) {
    // Removing first keeps a key in _order once, so its length matches the map's. With room for
    // two, storing a, b, a and then c evicts b.
    _order.removeOne(key);
    _order.append(key);
    _memoryImageCache.insert(key, bytes);
    while (_order.size() > kMemoryEntries) _memoryImageCache.remove(_order.takeFirst());
}

void ImageLoaderService::clearMemoryCache() {
    _memoryImageCache.clear();
    _order.clear();
    // Loads still running finish for their present waiters through the shared entry; a new request
    // for the same key starts a load of its own.
    _inflight.clear();
}

QCoro::Task<void> ImageLoaderService::clearLocalStorage() {
    // The pool thread gets a copy of the path, so the removal does not depend on the loader
    // staying alive.
    const QString folder = _imagesDir;
    try {
        QFuture<void> removing = QtConcurrent::run([folder] { app_dirs::removeTree(folder); });
        co_await removing;
    } catch (...) {
        qDebug().noquote() << "[ImageLoader] clearing the disk cache failed";
    }
}

}  // namespace quillory

/*
 * Gives a host widget either the latest video frame or a still picture to paint, and runs the
 * stream only while it is wanted. Setting a source drops the old stream and starts a new one if
 * the theme's file is on disk, at once or after the media module has loaded. Incoming frames are
 * stored and trigger a host repaint. Visibility and idle changes meet in follow(), which does
 * nothing until the stream has reported that it loaded.
 */
#include "features/decks/ui/theme_video_player.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "core/media.h"
#include "features/decks/ui/theme_asset_image.h"
#include "ui/visibility_detector.h"
#include "utils/async.h"
#include "utils/idle_gate.h"

namespace quillory {

ThemeVideoPlayer::ThemeVideoPlayer(QWidget *host, IdleGate &idle) : QObject(host), _host(host), _idle(idle) {
    connect(&_idle, &IdleGate::activeChanged, this, &ThemeVideoPlayer::onIdleChanged);
    _detector = new VisibilityDetector(host, [this](double fraction) { onVisibleFraction(fraction); });
    _visible = true;  // until the detector says otherwise
}

ThemeVideoPlayer::~ThemeVideoPlayer() {
    release();
}

void ThemeVideoPlayer::setSource(const QString &themeName, const QString &fileName) {
    if (themeName == _theme && fileName == _file) return;
    _theme = themeName;
    _file = fileName;
    ++_generation;
    release();
    _initialized = false;
    Q_EMIT stateChanged();
    initializeVideo();
}

QString ThemeVideoPlayer::stillTheme() const {
    // This theme borrows the default theme's stills.
    return _theme == QLatin1String("papercraft") ? QStringLiteral("default") : _theme;
}

QString ThemeVideoPlayer::stillFile() const {
    QString still = _file;
    return still.replace(QLatin1String(".mp4"), QLatin1String(".box.png"));
}

bool ThemeVideoPlayer::isPlaying() const {
    return _player && _player->isPlaying();
}

void ThemeVideoPlayer::initializeVideo() {
    if (_theme != QLatin1String("fantasy") && _theme != QLatin1String("anime")) return;
    const QString path = ThemeAssetImage::themeFile(_theme, _file);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    if (Media::isLoaded()) {
        startVideo(path);
        return;
    }
    // The still shows while the media module loads.
    auto whenLoaded = [](QPointer<ThemeVideoPlayer> self, int generation, QString path) -> QCoro::Task<void> {
        // Everything the coroutine needs after this wait is a parameter, copied into its frame;
        // captures would die with the lambda object. By then the player may be deleted, have
        // another source or already own a stream.
        co_await Media::load();
        if (self && self->_generation == generation && !self->_player) self->startVideo(path);
    };
    detach(whenLoaded(this, _generation, path), this, "[ThemeVideo] media module");
}

void ThemeVideoPlayer::startVideo(const QString &path) {
    const MediaFactories *media = Media::factories();
    if (!media) return;
    _player = media->videoStream(this);
    connect(_player, &VideoStream::frame, this, [this](const QImage &frame) {
        _frame = frame;
        if (_host) _host->update();
    });
    connect(_player, &VideoStream::loaded, this, [this] {
        if (_initialized) return;
        _initialized = true;
        Q_EMIT stateChanged();
        follow();
    });
    connect(_player, &VideoStream::invalid, this, [this] {
        _initialized = false;
        Q_EMIT stateChanged();
    });
    connect(_player, &VideoStream::failed, this, [this](const QString &message) {
        qInfo().noquote() << "[ThemeVideo] cannot play" << _file << "-" << message;
        _initialized = false;
        _frame = {};
        Q_EMIT stateChanged();
        if (_host) _host->update();
    });
    _player->setSource(path);
}

void ThemeVideoPlayer::release() {
    if (!_player) return;
    _player->pause();
    // deleteLater() keeps the stream alive until the event loop runs again, so without this a late
    // frame could refill the cleared _frame.
    _player->disconnect(this);
    _player->deleteLater();
    _player = nullptr;
    _frame = {};
}

void ThemeVideoPlayer::follow() {
    if (!_player || !_initialized) return;
    if (_visible && _idle.active())
        _player->play();
    else
        _player->pause();
    Q_EMIT stateChanged();
}

void ThemeVideoPlayer::onVisibleFraction(double fraction) {
    // Exactly half visible counts as hidden. Only crossing the threshold reaches follow(), not
    // every change of the fraction.
    const bool visible = fraction > 0.5;
    if (visible == _visible) return;
    _visible = visible;
    follow();
}

void ThemeVideoPlayer::onIdleChanged(bool) {
    // A hidden video is already paused, and follow() reads the idle state afresh once the host
    // shows again.
    if (!_player || !_visible) return;
    follow();
}

void ThemeVideoPlayer::paint(QPainter &p, const QRectF &area) const {
    // A stored frame alone is not enough: after the stream turns invalid, _initialized is false
    // and the still returns.
    if (!_initialized || !_player || _frame.isNull()) {
        ThemeAssetImage::paint(p, area, ThemeAssetImage::load(stillTheme(), stillFile()), true);
        return;
    }
    const QSizeF size = _frame.size().scaled(area.size().toSize(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, _frame);
    p.restore();
}

}  // namespace quillory

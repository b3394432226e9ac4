#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QPainter;
class QRectF;
class QWidget;

namespace quillory {

class IdleGate;
class VideoStream;
class VisibilityDetector;

// A theme's muted, looping subject video, painted by its host widget into
// whatever clip the host sets. Only the themes "fantasy" and "anime" have
// videos, read from the downloaded theme folder; until one is ready (or
// when there is none) the host paints the matching still. It plays only
// while more than half of the host shows and the user is active.
class ThemeVideoPlayer : public QObject {
    Q_OBJECT
public:
    ThemeVideoPlayer(QWidget *host, IdleGate &idle);
    ~ThemeVideoPlayer() override;

    // New inputs; the same theme and file keep the running video.
    void setSource(const QString &themeName, const QString &fileName);
    // Paints the current frame covering `area`, else the still.
    void paint(QPainter &p, const QRectF &area) const;

    bool isInitialized() const { return _initialized; }
    bool isPlaying() const;
    bool hasFrame() const { return !_frame.isNull(); }
    bool hasController() const { return _player != nullptr; }
    bool isShownEnough() const { return _visible; }
    // The still's theme and file for the current inputs.
    QString stillTheme() const;
    QString stillFile() const;

Q_SIGNALS:
    void stateChanged();

private:
    void initializeVideo();
    void startVideo(const QString &path);
    void release();
    void onVisibleFraction(double fraction);
    void onIdleChanged(bool active);
    void follow();

    QPointer<QWidget> _host;
    IdleGate &_idle;
    QString _theme, _file;
    VideoStream *_player = nullptr;
    // Counts the sources set: a video whose module came in late is for the
    // source it was asked for only.
    int _generation = 0;
    QImage _frame;
    bool _initialized = false;
    bool _visible = true;
    VisibilityDetector *_detector = nullptr;
};

}  // namespace quillory

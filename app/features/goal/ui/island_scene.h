#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

#include "ui/frame_ticker.h"

class QAbstractScrollArea;

namespace quillory {

class GoalModule;
class IdleGate;
class IslandDataSource;
class IslandImageStore;
class IslandImages;
class IslandRenderer;
class IslandSprites;
class Navigator;
class ThemeProvider;
struct IslandLook;

// Lets a host play the reveal of the day's new part. While `holdNewest` is
// set and the reveal has not played, the scene shows one part fewer.
class IslandSceneController : public QObject {
    Q_OBJECT
public:
    explicit IslandSceneController(bool holdNewest, QObject *parent = nullptr)
        : QObject(parent), _holdNewest(holdNewest) {}

    bool holdNewest() const { return _holdNewest; }
    bool requested() const { return _requested; }
    bool played() const { return _played; }
    void playGoal() {
        _requested = true;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    friend class IslandScene;
    bool _holdNewest;
    bool _requested = false;
    bool _played = false;
};

// Where the scene gets its island, its art, the user's presence and the
// theme; tests hand their own.
struct IslandSceneSeams {
    IslandDataSource &data;
    IslandImageStore &images;
    IdleGate &idle;
    ThemeProvider *theme = nullptr;  // none: the default theme
    // Monotonic microseconds for the frame ticker; empty means the real one.
    FrameTicker::MonotonicUs frameTime = {};
};
IslandSceneSeams islandSceneSeamsOf(GoalModule &context);

// Shows the island for a part count and animates it at a capped rate while
// it is on screen and the user is there (a reveal runs at the display rate
// and also while idle or with reduced motion). A stopped scene keeps its
// picture and resumes from the same scene time.
class IslandScene : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int parts = 0;
        bool dimLights = false;
        QRectF viewRect{0, 0, 1920, 1080};
        IslandSceneController *controller = nullptr;  // not owned
        double fps = 60;
    };
    static constexpr double kStartTime = 14.0;

    IslandScene(IslandSceneSeams seams, Options options, QWidget *parent = nullptr);
    ~IslandScene() override;

    // A host's new inputs.
    void setOptions(Options options);
    const Options &options() const { return _options; }

    // The part count shown now (before the reveal one fewer when held).
    int target() const;
    IslandRenderer *renderer() const { return _renderer.get(); }
    bool ticking() const { return _ticker->isActive(); }
    bool tickerMuted() const { return _ticker->muted(); }
    bool revealing() const { return _revealing; }
    bool onScreen() const { return _visible; }
    double sceneTime() const { return _time; }
    double revealClock() const { return _revealClock; }
    // Frames asked for so far (each one repaints).
    int frames() const { return _frames; }
    // Image sets acquired for a new renderer.
    int loads() const { return _loads; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The frame ticker's cap from the scene's state (0 during a reveal).
    double effectiveFps() const { return _revealing ? 0 : _options.fps; }

Q_SIGNALS:
    // A renderer from a finished load is in place.
    void loaded();
    void revealDone();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _useLook(const IslandLook &look);
    QCoro::Task<void> _load(const IslandLook *look);
    void _sync();
    void _tick(qint64 elapsedUs);
    void _bump();
    void _checkVisible();
    void _checkVisibleLater();
    void _follow();
    void _onCovered();
    void _onController();
    void _onRevealDone();
    void _onLanded();
    void _themeChanged();

    IslandSceneSeams _seams;
    Options _options;
    QPointer<IslandSceneController> _controller;
    QMetaObject::Connection _controllerLink;
    FrameTicker *_ticker;
    std::unique_ptr<IslandRenderer> _renderer;
    std::shared_ptr<IslandImages> _images;
    std::shared_ptr<IslandSprites> _sprites;
    const IslandLook *_look = nullptr;
    QString _themeName;
    bool _loading = false;
    double _clockBase = kStartTime;
    double _time = kStartTime;
    double _dt = 0;
    qint64 _lastTickUs = 0;
    double _revealClock = 0;
    bool _visible = true;
    bool _revealing = false;
    bool _animationsOff = false;
    bool _checkPending = false;
    int _frames = 0;
    int _loads = 0;
    int _failures = 0;
    QPointer<QAbstractScrollArea> _scroll;
    QList<QMetaObject::Connection> _scrollLinks;
    QPointer<Navigator> _navigator;
    QMetaObject::Connection _navigatorLink;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace quillory

#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/study/ui/swipe_card_controller.h"
#include "ui/drag_arbiter.h"
#include "ui/spring_simulation.h"

namespace quillory {

// The card of a test: dragged right for "I know", left for "I don't know",
// tapped to turn; it flies off once an answer is committed. It knows no
// cards or answers, only the gesture and its look. At rest the faces are
// live widgets; while the card moves they are drawn as pictures.
class SwipeCard : public QWidget, public SwipeCardHandle {
    Q_OBJECT
public:
    struct Config {
        QString key;
        QPointer<QWidget> front;
        // Built on first need (the first press or turn).
        std::function<QWidget *()> back;
        QPointer<QWidget> next;
        QPointer<QWidget> overlay;
        SwipeCardController *controller = nullptr;
        std::function<void(double)> progress;
        bool enabled = true;
        bool isPapercraft = false;
        std::function<void(bool right, QPointF starAt)> onCommit;
        std::function<void(bool right)> onCompleted;
        std::function<void(bool flipped)> onFlip;
        // Where faces go back when this card is gone (they are cached).
        QPointer<QWidget> faceStore;
    };

    explicit SwipeCard(Config config, QWidget *parent = nullptr);
    ~SwipeCard() override;

    // A rebuild by the owner: same key, maybe other faces or flags.
    void update(Config config);
    const Config &config() const { return _config; }

    // SwipeCardHandle.
    void swipe(bool right) override;
    void flip() override;

    // The motion, for tests and the look.
    double offsetX() const { return _x; }
    double offsetY() const { return _y; }
    double flipValue() const { return _flip; }
    double progress() const;
    bool isDragging() const { return _dragging; }
    bool isCommitted() const { return _committed; }
    bool isFlipped() const { return _flipped; }
    bool backMounted() const { return _backMounted; }
    bool grabbedUpperHalf() const { return _upperHalf; }
    bool isMoving() const;
    QWidget *backFace() const { return _back; }
    int hapticClicks() const { return _clicks; }
    // Holds the card at an offset as if dragged there (the look pictures).
    void holdAt(double x, double y);

    // The pure rules of the gesture.
    static constexpr double kRubberLimit = 80.0;
    static constexpr double kRubberStiffness = 0.55;
    static constexpr double kProjection = 0.15;
    static constexpr double kTilt = 0.22;
    static SpringDescription snapSpring() { return {1.0, 420.0, 31.970486389793948}; }
    static SpringTolerance snapTolerance() { return {0.5, 0.001, 10.0}; }
    static double commitThreshold(double width);
    // The direction (true right) or none to snap back.
    static std::optional<bool> decide(double width, double velocity, double offset);
    static double rubberBand(double raw);
    static double rubberBandSlope(double raw);
    static double rubberBandInverse(double shown);
    static int flyOutDuration(double distance, double velocity);
    static double dragProgress(double width, double x);
    // The next armed flag for a progress; `click` tells the click plays.
    static bool nextHapticArmed(bool armed, double progress, bool *click);
    // A turn about the vertical axis with a fixed perspective entry.
    static QTransform perspectiveY(double angle, QPointF centre);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class SwipeMotionLayer;
    struct Channel {
        bool active = false;
        qint64 startMs = 0;
        std::function<double(double seconds)> value;
        std::function<bool(double seconds)> done;
        std::function<void()> onEnd;
    };

    void attachFaces();
    void mountBack();
    void dragStart(const DragArbiter::Point &at);
    void dragUpdate(const DragArbiter::Point &at);
    void dragEnd(QPointF velocity);
    void dragCancel();
    void snapBack(double vx, double vy);
    void commit(bool right, double vx, double vy);
    void setX(double x);
    void tick();
    void start(Channel &channel);
    void refreshLayers();
    QPixmap faceOf(QWidget *face);
    void paintCard(QPainter &p);
    void paintFeedback(QPainter &p, double p01, bool right);
    double width0() const { return width() > 0 ? width() : 0; }

    Config _config;
    QPointer<QWidget> _front;
    QPointer<QWidget> _back;
    QPointer<QWidget> _next;
    QWidget *_motionLayer = nullptr;
    DragArbiter _arbiter{DragArbiter::Axis::Horizontal};
    QTimer _ticker;
    QElapsedTimer _clock;
    Channel _cx, _cy, _cflip, _cfade;
    double _x = 0, _y = 0, _flip = 0, _fade = 1;
    bool _reduceMotion = false;
    bool _dragging = false;
    bool _committed = false;
    bool _flipped = false;
    bool _backMounted = false;
    bool _upperHalf = true;
    bool _hapticArmed = true;
    bool _completed = false;
    int _clicks = 0;
    QPointF _dragOrigin;
    double _startX = 0, _startRawY = 0, _rawY = 0;
    QPixmap _frontPicture, _backPicture, _peekPicture;
};

}  // namespace quillory

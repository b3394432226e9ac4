#pragma once

#include <QEasingCurve>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

#include "features/sign_in/ui/login/login_icons.h"
#include "ui/animation_clock.h"

namespace quillory {

class AnimationController;
class SignInTexts;

// What the three feature modules of the login introduction share: the
// fade-in of the whole module, the rising title, the subtitle row under it,
// and the start of the chain `startDelay` after the first frame. Each module
// owns its controllers and delayed steps; removing it stops them all, and no
// step runs for a module that is gone. When motion is off (MotionPrefs) the
// module shows its last picture at once and its loops stand still.
class LoginFeatureModule : public QWidget {
    Q_OBJECT
public:
    ~LoginFeatureModule() override;

    QSize sizeHint() const override;
    // The least room: the animated area and the texts above it. The preferred
    // size adds room on both sides for what the area draws past its edges
    // (a widget cannot paint outside itself).
    QSize minimumSizeHint() const override;

    std::chrono::milliseconds startDelay() const { return _startDelay; }
    const QString &fontFamily() const { return _fontFamily; }
    qreal scale() const { return _scale; }

    // Whether the first phase (the fade-in) has started.
    bool hasStarted() const { return _started; }
    const AnimationController &fadeInController() const { return *_fadeIn; }
    const AnimationController &titleController() const { return *_title; }
    qreal fadeInValue() const;
    qreal titleValue() const;
    // The module's controllers, and its delayed steps still to come (on the
    // pace's clock, which drops them when the module goes).
    int controllerCount() const { return int(_controllers.size()); }
    int pendingStepCount() const { return int(_steps.size()); }

    // Where the animated area lies, in the module's coordinates.
    QRectF areaRect() const;

protected:
    struct Header {
        int fadeInMs;
        int titleMs;
        qreal titleGap;  // between title and subtitle
        qreal areaGap;   // between subtitle and the animated area
        LoginIcon subtitleIcon;
    };

    // Every duration and delay of the module runs at `pace` (slow motion for
    // reviewing the motion, fast-forward for tests), its steps on the pace's
    // clock.
    LoginFeatureModule(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, Header header,
                       AnimationClock pace, QWidget *parent);

    // A controller of this module (duration dilated); the module repaints on
    // every tick of it.
    AnimationController *makeController(int durationMs);
    // Runs `step` after `delayMs` (dilated) unless the module is gone.
    void after(int delayMs, std::function<void()> step);
    // Repeats `controller` (see AnimationController::repeat); a still module
    // leaves it where it stands.
    void loop(AnimationController *controller, bool reverse = false);
    // Runs `step` once, when `controller` completes.
    void whenCompleted(AnimationController *controller, std::function<void()> step);
    static qreal curved(const QEasingCurve &curve, const AnimationController *controller);

    // The texts of the interface language in use.
    static const SignInTexts &texts();
    // A face of the module's font family at a size in logical pixels.
    QFont moduleFont(qreal pixelSize, QFont::Weight weight, qreal letterSpacing = 0) const;

    virtual QString titleText() const = 0;
    virtual QString subtitleText() const = 0;
    // The animated area under the subtitle (its content may draw outside it).
    virtual QSizeF areaSize() const = 0;
    // How far the area's content reaches past its left or right edge.
    virtual qreal horizontalOverflow() const { return 0; }
    // The title animation completed: the module's own chain begins.
    virtual void titleCompleted() = 0;
    virtual void paintArea(QPainter &painter, const QRectF &area) const = 0;

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct HeaderLayout {
        QRectF title;
        QRectF subtitleIcon;
        QRectF subtitleText;
        qreal areaTop = 0;
    };
    HeaderLayout layoutHeader(qreal width) const;
    void begin();
    int dilated(qint64 ms) const;

    std::chrono::milliseconds _startDelay;
    QString _fontFamily;
    qreal _scale;
    AnimationClock _pace;
    QPointer<Clock> _stepClock;  // cancelled steps need it alive
    bool _still;                 // the desktop asks for no motion
    Header _header;
    QList<AnimationController *> _controllers;
    QList<ClockTimerId> _steps;
    AnimationController *_fadeIn = nullptr;
    AnimationController *_title = nullptr;
    bool _scheduled = false;
    bool _started = false;
};

}  // namespace quillory

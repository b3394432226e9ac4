#pragma once

#include <QString>
#include <QWidget>
#include <chrono>

#include "ui/animation_clock.h"

namespace quillory {

class AnimationController;

// Login introduction module: the logo slides out the product name, then swaps
// it for the motto. A full-width strip 50 × scale high.
class AnimatedBranding : public QWidget {
    Q_OBJECT
public:
    // The sequence runs at `pace`: its steps wait on the pace's clock.
    AnimatedBranding(QString fontFamily, std::chrono::milliseconds startDelay, qreal mottoRiseDistance, qreal scale,
                     AnimationClock pace = AnimationClock(), QWidget *parent = nullptr);
    ~AnimatedBranding() override;

    QSize sizeHint() const override;

    // 0 before the logo has faded in, 1 while it slides right, 2 while it
    // slides left, 3 while the motto rises, 4 at rest.
    int phase() const { return _phase; }

    // What the three layers show at this moment.
    struct Layers {
        bool nameShown = false;
        qreal nameReveal = 0;  // visible fraction of the name, from its left edge
        qreal logoX = 0;       // horizontal shift of the logo from the centre
        qreal logoOpacity = 0;
        bool mottoShown = false;
        qreal mottoOpacity = 0;
        qreal mottoShift = 0;  // upwards
    };
    Layers layers() const;

    // Follows a language whose script needs another family.
    void setFontFamily(const QString &family);

Q_SIGNALS:
    void phaseChanged(int phase);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setPhase(int phase);
    void after(qreal ms, void (AnimatedBranding::*step)());
    void fadeIn();
    void slideRight();
    void slideLeft();
    void rise();

    int moving(int ms) const;

    AnimationClock _pace;
    QString _fontFamily;
    std::chrono::milliseconds _startDelay;
    qreal _mottoRise;
    qreal _scale;
    int _phase = 0;
    bool _started = false;
    AnimationController *_logoFadeController;
    AnimationController *_logoSlideRightController;
    AnimationController *_logoSlideLeftController;
    AnimationController *_mottoSlideUpController;
};

}  // namespace quillory

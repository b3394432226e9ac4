#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <array>
#include <chrono>

#include "features/sign_in/ui/login/login_feature_module.h"

namespace quillory {

// Login introduction module: four sources sending particles into a flipping card.
// Starts its own chain of phases `startDelay` after its first frame and runs
// until it is removed; it has no callbacks and no results.
class AiCardGeneratorAnimation : public LoginFeatureModule {
    Q_OBJECT
public:
    AiCardGeneratorAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale,
                             AnimationClock pace = AnimationClock(), QWidget *parent = nullptr);
    ~AiCardGeneratorAnimation() override;

    QSize sizeHint() const override;

    struct Source {
        LoginIcon icon;
        QColor color;
        QPointF offset;    // from the area's centre, × scale
        qreal startDelay;  // a fraction of the sources phase
    };
    static const std::array<Source, 4> &sources();

    // Appearance (0..1) of source `index` at a value of the sources phase.
    static qreal sourceAppearance(int index, qreal sourcesPhase);
    // Whether the card shows its back at a value of the flip loop: while the
    // turn lies strictly between a quarter and three quarters.
    static bool cardShowsBack(qreal flip);
    // The card's turn about its vertical axis, seen in perspective, for a
    // card centred on the origin.
    static QTransform cardTurn(qreal flip);

    const AnimationController &sourcesController() const { return *_sources; }
    const AnimationController &particlesController() const { return *_particles; }
    const AnimationController &cardController() const { return *_card; }
    const AnimationController &glowController() const { return *_glow; }
    const AnimationController &flipController() const { return *_flip; }
    qreal sourcesValue() const;
    // The card's pop: its scale (overshoots 1) and its opacity (never above 1).
    static qreal cardScaleAt(qreal progress);
    qreal cardScale() const;
    qreal cardOpacity() const;

protected:
    QString titleText() const override;
    QString subtitleText() const override;
    QSizeF areaSize() const override;
    void titleCompleted() override;
    void paintArea(QPainter &painter, const QRectF &area) const override;

private:
    void paintSource(QPainter &painter, int index) const;
    void paintCard(QPainter &painter, QPointF centre) const;
    // The flat card with its glow, in a layer `margin` wider on every side.
    void paintFlatCard(QPainter &painter, const QRectF &card, bool back) const;

    AnimationController *_sources = nullptr;
    AnimationController *_particles = nullptr;
    AnimationController *_card = nullptr;
    AnimationController *_glow = nullptr;
    AnimationController *_flip = nullptr;
};

}  // namespace quillory

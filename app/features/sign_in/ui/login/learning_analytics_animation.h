#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <array>
#include <chrono>
#include <optional>

#include "features/sign_in/ui/login/login_feature_module.h"

namespace quillory {

// Login introduction module: waves that calm into a turning ring chart with four feature tags around it.
// Starts its own chain of phases `startDelay` after its first frame and runs
// until it is removed; it has no callbacks and no results.
class LearningAnalyticsAnimation : public LoginFeatureModule {
    Q_OBJECT
public:
    LearningAnalyticsAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale,
                               AnimationClock pace = AnimationClock(), QWidget *parent = nullptr);
    ~LearningAnalyticsAnimation() override;

    QSize sizeHint() const override;

    struct Tag {
        LoginIcon icon;
        std::optional<LoginIcon> secondIcon;
        QString (SignInTexts::*label)() const;
        QColor color;
        QPointF target;  // offset from the chart's centre, × scale
    };
    static const std::array<Tag, 4> &tags();

    // How far tag `index` has appeared (0..1) at a value of the tags phase;
    // each tag has its own part of the phase and all have fully appeared
    // when the phase ends.
    static qreal tagAppearance(int index, qreal tagsPhase);

    const AnimationController &waveController() const { return *_wave; }
    const AnimationController &morphController() const { return *_morph; }
    const AnimationController &rotateController() const { return *_rotate; }
    const AnimationController &tagsController() const { return *_tags; }
    const AnimationController &floatController() const { return *_float; }
    qreal morphValue() const;
    qreal tagsValue() const;
    // Top-left corner of tag `index` before its chip is scaled, relative to
    // the chart area.
    QPointF tagTopLeft(int index) const;

protected:
    QString titleText() const override;
    QString subtitleText() const override;
    QSizeF areaSize() const override;
    qreal horizontalOverflow() const override;
    void titleCompleted() override;
    void paintArea(QPainter &painter, const QRectF &area) const override;

private:
    QSizeF chipSize(int index) const;
    void paintTag(QPainter &painter, int index) const;

    AnimationController *_wave = nullptr;
    AnimationController *_morph = nullptr;
    AnimationController *_rotate = nullptr;
    AnimationController *_tags = nullptr;
    AnimationController *_float = nullptr;
};

}  // namespace quillory

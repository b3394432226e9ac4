#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <chrono>

#include "features/sign_in/ui/login/login_feature_module.h"
#include "features/sign_in/ui/login/single_graph.painter.h"

namespace quillory {

// Login introduction module: three subject graphs in which a ball bounces with ever lower hops.
// Starts its own chain of phases `startDelay` after its first frame and runs
// until it is removed; it has no callbacks and no results.
class SpacedRepetitionAnimation : public LoginFeatureModule {
    Q_OBJECT
public:
    SpacedRepetitionAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale,
                              AnimationClock pace = AnimationClock(), QWidget *parent = nullptr);
    ~SpacedRepetitionAnimation() override;

    QSize sizeHint() const override;

    struct Graph {
        QColor color;
        QString (SignInTexts::*label)() const;
        QList<BounceData> hops;
    };
    static const std::array<Graph, 3> &graphs();

    const AnimationController &graphController(int index) const { return *_graphs[size_t(index)]; }
    // The eased progress of graph `index` (0..2).
    qreal graphValue(int index) const;
    // Where graph `index` is drawn and where its label box sits, in the
    // module's coordinates.
    QRectF graphRect(int index) const;
    QRectF labelRect(int index) const;

protected:
    QString titleText() const override;
    QString subtitleText() const override;
    QSizeF areaSize() const override;
    void titleCompleted() override;
    void paintArea(QPainter &painter, const QRectF &area) const override;

private:
    // Graph and label boxes of row `index` within an area at the origin.
    QRectF rowGraph(int index) const;
    QRectF rowLabel(int index) const;

    std::array<AnimationController *, 3> _graphs{};
};

}  // namespace quillory

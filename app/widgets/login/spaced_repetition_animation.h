#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

namespace quillory {

// Login introduction module: three subject graphs in which a ball bounces with ever lower hops.
// Starts its own chain of phases `startDelay` after its first frame and runs
// until it is removed; it has no callbacks and no results.
class SpacedRepetitionAnimation : public QWidget {
    Q_OBJECT
public:
    SpacedRepetitionAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, QWidget *parent = nullptr);
    ~SpacedRepetitionAnimation() override;

    QSize sizeHint() const override;

private:
    std::chrono::milliseconds _startDelay;
    QString _fontFamily;
    qreal _scale;
};

}  // namespace quillory

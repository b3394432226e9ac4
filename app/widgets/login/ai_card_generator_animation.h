#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

namespace quillory {

// Login introduction module: four sources sending particles into a flipping card.
// Starts its own chain of phases `startDelay` after its first frame and runs
// until it is removed; it has no callbacks and no results.
class AiCardGeneratorAnimation : public QWidget {
    Q_OBJECT
public:
    AiCardGeneratorAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, QWidget *parent = nullptr);
    ~AiCardGeneratorAnimation() override;

    QSize sizeHint() const override;

private:
    std::chrono::milliseconds _startDelay;
    QString _fontFamily;
    qreal _scale;
};

}  // namespace quillory

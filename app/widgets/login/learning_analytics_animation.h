#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

namespace quillory {

// Login introduction module: waves that calm into a turning ring chart with four feature tags around it.
// Starts its own chain of phases `startDelay` after its first frame and runs
// until it is removed; it has no callbacks and no results.
class LearningAnalyticsAnimation : public QWidget {
    Q_OBJECT
public:
    LearningAnalyticsAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, QWidget *parent = nullptr);
    ~LearningAnalyticsAnimation() override;

    QSize sizeHint() const override;

private:
    std::chrono::milliseconds _startDelay;
    QString _fontFamily;
    qreal _scale;
};

}  // namespace quillory

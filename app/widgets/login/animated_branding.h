#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

namespace quillory {

// Login introduction module: the logo slides out the product name, then swaps
// it for the motto. A full-width strip 50 × scale high.
class AnimatedBranding : public QWidget {
    Q_OBJECT
public:
    AnimatedBranding(QString fontFamily, std::chrono::milliseconds startDelay, qreal mottoRiseDistance, qreal scale,
                     QWidget *parent = nullptr);
    ~AnimatedBranding() override;

    QSize sizeHint() const override;

private:
    QString _fontFamily;
    std::chrono::milliseconds _startDelay;
    qreal _mottoRise;
    qreal _scale;
};

}  // namespace quillory

#pragma once

#include <QWidget>
#include <functional>

namespace quillory {

class AnimationController;
class Core;

// The card that celebrates a finished AI card job. It has no control; 3.5 s
// after it opened, if it still shows, it runs `onComplete` once.
class SuccessDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompleteAfterMs = 3500;

    SuccessDialog(Core &core, std::function<void()> onComplete, QWidget *parent = nullptr);
    ~SuccessDialog() override;

    qreal scale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onComplete;
    AnimationController *_controller = nullptr;
};

}  // namespace quillory

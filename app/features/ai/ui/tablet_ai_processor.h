#pragma once

#include "features/ai/ui/ai_wizard_parts.h"

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace quillory {

class AnimationController;
class WizardButton;

// The wizard's wide layout: the step list with its summaries beside the
// current step, on one rounded card. Its choices are its own and start
// afresh with each new one.
class TabletAiProcessor : public AiWizardState {
    Q_OBJECT
public:
    TabletAiProcessor(Core &core, AiWizardSetup setup, QWidget *parent = nullptr);
    ~TabletAiProcessor() override;

    // The summary under step `i` in the list.
    QString summary(int step) const;
    // Done steps only: a jump back with the transition.
    void jumpTo(int step);
    AnimationController &transition() { return *_transition; }

protected:
    void refresh(bool stepToo) override;
    void goToStep(int step) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildChrome();
    void fillStepList();
    void placeStep();

    QWidget *_left = nullptr;
    QWidget *_right = nullptr;
    QWidget *_stepList = nullptr;
    QVBoxLayout *_stepRows = nullptr;
    QLabel *_stepOf = nullptr;
    QLabel *_percent = nullptr;
    QWidget *_bar = nullptr;
    WizardButton *_next = nullptr;
    WizardButton *_back = nullptr;
    QPointer<QWidget> _step;
    int _stepShown = -1;
    AnimationController *_transition = nullptr;
    QGraphicsOpacityEffect *_fade = nullptr;
};

}  // namespace quillory

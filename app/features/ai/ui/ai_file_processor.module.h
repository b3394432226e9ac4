#pragma once

#include <QPointer>
#include <QWidget>

#include "features/ai/ui/ai_wizard_parts.h"
#include "features/ai/ui/tablet_ai_processor.h"

class QVBoxLayout;

namespace quillory {

class WizardButton;

// The wizard's phone layout: five bars, the current step, Back and Next.
class AiPhoneWizard : public AiWizardState {
    Q_OBJECT
public:
    AiPhoneWizard(Core &core, AiWizardSetup setup, QWidget *parent = nullptr);

protected:
    void refresh(bool stepToo) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *_column = nullptr;
    QWidget *_indicator = nullptr;
    QPointer<QWidget> _step;
    int _stepShown = -1;
    WizardButton *_next = nullptr;
    WizardButton *_back = nullptr;
};

// The deck's "ai_pdf" page: the wide wizard while the window's shorter side
// is at least 600, else the phone layout. Asked again on every resize; the
// phone layout keeps its choices, each wide one starts afresh.
class AiFileProcessorModule : public QWidget {
    Q_OBJECT
public:
    AiFileProcessorModule(Core &core, AiWizardSetup setup, QWidget *parent = nullptr);

    bool isWide() const { return _wide != nullptr; }
    TabletAiProcessor *wide() const { return _wide; }
    AiPhoneWizard *phone() const { return _phone; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseLayout();

    Core &_core;
    AiWizardSetup _setup;
    QVBoxLayout *_column = nullptr;
    QPointer<AiPhoneWizard> _phone;
    QPointer<TabletAiProcessor> _wide;
    QPointer<QWidget> _watchedWindow;
};

}  // namespace quillory

/*
 * Runs a five-step wizard in a single column and swaps it for the tablet wizard when the window
 * calls for that. In the phone wizard, refresh() brings buttons, indicator and step widget in line
 * with the current choices. The module around it creates the phone wizard once and hides it while
 * a tablet wizard is in use. Its show, resize and window events all lead to chooseLayout(), which
 * acts on a change of layout only.
 */
#include "features/ai/ui/ai_file_processor.module.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/ai/ui/tablet_ai_processor.h"
#include "l10n/texts/settings_texts.h"
#include "utils/device_helper.h"

namespace quillory {

namespace {

// Five bars, the current one 32 wide, later ones dimmed.
class StepIndicator : public QWidget {
public:
    // The step is fixed for the widget's life; refresh() puts in a new indicator to show another
    // one.
    StepIndicator(const WizardLook &look, int current, QWidget *parent)
        : QWidget(parent), _look(look), _current(current) {
        setObjectName(QStringLiteral("aiStepIndicator"));
        setFixedHeight(8);
        setProperty("currentStep", current);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal gap = 6;
        // One wide bar, four small ones and four gaps make 32 + 32 + 24 = 88, so in a width of 320
        // the bars start at 116.
        const qreal whole = 32 + 4 * 8 + 4 * gap;
        qreal x = (width() - whole) / 2;
        // The first step at the reading direction's start.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < 5; ++i) {
            const qreal w = i == _current ? 32 : 8;
            p.setBrush(i > _current ? Theme::alpha(_look.accent, 0.3) : _look.accent);
            // x advances from the left in both directions; for right-to-left the bar is mirrored
            // within the width, so a 32 wide bar at 116 of 320 lands at 172.
            p.drawRoundedRect(QRectF(rtl ? width() - x - w : x, 0, w, 8), 4, 4);
            x += w + gap;
        }
    }

private:
    WizardLook _look;
    int _current;
};

}  // namespace

AiPhoneWizard::AiPhoneWizard(Core &core, AiWizardSetup setup, QWidget *parent)
    : AiWizardState(core, std::move(setup), parent) {
    setObjectName(QStringLiteral("aiPhoneWizard"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(20, 12, 20, 20);
    _column->setSpacing(16);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    const SettingsTexts &l = SettingsTexts::texts();
    _back = new WizardButton(_look, WizardButton::Kind::Outlined, l.commonBack(), {}, this);
    _back->setObjectName(QStringLiteral("aiBack"));
    connect(_back, &QAbstractButton::clicked, this, &AiWizardState::back);
    _next = new WizardButton(_look, WizardButton::Kind::Filled, l.commonNext(), {}, this);
    _next->setObjectName(QStringLiteral("aiNext"));
    connect(_next, &QAbstractButton::clicked, this, &AiWizardState::next);
    buttons->addWidget(_back);
    buttons->addWidget(_next, 1);
    _indicator = new StepIndicator(_look, 0, this);
    _column->addWidget(_indicator);
    _column->addStretch(1);  // replaced by the step
    _column->addLayout(buttons);
    // Comes last because it uses both buttons, the indicator and the placeholder at index 1; true
    // forces the first step to be built.
    refresh(true);
}

// Updates the buttons on each call but rebuilds the step only when it changed or stepToo is set,
// so a mere change of choice keeps the current step's widgets.
void AiPhoneWizard::refresh(bool stepToo) {
    const AiWizardChoices &c = choices();
    const SettingsTexts &l = SettingsTexts::texts();
    _back->setVisible(c.currentStep > 0);
    // Steps count from 0, so 4 is the last one.
    _next->setText(c.currentStep == 4 ? l.aiGenerateCards() : l.commonNext());
    _next->setAccessibleName(_next->text());
    _next->setEnabled(c.canProceed(setup().boxTheme));
    _next->update();
    if (!stepToo && _stepShown == c.currentStep) return;
    auto *indicator = new StepIndicator(_look, c.currentStep, this);
    // replaceWidget hands back the layout item and leaves the old widget alive, so the two are
    // disposed of separately.
    delete _column->replaceWidget(_indicator, indicator);  // the old item is ours
    _indicator->deleteLater();
    _indicator = indicator;
    QWidget *step = buildStep(c.currentStep, false);
    step->setParent(this);
    if (_step) {
        delete _column->replaceWidget(_step, step);
        _step->hide();
        // Deferred, so a handler still running in the old step can finish first.
        _step->deleteLater();
    } else {
        // On the first run index 1 holds the constructor's stretch; takeAt passes its ownership to
        // the caller.
        QLayoutItem *stretch = _column->takeAt(1);
        delete stretch;
        _column->insertWidget(1, step, 1);
    }
    _step = step;
    _stepShown = c.currentStep;
    step->show();
}

void AiPhoneWizard::paintEvent(QPaintEvent *) {
    // The host's background shows through; nothing of its own.
}

AiFileProcessorModule::AiFileProcessorModule(Core &core, AiWizardSetup setup, QWidget *parent)
    : QWidget(parent), _core(core), _setup(std::move(setup)) {
    setObjectName(QStringLiteral("aiFileProcessorModule"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // The setup is kept as well, since chooseLayout() needs it for later tablet wizards.
    _phone = new AiPhoneWizard(core, _setup, this);
    _column->addWidget(_phone);
}

// A non-null _wide means the tablet layout is showing, so repeated calls with an unchanged answer
// do nothing. The phone wizard is merely hidden and comes back as it was left.
void AiFileProcessorModule::chooseLayout() {
    const bool wide = DeviceHelper::isTablet(this);
    if (wide && !_wide) {
        // A fresh wide wizard each time it replaces the phone layout.
        _wide = new TabletAiProcessor(_core, _setup, this);
        _column->addWidget(_wide);
        _phone->hide();
        _wide->show();
    } else if (!wide && _wide) {
        _wide->hide();
        _wide->deleteLater();
        // Cleared at once, although the deletion is deferred, so the next switch builds a new
        // wizard.
        _wide = nullptr;
        _phone->show();
    }
}

void AiFileProcessorModule::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

void AiFileProcessorModule::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The window's size decides, so its changes are followed too.
    if (QWidget *win = window(); win && win != _watchedWindow) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = win;
        win->installEventFilter(this);
    }
    chooseLayout();
}

bool AiFileProcessorModule::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize) chooseLayout();
    // The resize is only observed; passing it to the base lets the window handle it as usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory

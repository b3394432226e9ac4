/*
 * Lays the wizard out as a step list beside the current step's page, with the card behind them
 * painted here. buildChrome() makes the lasting parts once; refresh() then brings them in line
 * with choices(), rebuilds the list rows, and swaps the page when the step changed or it is told
 * to. A page change runs through goToStep(), which rewinds the transition whose value placeStep()
 * turns into the page's position and opacity. Step numbers 0 to 4 are the shared key for titles,
 * icons, summaries and row states.
 */
#include "features/ai/ui/tablet_ai_processor.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/ai/wizard_rules/wizard_rules.h"
#include "l10n/texts/cards_texts.h"
#include "l10n/texts/settings_texts.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

constexpr int kCardMargin = 24;
constexpr int kTransitionMs = 400;

const SettingsTexts &tabletTexts() {
    return SettingsTexts::texts();
}

// The step order here has to match stepIcon() and summary(); step 4 is served by the default
// branch.
QString stepTitle(int step) {
    const SettingsTexts &l = tabletTexts();
    switch (step) {
        case 0:
            return l.aiSelectContentType();
        case 1:
            return CardsTexts::texts().stepUploadContent();
        case 2:
            return l.aiSelectLanguage();
        case 3:
            return l.aiNumberOfCards();
        default:
            return l.aiSelectFocusArea();
    }
}

QString stepIcon(int step) {
    static const char *icons[] = {":/images/deck/grid.svg", ":/images/ai/upload.svg", ":/images/menu/book.svg",
                                  ":/images/deck/cards.svg", ":/images/ai/sparkle.svg"};
    // Clamped so that a number outside 0 to 4 cannot read past the array: 7 gives the sparkle.
    return QString::fromLatin1(icons[std::clamp(step, 0, 4)]);
}

// One row of the step list: its circle, title, summary and icon.
class StepRow : public QAbstractButton {
public:
    enum class State { Done, Current, Pending };
    // Title, summary and state are fixed for the row's life; fillStepList() makes new rows instead
    // of updating old ones. The two dynamic properties let the state and summary be read through a
    // plain QWidget.
    StepRow(const WizardLook &look, int step, State state, QString summary, QWidget *parent)
        : QAbstractButton(parent), _look(look), _step(step), _state(state), _summary(std::move(summary)) {
        setObjectName(QStringLiteral("aiStepItem-%1").arg(step));
        setText(stepTitle(step));
        setAccessibleName(text());
        setFixedHeight(68);
        setCursor(state == State::Done ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setProperty("stepState", int(state));
        setProperty("summary", _summary);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool current = _state == State::Current;
        const bool lit = _state != State::Pending;
        if (current) {
            QLinearGradient fill(area.topLeft(), area.topRight());
            fill.setColorAt(0, Theme::alpha(_look.accent, 0.25));
            fill.setColorAt(1, Theme::alpha(_look.accentEnd, 0.12));
            p.setBrush(fill);
            p.setPen(QPen(_look.accent, 1.5));
        } else {
            p.setBrush(_look.tile);
            p.setPen(QPen(_look.tileBorder, 1));
        }
        p.drawRoundedRect(area, 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal circle = 40;
        // The x positions are mirrored by hand, so each has a right-to-left twin. In a row 300
        // wide the area spans 1 to 299 and the disc 13 to 53, or 247 to 287 when mirrored.
        const qreal start = rtl ? area.right() - 12 - circle : area.left() + 12;
        const QRectF disc(start, area.center().y() - circle / 2, circle, circle);
        const QColor onFill = Theme::paperOrDark(false).sheetInk;
        if (lit) {
            QLinearGradient fill(disc.topLeft(), disc.bottomRight());
            fill.setColorAt(0, _look.accent);
            fill.setColorAt(1, _look.accentEnd);
            p.setBrush(fill);
        } else {
            p.setBrush(Theme::alpha(_look.ink, 0.1));
        }
        p.setPen(Qt::NoPen);
        p.drawEllipse(disc);
        if (_state == State::Done) {
            MenuIcons::draw(p, QStringLiteral(":/images/deck/check.svg"), disc.center(), 20, onFill);
        } else {
            p.setPen(lit ? onFill : Theme::alpha(_look.ink, 0.5));
            p.setFont(_look.font(15, QFont::Bold));
            p.drawText(disc, Qt::AlignCenter, QString::number(_step + 1));
        }
        const qreal iconSize = 20;
        // The text takes what the disc and icon leave. For the same 300 px row that is 65 to 255,
        // or 45 to 235 right to left: 190 px either way.
        const qreal textStart = rtl ? area.left() + 16 + iconSize + 8 : disc.right() + 12;
        const qreal textEnd = rtl ? disc.left() - 12 : area.right() - 16 - iconSize - 8;
        const QRectF text(textStart, area.top() + 10, textEnd - textStart, area.height() - 20);
        const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
        QFont titleFont = _look.font(14, current ? QFont::DemiBold : QFont::Medium);
        p.setFont(titleFont);
        p.setPen(lit ? _look.ink : Theme::alpha(_look.ink, 0.5));
        const QFontMetricsF titleMetrics(titleFont);
        const QString title = titleMetrics.elidedText(this->text(), Qt::ElideRight, text.width());
        // Without a summary the title is centred in the row; with one, the title sits at the foot
        // of the upper half and the summary at the head of the lower, so the two lines meet around
        // the middle.
        if (_summary.isEmpty()) {
            p.drawText(text, side | Qt::AlignVCenter, title);
        } else {
            p.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2), side | Qt::AlignBottom, title);
            QFont small = _look.font(12);
            p.setFont(small);
            p.setPen(Theme::alpha(_look.ink, 0.6));
            const QString summary = QFontMetricsF(small).elidedText(_summary, Qt::ElideRight, text.width());
            p.drawText(QRectF(text.left(), text.center().y() + 2, text.width(), text.height() / 2), side | Qt::AlignTop,
                       summary);
        }
        const qreal iconX = rtl ? area.left() + 16 + iconSize / 2 : area.right() - 16 - iconSize / 2;
        MenuIcons::draw(p, stepIcon(_step), QPointF(iconX, area.center().y()), iconSize,
                        current ? _look.accent : Theme::alpha(_look.ink, 0.35));
    }

private:
    WizardLook _look;
    int _step;
    State _state;
    QString _summary;
};

// The bar under the header, filled from its left edge in both directions.
class ProgressBar : public QWidget {
public:
    ProgressBar(const WizardLook &look, QWidget *parent) : QWidget(parent), _look(look) {
        setObjectName(QStringLiteral("aiProgressBar"));
        setFixedHeight(6);
    }
    void setFraction(qreal fraction) {
        _fraction = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(_look.ink, 0.12));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        const QRectF filled(0, 0, width() * _fraction, height());
        // The gradient spans the filled part, not the whole track, so the end colour is reached at
        // the tip at any fraction.
        QLinearGradient fill(filled.topLeft(), filled.topRight());
        fill.setColorAt(0, _look.accent);
        fill.setColorAt(1, _look.accentEnd);
        p.setBrush(fill);
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    WizardLook _look;
    qreal _fraction = 0;
};

}  // namespace

// The order matters: refresh() reads the transition and writes to the labels and buttons, so both
// have to exist before it runs and builds the first page.
TabletAiProcessor::TabletAiProcessor(Core &core, AiWizardSetup setup, QWidget *parent)
    : AiWizardState(core, std::move(setup), parent) {
    setObjectName(QStringLiteral("tabletAiProcessor"));
    _transition = new AnimationController(kTransitionMs, core.animationClock(), this);
    connect(_transition, &AnimationController::valueChanged, this, [this] { placeStep(); });
    buildChrome();
    refresh(true);
}

TabletAiProcessor::~TabletAiProcessor() = default;

void TabletAiProcessor::buildChrome() {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kCardMargin, 0, kCardMargin, kCardMargin);
    row->setSpacing(0);
    _left = new QWidget(this);
    _left->setObjectName(QStringLiteral("aiStepPanel"));
    auto *left = new QVBoxLayout(_left);
    left->setContentsMargins(20, 24, 20, 20);
    left->setSpacing(12);

    // The header: a sparkle on an accent tile, the title and the deck.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *spark = new QLabel(_left);
    spark->setFixedSize(44, 44);
    spark->setAlignment(Qt::AlignCenter);
    spark->setPixmap(
        MenuIcons::tinted(QStringLiteral(":/images/ai/sparkle.svg"), 24, _look.accent, devicePixelRatioF()));
    header->addWidget(spark);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(wizardLabel(tabletTexts().aiGenerateCards(), _look, 18, QFont::Bold, _left));
    auto *deck = new ElidedLabel(_left);
    deck->setObjectName(QStringLiteral("aiDeckTitle"));
    deck->setFont(_look.font(13));
    QPalette pal = deck->palette();
    pal.setColor(QPalette::WindowText, _look.inkMuted);
    deck->setPalette(pal);
    deck->setFullText(setup().boxTitle);
    // At the reading direction's start whatever the title's script.
    deck->setAlignment((_look.rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    titles->addWidget(deck);
    header->addLayout(titles, 1);
    left->addLayout(header);

    auto *progress = new QHBoxLayout;
    _stepOf = wizardLabel(QString(), _look, 12, QFont::Medium, _left, _look.inkMuted);
    _stepOf->setObjectName(QStringLiteral("aiStepOf"));
    _percent = wizardLabel(QString(), _look, 12, QFont::DemiBold, _left, _look.accent);
    _percent->setObjectName(QStringLiteral("aiPercent"));
    _percent->setWordWrap(false);
    progress->addWidget(_stepOf, 1);
    progress->addWidget(_percent);
    left->addLayout(progress);
    auto *bar = new ProgressBar(_look, _left);
    // Kept as a plain QWidget because ProgressBar is local to this source; refresh() casts it
    // back, which holds as long as nothing else is stored here.
    _bar = bar;
    left->addWidget(bar);
    left->addSpacing(8);

    auto *scroll = new QScrollArea(_left);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _stepList = new QWidget;
    _stepList->setAutoFillBackground(false);
    _stepRows = new QVBoxLayout(_stepList);
    _stepRows->setContentsMargins(0, 0, 0, 0);
    _stepRows->setSpacing(8);
    scroll->setWidget(_stepList);
    // The card shows through the list.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches the widget's background fill on, so it has to be switched
    // off again after that call.
    _stepList->setAutoFillBackground(false);
    left->addWidget(scroll, 1);

    auto *line = new QFrame(_left);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::WindowText, _look.tileBorder);
    line->setPalette(linePal);
    left->addWidget(line);
    _next = new WizardButton(_look, WizardButton::Kind::Filled, tabletTexts().commonNext(),
                             QStringLiteral(":/images/deck/chevron_right.svg"), _left);
    _next->setObjectName(QStringLiteral("aiNext"));
    connect(_next, &QAbstractButton::clicked, this, &AiWizardState::next);
    left->addWidget(_next);
    _back = new WizardButton(_look, WizardButton::Kind::Text, tabletTexts().commonBack(),
                             QStringLiteral(":/images/deck/back.svg"), _left);
    _back->setObjectName(QStringLiteral("aiBack"));
    connect(_back, &QAbstractButton::clicked, this, &AiWizardState::back);
    left->addWidget(_back);
    row->addWidget(_left);

    // This panel gets no layout: placeStep() sets the page's geometry by hand, and a layout would
    // undo the slide.
    _right = new QWidget(this);
    _right->setObjectName(QStringLiteral("aiStepContent"));
    row->addWidget(_right, 1);
}

QString TabletAiProcessor::summary(int step) const {
    const SettingsTexts &l = tabletTexts();
    const AiWizardChoices &c = choices();
    switch (step) {
        case 0:
            return c.contentType.isEmpty() ? QString() : contentTypeLabel(l, c.contentType);
        case 1:
            return AiWizardSummaries::upload(l, c);
        case 2:
            return AiWizardSummaries::language(c.cardLanguage);
        case 3:
            return AiWizardSummaries::cardCount(l, c.cardCount);
        case 4:
            return AiWizardSummaries::focus(l, setup().boxTheme, c);
        default:
            return {};
    }
}

void TabletAiProcessor::fillStepList() {
    // takeAt() hands over the layout item but not its widget, so both are freed here.
    // deleteLater() keeps a row alive while its own click may still be on the stack, and the
    // trailing stretch has no widget to free.
    while (QLayoutItem *item = _stepRows->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    const int s = choices().currentStep;
    for (int i = 0; i < 5; ++i) {
        // At step 2, rows 0 and 1 are Done, 2 is Current, 3 and 4 are Pending.
        const auto state = i < s ? StepRow::State::Done : i == s ? StepRow::State::Current : StepRow::State::Pending;
        auto *row = new StepRow(_look, i, state, summary(i), _stepList);
        // Every row is connected, whatever its state; jumpTo() turns away the current and pending
        // ones.
        connect(row, &QAbstractButton::clicked, this, [this, i] { jumpTo(i); });
        _stepRows->addWidget(row);
    }
    _stepRows->addStretch(1);
}

void TabletAiProcessor::jumpTo(int step) {
    if (step < choices().currentStep) goToStep(step);
}

void TabletAiProcessor::goToStep(int step) {
    // Rewinding comes first so that the new page starts shifted and transparent rather than
    // flashing at its final place. After the base class has handled the step, the value runs to 1,
    // or jumps there under reduced motion.
    _transition->setValue(0);
    AiWizardState::goToStep(step);
    if (MotionPrefs::reduceMotion())
        _transition->setValue(1);
    else
        _transition->animateTo(1, kTransitionMs, Curves::easeOutCubic());
}

void TabletAiProcessor::refresh(bool stepToo) {
    const AiWizardChoices &c = choices();
    // One-based for display: step 2 reads as 3 of 5 and 60%, and fills 0.6 of the bar.
    const int n = c.currentStep + 1;
    _stepOf->setText(tabletTexts().aiStep(n, 5));
    _percent->setText(QString::number(AiWizardSummaries::progressPercent(c.currentStep)) + QLatin1Char('%'));
    static_cast<ProgressBar *>(_bar)->setFraction(n / 5.0);
    fillStepList();
    const bool last = c.currentStep == 4;
    _next->setText(last ? tabletTexts().aiGenerateCards() : tabletTexts().commonNext());
    _next->setIconResource(last ? QStringLiteral(":/images/ai/sparkle.svg")
                                : QStringLiteral(":/images/deck/chevron_right.svg"));
    _next->setAccessibleName(_next->text());
    _next->setEnabled(c.canProceed(setup().boxTheme));
    _back->setVisible(c.currentStep > 0);
    _next->update();
    // Choices changed within the same step stop here, which keeps the page's widgets and what they
    // hold, such as focus or a cursor position.
    if (!stepToo && _stepShown == c.currentStep) return;
    if (_step) {
        // deleteLater() waits for the event loop, so the old page is hidden at once to keep it
        // from showing beside the new one.
        _step->hide();
        _step->deleteLater();
    }
    _step = buildStep(c.currentStep, true);
    _step->setParent(_right);
    _stepShown = c.currentStep;
    // A widget owns its graphics effect and deletes it with itself, so every page gets a new one
    // and _fade is replaced together with _step.
    _fade = new QGraphicsOpacityEffect(_step);
    _step->setGraphicsEffect(_fade);
    // True when the transition rests at 0 with no run under way, which would leave the page
    // transparent.
    if (_transition->status() == AnimationController::Status::Dismissed && _transition->value() == 0 &&
        !_transition->isAnimating()) {
        // The first step fades in as the wizard opens.
        if (MotionPrefs::reduceMotion())
            _transition->setValue(1);
        else
            _transition->animateTo(1, kTransitionMs, Curves::easeOutCubic());
    }
    // Placed before it is shown, so that it does not appear at a default position; a child added
    // to a visible parent also needs its own show().
    placeStep();
    _step->show();
}

void TabletAiProcessor::placeStep() {
    // Resizes and value changes can arrive before the first page is built.
    if (!_step) return;
    const qreal t = _transition->value();
    // With 800 px between the 32 px insets, t = 0 puts the page 40 px to the right at opacity 0,
    // and t = 1 puts it in place at opacity 1.
    const QRect inner = _right->rect().adjusted(32, 32, -32, -32);
    // Slides in from 5 % of its width to the right, also right to left.
    const int offset = int(std::lround(inner.width() * 0.05 * (1 - Curves::easeOutCubic().valueForProgress(t))));
    _step->setGeometry(inner.translated(offset, 0));
    if (_fade) _fade->setOpacity(Curves::easeOutCubic().valueForProgress(t));
}

void TabletAiProcessor::resizeEvent(QResizeEvent *event) {
    AiWizardState::resizeEvent(event);
    // The step panel is 28 % of the window's width.
    const QWidget *win = window();
    // Follows the window, not this widget, which may be narrower: a 1200 px window gives 336 px.
    _left->setFixedWidth(int(std::lround((win ? win->width() : width()) * 0.28)));
    placeStep();
}

void TabletAiProcessor::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kCardMargin, 0, -kCardMargin, -kCardMargin);
    p.setPen(QPen(_look.tileBorder, 1));
    p.setBrush(_look.panel);
    p.drawRoundedRect(card, 24, 24);
    // The thin line between the two panels.
    const QRect left = _left->geometry();
    // The inner edge of the step panel, which lies on the right in a right-to-left layout.
    // QRect::right() is left + width - 1, so a panel at 24 with width 336 needs the + 1 to reach
    // 360.
    const qreal x = layoutDirection() == Qt::RightToLeft ? left.left() : left.right() + 1;
    p.setPen(QPen(_look.tileBorder, 1));
    p.drawLine(QPointF(x, card.top() + 16), QPointF(x, card.bottom() - 16));
}

}  // namespace quillory

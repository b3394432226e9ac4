/*
 * Builds and drives the waiting page that covers the window while cards are being generated. The
 * constructor picks texts and colours from the theme, stacks the labels between two custom-painted
 * widgets, and starts four animation controllers whose values those widgets read straight from the
 * dialog when they paint. Three flows then run side by side: controller ticks repaint the emblem
 * and bar, a timer that renews itself turns the messages, and progress changes update the parts
 * lines. Each resize recomputes the compact flag, fonts and widths. Key presses are swallowed, so
 * nothing here closes the page.
 */
#include "features/ai/ui/generating_cards_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

#include "core/core.h"
#include "l10n/app_localizations.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"

namespace quillory {

namespace {

const QColor kCream(0xF5, 0xEB, 0xDC);
const QColor kBrown(0x5D, 0x40, 0x37);
const QColor kNavy(0x0F, 0x17, 0x2A);
const QColor kCyan(0x22, 0xD3, 0xEE);
const QColor kBlue(0x3B, 0x82, 0xF6);

QString fontFamily(bool papercraft) {
    return papercraft ? QStringLiteral("LucidaGrande") : QString();
}

}  // namespace

// The orb with its two halos and three orbiting dots, drawn from the four
// animations' values.
class GeneratingCardsDialog::Emblem : public QWidget {
public:
    explicit Emblem(GeneratingCardsDialog *dialog) : QWidget(dialog), _dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool compact = _dialog->_compact;
        const QPointF c = rect().center();
        // With the value going from 0 to 1, pulse spans 0.95 to 1.15. The halos grow with it while
        // their alpha falls through the (2 - pulse) factor: cyan goes from 0.105 to 0.085.
        const qreal pulse = 0.95 + 0.2 * _dialog->_pulse->value();
        // Moves the orb between 10 above and 10 below the centre. The halos and the dots are
        // placed from c, so they do not bob along with it.
        const qreal floatY = -10 + 20 * _dialog->_float->value();
        const qreal angle = 6.28318 * _dialog->_rotation->value();
        const qreal halo = compact ? 100 : 130;
        p.setPen(Qt::NoPen);
        QColor cyan = kCyan;
        cyan.setAlphaF(std::clamp((2 - pulse) * 0.1, 0.0, 1.0));
        p.setBrush(cyan);
        // The widest thing drawn here: at full pulse in the large size the radius is 65 * 1.15 *
        // 1.2 = 89.7, about 180 across. Qt clips painting to the widget, so the size set in
        // applySizes must leave room for it.
        p.drawEllipse(c, halo / 2 * pulse * 1.2, halo / 2 * pulse * 1.2);
        QColor blue = kBlue;
        blue.setAlphaF(std::clamp((2 - pulse) * 0.08, 0.0, 1.0));
        p.setBrush(blue);
        // The factors 1.4 * 0.75 come to 1.05, so the blue halo stays inside the cyan one, whose
        // factor is 1.2, and the overlap looks denser towards the middle.
        p.drawEllipse(c, halo / 2 * pulse * 1.4 * 0.75, halo / 2 * pulse * 1.4 * 0.75);

        const qreal orb = compact ? 80 : 100;
        const QRectF orbRect(c.x() - orb / 2, c.y() - orb / 2 + floatY, orb, orb);
        QLinearGradient g(orbRect.topLeft(), orbRect.bottomRight());
        if (_dialog->_papercraft) {
            g.setColorAt(0, QColor(0xA1, 0x88, 0x7F));
            g.setColorAt(1, QColor(0x6D, 0x4C, 0x41));
        } else {
            g.setColorAt(0, QColor(0x60, 0xA5, 0xFA));
            g.setColorAt(1, QColor(0x1D, 0x4E, 0xD8));
        }
        p.setBrush(g);
        p.drawEllipse(orbRect);
        drawIcon(p, orbRect.center(), compact ? 45 : 60);

        // 5 more than the orb's own radius (40 compact, 50 large), so the dots ride just outside
        // its edge when it is at mid-height.
        const qreal radius = compact ? 45 : 55;
        p.setBrush(Qt::white);
        for (int k = 0; k < 3; ++k) {
            // 2.0943951 is a third of a turn, which keeps the three dots evenly spaced while angle
            // carries them round together.
            const qreal a = angle + k * 2.0943951;
            p.drawEllipse(c + QPointF(std::cos(a) * radius, std::sin(a) * radius), 4, 4);
        }
    }

private:
    // Sparkles in the paper look, a head with a gear otherwise; white.
    void drawIcon(QPainter &p, QPointF at, qreal size) {
        // The painter arrives with no pen, and the dots drawn afterwards rely on that. Without
        // this save and the matching restore they would get a thick white outline.
        p.save();
        p.setPen(QPen(Qt::white, size / 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (_dialog->_papercraft) {
            // Each curve uses the centre o as its control point, which pulls the sides inwards and
            // gives a four-pointed sparkle instead of a disc.
            auto star = [&](QPointF o, qreal r) {
                QPainterPath s;
                s.moveTo(o + QPointF(0, -r));
                s.quadTo(o, o + QPointF(r, 0));
                s.quadTo(o, o + QPointF(0, r));
                s.quadTo(o, o + QPointF(-r, 0));
                s.quadTo(o, o + QPointF(0, -r));
                p.fillPath(s, Qt::white);
            };
            star(at + QPointF(-size * 0.1, size * 0.08), size * 0.34);
            star(at + QPointF(size * 0.28, -size * 0.26), size * 0.16);
            star(at + QPointF(size * 0.3, size * 0.3), size * 0.1);
        } else {
            const qreal r = size / 2;
            QPainterPath head;
            head.moveTo(at + QPointF(-r * 0.2, r * 0.9));
            head.lineTo(at + QPointF(-r * 0.2, r * 0.45));
            head.cubicTo(at + QPointF(-r * 0.95, r * 0.2), at + QPointF(-r * 0.85, -r * 0.9),
                         at + QPointF(r * 0.05, -r * 0.85));
            head.cubicTo(at + QPointF(r * 0.7, -r * 0.8), at + QPointF(r * 0.75, -r * 0.2), at + QPointF(r * 0.7, 0));
            head.lineTo(at + QPointF(r * 0.9, r * 0.3));
            head.lineTo(at + QPointF(r * 0.65, r * 0.35));
            head.lineTo(at + QPointF(r * 0.6, r * 0.9));
            p.drawPath(head);
            const QPointF gear = at + QPointF(-r * 0.05, -r * 0.2);
            p.drawEllipse(gear, r * 0.22, r * 0.22);
            // Six teeth 60 degrees apart. For a size of 60, r is 30, so the ring's radius is 6.6
            // and the teeth run from 9 to 12.6 out from its centre.
            for (int k = 0; k < 6; ++k) {
                const qreal a = k * M_PI / 3;
                p.drawLine(gear + QPointF(std::cos(a), std::sin(a)) * r * 0.3,
                           gear + QPointF(std::cos(a), std::sin(a)) * r * 0.42);
            }
        }
        p.restore();
    }

    // The dialog is this widget's parent and deletes it, so the plain pointer stays valid for the
    // widget's lifetime.
    GeneratingCardsDialog *_dialog;
};

// A faint track and a glowing bar that fills it once a second.
class GeneratingCardsDialog::ActivityBar : public QWidget {
public:
    // 12 high leaves room for the glow: the bar covers y 4 to 8 and its glow reaches 3 further
    // each way, from 1 to 11.
    explicit ActivityBar(GeneratingCardsDialog *dialog) : QWidget(dialog), _dialog(dialog) { setFixedHeight(12); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(0, 4, width(), 4);
        QColor faint = _dialog->_papercraft ? kBrown : QColor(Qt::white);
        faint.setAlphaF(0.15);
        p.setBrush(faint);
        p.drawRoundedRect(track, 2, 2);
        const qreal fill = width() * _dialog->_sparkle->value();
        if (fill <= 0) return;
        QRectF bar(0, 4, fill, 4);
        // Right to left, the bar grows from the right edge. With a width of 200 and a value of 0.6
        // it covers 80 to 200 instead of 0 to 120.
        if (layoutDirection() == Qt::RightToLeft) bar.moveRight(width());
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, kCyan);
        g.setColorAt(1, kBlue);
        QColor glow = kCyan;
        glow.setAlphaF(0.25);
        p.setBrush(glow);
        p.drawRoundedRect(bar.adjusted(-2, -3, 2, 3), 5, 5);
        p.setBrush(g);
        p.drawRoundedRect(bar, 2, 2);
    }

private:
    GeneratingCardsDialog *_dialog;
};

// progress may be null; the parts line and its hint then stay hidden and the rest works as usual.
GeneratingCardsDialog::GeneratingCardsDialog(Core &core, AiJobProgressNotifier *progress, QWidget *parent)
    : QWidget(parent), _core(core), _progress(progress) {
    setObjectName(QStringLiteral("generatingCardsDialog"));
    setFocusPolicy(Qt::StrongFocus);
    _papercraft = core.themeProvider().themeName() == QLatin1String("papercraft");
    // Child widgets inherit the direction, and that is how ActivityBar learns which end to fill
    // from.
    setLayoutDirection(core.localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const AppLocalizations &l = *AppLocalizations::current();
    _messages = messages(l, _papercraft);

    const AnimationClock &pace = core.animationClock();
    _rotation = new AnimationController(3000, pace, this);
    _pulse = new AnimationController(1500, pace, this);
    _float = new AnimationController(2000, pace, this);
    _sparkle = new AnimationController(1000, pace, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    _emblem = new Emblem(this);
    column->addWidget(_emblem, 0, Qt::AlignHCenter);
    const QColor ink = _papercraft ? kBrown : QColor(Qt::white);
    const QString family = fontFamily(_papercraft);
    auto label = [&](const QString &name, const QString &text) {
        auto *line = new QLabel(text, this);
        line->setObjectName(name);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
        QPalette pal = line->palette();
        pal.setColor(QPalette::WindowText, ink);
        line->setPalette(pal);
        // The paper look has a face of its own; the others keep the app's.
        if (!family.isEmpty()) {
            QFont f = line->font();
            f.setFamilies({family});
            line->setFont(f);
        }
        return line;
    };
    _title = label(QStringLiteral("generatingTitle"),
                   _papercraft ? l.aiCraftingFlashcards() : l.aiCreatingFlashcardsTitle());
    _message = label(QStringLiteral("generatingMessage"), _messages.value(0));
    _footer = label(QStringLiteral("generatingFooter"), _papercraft ? l.aiFoldingMagic() : l.aiPleaseWait());
    _parts = label(QStringLiteral("generatingParts"), {});
    _hint = label(QStringLiteral("generatingPartsHint"), l.aiBigFileHint());
    QColor faint = ink;
    faint.setAlphaF(0.5);
    QPalette footerPalette = _footer->palette();
    footerPalette.setColor(QPalette::WindowText, faint);
    _footer->setPalette(footerPalette);
    _hint->setPalette(footerPalette);
    _bar = new ActivityBar(this);
    column->addSpacing(24);
    column->addWidget(_title);
    column->addSpacing(12);
    column->addWidget(_message);
    column->addSpacing(24);
    column->addWidget(_bar, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(_footer);
    column->addSpacing(16);
    column->addWidget(_parts);
    column->addSpacing(4);
    column->addWidget(_hint);
    column->addStretch(1);

    for (AnimationController *a : {_rotation, _pulse, _float, _sparkle})
        connect(a, &AnimationController::valueChanged, this, [this] {
            // update() only requests a repaint, and Qt merges such requests, so four controllers
            // ticking together do not cause four paints.
            _emblem->update();
            _bar->update();
        });
    // Reduced motion keeps the emblem still; the messages still turn.
    if (!MotionPrefs::reduceMotion()) {
        _rotation->repeat();
        _pulse->repeat(true);
        _float->repeat(true);
        _sparkle->repeat();
    } else {
        // Resting values chosen through the paint formulas: 0.25 gives a pulse of exactly 1, 0.5
        // puts the orb at mid-height, and 0.6 leaves the bar partly filled instead of empty.
        _pulse->setValue(0.25);
        _float->setValue(0.5);
        _sparkle->setValue(0.6);
    }
    if (_progress) connect(_progress, &AiJobProgressNotifier::changed, this, &GeneratingCardsDialog::showParts);
    // Called once by hand because the job may already have progress, and the signal reports later
    // changes only. It also hides the two lines when there is nothing to show.
    showParts();
    // Needs every label, the emblem and the bar to exist, so it has to come after the layout is
    // built.
    applySizes();
    scheduleTurn();
}

GeneratingCardsDialog::~GeneratingCardsDialog() = default;

// Both lists must keep five entries, since scheduleTurn wraps its index at 5.
QStringList GeneratingCardsDialog::messages(const SettingsTexts &l, bool papercraft) {
    if (papercraft)
        return {l.aiReadingPaper(), l.aiCuttingConcepts(), l.aiFoldingFlashcards(), l.aiStitchingLearning(),
                l.aiOrigamiComplete()};
    return {l.aiAnalyzingContent(), l.aiUnderstandingConcepts(), l.aiCreatingFlashcards(), l.aiOptimizingLearning(),
            l.aiAlmostReady()};
}

// Shows the part being worked on, not the number finished: 2 done of 5 reads as part 3. The min
// keeps it at 5 of 5 once all are done. A job with a single part, or none counted yet, gets no
// line.
std::optional<QString> GeneratingCardsDialog::partsLine(const SettingsTexts &l,
                                                        const std::optional<AiJobProgress> &progress) {
    if (!progress || progress->partsTotal <= 1) return std::nullopt;
    return l.aiPartsProgress(std::min(progress->partsDone + 1, progress->partsTotal), progress->partsTotal);
}

QString GeneratingCardsDialog::message() const {
    return _message->text();
}

QString GeneratingCardsDialog::title() const {
    return _title->text();
}

QString GeneratingCardsDialog::partsText() const {
    // isVisibleTo asks whether the label itself is hidden, so this also answers correctly before
    // the dialog is on screen.
    return _parts->isVisibleTo(this) ? _parts->text() : QString();
}

bool GeneratingCardsDialog::isAnimating() const {
    // The rotation can speak for all four controllers, as the constructor starts them together or,
    // under reduced motion, not at all.
    return _rotation->isAnimating();
}

void GeneratingCardsDialog::scheduleTurn() {
    // Each call arms a single turn, and the callback arms the next. A second call from elsewhere
    // would start a parallel chain and make the messages turn too often.
    _core.animationClock().after(kMessageEveryMs, this, [this] {
        _messageIndex = (_messageIndex + 1) % 5;
        _message->setText(_messages.value(_messageIndex));
        scheduleTurn();
    });
}

void GeneratingCardsDialog::showParts() {
    const auto line = partsLine(*AppLocalizations::current(), _progress ? _progress->value() : std::nullopt);
    _parts->setText(line.value_or(QString()));
    _parts->setVisible(line.has_value());
    _hint->setVisible(line.has_value());
}

void GeneratingCardsDialog::applySizes() {
    // It stands for the whole screen: the overlay keeps a margin round it,
    // which its backdrop paints in the same colour.
    _compact = height() + 80 < 600;
    // The halos reach past the emblem's square.
    _emblem->setFixedSize(emblemSide() + 40, emblemSide() + 40);
    // Each font starts from the label's current one, so the family set in the constructor survives
    // every resize.
    QFont t = _title->font();
    t.setPointSize(titlePointSize());
    t.setBold(true);
    t.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    _title->setFont(t);
    QFont m = _message->font();
    m.setPointSize(_compact ? 14 : 16);
    _message->setFont(m);
    // Narrows the message to 80% of the full screen width. At a width of 920 the screen counts as
    // 1000, the text gets 800, and each side 60. Below 320 the result would be negative, hence the
    // max.
    const int side = std::max(0, (width() - int((width() + 80) * 0.8)) / 2);
    _message->setContentsMargins(side, 0, side, 0);
    QFont f = _footer->font();
    // Arabic script has no italics.
    f.setItalic(!_core.localeProvider().isRTL());
    f.setPointSize(_compact ? 11 : 12);
    _footer->setFont(f);
    QFont h = _hint->font();
    h.setPointSize(_compact ? 10 : 11);
    _hint->setFont(h);
    _bar->setFixedWidth(trackWidth(width() + 80));
}

QColor GeneratingCardsDialog::pageColour() const {
    return _papercraft ? kCream : kNavy;
}

void GeneratingCardsDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), pageColour());
}

void GeneratingCardsDialog::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applySizes();
}

// Accepting every key stops it from travelling on to the parent widget. The strong focus policy
// set in the constructor lets the dialog take focus and so receive keys.
void GeneratingCardsDialog::keyPressEvent(QKeyEvent *event) {
    // The back key does not close it: the job does.
    event->accept();
}

}  // namespace quillory

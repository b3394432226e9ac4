/*
 * Draws a goal tick and a streak chip as two child widgets, each with its own pop-in animation.
 * setBadge() is the entry point: it compares the new values with the stored ones, starts the pops,
 * sets visibility and the accessible name, then lays the parts out. While a controller runs, its
 * value goes through the ease-out-back curve into the part's scale, which triggers a repaint.
 * sizeHint() and _relayout() share the same widths and gaps, and the chip's painter repeats its
 * inner offsets, so a change to one number has to be made in all three places.
 */
#include "features/focus/ui/focus_goal_badge.h"

#include <QEvent>
#include <QPainter>
#include <functional>

#include "features/focus/ui/focus_sheet.h"
#include "l10n/texts/focus_texts.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"

namespace quillory {

namespace {

const QColor kGreen(0x22, 0xC5, 0x5E);
constexpr int kTick = 18;
constexpr int kChipH = 18;

QFont chipFont(const QString &family) {
    return quillory::font(11, QFont::Bold, family);
}

// A part that draws itself scaled by its pop-in value around its centre.
class PopPart : public QWidget {
public:
    PopPart(std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent)
        : QWidget(parent), _paint(std::move(paint)) {
        // Mouse events fall through to the badge beneath, so the parts don't intercept hover or
        // clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setScale(qreal scale) {
        _scale = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // At the start of a pop the curve gives 0, so nothing is drawn.
        if (_scale <= 0.001) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // Moves the origin to the centre, scales, and moves it back, so the part grows in place:
        // at 0.5 an 18 px tick is drawn 9 px wide around the same middle.
        p.translate(c);
        p.scale(_scale, _scale);
        p.translate(-c);
        _paint(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter &, const QRectF &)> _paint;
    qreal _scale = 1;
};

}  // namespace

FocusGoalBadge::FocusGoalBadge(FocusPalette palette, QWidget *parent) : QWidget(parent), _palette(std::move(palette)) {
    setObjectName(QStringLiteral("focusGoalBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _tick = new PopPart(
        [](QPainter &p, const QRectF &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            const qreal s = r.width();
            p.drawPolyline(QList<QPointF>{{r.left() + s * 0.28, r.top() + s * 0.52},
                                          {r.left() + s * 0.44, r.top() + s * 0.68},
                                          {r.left() + s * 0.73, r.top() + s * 0.36}});
        },
        this);
    _tick->setObjectName(QStringLiteral("focus-goal-tick"));
    // The painter reads _streak and _palette through the badge on each paint, so the chip holds no
    // copy of them.
    _chip = new PopPart(
        [this](QPainter &p, const QRectF &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(kGreen.red(), kGreen.green(), kGreen.blue(), 46));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            // The target, then the number: always left to right.
            const QPointF c(r.left() + 6 + 5, r.center().y());
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kGreen, 1.4));
            p.drawEllipse(c, 5, 5);
            p.drawEllipse(c, 2.6, 2.6);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(c, 0.9, 0.9);
            p.setPen(kGreen);
            p.setFont(chipFont(_palette.font));
            p.drawText(QRectF(r.left() + 6 + 10 + 3, r.top(), r.width() - 19 - 6, r.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(_streak));
        },
        this);
    _chip->setObjectName(QStringLiteral("focus-goal-streak"));
    // Text drawn with AlignLeft is mirrored in a right-to-left widget, so the chip stays left to
    // right whatever the badge does.
    _chip->setLayoutDirection(Qt::LeftToRight);
    _tickPop = new AnimationController(kPopMs, this);
    _chipPop = new AnimationController(kPopMs, this);
    const QEasingCurve curve = Curves::easeOutBack();
    connect(_tickPop, &AnimationController::valueChanged, _tick,
            [this, curve](qreal v) { static_cast<PopPart *>(_tick)->setScale(curve.valueForProgress(v)); });
    connect(_chipPop, &AnimationController::valueChanged, _chip,
            [this, curve](qreal v) { static_cast<PopPart *>(_chip)->setScale(curve.valueForProgress(v)); });
    _tick->hide();
    _chip->hide();
    hide();
}

void FocusGoalBadge::setBadge(int streakDays, bool goalMet, const FocusPalette &palette) {
    _palette = palette;
    // Both comparisons need the old values, so they come before _met and _streak are overwritten.
    // Going from 3 to 4 days pops the chip, 4 to 4 doesn't, and 0 just hides it.
    const bool newTick = goalMet && !_met;
    const bool newChip = streakDays >= 1 && streakDays != _streak;
    _streak = std::max(0, streakDays);
    _met = goalMet;
    const bool pop = !MotionPrefs::reduceMotion();
    const auto start = [pop](AnimationController *a) {
        if (pop) {
            a->setValue(0);
            a->forward();
        } else {
            a->setValue(1);
        }
    };
    if (newTick) start(_tickPop);
    if (newChip) start(_chipPop);
    // With reduced motion both parts go to full size, including one that was partway through a
    // pop.
    if (!pop) {
        _tickPop->setValue(1);
        _chipPop->setValue(1);
    }
    _tick->setVisible(_met);
    _chip->setVisible(_streak >= 1);
    const FocusTexts &l = focusTexts();
    QStringList spoken;
    if (_met) spoken << l.focusGoalReachedToday();
    if (_streak >= 1) spoken << l.focusGoalStreakDays(_streak);
    setAccessibleName(spoken.join(QStringLiteral(". ")));
    setVisible(!empty());
    _relayout();
    updateGeometry();
    // A new number of equal width leaves the chip's geometry unchanged, so its repaint is
    // requested explicitly.
    _chip->update();
}

qreal FocusGoalBadge::tickScale() const {
    return Curves::easeOutBack().valueForProgress(_tickPop->value());
}

qreal FocusGoalBadge::chipScale() const {
    return Curves::easeOutBack().valueForProgress(_chipPop->value());
}

QSize FocusGoalBadge::sizeHint() const {
    if (empty()) return {0, 0};
    int w = 0;
    if (_met) w += kTick;
    if (_streak >= 1) {
        if (w) w += 4;
        // Left padding 6, target 10, gap 3, the number, right padding 7. With a 14 px number the
        // chip is 40 px, and 62 px with the tick and the 4 px gap.
        w += 6 + 10 + 3 + QFontMetrics(chipFont(_palette.font)).horizontalAdvance(QString::number(_streak)) + 7;
    }
    return {w, std::max(kTick, kChipH)};
}

void FocusGoalBadge::resizeEvent(QResizeEvent *) {
    _relayout();
}

void FocusGoalBadge::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) _relayout();
    QWidget::changeEvent(event);
}

void FocusGoalBadge::_relayout() {
    const QSize s = sizeHint();
    // The tick first in the reading direction, then the chip.
    const bool rtl = isRightToLeft();
    int x = 0;
    const auto place = [&](QWidget *w, int width, int height) {
        // x counts from the reading edge. At a total of 62 px the tick sits at 0 and the chip at
        // 22; right to left, the tick sits at 44 and the chip at 0.
        const int left = rtl ? s.width() - x - width : x;
        w->setGeometry(left, (s.height() - height) / 2, width, height);
        x += width + 4;
    };
    if (_met) place(_tick, kTick, kTick);
    if (_streak >= 1) place(_chip, s.width() - (_met ? kTick + 4 : 0), kChipH);
}

}  // namespace quillory

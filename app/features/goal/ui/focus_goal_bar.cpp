/*
 * Shows the day's goal progress as one framed button and lays its parts out again when the room or
 * the text scale changes. _build() fetches the live day from the service for a given clock value
 * and passes it to the star, the reached line, the rows and the accessible name; it runs at
 * construction, when the service changes and when the source's clock changes. _arrange() is
 * separate and decides only between the wide and the narrow grid. The child widgets let the mouse
 * through, so a press anywhere lands on the button, whose paintEvent() draws the glow, frame and
 * focus ring beneath them. Without a service the bar stays hidden with no height.
 */
#include "features/goal/ui/focus_goal_bar.h"

#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/texts/goal_texts.h"
#include "ui/focus_ring.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"

namespace quillory {

namespace {

// The layout margin and paintEvent() both inset by this amount, so the contents stay inside the
// painted frame only while the two agree.
constexpr int kGlow = 10;  // room around the frame for its glow
constexpr int kPadH = 14;  // inside the frame
constexpr int kPadV = 12;
constexpr qreal kRadius = 18;

// The bar's own colours, on paper or dark.
QColor barInk(bool paper) {
    return Theme::paperOrDark(paper).goalInk;
}
QColor barTitle(bool paper) {
    return Theme::paperOrDark(paper).goalTitle;
}
QColor barStart(bool paper) {
    return Theme::paperOrDark(paper).goalBarStart;
}
QColor barEnd(bool paper) {
    return Theme::paperOrDark(paper).goalBarEnd;
}

// Labels ignore the mouse so that a press on the text reaches the bar, which is the one clickable
// widget.
ElidedLabel *barLabel(QWidget *parent, const QString &name, const QString &text, int maxLines = 1) {
    auto *label = new ElidedLabel(parent);
    label->setObjectName(name);
    label->setMaxLines(maxLines);
    label->setFullText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The disc behind the star: a halo, then the star or, once reached, a check.
class GoalGuideStar : public QWidget {
public:
    GoalGuideStar(const FocusPalette &palette, QWidget *parent) : QWidget(parent), _paper(palette.paper) {
        setObjectName(QStringLiteral("focus-goal-star"));
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // _build() calls this on each clock change, so an unchanged state returns early and causes no
    // repaint.
    void setReached(bool reached) {
        if (reached == _reached) return;
        _reached = reached;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor amber = goalAmber(_paper);
        // The gradient fades to zero alpha at radius 20, exactly the edge of the 40 pixel widget,
        // so the halo shows no hard border.
        QRadialGradient halo(QPointF(20, 20), 20);
        halo.setColorAt(0, Theme::alpha(amber, _paper ? 0.35 : 0.42));
        halo.setColorAt(1, Theme::alpha(amber, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(QRectF(0, 0, 40, 40));
        if (_reached) {
            // A check in a circle, 24 across.
            const QColor green = goalStateColor(_paper, true);
            p.setBrush(green);
            p.drawEllipse(QRectF(8, 8, 24, 24));
            // The tick takes the colour from the start of the bar's gradient, so it looks cut out
            // of the green disc.
            QPen pen(barStart(_paper), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(14.2, 20.4);
            tick.lineTo(18.2, 24.2);
            tick.lineTo(25.8, 16.2);
            p.drawPath(tick);
            return;
        }
        // Centres the star in the disc: (40 - 22) / 2 = 9.
        p.translate(9, 9);
        _star.paint(p, QSizeF(22, 22), amber);
    }

private:
    bool _paper;
    bool _reached = false;
    GoalStarPainter _star;
};

// "See the island" and a chevron in the reading direction.
class GoalBarLink : public QWidget {
public:
    GoalBarLink(const FocusPalette &palette, const QString &text, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focus-goal-link"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QColor ink = barInk(palette.paper);
        _ink = ink;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        _text = barLabel(this, QStringLiteral("focus-goal-link-text"), text);
        _text->setFont(quillory::font(13, QFont::Bold, palette.font));
        _text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(ink)));
        row->addWidget(_text, 1);
        _chevron = new QWidget(this);
        _chevron->setFixedSize(20, 20);
        row->addWidget(_chevron);
        // The chevron is a plain QWidget without a paint method of its own; eventFilter() below
        // draws it when its paint event arrives.
        _chevron->installEventFilter(this);
    }
    ElidedLabel *text() const { return _text; }
    // Measures the full text, not the elided one, so a link that was once cut short can ask for
    // its whole width again. The 24 covers the 20 pixel chevron, the spacing of 2 and 2 to spare.
    QSize sizeHint() const override {
        const QFontMetrics fm(_text->font());
        return {fm.horizontalAdvance(_text->fullText()) + 24, std::max(20, fm.height())};
    }
    // The chevron's tip, in the bar's coordinates: right in left-to-right.
    bool pointsRight() const { return layoutDirection() == Qt::LeftToRight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _chevron && event->type() == QEvent::Paint) {
            QPainter p(_chevron);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Theme::alpha(_ink, 0.8), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const bool right = pointsRight();
            // x0 is the open end and x1 the tip: 8 to 12.5 points right, 12 to 7.5 points left.
            const qreal x0 = right ? 8 : 12, x1 = right ? 12.5 : 7.5;
            QPainterPath path;
            path.moveTo(x0, 5.5);
            path.lineTo(x1, 10);
            path.lineTo(x0, 14.5);
            p.drawPath(path);
            // Returning true ends the handling of the paint event here, so nothing is drawn over
            // the chevron.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QColor _ink;
    ElidedLabel *_text;
    QWidget *_chevron;
};

}  // namespace

// ---- Star -------------------------------------------------------------------

QPainterPath GoalStarPainter::outline(const QSizeF &size) {
    const qreal cx = size.width() / 2, cy = size.height() / 2;
    const qreal r = std::min(size.width(), size.height()) / 2;
    // Each side is a curve whose control point lies close to the centre, which pulls the sides
    // inwards. For a 22 pixel star r is 11 and k is 1.76; a larger factor would make the star
    // fuller.
    const qreal k = 0.16 * r;
    QPainterPath path;
    path.moveTo(cx, cy - r);
    path.quadTo(cx + k, cy - k, cx + r, cy);
    path.quadTo(cx + k, cy + k, cx, cy + r);
    path.quadTo(cx - k, cy + k, cx - r, cy);
    path.quadTo(cx - k, cy - k, cx, cy - r);
    path.closeSubpath();
    return path;
}

void GoalStarPainter::paint(QPainter &painter, const QSizeF &size, const QColor &color) {
    // A painter without a device counts as ratio 1, which also avoids reading through a null
    // pointer.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The star is drawn into an image and reused until the colour, the size or the pixel ratio
    // differs. The ratio matters when a window moves to another screen: the old image would be
    // scaled and look blurred.
    if (_cached.isNull() || color != _color || size != _size || !qFuzzyCompare(_cached.devicePixelRatioF(), ratio)) {
        _color = color;
        _size = size;
        ++_paints;
        // The image is sized in device pixels, so 22 by 22 at ratio 2 becomes 44 by 44. Setting
        // the ratio afterwards lets the drawing code below go on using logical units.
        _cached = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        _cached.setDevicePixelRatio(ratio);
        // A new QImage has undefined contents, so it must be cleared before anything translucent
        // is drawn on it.
        _cached.fill(Qt::transparent);
        QPainter p(&_cached);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(outline(size));
        const qreal r = std::min(size.width(), size.height()) / 2;
        p.setBrush(Theme::alpha(Qt::white, 0.9));
        p.drawEllipse(QPointF(size.width() / 2, size.height() / 2), 0.22 * r, 0.22 * r);
    }
    painter.drawImage(QPointF(0, 0), _cached);
}

// ---- Bar --------------------------------------------------------------------

FocusGoalBar::FocusGoalBar(DailyGoalService *service, FocusGoalSource *source, FocusPalette palette,
                           QString languageCode, std::function<void()> onOpen, QWidget *parent)
    : QAbstractButton(parent),
      _service(service),
      _source(source),
      _palette(std::move(palette)),
      _lang(std::move(languageCode)),
      _onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("focus-goal-bar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Caps the frame at 720; the glow margins on both sides come on top.
    setMaximumWidth(720 + 2 * kGlow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _palette.wrap(this);
    const GoalTexts &l = GoalTexts::texts();
    const QColor ink = barInk(_palette.paper);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kGlow, kGlow, kGlow, kGlow);
    _frame = new QWidget(this);
    _frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(_frame);
    _grid = new QGridLayout(_frame);
    _grid->setContentsMargins(kPadH, kPadV, kPadH, kPadV);
    _grid->setHorizontalSpacing(12);
    _grid->setVerticalSpacing(8);

    _star = new GoalGuideStar(_palette, _frame);
    _column = new QWidget(_frame);
    _column->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _title = barLabel(_column, QStringLiteral("focus-goal-title"), l.goalIsland());
    _title->setFont(quillory::font(11.5, QFont::DemiBold, _palette.font));
    _title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(barTitle(_palette.paper))));
    column->addWidget(_title);
    _line = barLabel(_column, QStringLiteral("focus-goal-line"), l.goalReachedShort(), 2);
    _line->setFont(quillory::font(15, QFont::Bold, _palette.font));
    _line->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(ink)));
    _line->hide();
    column->addWidget(_line);
    _rows = new GoalProgressRows({_palette.paper, ink, false, 6, 14, _palette.font}, _column);
    column->addWidget(_rows);
    _link = new GoalBarLink(_palette, l.goalSeeIsland(), _frame);

    // Connected before the check for a service. makeFocusGoalBar() passes no callback and adds its
    // own clicked handler, which runs after this one because Qt calls slots in connection order.
    connect(this, &QAbstractButton::clicked, this, [this] {
        Haptics::selectionClick();
        if (_onOpen) _onOpen();
    });
    if (!_service) {
        // Nothing to show, and no room taken.
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    // Without a source the clock value is empty, and the service is asked for the present moment.
    connect(_service, &DailyGoalService::changed, this,
            [this] { _build(_source ? _source->clock() : std::optional<qint64>()); });
    if (_source) connect(_source, &FocusGoalSource::clockChanged, this, [this](qint64 now) { _build(now); });
    _build(_source ? _source->clock() : std::optional<qint64>());
    _arrange();
}

// Affects only the choice between the wide and the narrow form; no font is changed here.
void FocusGoalBar::setTextScale(double scale) {
    _textScale = scale;
    _arrange();
}

// Takes the clock value as an argument because clockChanged delivers it directly, while the other
// callers read it from the source.
void FocusGoalBar::_build(std::optional<qint64> nowMs) {
    // The service is held by a QPointer and may be gone while the source still sends clock
    // changes. The bar then keeps what it last showed.
    if (!_service) return;
    _shownAt = nowMs;
    const GoalTexts &l = GoalTexts::texts();
    const DailyGoalLiveDay day = _service->live(nowMs);
    _reached = day.reached;
    static_cast<GoalGuideStar *>(_star)->setReached(day.reached);
    _line->setVisible(day.reached);
    _rows->setDay(l, day, _lang);
    // The bar counts as one button for assistive tools, so its name must carry all that the
    // children show: title, reached line, then one sentence for each row of the day.
    QStringList parts{l.goalIsland()};
    if (day.reached) parts << l.goalReachedShort();
    for (const DailyGoalLive &row : day.rows()) parts << goalProgressText(l, row, _lang);
    setAccessibleName(parts.join(QStringLiteral(". ")));
    setText(accessibleName());
}

void FocusGoalBar::_arrange() {
    // The room inside glow and padding, 48 less than the width. At 360 it is 312, enough for the
    // wide form from 300; at 340 it is 292 and the narrow form is used.
    const int inner = width() - 2 * (kGlow + kPadH);
    // The wide form needs the room and text that is not scaled up much.
    const bool wide = inner >= kWideFrom && 10 * _textScale <= 14;
    // When the form stays the same, only the link's cap follows the width, which keeps resizing
    // cheap. _arranged is needed because _wide starts as true: without it a first wide layout
    // would be taken for done and the grid would stay empty.
    if (_arranged && wide == _wide) {
        if (_wide) _link->setMaximumWidth(std::max(0, int(inner / 2.5)));
        return;
    }
    _arranged = true;
    _wide = wide;
    // The widgets leave their old cells before they are added again, since the link changes cell
    // between the forms. removeWidget() does not delete them or change their parent.
    _grid->removeWidget(_star);
    _grid->removeWidget(_column);
    _grid->removeWidget(_link);
    _grid->addWidget(_star, 0, 0, Qt::AlignVCenter);
    _grid->addWidget(_column, 0, 1);
    _grid->setColumnStretch(1, 1);
    if (wide) {
        _grid->setColumnStretch(2, 0);
        _grid->addWidget(_link, 0, 2, Qt::AlignVCenter);
        // The link gets at most 1 / 2.5 of the inner width, for example 124 of 312, so the
        // progress column keeps the larger share.
        _link->setMaximumWidth(std::max(0, int(inner / 2.5)));
    } else {
        // In the narrow form the link has a second row to itself, across both columns and at the
        // trailing edge. The cap left over from the wide form has to be lifted, or the text would
        // stay cut.
        _grid->addWidget(_link, 1, 0, 1, 2, Qt::AlignTrailing | Qt::AlignVCenter);
        _link->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

void FocusGoalBar::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    _arrange();
}

// Asks for a refresh once in the life of the bar, at its first showing; later showings rely on the
// service's signals.
void FocusGoalBar::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    if (_askedRefresh || !_service) return;
    _askedRefresh = true;
    // After the first frame, and only while still shown; the service keeps
    // its own minimum interval.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && _service) detach(_service->refresh(false), _service, "Goal: bar refresh");
    });
}

// Return and Enter go through click(), so they run the same clicked handlers as a tap. Other keys
// keep the button's own handling.
void FocusGoalBar::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FocusGoalBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor amber = goalAmber(_palette.paper);
    const QRectF frame = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    // A soft glow: the frame shrunk by 6 and blurred over 18 pixels.
    const double glow = _palette.paper ? 0.12 : 0.18;
    p.setPen(Qt::NoPen);
    // Six rounded rectangles approximate a blur. grow runs -3, 0, 3, 6, 9, 12 while the weight
    // falls from 6 to 1. The weights add up to 21 and 21 / 3.5 = 6, so the six alphas together
    // equal glow. The radius changes with grow to keep the corners concentric.
    for (int i = 0; i < 6; ++i) {
        const qreal grow = -6 + (i + 1) * 3.0;
        p.setBrush(Theme::alpha(amber, glow / 6.0 * (6 - i) / 3.5));
        const QRectF r = frame.adjusted(-grow, -grow, grow, grow);
        p.drawRoundedRect(r, kRadius + grow, kRadius + grow);
    }
    // The gradient follows the reading direction, so its start colour sits under the star in both
    // directions.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient fill(rtl ? frame.topRight() : frame.topLeft(), rtl ? frame.topLeft() : frame.topRight());
    fill.setColorAt(0, barStart(_palette.paper));
    fill.setColorAt(1, barEnd(_palette.paper));
    p.setBrush(fill);
    p.setPen(QPen(Theme::alpha(amber, _palette.paper ? 0.55 : 0.45), 1));
    // The half pixel inset centres the 1 pixel pen on whole pixels and keeps the border sharp.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (isDown() || FocusRing::keyboardFocused(this)) {
        QPainterPath clip;
        clip.addRoundedRect(frame, kRadius, kRadius);
        p.setClipPath(clip);
        p.setPen(Qt::NoPen);
        p.fillRect(frame, Theme::alpha(barInk(_palette.paper), isDown() ? 0.10 : 0.04));
        if (hasFocus()) {
            // The clip holds the tint inside the rounded frame. It is switched off for the ring,
            // whose stroke would otherwise be cut at the edge.
            p.setClipping(false);
            p.setPen(QPen(_palette.roles().focusRing, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
        }
    }
}

FocusGoalBar *makeFocusGoalBar(GoalModule &context, QWidget *parent) {
    GoalModule *app = &context;
    auto *bar = new FocusGoalBar(goalServiceOf(app), &context.focusGoalSource(), FocusPalette::of(context),
                                 goalLocale(app), nullptr, parent);
    // The tap opens the island from wherever the bar stands.
    QObject::connect(bar, &QAbstractButton::clicked, bar, [bar, app] { openGoalIsland(bar, *app); });
    return bar;
}

}  // namespace quillory

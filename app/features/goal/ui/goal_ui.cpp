/*
 * Turns goal data into localized text, colours, painted icons and small widgets for the goal
 * views. A live day enters through GoalProgressRows::setDay, which sends value and target through
 * goalProgressText to a label, and the fraction to a GoalProgressBar that animates towards it. Row
 * records are plain structs deleted by hand, while the widgets they point to belong to the Qt
 * parent tree. Colours come from the theme by two flags, paper look and goal reached, so text,
 * icon and bar of a row must be refreshed together. The mascot keeps a decoded image tied to one
 * pixel ratio.
 */
#include "features/goal/ui/goal_ui.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/ui/focus_icons.h"
#include "features/goal/goal_module.h"
#include "l10n/texts/goal_texts.h"
#include "providers/locale.provider.h"
#include "ui/motion_prefs.h"
#include "widgets/common/elided_label.h"

namespace quillory {

DailyGoalService *goalServiceOf(GoalModule *context) {
    return context ? &context->dailyGoalService() : nullptr;
}

QString goalLocale(GoalModule *context) {
    if (context) return LocaleProvider::canonicalCode(context->core().localeProvider().languageCode());
    // Without a module, Qt's default locale name goes through the same canonicalCode step, so both
    // paths hand on codes in one form.
    return LocaleProvider::canonicalCode(QLocale().name());
}

// A minutes goal's amount arrives in seconds: 4500 gives m 75, h 1 and mm 15, shown as 1:15, and
// 59 gives 0:00.
QString goalAmount(DailyGoalKind kind, qint64 amount, const QString &languageCode) {
    QString text;
    if (kind == DailyGoalKind::minutes) {
        // Whole minutes, truncated toward zero; hours are not capped.
        const qint64 m = amount / 60;
        const qint64 h = m / 60;
        // The remainder of a negative number is negative in C++, so adding 60 and taking the
        // remainder again keeps mm within 0 to 59 and the field two digits wide.
        const qint64 mm = ((m % 60) + 60) % 60;
        text = QString::number(h) + QLatin1Char(':') + QStringLiteral("%1").arg(mm, 2, 10, QLatin1Char('0'));
    } else {
        text = QString::number(amount);
    }
    // Digits are converted last, so the arithmetic and the zero padding above work on plain ASCII
    // digits.
    return days::localDigits(text, languageCode);
}

// Value and target share goalAmount, so they have the same format. The value isn't capped at the
// target, unlike the bar, which stops at full.
QString goalProgressText(const GoalTexts &l, const DailyGoalLive &live, const QString &languageCode) {
    const QString a = goalAmount(live.goal.kind, live.value, languageCode);
    const QString b = goalAmount(live.goal.kind, live.target, languageCode);
    return live.goal.kind == DailyGoalKind::cards ? l.goalCardsOf(a, b) : l.homeGoalOf(a, b);
}

QString goalMoodLine(const GoalTexts &l, GoalMood mood, bool reached) {
    switch (mood) {
        case GoalMood::sadder:
            return l.goalMascotSadder();
        case GoalMood::sad:
            return l.goalMascotSadStart();
        case GoalMood::happy:
            // Happy leaves the switch because it alone has two lines, chosen by reached; the two
            // sad moods ignore that flag.
            break;
    }
    return reached ? l.goalMascotReached() : l.goalMascotHappy();
}

QColor goalStateColor(bool paper, bool reached) {
    return reached ? Theme::paperOrDark(paper).goalReached : goalAmber(paper);
}

QColor goalAmber(bool paper) {
    return Theme::paperOrDark(paper).goalOpen;
}

QColor goalTrackColor(bool paper) {
    return Theme::paperOrDark(paper).goalTrack;
}

// There is no paper argument: the dark look's error colour serves both looks.
QColor goalErrorColor() {
    return Theme::paperOrDark(false).goalError;
}

void paintGoalKindIcon(QPainter &p, DailyGoalKind kind, const QRectF &box, const QColor &color) {
    if (kind == DailyGoalKind::minutes) {
        paintFocusIcon(p, FocusIcon::timer, box, color);
        return;
    }
    // Two cards fanned behind a front one.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // The rectangle is centred on the origin, which the translate below moves to the middle of the
    // box, so the cards tilt about that point. A box of 20 by 30 gives s 20 and a card of 8.8 by
    // 12.
    const QRectF card(-s * 0.22, -s * 0.3, s * 0.44, s * 0.6);
    p.translate(c);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(color, 0.45));
    // The inner save and restore bring back the untilted axes; without them the second card's 8
    // degrees would add to the first card's -14.
    p.save();
    p.rotate(-14);
    p.translate(-s * 0.08, 0);
    p.drawRoundedRect(card, s * 0.06, s * 0.06);
    p.restore();
    // The solid card is painted second, so it covers the fainter one where they overlap.
    p.setBrush(color);
    p.save();
    p.rotate(8);
    p.translate(s * 0.06, 0);
    p.drawRoundedRect(card, s * 0.06, s * 0.06);
    p.restore();
    p.restore();
}

// ---- Progress bar -----------------------------------------------------------

GoalProgressBar::GoalProgressBar(double value, bool reached, bool paper, double height, QWidget *parent)
    : QWidget(parent), _reached(reached), _paper(paper), _height(height) {
    // NaN would pass through std::clamp unchanged, so a value that isn't finite counts as 0,
    // infinity included. A value of 1.25 becomes 1. Setting both fields makes the first value show
    // without animation.
    _target = _shown = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The widget's height is a whole number of pixels, rounded up so a fractional bar fits: 6.5
    // takes 7, and paintEvent centres the bar in it.
    setFixedHeight(std::max(1, int(std::ceil(height))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize GoalProgressBar::sizeHint() const {
    return {120, height()};
}
QSize GoalProgressBar::minimumSizeHint() const {
    return {8, height()};
}

// Compares with the target, not with what is drawn, so repeating the same value leaves a running
// animation alone. A change of colour flags still repaints in that case.
void GoalProgressBar::setValue(double value, bool reached, bool paper) {
    const double to = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    const bool look = reached != _reached || paper != _paper;
    _reached = reached;
    _paper = paper;
    if (to == _target) {
        if (look) update();
        return;
    }
    _target = to;
    // The old animation has to stop before the direct path below, or its next tick would overwrite
    // _shown.
    if (_animation) _animation->stop();
    // A hidden bar jumps to the value too, as nobody would see the movement.
    if (MotionPrefs::reduceMotion() || !isVisible()) {
        _shown = to;
        update();
        return;
    }
    // Created on first need and reused afterwards, so valueChanged is connected once. The bar is
    // its parent and deletes it.
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setDuration(600);
        _animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _shown = v.toDouble();
            update();
        });
    }
    // Starting from the drawn value avoids a jump when a new target interrupts the fill: a bar at
    // 0.3 on its way to 0.5 that is sent to 0.8 runs from 0.3 to 0.8.
    _animation->setStartValue(_shown);
    _animation->setEndValue(to);
    _animation->start();
}

void GoalProgressBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, (height() - _height) / 2.0, width(), _height);
    const qreal radius = std::min(_height, all.width() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(goalTrackColor(_paper));
    p.drawRoundedRect(all, radius, radius);
    if (_shown <= 0) return;
    const QColor fill = goalStateColor(_paper, _reached);
    const qreal w = all.width() * _shown;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The fill grows from the reading start. In a right-to-left layout a bar 200 wide at 0.25
    // covers 150 to 200, and the gradient's ends swap sides with it.
    const QRectF part(rtl ? all.right() - w : all.left(), all.top(), w, all.height());
    QLinearGradient gradient(rtl ? part.topRight() : part.topLeft(), rtl ? part.topLeft() : part.topRight());
    gradient.setColorAt(0, Theme::alpha(fill, 0.85));
    gradient.setColorAt(1, fill);
    p.setBrush(gradient);
    // A fill narrower than its corners gets a smaller horizontal radius: w 4 gives r 2, so the two
    // rounded ends meet without overlapping.
    const qreal r = std::min(radius, w / 2);
    p.drawRoundedRect(part, r, std::min(radius, part.height() / 2));
}

// ---- Progress rows ----------------------------------------------------------

namespace {

// The kind is fixed for the icon's lifetime; size and colour come from setLook, which must run
// before the first paint to give it a colour.
class GoalKindIcon : public QWidget {
public:
    GoalKindIcon(DailyGoalKind kind, QWidget *parent) : QWidget(parent), _kind(kind) {}
    void setLook(int size, const QColor &color) {
        setFixedSize(size, size);
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGoalKindIcon(p, _kind, rect(), _color);
    }

private:
    DailyGoalKind _kind;
    QColor _color;
};

}  // namespace

// Holds pointers without owning them: deleting a Row leaves its widgets alive. The block is the
// parent of the other three, so deleting it removes the whole row.
struct GoalProgressRows::Row {
    DailyGoalKind kind;
    QWidget *block;
    GoalKindIcon *icon;
    ElidedLabel *text;
    GoalProgressBar *bar;
};

GoalProgressRows::GoalProgressRows(Look look, QWidget *parent) : QWidget(parent), _look(std::move(look)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Stores the look without repainting. The next setDay applies colours and font, while spacing and
// bar height are read when rows are built.
void GoalProgressRows::setLook(Look look) {
    _look = std::move(look);
}

int GoalProgressRows::rowCount() const {
    return int(_rows.size());
}

// Null when the day has no row of that kind; text() and bar() pass that null on to their callers.
GoalProgressRows::Row *GoalProgressRows::_row(DailyGoalKind kind) const {
    for (Row *row : _rows)
        if (row->kind == kind) return row;
    return nullptr;
}

QLabel *GoalProgressRows::text(DailyGoalKind kind) const {
    Row *row = _row(kind);
    return row ? row->text : nullptr;
}

// The row records are ours; their widgets go with this widget.
GoalProgressRows::~GoalProgressRows() {
    qDeleteAll(_rows);
}

GoalProgressBar *GoalProgressRows::bar(DailyGoalKind kind) const {
    Row *row = _row(kind);
    return row ? row->bar : nullptr;
}

// Works in two passes: rebuild the rows if their kinds or order changed, then fill every row with
// current data. New and kept rows therefore get their text, font and colours from the same code.
void GoalProgressRows::setDay(const GoalTexts &l, const DailyGoalLiveDay &day, const QString &languageCode) {
    const double fontSize = _look.fontSize > 0 ? _look.fontSize : (_look.large ? 20 : 14);
    const double barHeight = _look.barHeight > 0 ? _look.barHeight : (_look.large ? 10 : 6);
    const QList<DailyGoalLive> rows = day.rows();
    // Rows that went away, or stand in another order, are built again.
    bool same = rows.size() == _rows.size();
    for (int i = 0; same && i < rows.size(); ++i) same = rows[i].goal.kind == _rows[i]->kind;
    if (!same) {
        for (Row *row : std::as_const(_rows)) {
            // deleteLater waits for the event loop, so the old block is hidden at once to keep it
            // from showing beside the new rows. The record has no such delay and goes immediately.
            row->block->hide();
            row->block->deleteLater();
            delete row;
        }
        _rows.clear();
        _column->setSpacing(_look.large ? 16 : 8);
        for (const DailyGoalLive &live : rows) {
            auto *row = new Row;
            row->kind = live.goal.kind;
            const QString name = dailyGoalKindName(live.goal.kind);
            row->block = new QWidget(this);
            row->block->setObjectName(QStringLiteral("goal-row-") + name);
            auto *lines = new QVBoxLayout(row->block);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(_look.large ? 8 : 5);
            auto *head = new QHBoxLayout;
            head->setSpacing(_look.large ? 8 : 6);
            row->icon = new GoalKindIcon(live.goal.kind, row->block);
            row->text = new ElidedLabel(row->block);
            row->text->setObjectName(QStringLiteral("goal-progress-") + name);
            row->text->setMaxLines(2);
            head->addWidget(row->icon, 0, Qt::AlignTop);
            head->addWidget(row->text, 1);
            lines->addLayout(head);
            // Built with the current fraction, the bar starts at its value, and the setValue call
            // in the second pass finds the target unchanged and starts no animation.
            row->bar = new GoalProgressBar(live.fraction(), live.reached, _look.paper, barHeight, row->block);
            lines->addWidget(row->bar);
            _column->addWidget(row->block);
            _rows.append(row);
        }
    }
    QFont f = quillory::font(fontSize, QFont::Bold, _look.fontFamily);
    // Indexing both lists by i is valid because the step above made them equal in length and
    // order.
    for (int i = 0; i < rows.size(); ++i) {
        const DailyGoalLive &live = rows[i];
        Row *row = _rows[i];
        row->icon->setLook(int(std::round(fontSize + 1)), goalStateColor(_look.paper, live.reached));
        row->text->setFont(f);
        row->text->setFullText(goalProgressText(l, live, languageCode));
        row->text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_look.text)));
        row->bar->setValue(live.fraction(), live.reached, _look.paper);
    }
    updateGeometry();
}

// ---- Mascot -----------------------------------------------------------------

QString GoalMascot::assetOf(GoalMood mood) {
    switch (mood) {
        case GoalMood::sad:
            return QStringLiteral(":/images/sad_mascot.png");
        case GoalMood::sadder:
            return QStringLiteral(":/images/mascot_sad2.png");
        case GoalMood::happy:
            break;
    }
    // Happy, and any value without a case of its own, ends here, so the path is never empty.
    return QStringLiteral(":/images/mascot_happy.png");
}

GoalMascot::GoalMascot(GoalMood mood, double size, QWidget *parent) : QWidget(parent), _mood(mood), _size(size) {
    const int side = int(std::round(size));
    setFixedSize(side, side);
    setObjectName(QStringLiteral("goal-mascot-") + goalMoodName(mood));
    _decode();
}

void GoalMascot::setMood(GoalMood mood) {
    // Decoding reads and scales a picture, so an unchanged mood skips it.
    if (mood == _mood) return;
    _mood = mood;
    setObjectName(QStringLiteral("goal-mascot-") + goalMoodName(mood));
    _decode();
    update();
}

// Decodes at device pixels, straight to the needed size, and remembers the ratio so that
// paintEvent can tell when the image no longer fits the screen.
void GoalMascot::_decode() {
    _decodedRatio = devicePixelRatioF();
    QImageReader reader(assetOf(_mood));
    const int px = std::max(1, int(std::round(_size * _decodedRatio)));
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0) {
        // Cover: the shorter side fills the square.
        const double scale = double(px) / std::min(full.width(), full.height());
        // The max with px keeps rounding from leaving a side short of the square. If the reader
        // can't tell the size beforehand, this is skipped and the picture is read at its own size.
        reader.setScaledSize(QSize(std::max(px, int(std::round(full.width() * scale))),
                                   std::max(px, int(std::round(full.height() * scale)))));
    }
    _image = reader.read();
    // Tagging the image with the ratio makes its logical size match widget coordinates: 200 by 300
    // pixels at ratio 2 draw as 100 by 150.
    if (!_image.isNull()) _image.setDevicePixelRatio(_decodedRatio);
}

void GoalMascot::paintEvent(QPaintEvent *) {
    // Moved to a screen of another pixel ratio: decode at the new size.
    if (!qFuzzyCompare(devicePixelRatioF(), _decodedRatio)) _decode();
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    p.setClipPath(circle);
    const QSizeF logical = _image.deviceIndependentSize();
    // A picture taller or wider than the widget gets a negative offset, so the excess is cut
    // evenly on both sides: (100 - 150) / 2 is -25. The circle clips the rest.
    p.drawImage(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), _image);
}

// Shapes are laid out as fractions of s, the shorter side of the box, inside a centred square, so
// they scale without distortion in an oblong box. The painter's state is restored at the end.
void paintGoalGlyph(QPainter &p, GoalGlyph glyph, const QRectF &box, const QColor &color,
                    Qt::LayoutDirection direction) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const QRectF sq(c.x() - s / 2, c.y() - s / 2, s, s);
    // The 1.4 floor keeps outlines visible in small boxes; it applies while s is below about 12.7.
    QPen pen(color, std::max<qreal>(1.4, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
        case GoalGlyph::landscape: {
            // Two peaks and a sun in a rounded frame.
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QRectF frame = sq.adjusted(s * 0.08, s * 0.16, -s * 0.08, -s * 0.16);
            p.drawRoundedRect(frame, s * 0.1, s * 0.1);
            QPainterPath hills;
            hills.moveTo(frame.left() + s * 0.06, frame.bottom() - s * 0.06);
            hills.lineTo(frame.left() + s * 0.32, frame.top() + s * 0.3);
            hills.lineTo(frame.left() + s * 0.5, frame.bottom() - s * 0.22);
            hills.lineTo(frame.left() + s * 0.62, frame.top() + s * 0.4);
            hills.lineTo(frame.right() - s * 0.06, frame.bottom() - s * 0.06);
            p.drawPath(hills);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(frame.right() - s * 0.2, frame.top() + s * 0.18), s * 0.07, s * 0.07);
            break;
        }
        case GoalGlyph::check: {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(sq.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
            // The tick takes the dark look's onPrimary colour in both looks, while the disc uses
            // the caller's colour.
            QPen mark(Theme::paperOrDark(false).onPrimary, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(mark);
            QPainterPath tick;
            tick.moveTo(sq.left() + s * 0.3, sq.top() + s * 0.52);
            tick.lineTo(sq.left() + s * 0.44, sq.top() + s * 0.66);
            tick.lineTo(sq.left() + s * 0.7, sq.top() + s * 0.38);
            p.drawPath(tick);
            break;
        }
        case GoalGlyph::flag: {
            p.setPen(pen);
            p.drawLine(QPointF(sq.left() + s * 0.25, sq.top() + s * 0.12), QPointF(sq.left() + s * 0.25, sq.bottom()));
            QPainterPath cloth;
            cloth.moveTo(sq.left() + s * 0.25, sq.top() + s * 0.14);
            cloth.lineTo(sq.right() - s * 0.12, sq.top() + s * 0.3);
            cloth.lineTo(sq.left() + s * 0.25, sq.top() + s * 0.5);
            cloth.closeSubpath();
            p.setBrush(color);
            p.drawPath(cloth);
            break;
        }
        case GoalGlyph::flame: {
            QPainterPath f;
            f.moveTo(c.x(), sq.top() + s * 0.06);
            // The outline runs from the tip down the right side to the bottom, up the left side to
            // a shoulder, then dips and returns to the tip, which closes the shape for filling.
            f.cubicTo(sq.right() - s * 0.05, sq.top() + s * 0.4, sq.right() - s * 0.12, sq.bottom() - s * 0.04, c.x(),
                      sq.bottom() - s * 0.04);
            f.cubicTo(sq.left() + s * 0.12, sq.bottom() - s * 0.04, sq.left() + s * 0.12, sq.top() + s * 0.5,
                      sq.left() + s * 0.34, sq.top() + s * 0.36);
            f.cubicTo(sq.left() + s * 0.36, sq.top() + s * 0.5, sq.left() + s * 0.44, sq.top() + s * 0.52, c.x(),
                      sq.top() + s * 0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(f);
            break;
        }
        case GoalGlyph::star: {
            QPainterPath star;
            // Ten points, 36 degrees apart, alternate between the outer radius 0.48 s and the
            // inner 0.2 s. Angles start at -90 degrees, which is up because y grows downwards, so
            // the first point is the top tip.
            for (int i = 0; i < 10; ++i) {
                const double r = (i % 2 ? 0.2 : 0.48) * s;
                const double a = -M_PI / 2 + i * M_PI / 5;
                const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                if (i == 0)
                    star.moveTo(pt);
                else
                    star.lineTo(pt);
            }
            star.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(star);
            break;
        }
        case GoalGlyph::chevron: {
            // The sign mirrors the x offsets alone, so the tip lies right of centre in
            // left-to-right layouts and left of it otherwise.
            const double dir = direction == Qt::RightToLeft ? -1 : 1;
            p.setPen(pen);
            QPainterPath v;
            v.moveTo(c.x() - dir * s * 0.14, c.y() - s * 0.28);
            v.lineTo(c.x() + dir * s * 0.14, c.y());
            v.lineTo(c.x() - dir * s * 0.14, c.y() + s * 0.28);
            p.drawPath(v);
            break;
        }
    }
    p.restore();
}

GoalGlyphView::GoalGlyphView(GoalGlyph glyph, int size, QColor color, QWidget *parent)
    : QWidget(parent), _glyph(glyph), _color(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GoalGlyphView::setLook(GoalGlyph glyph, QColor color) {
    _glyph = glyph;
    _color = color;
    update();
}

void GoalGlyphView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintGoalGlyph(p, _glyph, rect(), _color, layoutDirection());
}

// Here a focus goal's target is in minutes, unlike the seconds that goalAmount takes.
QString goalSummary(const GoalTexts &l, const DailyGoal &goal, const QString &languageCode,
                    const std::optional<QString> &timerName) {
    QString line;
    if (goal.kind == DailyGoalKind::cards) {
        line = l.goalCardsPerDay(goal.target);
    } else {
        const int h = goal.target / 60, m = goal.target % 60;
        // Zero parts are left out: 90 gives hours and minutes, 120 hours alone, 45 minutes alone.
        // A target of 0 falls to the minutes form.
        const QString amount = h > 0 && m > 0 ? l.focusHoursMinutes(h, m)
                               : h > 0        ? l.focusHoursShort(h)
                                              : l.focusMinutes(m);
        line = l.goalMinutesPerDay(amount);
    }
    // Must run before the timer name is appended, or digits in that name would be converted too.
    line = days::localDigits(line, languageCode);
    // The name keeps its own characters.
    if (goal.timer()) line += QStringLiteral(" · ") + timerName.value_or(l.goalScopeTimer());
    return line;
}

QStringList goalSummaries(const GoalTexts &l, const DailyGoals &goals, const QString &languageCode,
                          const std::optional<QString> &timerName) {
    QStringList out;
    if (goals.focus.on) out << goalSummary(l, goals.focus, languageCode, timerName);
    // The timer name goes to the focus line alone. With both goals off the list is empty.
    if (goals.cards.on) out << goalSummary(l, goals.cards, languageCode);
    return out;
}

}  // namespace quillory

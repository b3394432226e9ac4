/*
 * Formats and paints daily goals: amount texts, state colours, a kind icon, an animated progress
 * bar, a column of progress rows and a round mascot. The parts meet in `GoalProgressRows::setDay`,
 * which takes a day's live figures, rebuilds its rows only when their kinds or order differ, and
 * then hands text, colour and value to each row. The bar moves from the value it shows to the new
 * target, and the painted widgets draw from fields they have stored. Colours come from the theme's
 * paper or dark roles, chosen by the `paper` flag that callers pass along.
 */
#include "features/productivity/goal/ui/goal_ui.h"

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

#include "app_context.h"
#include "config/look.h"
#include "features/productivity/focus/ui/focus_icons.h"
#include "features/productivity/planner/planner_calendar.h"
#include "l10n/app_localizations.h"
#include "providers/locale.provider.h"
#include "ui/motion_prefs.h"
#include "widgets/common/elided_label.h"

namespace quillory {

DailyGoalService *goalServiceOf(AppContext *context) {
    // A null context gives a null service, so callers have to check the result.
    return context ? &context->dailyGoalService() : nullptr;
}

QString goalLocale(AppContext *context) {
    // Both branches go through `canonicalCode`, so callers get the same form of code whether it
    // came from the app's setting or from Qt's default locale.
    if (context) return LocaleProvider::canonicalCode(context->localeProvider().languageCode());
    return LocaleProvider::canonicalCode(QLocale().name());
}

QString goalAmount(DailyGoalKind kind, qint64 amount, const QString &languageCode) {
    QString text;
    // For this kind the amount is in seconds: 5430 is 90 minutes and reads 1:30, and 90000 reads
    // 25:00.
    if (kind == DailyGoalKind::minutes) {
        // Whole minutes, truncated toward zero; hours are not capped.
        const qint64 m = amount / 60;
        const qint64 h = m / 60;
        // `%` keeps the sign of its left operand; adding 60 holds the minute part within 0 to 59
        // for a negative amount as well.
        const qint64 mm = ((m % 60) + 60) % 60;
        text = QString::number(h) + QLatin1Char(':') + QStringLiteral("%1").arg(mm, 2, 10, QLatin1Char('0'));
    } else {
        text = QString::number(amount);
    }
    // Digits are converted last, so the hour form and the plain count both get the language's own.
    return planner::localDigits(text, languageCode);
}

QString goalProgressText(const AppLocalizations &l, const DailyGoalLive &live, const QString &languageCode) {
    const QString a = goalAmount(live.goal.kind, live.value, languageCode);
    const QString b = goalAmount(live.goal.kind, live.target, languageCode);
    return live.goal.kind == DailyGoalKind::cards ? l.goalCardsOf(a, b) : l.homeGoalOf(a, b);
}

QString goalMoodLine(const AppLocalizations &l, GoalMood mood, bool reached) {
    // `reached` matters only for the happy mood, since both sad moods return before it is read.
    switch (mood) {
        case GoalMood::sadder:
            return l.goalMascotSadder();
        case GoalMood::sad:
            return l.goalMascotSadStart();
        case GoalMood::happy:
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

QColor goalErrorColor() {
    // Takes no paper flag and reads the dark roles in either look.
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
    // All measures below are fractions of the shorter side, so the icon scales with its box. A
    // side of 100 gives a card of 44 by 60, centred on the origin.
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const QRectF card(-s * 0.22, -s * 0.3, s * 0.44, s * 0.6);
    p.translate(c);
    p.setPen(Qt::NoPen);
    // The rear card comes first and is translucent, so the solid one drawn after it covers the
    // overlap.
    p.setBrush(Theme::alpha(color, 0.45));
    // The inner save lets the second card start from the box centre again instead of adding its
    // turn to the first one's.
    p.save();
    p.rotate(-14);
    p.translate(-s * 0.08, 0);
    p.drawRoundedRect(card, s * 0.06, s * 0.06);
    p.restore();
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
    // NaN and infinity count as 0, and anything else is held within 0 to 1. Shown and target start
    // out equal, so a new bar does not animate.
    _target = _shown = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Widget heights are whole pixels, so a height of 6.5 reserves 7; `_height` keeps the exact
    // figure for painting.
    setFixedHeight(std::max(1, int(std::ceil(height))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize GoalProgressBar::sizeHint() const {
    return {120, height()};
}
QSize GoalProgressBar::minimumSizeHint() const {
    return {8, height()};
}

void GoalProgressBar::setValue(double value, bool reached, bool paper) {
    const double to = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    // Compared before the fields are overwritten, to know whether a repaint is needed when the
    // value stays the same.
    const bool look = reached != _reached || paper != _paper;
    _reached = reached;
    _paper = paper;
    // The same target leaves a running animation alone, so frequent updates with equal figures do
    // not restart it.
    if (to == _target) {
        if (look) update();
        return;
    }
    _target = to;
    // Stopped before the jump below as well, otherwise the old run would go on overwriting
    // `_shown`.
    if (_animation) _animation->stop();
    // With reduced motion, or while nobody can see the bar, the value is taken over at once.
    if (MotionPrefs::reduceMotion() || !isVisible()) {
        _shown = to;
        update();
        return;
    }
    // Made on first need and then reused; the bar is its parent and deletes it.
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setDuration(600);
        _animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _shown = v.toDouble();
            update();
        });
    }
    // Starts from what is on screen, not from the former target. A move from 0.2 to 0.8 that is
    // interrupted at 0.5 goes on from 0.5 without a jump.
    _animation->setStartValue(_shown);
    _animation->setEndValue(to);
    _animation->start();
}

void GoalProgressBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the exact height in the rounded one: 6.5 within 7 leaves 0.25 above and below.
    const QRectF all(0, (height() - _height) / 2.0, width(), _height);
    const qreal radius = std::min(_height, all.width() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(goalTrackColor(_paper));
    p.drawRoundedRect(all, radius, radius);
    // At zero only the track is drawn.
    if (_shown <= 0) return;
    const QColor fill = goalStateColor(_paper, _reached);
    const qreal w = all.width() * _shown;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The fill grows from the side where reading starts. At 0.25 of a width of 200 it covers 0 to
    // 50, or 150 to 200 from right to left.
    const QRectF part(rtl ? all.right() - w : all.left(), all.top(), w, all.height());
    // The end points swap with the direction, so the full colour stays at the growing end.
    QLinearGradient gradient(rtl ? part.topRight() : part.topLeft(), rtl ? part.topLeft() : part.topRight());
    gradient.setColorAt(0, Theme::alpha(fill, 0.85));
    gradient.setColorAt(1, fill);
    p.setBrush(gradient);
    // Half the fill's width limits the corner, so a very short fill still has round ends.
    const qreal r = std::min(radius, w / 2);
    p.drawRoundedRect(part, r, std::min(radius, part.height() / 2));
}

// ---- Progress rows ----------------------------------------------------------

namespace {

// The kind is fixed at construction. Size and colour arrive only through `setLook`, which `setDay`
// calls on every row at each update.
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

// One built row. Icon, text and bar are children of `block` and are deleted with it, whereas the
// record itself has to be deleted separately.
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
    // `Maximum` keeps the column from growing beyond its size hint when the parent has height to
    // spare.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GoalProgressRows::setLook(Look look) {
    // Only stores the look; nothing changes on screen until the next `setDay`. That call applies
    // font and colours to the existing rows, while spacings and bar height are read when rows are
    // built.
    _look = std::move(look);
}

int GoalProgressRows::rowCount() const {
    return int(_rows.size());
}

GoalProgressRows::Row *GoalProgressRows::_row(DailyGoalKind kind) const {
    // Null when the day has no row of this kind; `text` and `bar` pass that on to their callers.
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

void GoalProgressRows::setDay(const AppLocalizations &l, const DailyGoalLiveDay &day, const QString &languageCode) {
    // A size above 0 in the look wins; otherwise `large` picks 20 or 14 for the text and, below,
    // 10 or 6 for the bar.
    const double fontSize = _look.fontSize > 0 ? _look.fontSize : (_look.large ? 20 : 14);
    const double barHeight = _look.barHeight > 0 ? _look.barHeight : (_look.large ? 10 : 6);
    const QList<DailyGoalLive> rows = day.rows();
    // Rows that went away, or stand in another order, are built again.
    bool same = rows.size() == _rows.size();
    // Compares kinds position by position, so the same two kinds in swapped order count as
    // different. Once sizes differ the loop does not run, which keeps the index within both lists.
    for (int i = 0; same && i < rows.size(); ++i) same = rows[i].goal.kind == _rows[i]->kind;
    if (!same) {
        for (Row *row : std::as_const(_rows)) {
            // `deleteLater` acts only once control is back in the event loop. Hiding the block now
            // keeps the old row from showing beside its replacement until then.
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
            // Built with the current figures, so the `setValue` below finds its target unchanged
            // and a new row appears without animation.
            row->bar = new GoalProgressBar(live.fraction(), live.reached, _look.paper, barHeight, row->block);
            lines->addWidget(row->bar);
            _column->addWidget(row->block);
            _rows.append(row);
        }
    }
    QFont f = quillory::font(fontSize, QFont::Bold, _look.fontFamily);
    // From here on both lists have the same length and order, whether the rows were kept or
    // rebuilt, so one index serves both.
    for (int i = 0; i < rows.size(); ++i) {
        const DailyGoalLive &live = rows[i];
        Row *row = _rows[i];
        // The icon is one unit larger than the text: a font size of 14 gives 15.
        row->icon->setLook(int(std::round(fontSize + 1)), goalStateColor(_look.paper, live.reached));
        row->text->setFont(f);
        row->text->setFullText(goalProgressText(l, live, languageCode));
        row->text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_look.text)));
        row->bar->setValue(live.fraction(), live.reached, _look.paper);
    }
    // New text or another font can change the height that the rows need.
    updateGeometry();
}

// ---- Mascot -----------------------------------------------------------------

QString GoalMascot::assetOf(GoalMood mood) {
    // Both sad moods have a picture of their own; any other value falls through to the happy one.
    switch (mood) {
        case GoalMood::sad:
            return QStringLiteral(":/images/sad_mascot.png");
        case GoalMood::sadder:
            return QStringLiteral(":/images/mascot_sad2.png");
        case GoalMood::happy:
            break;
    }
    return QStringLiteral(":/images/mascot_happy.png");
}

GoalMascot::GoalMascot(GoalMood mood, double size, QWidget *parent) : QWidget(parent), _mood(mood), _size(size) {
    const int side = int(std::round(size));
    setFixedSize(side, side);
    setObjectName(QStringLiteral("goal-mascot-") + goalMoodName(mood));
    // Decoded here already, so the first paint has a picture unless the pixel ratio differs by
    // then.
    _decode();
}

void GoalMascot::setMood(GoalMood mood) {
    // An unchanged mood would only decode the same picture again.
    if (mood == _mood) return;
    _mood = mood;
    setObjectName(QStringLiteral("goal-mascot-") + goalMoodName(mood));
    _decode();
    update();
}

void GoalMascot::_decode() {
    // Kept so that `paintEvent` can tell when the picture no longer matches the screen.
    _decodedRatio = devicePixelRatioF();
    QImageReader reader(assetOf(_mood));
    // The side in device pixels: a size of 48 at a ratio of 1.5 gives 72.
    const int px = std::max(1, int(std::round(_size * _decodedRatio)));
    const QSize full = reader.size();
    // When the reader cannot tell the size in advance, no scaling is set and the picture is read
    // as it is.
    if (full.isValid() && full.width() > 0) {
        // Cover: the shorter side fills the square.
        const double scale = double(px) / std::min(full.width(), full.height());
        // The picture is scaled while it is read. With a side of 72, one of 400 by 300 gets a
        // scale of 0.24 and becomes 96 by 72; `max` keeps rounding from leaving a side short of
        // the square.
        reader.setScaledSize(QSize(std::max(px, int(std::round(full.width() * scale))),
                                   std::max(px, int(std::round(full.height() * scale)))));
    }
    _image = reader.read();
    // With the ratio set, the 96 by 72 pixels measure 64 by 48 in logical units.
    if (!_image.isNull()) _image.setDevicePixelRatio(_decodedRatio);
}

void GoalMascot::paintEvent(QPaintEvent *) {
    // Moved to a screen of another pixel ratio: decode at the new size.
    if (!qFuzzyCompare(devicePixelRatioF(), _decodedRatio)) _decode();
    // A picture that could not be read leaves the mascot blank.
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    // Cuts the square picture to a circle that touches the widget's edges.
    p.setClipPath(circle);
    const QSizeF logical = _image.deviceIndependentSize();
    // Centres the picture, so whatever exceeds the square is cut equally on both sides: 64 wide in
    // a widget of 48 starts at x = -8.
    p.drawImage(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), _image);
}

}  // namespace quillory

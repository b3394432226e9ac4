/*
 * Lets the user pick a time per card and a set of card categories, then opens the timed slideshow
 * with the matching cards. On construction the page builds its widgets and starts a coroutine that
 * finds the box, refreshes its cards from the server when online and then reads the rows from the
 * local database. The loaded cards and the box's position bounds feed both the count on each tile
 * and the filter behind the start button. State changes go through refresh(), which pushes the
 * seconds, the counts, the selection and the loading flags into the widgets. The load can outlast
 * the page, so it checks that the page still exists after each wait.
 */
#include "features/study/ui/review.option.box.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/core.h"
#include "core/imageloader.service.h"
#include "features/study/ui/review.module.h"
#include "l10n/texts/study_texts.h"
#include "providers/connection.provider.h"
#include "services/api.service.h"
#include "services/api_paths.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/idle_pausable_loops.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/card_image_gallery.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace option_box {

const QColor kTeal(0x61, 0xE4, 0xDC);
const QColor kTealDeep(0x40, 0xB0, 0xA8);
const QColor kNavy(0x00, 0x12, 0x3E);
const QColor kBeige(0xF5, 0xF5, 0xDC);
const QColor kBrown(0x5D, 0x40, 0x37);
const QColor kLightBrown(0xC8, 0xB0, 0x96);

// Reads a database value as an int. A null, missing or non-numeric value gives 0, so a card
// without a position is handled like one at position 0.
int intOf(const QVariant &value) {
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    return ok ? int(n) : 0;
}

// The last return is the fallback: failedTenTimes has no test of its own, and an id that is not
// listed would get its label too. A new category therefore needs a line here as well as in
// categories(), markersOf() and countsFor().
QString labelOf(const QString &id) {
    const StudyTexts &t = StudyTexts::texts();
    if (id == QLatin1String("fromlibrary")) return t.reviewFromLibrary();
    if (id == QLatin1String("newOrChallenging")) return t.reviewNewOrChallenging();
    if (id == QLatin1String("learningProgress")) return t.reviewLearningProgress();
    if (id == QLatin1String("gettingConfident")) return t.reviewGettingConfident();
    if (id == QLatin1String("nearMastery")) return t.reviewNearMastery();
    if (id == QLatin1String("mastered")) return t.reviewMastered();
    if (id == QLatin1String("longTermMemory")) return t.reviewLongTermMemory();
    if (id == QLatin1String("failedThreeTimes")) return t.reviewFailedThreeTimes();
    if (id == QLatin1String("failedSixTimes")) return t.reviewFailedSixTimes();
    return t.reviewFailedTenTimes();
}

// What is drawn behind a tile's label: a number of stars, or a number of warning triangles in one
// colour. The default values draw nothing.
struct Markers {
    int stars = 0;
    int warnings = 0;
    QColor warning;
};

Markers markersOf(const QString &id) {
    static const QHash<QString, Markers> table{
        {QStringLiteral("newOrChallenging"), {1, 0, {}}},
        {QStringLiteral("learningProgress"), {2, 0, {}}},
        {QStringLiteral("gettingConfident"), {3, 0, {}}},
        {QStringLiteral("nearMastery"), {4, 0, {}}},
        {QStringLiteral("mastered"), {5, 0, {}}},
        {QStringLiteral("longTermMemory"), {6, 0, {}}},
        {QStringLiteral("failedThreeTimes"), {0, 1, QColor(0xFB, 0xC0, 0x2D)}},
        {QStringLiteral("failedSixTimes"), {0, 2, QColor(0xFF, 0x98, 0x00)}},
        {QStringLiteral("failedTenTimes"), {0, 3, QColor(0xF4, 0x43, 0x36)}},
    };
    // An id without an entry, such as fromlibrary, yields a default Markers with no stars and no
    // warnings.
    return table.value(id);
}

// Walks ten corners, 36 degrees apart, alternating between the full radius and 0.45 of it.
// Starting at -90 degrees puts the first point at the top, because y grows downwards. The painter
// keeps the changed pen and brush, so callers set their own before drawing on.
void paintStar(QPainter &p, const QPointF &c, qreal r, const QColor &colour) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal radius = i % 2 ? r * 0.45 : r;
        const QPointF point = c + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        i ? star.lineTo(point) : star.moveTo(point);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(star);
}

// The triangle reaches from r above the centre to 0.85 r below it, with an exclamation mark on
// top. For r = 7 the stroke runs from -2.45 to 2.1 and the dot sits at 4.2.
void paintWarning(QPainter &p, const QPointF &c, qreal r, const QColor &colour) {
    QPainterPath triangle;
    triangle.moveTo(c + QPointF(0, -r));
    triangle.lineTo(c + QPointF(r * 1.05, r * 0.85));
    triangle.lineTo(c + QPointF(-r * 1.05, r * 0.85));
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(triangle);
    p.setPen(QPen(QColor(0, 0, 0, 170), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(0, -r * 0.35), c + QPointF(0, r * 0.3));
    // The round cap of the pen turns this single point into a visible dot.
    p.drawPoint(c + QPointF(0, r * 0.6));
}

}  // namespace option_box

// One category: its label and markers, the count badge and the tick mark.
class ReviewCategoryTile : public QAbstractButton {
public:
    ReviewCategoryTile(QString id, bool paper, bool rtl, const DeckLook &look, QWidget *parent)
        : QAbstractButton(parent), _id(std::move(id)), _paper(paper), _rtl(rtl), _look(look) {
        // Uses _id because the parameter was moved from in the initialiser list and no longer
        // holds the text.
        setObjectName(QStringLiteral("reviewCategory_") + _id);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        setCheckable(false);
        setAccessibleName(option_box::labelOf(_id));
    }
    const QString &id() const { return _id; }
    // Takes the count and selection that refresh() worked out; the tile decides neither. With a
    // count of 0, which is also what it gets during loading, the tile is disabled and cannot be
    // clicked.
    void setState(int count, bool selected) {
        _count = count;
        _selected = selected;
        setEnabled(count > 0);
        update();
    }

protected:
    // The frame is drawn first at full strength and the opacity drops afterwards, so an empty tile
    // fades its contents but not its outline. Positions are measured from the reading start and
    // pass through x(), which mirrors them for right-to-left.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = _paper ? option_box::kBrown : option_box::kTeal;
        const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = _paper ? QColor(255, 253, 245) : QColor(255, 255, 255, 14);
        if (_selected) fill = _paper ? QColor(0xEF, 0xE3, 0xC8) : QColor(0x61, 0xE4, 0xDC, 30);
        QColor border = _selected ? accent : (_paper ? QColor(0x8D, 0x6E, 0x63, 70) : QColor(255, 255, 255, 40));
        p.setPen(QPen(border, 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(frame, 14, 14);
        // A tile without cards: everything on it at half opacity.
        p.setOpacity(_count > 0 ? 1.0 : 0.5);
        const qreal w = width(), h = height();
        // Mirrored in right-to-left: label and markers on the right.
        auto x = [&](qreal fromStart, qreal width) { return _rtl ? w - fromStart - width : fromStart; };
        QFont font = quillory::font(15, QFont::Medium, _look.fontFamily);
        p.setFont(font);
        const QFontMetricsF fm(font);
        const QString label = option_box::labelOf(_id);
        const qreal labelWidth = fm.horizontalAdvance(label);
        p.setPen(_look.text);
        p.drawText(QRectF(x(16, labelWidth + 2), 0, labelWidth + 2, h), Qt::AlignVCenter | Qt::AlignLeft, label);
        const option_box::Markers markers = option_box::markersOf(_id);
        // Running offset from the reading start: 16 margin, the label, then 8 of space. Stars
        // advance it by 13 and warnings by 16, and no category has both.
        qreal at = 16 + labelWidth + 8;
        const QColor starColour = _paper ? QColor(0xFB, 0x8C, 0x00) : QColor(0xFF, 0xD7, 0x00);
        for (int i = 0; i < markers.stars; ++i, at += 13)
            option_box::paintStar(p, QPointF(x(at, 12) + 6, h / 2), 6, starColour);
        for (int i = 0; i < markers.warnings; ++i, at += 16)
            option_box::paintWarning(p, QPointF(x(at, 14) + 7, h / 2), 7, markers.warning);
        // The tick mark at the far end, the badge before it.
        const qreal tickX = x(w - 16 - 20, 20);
        const QRectF tick(tickX, (h - 20) / 2, 20, 20);
        if (_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(tick);
            p.setPen(
                QPen(_paper ? QColor(Qt::white) : option_box::kNavy, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c = tick.center();
            p.drawPolyline(QList<QPointF>{c + QPointF(-4.5, 0), c + QPointF(-1.5, 3.5), c + QPointF(4.5, -3.5)});
        } else {
            p.setPen(QPen(_paper ? QColor(0x8D, 0x6E, 0x63, 110) : QColor(255, 255, 255, 70), 1.5));
            p.setBrush(Qt::NoBrush);
            // Half of the 1.5 pen lies outside the path, so the inset of 0.75 keeps the ring the
            // same size as the filled circle of a selected tile.
            p.drawEllipse(tick.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        QFont small = quillory::font(13, QFont::DemiBold, _look.fontFamily);
        p.setFont(small);
        const QString count = QString::number(_count);
        // The 34 extra units are 10 before the icon, 9 for the icon, 5 after it, 5 of slack around
        // the number and 5 at the end. Changing the icon or the text rectangle below means
        // changing this sum too.
        const qreal badgeWidth = QFontMetricsF(small).horizontalAdvance(count) + 34;
        // Leaves 10 between badge and tick: 16 margin, 20 tick and 10 gap are taken off the far
        // end before the badge's own width.
        const QRectF badge(x(w - 16 - 20 - 10 - badgeWidth, badgeWidth), (h - 26) / 2, badgeWidth, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(_paper ? QColor(0x8D, 0x6E, 0x63, 40) : QColor(255, 255, 255, 24));
        p.drawRoundedRect(badge, 13, 13);
        // A small card icon and the count.
        const QRectF icon(badge.left() + 10, badge.center().y() - 6, 9, 12);
        p.setPen(QPen(_look.mutedText, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(icon, 2, 2);
        p.setPen(_look.text);
        p.drawText(QRectF(icon.right() + 5, badge.top(), badge.right() - icon.right() - 10, badge.height()),
                   Qt::AlignCenter, count);
    }

private:
    QString _id;
    bool _paper;
    bool _rtl;
    DeckLook _look;
    int _count = 0;
    bool _selected = false;
};

// ---------------------------------------------------------------- start button

AnimatedStartButton::AnimatedStartButton(bool paper, QWidget *parent)
    : QAbstractButton(parent),
      _paper(paper),
      _pulse(new AnimationController(1500, this)),
      _loops(new IdlePausableLoops(this)) {
    setObjectName(QStringLiteral("reviewStart"));
    setFixedHeight(50);
    setCursor(Qt::PointingHandCursor);
    setText(StudyTexts::texts().reviewStartReview());
    // QWidget::update has several overloads; qOverload picks the one without arguments, so each
    // step of the pulse just asks for a repaint.
    connect(_pulse, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

bool AnimatedStartButton::isPulsing() const {
    return _pulse->isAnimating();
}

// The three flags are separate because a starting slideshow needs a button that looks enabled and
// shows the ring but takes no clicks: refresh() then passes hasAction false, loading true and
// enabled true.
void AnimatedStartButton::setState(bool hasAction, bool loading, bool enabled) {
    setEnabled(hasAction);
    _loading = loading;
    const bool pulse = enabled && !_paper;
    // _enabledLook still holds the state from the previous call. Outside the paper look pulse
    // equals enabled, so a repeated call with enabled true skips this block and does not restart
    // the running pulse. A disabled button always enters it and is reset to value 0.
    if (pulse != _enabledLook || !enabled) {
        if (pulse)
            _loops->idleLoop(
                _pulse, [pulse = _pulse] { pulse->repeat(true); }, 0.0);
        else {
            _loops->cancelIdleLoop(_pulse);
            _pulse->setValue(0);
        }
    }
    // Has to come after the comparison above, which relies on the previous value.
    _enabledLook = enabled;
    // The timer id doubles as the running flag, so repeated calls while loading do not start a
    // second timer. It goes back to 0 once the timer is killed.
    if (_loading && !_spinTimer) _spinTimer = startTimer(60);
    if (!_loading && _spinTimer) {
        killTimer(_spinTimer);
        _spinTimer = 0;
    }
    update();
}

// Turns the ring by 24 degrees every 60 ms, so 15 ticks or about 0.9 seconds make one turn. Other
// timer ids go to the base class, because QAbstractButton runs timers of its own.
void AnimatedStartButton::timerEvent(QTimerEvent *event) {
    if (event->timerId() != _spinTimer) return QAbstractButton::timerEvent(event);
    _angle = (_angle + 24) % 360;
    update();
}

void AnimatedStartButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The eased pulse scaled to 8, which drives both the colour and the glow. At 0 the button is
    // plain teal without a glow; at 8 it is the deep teal with the widest glow.
    const qreal e = 8 * Curves::easeInOut().valueForProgress(_pulse->value());
    const QRectF body = QRectF(rect()).adjusted(10, 6, -10, -6);
    QColor fill;
    if (!_enabledLook) {
        fill = _paper ? option_box::kLightBrown : QColor(0x75, 0x75, 0x75);
    } else if (_paper) {
        fill = option_box::kBrown;
    } else {
        // Back to a share of 0 to 1, used to mix each colour channel in a straight line between
        // the two teals.
        const qreal t = e / 8;
        fill = QColor::fromRgbF(
            option_box::kTeal.redF() + (option_box::kTealDeep.redF() - option_box::kTeal.redF()) * t,
            option_box::kTeal.greenF() + (option_box::kTealDeep.greenF() - option_box::kTeal.greenF()) * t,
            option_box::kTeal.blueF() + (option_box::kTealDeep.blueF() - option_box::kTeal.blueF()) * t);
    }
    // The glow (blur 1.5 e, spread 0.3 e) or the paper look's fixed shadow.
    const qreal blur = _enabledLook ? (_paper ? 4 : 1.5 * e) : 0;
    const qreal spread = _enabledLook ? (_paper ? 1 : 0.3 * e) : 0;
    if (blur > 0) {
        const QColor shadow = _paper ? QColor(0, 0, 0, 60) : QColor(0x61, 0xE4, 0xDC, 102);
        // Imitates a blur with four rounded rectangles, largest first, each at a quarter of the
        // shadow's alpha; they overlap, so the shade grows denser towards the button. At e = 8 the
        // blur is 12 and the spread 2.4, so the layers reach out by 14.4, 11.4, 8.4 and 5.4. The
        // corner radius grows along to keep the outlines parallel.
        for (int i = 4; i >= 1; --i) {
            QColor layer = shadow;
            layer.setAlphaF(shadow.alphaF() * 0.25);
            const qreal grow = spread + blur * i / 4.0;
            p.setPen(Qt::NoPen);
            p.setBrush(layer);
            p.drawRoundedRect(body.adjusted(-grow, -grow, grow, grow), 19 + grow, 19 + grow);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(body, 19, 19);
    const QColor ink = _paper ? QColor(Qt::white) : (_enabledLook ? option_box::kNavy : QColor(255, 255, 255, 200));
    // The ring replaces the text, so painting ends here while loading.
    if (_loading) {
        card_image_paint::progressRing(p, QRectF(body.center() - QPointF(12, 12), QSizeF(24, 24)), ink, _angle);
        return;
    }
    QFont f = quillory::font(17, QFont::Bold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(body, Qt::AlignCenter, text());
}

// ---------------------------------------------------------------- options

const QStringList &ReviewOptionBox::categories() {
    static const QStringList ids{QStringLiteral("fromlibrary"),      QStringLiteral("newOrChallenging"),
                                 QStringLiteral("learningProgress"), QStringLiteral("gettingConfident"),
                                 QStringLiteral("nearMastery"),      QStringLiteral("mastered"),
                                 QStringLiteral("longTermMemory"),   QStringLiteral("failedThreeTimes"),
                                 QStringLiteral("failedSixTimes"),   QStringLiteral("failedTenTimes")};
    return ids;
}

// Tells whether a card belongs to a category, given its position, its failure count and the box's
// bounds p in ascending order. Ranges exclude the lower bound and include the upper one: with p =
// {1, 3, 7, 14, 30}, position 3 is learningProgress, 4 is gettingConfident and 31 is
// longTermMemory. The size checks come first so that a short list is not read past its end. An
// unknown id matches no card.
bool ReviewOptionBox::countsFor(const QString &id, int position, int failed, const QList<int> &p) {
    if (id == QLatin1String("fromlibrary")) return position <= 0;
    if (id == QLatin1String("newOrChallenging")) return position == 1;
    if (id == QLatin1String("learningProgress")) return p.size() >= 2 && p[0] < position && position <= p[1];
    if (id == QLatin1String("gettingConfident")) return p.size() >= 3 && p[1] < position && position <= p[2];
    if (id == QLatin1String("nearMastery")) return p.size() >= 4 && p[2] < position && position <= p[3];
    if (id == QLatin1String("mastered")) return p.size() >= 5 && p[3] < position && position <= p[4];
    if (id == QLatin1String("longTermMemory")) return p.size() >= 5 && position > p[4];
    // The failure categories compare strictly and overlap: 4 failures match the first, 7 the first
    // two and 11 all three. They ignore the position, so a card can also be in a position
    // category.
    if (id == QLatin1String("failedThreeTimes")) return failed > 3;
    if (id == QLatin1String("failedSixTimes")) return failed > 6;
    if (id == QLatin1String("failedTenTimes")) return failed > 10;
    return false;
}

// Counts each category on its own, so the counts of several tiles can add up to more than the
// number of cards.
int ReviewOptionBox::countCards(const QString &category, const QList<Card> &cards, const QList<int> &positions) {
    int count = 0;
    for (const Card &card : cards)
        if (countsFor(category, option_box::intOf(card.value(QStringLiteral("card_position"))),
                      option_box::intOf(card.value(QStringLiteral("test_failed_counter"))), positions))
            ++count;
    return count;
}

QList<ReviewOptionBox::Card> ReviewOptionBox::filterCards(const QSet<QString> &selected, const QList<Card> &cards,
                                                          const QList<int> &positions) {
    QList<Card> out;
    // No selection means no cards, not all of them.
    if (selected.isEmpty()) return out;
    // The categories whose ranges come from the bounds. The two left out, fromlibrary and
    // newOrChallenging, compare with fixed numbers and work without any bounds.
    static const QStringList positional{QStringLiteral("learningProgress"), QStringLiteral("gettingConfident"),
                                        QStringLiteral("nearMastery"), QStringLiteral("mastered"),
                                        QStringLiteral("longTermMemory")};
    for (const Card &card : cards) {
        const int position = option_box::intOf(card.value(QStringLiteral("card_position")));
        const int failed = option_box::intOf(card.value(QStringLiteral("test_failed_counter")));
        bool pass = false;
        for (const QString &id : categories()) {
            if (!selected.contains(id)) continue;
            // The position categories select only with all five bounds.
            if (positional.contains(id) && positions.size() < 5) continue;
            if (countsFor(id, position, failed, positions)) {
                // One match is enough. Stopping here means a card that fits several selected
                // categories still enters the result once, and the result keeps the order of the
                // input.
                pass = true;
                break;
            }
        }
        if (pass) out.append(card);
    }
    return out;
}

// Rounds to the nearest multiple of 3 and keeps it within 3 to 60. For example 8 / 3 = 2.67 rounds
// to 3 and gives 9, 10 also gives 9, and 1 rounds to 0 and is raised to 3.
int ReviewOptionBox::snapSeconds(double value) {
    return std::clamp(int(std::lround(value / 3.0)) * 3, 3, 60);
}

ReviewOptionBox::ReviewOptionBox(Core &context, Inputs inputs, QWidget *parent)
    : QWidget(parent), _context(context), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("reviewOptionBox"));
    setFocusPolicy(Qt::StrongFocus);
    _loadingFor.start();
    // The look must be read before build(), which uses _paper and _rtl for colours and sides.
    const DeckLook look = DeckLook::of(context.core());
    _paper = look.paper;
    _rtl = look.rtl;
    _language = look.language;
    build();
    // Has to follow build(): a QCoro task runs at once up to its first wait, and its opening
    // refresh() already touches the labels, the tiles and the start button.
    detach(fetchCardsData(), this, "[Review] load cards");
}

ReviewOptionBox::~ReviewOptionBox() = default;

void ReviewOptionBox::build() {
    const DeckLook look = DeckLook::of(_context.core());
    // The view tree around it stays left to right; the rows arrange themselves.
    setLayoutDirection(Qt::LeftToRight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    outer->addWidget(scroll);
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("reviewContent"));
    _content->setAttribute(Qt::WA_TranslucentBackground);
    // The id selector limits the style to this widget; a bare rule would also be applied to its
    // children.
    _content->setStyleSheet(QStringLiteral("#reviewContent{background:transparent;}"));
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll->setWidget(_content);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    const Qt::Alignment textAlign = (_rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const auto makeLabel = [&](const QString &text, int size, QFont::Weight weight, const QColor &colour) {
        auto *label = new QLabel(text, _content);
        // Fixes the text as plain, since a label would otherwise guess whether it contains markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(quillory::font(size, weight, look.fontFamily));
        label->setAlignment(textAlign);
        label->setLayoutDirection(_rtl ? Qt::RightToLeft : Qt::LeftToRight);
        label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(Theme::css(colour)));
        return label;
    };

    // Header: the back button stays on the left; the title goes to the
    // reading side.
    auto *header = new QHBoxLayout;
    auto *back = new QPushButton(_content);
    back->setObjectName(QStringLiteral("reviewBack"));
    back->setToolTip(StudyTexts::texts().commonBack());
    back->setCursor(Qt::PointingHandCursor);
    back->setFixedSize(40, 40);
    back->setIcon(QIcon(MenuIcons::tinted(QStringLiteral(":/images/deck/back.svg"), 22, look.text, 2.0)));
    back->setIconSize(QSize(22, 22));
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:20px;background:transparent;}"
                                       "QPushButton:hover{background:%1;}")
                            .arg(Theme::css(look.surface)));
    connect(back, &QPushButton::clicked, this, &ReviewOptionBox::closeModal);
    header->addWidget(back);
    auto *title = makeLabel(StudyTexts::texts().reviewSmartReview(), 24, QFont::Bold, look.text);
    title->setObjectName(QStringLiteral("reviewTitle"));
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addSpacing(8);

    auto *description = makeLabel(StudyTexts::texts().reviewDescription(), 14, QFont::Normal, look.mutedText);
    description->setObjectName(QStringLiteral("reviewDescription"));
    description->setContentsMargins(14, 12, 14, 12);
    // Replaces the style sheet that makeLabel() set, so the text colour has to be repeated here.
    description->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:12px;padding:12px;}")
            .arg(Theme::css(look.mutedText), Theme::css(look.surface), Theme::css(look.border)));
    column->addWidget(description);
    column->addSpacing(12);

    // Starts empty; refresh() fills in the text with the current seconds.
    _timeLine = makeLabel(QString(), 16, QFont::DemiBold, look.text);
    _timeLine->setObjectName(QStringLiteral("reviewTimeLine"));
    column->addWidget(_timeLine);
    // A bubble that is in no layout: placeBubble() moves it by hand, and it is visible only while
    // the thumb is held.
    _sliderValue = new QLabel(_content);
    _sliderValue->setObjectName(QStringLiteral("reviewSliderValue"));
    _sliderValue->setAlignment(Qt::AlignCenter);
    _sliderValue->setFont(quillory::font(13, QFont::DemiBold, look.fontFamily));
    const QColor accent = _paper ? option_box::kBrown : option_box::kTeal;
    _sliderValue->setStyleSheet(
        QStringLiteral("color:%1;background:%2;border-radius:10px;padding:3px 8px;")
            .arg(_paper ? QStringLiteral("white") : Theme::css(option_box::kNavy), Theme::css(accent)));
    _sliderValue->hide();
    _slider = new QSlider(Qt::Horizontal, _content);
    _slider->setObjectName(QStringLiteral("reviewSlider"));
    _slider->setRange(3, 60);
    _slider->setSingleStep(3);
    _slider->setPageStep(3);
    // Set before valueChanged is connected, so 8 is not snapped to 9. An earlier connection would
    // also call refresh() while the spinner and the start button do not exist yet.
    _slider->setValue(8);  // between two steps until the thumb moves
    _slider->setLayoutDirection(_rtl ? Qt::RightToLeft : Qt::LeftToRight);
    _slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal{height:6px;border-radius:3px;background:%1;}"
                       "QSlider::sub-page:horizontal{border-radius:3px;background:%2;}"
                       "QSlider::add-page:horizontal{border-radius:3px;background:%1;}"
                       "QSlider::handle:horizontal{width:20px;height:20px;margin:-7px 0;"
                       "border-radius:10px;background:%2;}")
            .arg(Theme::css(_paper ? QColor(0x8D, 0x6E, 0x63, 60) : QColor(255, 255, 255, 40)), Theme::css(accent)));
    _slider->setMinimumHeight(30);
    // The slider itself moves in whole seconds and this slot snaps the result. An arrow key takes
    // it from 8 to 11, which snaps to 12; from then on it stays on multiples of 3.
    connect(_slider, &QSlider::valueChanged, this, [this](int value) { setSecondsPerCard(snapSeconds(value)); });
    // Centres the bubble above the thumb. The thumb is 20 wide, so its centre runs from 10 to
    // width - 10: at width 320 the value 60 gives 310, or 10 when mirrored. The point is mapped to
    // _content because the bubble is a child of that widget, not of the slider.
    const auto placeBubble = [this] {
        const int span = _slider->width() - 20;
        const qreal share = (_slider->value() - 3) / 57.0;
        const qreal along = _rtl ? 1 - share : share;
        // The text may have changed its width, and the centring below needs the new size.
        _sliderValue->adjustSize();
        const QPoint at = _slider->mapTo(_content, QPoint(int(10 + along * span), 0));
        _sliderValue->move(at.x() - _sliderValue->width() / 2, at.y() - _sliderValue->height() - 2);
        _sliderValue->raise();
    };
    connect(_slider, &QSlider::sliderPressed, this, [this, placeBubble] {
        placeBubble();
        _sliderValue->show();
    });
    connect(_slider, &QSlider::sliderMoved, this, [placeBubble](int) { placeBubble(); });
    // Slots run in the order they were connected, so the snapping slot above has already corrected
    // the value and the text when the bubble is placed here.
    connect(_slider, &QSlider::valueChanged, this, [placeBubble](int) { placeBubble(); });
    connect(_slider, &QSlider::sliderReleased, _sliderValue, &QWidget::hide);
    column->addWidget(_slider);
    column->addSpacing(12);

    auto *heading = makeLabel(StudyTexts::texts().reviewSelectCategories(), 16, QFont::DemiBold, look.text);
    heading->setObjectName(QStringLiteral("reviewHeading"));
    column->addWidget(heading);

    // An empty widget that only reserves room. The ring is drawn by the page's paintEvent() behind
    // it and shows through because the scroll area and the content are transparent.
    _spinner = new QWidget(_content);
    _spinner->setObjectName(QStringLiteral("reviewSpinner"));
    _spinner->setFixedHeight(200);
    column->addWidget(_spinner);
    for (const QString &id : categories()) {
        // A little extra space sets the failure categories apart from the position ones.
        if (id == QLatin1String("failedThreeTimes")) column->addSpacing(8);
        auto *tile = new ReviewCategoryTile(id, _paper, _rtl, look, _content);
        connect(tile, &QAbstractButton::clicked, this, [this, id] { handleCategoryToggle(id); });
        // Tiles stay hidden until refresh() shows them after loading, when they take the spinner's
        // place.
        tile->hide();
        _tiles.append(tile);
        column->addWidget(tile);
    }
    column->addSpacing(12);
    _start = new AnimatedStartButton(_paper, _content);
    _start->setFont(quillory::font(17, QFont::Bold, look.fontFamily));
    connect(_start, &QAbstractButton::clicked, this, &ReviewOptionBox::handleStartReview);
    column->addWidget(_start);
    column->addSpacing(20);
    column->addStretch(1);

    // The entrance: fades in and rises from 4 % below its place.
    auto *fade = new QGraphicsOpacityEffect(_content);
    // The content stays invisible until showEvent() starts the entrance.
    fade->setOpacity(0);
    _content->setGraphicsEffect(fade);
    _entrance = new AnimationController(500, this);
    connect(_entrance, &AnimationController::valueChanged, this, [this, fade, column](qreal v) {
        fade->setOpacity(Curves::easeOut().valueForProgress(v));
        // The drop is added to the top margin and shrinks to nothing. On a page 800 high it starts
        // at 32, so the margin goes from 48 down to 16.
        const int drop = int(std::lround(0.04 * height() * (1 - Curves::easeOutQuint().valueForProgress(v))));
        column->setContentsMargins(20, 16 + drop, 20, 20);
    });
    connect(_entrance, &AnimationController::statusChanged, this, [this, fade](AnimationController::Status s) {
        if (s != AnimationController::Status::Completed) return;
        // With the effect switched off the content is painted directly again instead of through an
        // off-screen picture.
        fade->setEnabled(false);
        _settled = true;
    });
    // Comes last because refresh() uses nearly every widget created above.
    refresh();
}

// Takes the focus so that Escape reaches keyPressEvent(). The entrance starts only from its
// initial state, so showing the page again later does not replay it.
void ReviewOptionBox::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (_entrance->status() == AnimationController::Status::Dismissed)
        QTimer::singleShot(0, this, [this] { _entrance->animateTo(1, 500, Curves::linear()); });
}

void ReviewOptionBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
}

void ReviewOptionBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    DeckLook::paintPageBackground(p, rect(), _paper);
    if (_loading && _spinner) {
        const QRect area(_spinner->mapTo(this, QPoint(0, 0)), _spinner->size());
        // One turn a second from the load's start, repainted while it lasts.
        const int angle = int((_loadingFor.elapsed() % 1000) * 360 / 1000);
        card_image_paint::progressRing(p, QRectF(area.center() - QPoint(16, 16), QSizeF(32, 32)),
                                       _paper ? option_box::kBrown : option_box::kTeal, angle);
        // Each paint during loading asks for the next one 40 ms later. The flag is tested again
        // when the timer fires, so the chain ends by itself once loading is over.
        QTimer::singleShot(40, this, [this] {
            if (_loading) update();
        });
    }
}

void ReviewOptionBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        closeModal();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Stores the seconds as given; the range and the step come from snapSeconds() in the slider's
// handler, so other callers must pass a sensible value.
void ReviewOptionBox::setSecondsPerCard(double seconds) {
    _seconds = seconds;
    // Moves the thumb only when it is at least a whole second off. After a drag to 10 the snapped
    // 9 moves it back by one, while 8.6 against a thumb at 8 leaves it alone.
    if (_slider && std::lround(seconds) != _slider->value() && std::abs(seconds - _slider->value()) >= 1) {
        // Without the blocker, setting the value would emit valueChanged and enter this method
        // again through the slider's handler.
        QSignalBlocker block(_slider);
        _slider->setValue(int(std::lround(seconds)));
    }
    refresh();
}

// Counts a category once and then answers from the cache, because refresh() asks for every tile on
// each change. The cache has to be cleared whenever _cards or _testPositions change.
int ReviewOptionBox::getCardCount(const QString &category) {
    if (auto it = _countCache.constFind(category); it != _countCache.constEnd()) return *it;
    const int count = _cards.isEmpty() ? 0 : countCards(category, _cards, _testPositions);
    _countCache.insert(category, count);
    return count;
}

void ReviewOptionBox::handleCategoryToggle(const QString &category) {
    Haptics::lightImpact();
    if (_selected.contains(category))
        _selected.remove(category);
    else
        _selected.insert(category);
    refresh();
}

void ReviewOptionBox::refresh() {
    // Cuts off the fraction just as handleStartReview() does, so the number shown is the one the
    // slideshow gets.
    const int whole = int(_seconds);
    _timeLine->setText(StudyTexts::texts().reviewTimePerCard(whole));
    _sliderValue->setText(QStringLiteral("%1 %2").arg(whole).arg(StudyTexts::texts().reviewSec()));
    _spinner->setVisible(_loading);
    for (ReviewCategoryTile *tile : _tiles) {
        tile->setVisible(!_loading);
        // During loading the tiles get 0 without asking getCardCount(), so these calls do not
        // store counts from before the cards arrived.
        tile->setState(_loading ? 0 : getCardCount(tile->id()), _selected.contains(tile->id()));
    }
    const bool enabled = !_selected.isEmpty() && hasAvailableCards();
    // While starting, the button takes no clicks but keeps its enabled look and shows the ring.
    _start->setState(enabled && !_starting, _starting, enabled);
    update();
}

// Loads the bounds and cards of the box. Each path that ends with the page still alive clears
// _loading, refreshes and emits loaded(), so a listener hears the end of a failed load too.
QCoro::Task<void> ReviewOptionBox::fetchCardsData() {
    // The page can be destroyed while the coroutine waits. After each wait self is tested before a
    // member is touched.
    QPointer<ReviewOptionBox> self(this);
    _loading = true;
    _loadingFor.start();
    refresh();
    // A copy held by the coroutine, so it stays valid across the waits.
    const QString key = _inputs.boxUgid;
    auto database = _context.sharedDatabase();
    try {
        const auto decks = co_await DeckStore(*database).getBoxes();
        if (!self) co_return;
        const nlohmann::ordered_json *deck = nullptr;
        for (const auto &d : decks)
            if (d.is_object() && d.value("box_ugid", std::string()) == key.toStdString()) {
                deck = &d;
                break;
            }
        // An unknown box ends the load with no cards and no error message.
        if (!deck) {
            _loading = false;
            refresh();
            Q_EMIT loaded();
            co_return;
        }
        try {
            // The bounds may be stored as an array or as a string that holds one; the string is
            // parsed first, and a parse error lands in the inner catch without ending the load.
            nlohmann::ordered_json positions = deck->value("test_positions", nlohmann::ordered_json::array());
            if (positions.is_string()) positions = nlohmann::ordered_json::parse(positions.get<std::string>());
            if (positions.is_array()) {
                QList<int> read;
                bool valid = true;
                for (const auto &p : positions) {
                    if (!p.is_number_integer()) {
                        valid = false;
                        break;
                    }
                    read.append(p.get<int>());
                }
                // The list is taken whole or not at all: [1, 3, "x"] leaves _testPositions as it
                // was, so the ranges never mix old and new bounds.
                if (valid) _testPositions = read;
            }
        } catch (...) {
            // Malformed positions: the defaults stay.
        }
        // When online, the server's list replaces the stored rows first. A reply without a
        // cardsList array leaves them alone, and a failed request does not stop the load.
        if (_context.connectionProvider().isOnline()) {
            try {
                ApiRequestOptions options;
                options.owner = this;
                const Json reply = co_await ApiService::get(api_paths::withId("/v1/card/list/", key), options);
                if (!self) co_return;
                const auto data = reply.find("data");
                if (data != reply.end() && data->is_object()) {
                    const auto list = data->find("cardsList");
                    if (list != data->end() && list->is_array())
                        co_await DeckStore(*database).replaceCardsForBox(key, *list);
                }
            } catch (...) {
                // The client showed its toast; the local rows serve.
            }
            // Covers the wait in replaceCardsForBox() as well as an exception that arrived after
            // the page was gone.
            if (!self) co_return;
        }
        auto connection = co_await database->database();
        if (!self) co_return;
        // Cards come from the local table whether or not the server answered, so both cases
        // continue with rows of the same shape.
        const QList<QVariantMap> rows = connection->query("SELECT * FROM card WHERE box_ugid = ?", {key});
        _cards = rows;
        // Must come before refresh(), which would otherwise show cached counts that do not belong
        // to these rows and bounds.
        _countCache.clear();
        _loading = false;
        refresh();
        Q_EMIT loaded();
    } catch (...) {
        // The exception may surface after a wait during which the page was destroyed, so the check
        // is needed here too.
        if (!self) co_return;
        _loading = false;
        refresh();
        ToastService::showError(this, StudyTexts::texts().reviewFailedToLoad());
        Q_EMIT loaded();
    }
}

void ReviewOptionBox::handleStartReview() {
    // Filters again at the click instead of relying on the button's state, so an empty result ends
    // in a message and not in a slideshow without cards.
    const QList<Card> filtered = getFilteredCards();
    if (_selected.isEmpty() || filtered.isEmpty()) {
        ToastService::showError(this, StudyTexts::texts().reviewSelectCategory());
        return;
    }
    _starting = true;
    refresh();
    ReviewModule::Inputs inputs;
    inputs.boxUgid = _inputs.boxUgid;
    inputs.boxTheme = _inputs.boxTheme;
    inputs.cards = filtered;
    inputs.secondsPerCard = int(_seconds);
    ImageLoaderService *loader = &_context.imageLoader();
    // The slideshow keeps the loader function for later requests, by which time the service may be
    // gone. The guarded pointer then yields empty bytes, which the slideshow treats as a picture
    // that did not come.
    QPointer<ImageLoaderService> alive(loader);
    // The parameters are taken by value so that they live in the coroutine itself; references
    // could dangle once it waits. The captured pointer belongs to the lambda and is read only
    // before the wait.
    inputs.imageLoader = [alive](QString reference, QString boxUgid) -> QCoro::Task<QByteArray> {
        if (!alive) co_return QByteArray();
        co_return co_await alive->loadImage(reference, boxUgid);
    };
    // Created without a parent; one of the branches below hands it on. Since engine and close are
    // left unset, the slideshow speaks with the platform's engine and pops its own route when
    // closed.
    auto *slideshow = new ReviewModule(_context, std::move(inputs));
    // A caller that supplies openSlideshow receives the widget and decides how to show it, so the
    // navigation below is skipped.
    if (_inputs.openSlideshow) {
        _inputs.openSlideshow(slideshow);
        return;
    }
    // The slideshow takes this page's place.
    QWidget *page = this;
    while (page && !Navigator::routeOf(page)) page = page->parentWidget();
    if (Navigator *navigator = page ? Navigator::of(page) : nullptr) {
        navigator->pushReplacement(slideshow, QStringLiteral("review"));
        return;
    }
    // Without a route to replace, the slideshow is pushed as a new page and this one is closed
    // separately. If the push fails, this page stays open.
    if (!pushPage(this, slideshow, QStringLiteral("review"))) return;
    closeModal();
}

// Shared by the back button, Escape and the end of handleStartReview(). Without a close callback
// it does nothing.
void ReviewOptionBox::closeModal() {
    if (_inputs.close) _inputs.close();
}

}  // namespace quillory

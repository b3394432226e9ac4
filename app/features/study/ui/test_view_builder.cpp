/*
 * Builds and paints the widgets of the test view: the card face, the round answer button, the
 * option tile and the smaller buttons around them. The static builders assemble widget trees from
 * plain values and callbacks and keep no state of their own. The answer button and the tile hold
 * their look in members that animations change and paintEvent() reads. In JellyButton a press
 * animation and a spring take turns driving one press value, so starting either stops the other
 * first. A tile is told its state from outside through setState(), and that state also decides
 * whether it still takes taps.
 */
#include "features/study/ui/test_view_builder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "config/look.h"
#include "features/study/ui/card_text.h"
#include "features/study/ui/paper_lines_painter.h"
#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"
#include "ui/animation_controller.h"
#include "ui/button_keys.h"
#include "ui/haptics.h"

namespace quillory {

namespace test_view {

const QColor kKnow(0x2F, 0xD0, 0x80);
const QColor kDontKnow(0xFF, 0x5F, 0x6D);

// Blends each channel in a straight line, alpha included: t = 0 gives a and 1 gives b. A red of 47
// mixed with white at 0.45 becomes 47 + 208 * 0.45, about 141. With t kept within 0 to 1 no
// channel leaves the range that fromRgbF() accepts.
QColor mix(QColor a, QColor b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The face's panel: slate in the dark look, paper with ruled lines.
class CardFace : public QWidget {
public:
    CardFace(bool paper, QWidget *parent) : QWidget(parent), _paper(paper) {
        setObjectName(QStringLiteral("cardFace"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half pixel of inset centres the 1 px border on whole pixels, inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        QLinearGradient fill(0, 0, 0, height());
        if (_paper) {
            fill.setColorAt(0, QColor(0xFF, 0xFB, 0xF2));
            fill.setColorAt(1, QColor(0xF6, 0xEC, 0xD8));
        } else {
            fill.setColorAt(0, QColor(0x2B, 0x35, 0x4F));
            fill.setColorAt(1, QColor(0x1E, 0x26, 0x3B));
        }
        p.fillPath(shape, fill);
        if (_paper) {
            p.save();
            // The clip keeps the ruled lines inside the rounded corners. It is undone before the
            // border is drawn, whose outer half lies outside the shape and would be cut off.
            p.setClipPath(shape);
            PaperLinesPainter::paint(p, size());
            p.restore();
        }
        p.setPen(QPen(_paper ? QColor(0x8B, 0x5E, 0x3C, 90) : QColor(255, 255, 255, 28), 1));
        p.drawPath(shape);
    }

private:
    bool _paper;
};

}  // namespace test_view

// ---- JellyButton

JellyButton::JellyButton(SessionIcon icon, QColor color, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(color), _onTapAction(std::move(onTap)) {
    setFixedSize(64, 64);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    _pressAnimation = new QVariantAnimation(this);
    _pressAnimation->setEasingCurve(Curves::easeIn());
    connect(_pressAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setPress(v.toDouble()); });
    _ticker.setInterval(16);
    connect(&_ticker, &QTimer::timeout, this, [this] {
        if (!_sim) return _ticker.stop();
        // The position follows the clock and not the number of ticks, so late ticks skip ahead and
        // don't slow the spring down.
        const double t = _since.elapsed() / 1000.0;
        if (_sim->isDone(t)) {
            _sim.reset();
            _ticker.stop();
            // The spring counts as done when it is close enough to rest, so the press is put at
            // exactly 0 here.
            setPress(0);
            return;
        }
        setPress(_sim->x(t));
    });
}

double JellyButton::glow(double press) {
    // Gives 24 at rest and 42 fully pressed. The lower bound is for a spring that swings past
    // rest: a press of -1 would give 6 and is held at 10.
    return std::clamp(18 * press + 24, 10.0, 42.0);
}

double JellyButton::spread(double press) {
    // Grows from 2 at rest to 6 fully pressed, and falls to 0 at a press of -0.5, where the clamp
    // stops it.
    return std::clamp(4 * press + 2, 0.0, 6.0);
}

QPointF JellyButton::squash(double press) {
    // Fully pressed, the button is 1.22 times as wide and 0.72 times as high. A negative press
    // does the reverse: -0.1 gives about 0.98 and 1.03, slightly narrow and tall.
    return {1 + 0.22 * press, 1 - 0.28 * press};
}

void JellyButton::setPress(double press) {
    _press = press;
    update();
}

void JellyButton::_onTapDown() {
    Haptics::mediumImpact();
    // The spring has to stop first, or its ticks would overwrite the press value that the
    // animation sets.
    _ticker.stop();
    _sim.reset();
    _pressAnimation->stop();
    _pressAnimation->setDuration(110);
    // Starting from the current value lets a new press in the middle of the wobble carry on
    // without a jump.
    _pressAnimation->setStartValue(_press);
    _pressAnimation->setEndValue(1.0);
    _pressAnimation->start();
}

void JellyButton::springBack() {
    _pressAnimation->stop();
    // The spring starts where the press stands, so a quick tap released at 0.4 swings back from
    // 0.4 and not from 1. The clock restarts along with it, because the ticker measures the
    // spring's time from here.
    _sim.emplace(spring(), _press, 0.0, 0.0, SpringTolerance{1e-3, 1e-3, 1e-2});
    _since.start();
    _ticker.start();
}

void JellyButton::_onTap() {
    // The action is the caller's code and may delete this button; the QPointer then keeps
    // springBack() from running on a dead object.
    QPointer<JellyButton> self(this);
    if (_onTapAction) _onTapAction();
    if (self) springBack();
}

void JellyButton::_onTapCancel() {
    springBack();
}

void JellyButton::keyPressEvent(QKeyEvent *event) {
    if (!isActivationKey(event)) return QWidget::keyPressEvent(event);
    // A key has no hold phase: press and tap run back to back, without waiting for the key's
    // release.
    _onTapDown();
    _onTap();
}

void JellyButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // Marks a tap in progress. Moves and releases that find it unset do nothing.
    _down = true;
    _onTapDown();
}

void JellyButton::mouseMoveEvent(QMouseEvent *event) {
    if (_down && !rect().contains(event->position().toPoint())) {
        // Leaving the button ends the tap for good: coming back and releasing inside no longer
        // runs the action.
        _down = false;
        _onTapCancel();
    }
}

void JellyButton::mouseReleaseEvent(QMouseEvent *event) {
    if (!_down) return;
    // Cleared before _onTap(), since the button may be gone once the action has run.
    _down = false;
    if (rect().contains(event->position().toPoint()))
        _onTap();
    else
        _onTapCancel();
}

void JellyButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(32, 32);
    const QPointF s = squash(_press);
    // Moving the centre to the origin and back makes the button squash around its middle; scale()
    // alone would work from the top left corner and shift it.
    p.translate(c);
    p.scale(s.x(), s.y());
    p.translate(-c);
    const QRectF body(8, 6, 48, 48);  // the 64-px box keeps room for the glow
    // Glow under the body.
    QColor halo = _color;
    halo.setAlphaF(0.6);
    // The radius is 24 + 2 + 24 / 3 = 34 at rest and 24 + 6 + 42 / 3 = 44 fully pressed. The
    // ellipse below uses the same sum, so the glow fades to nothing right at its edge.
    QRadialGradient glowFill(body.center() + QPointF(0, 6), body.width() / 2 + spread(_press) + glow(_press) / 3);
    glowFill.setColorAt(0.6, halo);
    halo.setAlphaF(0);
    glowFill.setColorAt(1, halo);
    p.setPen(Qt::NoPen);
    p.setBrush(glowFill);
    const double r = body.width() / 2 + spread(_press) + glow(_press) / 3;
    p.drawEllipse(body.center() + QPointF(0, 6), r, r);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(body.translated(0, 5));
    // Body: lit from the upper left.
    QRadialGradient fill(
        QPointF(body.center().x() - 0.3 * body.width() / 2, body.center().y() - 0.5 * body.height() / 2),
        0.85 * body.width());
    // The gradient's centre is offset by 0.3 and 0.5 of the body's half size, which is 7.2 px left
    // of and 12 px above its middle at (32, 30).
    fill.setColorAt(0, test_view::mix(_color, Qt::white, 0.45));
    fill.setColorAt(0.55, _color);
    fill.setColorAt(1, test_view::mix(_color, Qt::black, 0.22));
    p.setBrush(fill);
    p.drawEllipse(body);
    // Gloss.
    QRadialGradient spot(QPointF(body.left() + 9 + 11, body.top() + 6 + 7), 12);
    spot.setColorAt(0, QColor(255, 255, 255, 184));
    spot.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(spot);
    p.drawRoundedRect(QRectF(body.left() + 9, body.top() + 6, 22, 14), 12, 12);
    QLinearGradient band(body.left() + 16, 0, body.right() - 16, 0);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 51));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(band);
    p.drawRoundedRect(QRectF(body.left() + 16, body.bottom() - 15, body.width() - 32, 8), 6, 6);
    // Icon with its shadow.
    const QRectF iconBox(body.center() - QPointF(14, 14), QSizeF(28, 28));
    paintSessionIcon(p, _icon, iconBox.translated(0, 2), QColor(0, 0, 0, 77));
    paintSessionIcon(p, _icon, iconBox, Qt::white);
}

// ---- McqOptionTile

McqOptionTile::McqOptionTile(int index, const QString &text, bool papercraft, QWidget *parent)
    : QWidget(parent), _index(index), _paper(papercraft) {
    setObjectName(QStringLiteral("mcqOption%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout(this);
    // The side margins keep the text clear of what paintEvent() draws there: the letter circle
    // from 14 to 40 px on the left and the status mark on the right.
    row->setContentsMargins(52, 10, 44, 10);
    _text = new CardText(text, false, QColor(0x4E, 0x34, 0x2E), papercraft, std::nullopt, this);
    // Clicks on the text pass through to the tile, which handles the tap.
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_text, 1);
    setMinimumHeight(48);
    // These have to match the rest colours in setState(). A tile starts as unanswered, and
    // setState() returns early for an unchanged state, so it wouldn't fill them in.
    _fill = _paper ? QColor(0xFF, 0xFB, 0xF2) : QColor(255, 255, 255, 16);
    _border = _paper ? QColor(0x8B, 0x5E, 0x3C, 110) : QColor(255, 255, 255, 46);
    _animation = new QVariantAnimation(this);
    _animation->setDuration(250);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
}

// index and selected count from 0, correctOption from 1. With correctOption 3 and option 0
// selected, tile 0 is chosenWrong, tile 2 is rightNotChosen and the others are other. Without a
// selection every tile is unanswered.
McqOptionTile::State McqOptionTile::stateFor(int index, std::optional<int> selected, int correctOption) {
    if (!selected) return State::unanswered;
    const bool right = index + 1 == correctOption;
    if (*selected == index) return right ? State::chosenRight : State::chosenWrong;
    return right ? State::rightNotChosen : State::other;
}

void McqOptionTile::setState(State state) {
    // TestScreen sets the state on every refresh of a multiple-choice card; without this return
    // each call would start the animation over.
    if (state == _state) return;
    _state = state;
    const QColor restFill = _paper ? QColor(0xFF, 0xFB, 0xF2) : QColor(255, 255, 255, 16);
    const QColor restBorder = _paper ? QColor(0x8B, 0x5E, 0x3C, 110) : QColor(255, 255, 255, 46);
    QColor fill = restFill, border = restBorder;
    double opacity = 1;
    if (state == State::chosenRight || state == State::rightNotChosen) {
        fill = test_view::kKnow;
        fill.setAlphaF(0.25);
        border = test_view::kKnow;
    } else if (state == State::chosenWrong) {
        fill = test_view::kDontKnow;
        fill.setAlphaF(0.25);
        border = test_view::kDontKnow;
    } else if (state == State::other) {
        // These options keep their rest colours and only fade back; half way from 1 the opacity is
        // 0.7.
        opacity = 0.4;
    }
    // Taken from the current look, so a change in the middle of a fade goes on from there. They
    // are copies because the running fade overwrites the members.
    const QColor fromFill = _fill, fromBorder = _border;
    const double fromOpacity = _opacity;
    _animation->stop();
    // Each change connects a new function with its own end colours. An earlier one left connected
    // would go on writing its colours at every step.
    disconnect(_animation, nullptr, this, nullptr);
    connect(_animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &v) {
        const double t = v.toDouble();
        _fill = test_view::mix(fromFill, fill, t);
        _border = test_view::mix(fromBorder, border, t);
        _opacity = fromOpacity + (opacity - fromOpacity) * t;
        update();
    });
    // The result shows at once for what reads it; the look follows.
    _fill = fill;
    _border = border;
    _opacity = opacity;
    _animation->start();
}

void McqOptionTile::mousePressEvent(QMouseEvent *event) {
    // A left press stays accepted, so Qt sends the matching release to this tile; QWidget's own
    // handler would ignore the press. Other buttons pass on to the parent.
    if (event->button() != Qt::LeftButton) event->ignore();
}

void McqOptionTile::mouseReleaseEvent(QMouseEvent *event) {
    // Only a release inside the tile counts, so sliding off before letting go takes the choice
    // back. Once an answer has changed the state, the tile no longer reacts.
    if (_state == State::unanswered && rect().contains(event->position().toPoint()) && onTap) onTap();
}

void McqOptionTile::keyPressEvent(QKeyEvent *event) {
    if (!isActivationKey(event)) return QWidget::keyPressEvent(event);
    if (_state == State::unanswered && onTap) onTap();
}

void McqOptionTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_opacity);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(_border, 1.5));
    p.setBrush(_fill);
    p.drawRoundedRect(box, 14, 14);
    const QRectF circle(14, box.center().y() - 13, 26, 26);
    p.setPen(QPen(_paper ? QColor(0x6D, 0x4C, 0x41) : QColor(255, 255, 255, 160), 1.4));
    p.setBrush(_paper ? QColor(0x6D, 0x4C, 0x41, 25) : QColor(255, 255, 255, 20));
    p.drawEllipse(circle);
    QFont font = quillory::font(13, QFont::Bold, _paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    p.setFont(font);
    p.setPen(_paper ? QColor(0x4E, 0x34, 0x2E) : QColor(Qt::white));
    // 65 is the code of the letter A, so index 2 shows C.
    p.drawText(circle, Qt::AlignCenter, QString(QChar(65 + _index)));
    const QRectF mark(box.right() - 34, box.center().y() - 11, 22, 22);
    // The right option gets its check whether it was chosen or not, so a wrong answer shows two
    // marks: the cross on the chosen tile and the check on the right one.
    if (_state == State::chosenRight || _state == State::rightNotChosen)
        paintSessionIcon(p, SessionIcon::checkCircle, mark, test_view::kKnow);
    else if (_state == State::chosenWrong)
        paintSessionIcon(p, SessionIcon::cancel, mark, test_view::kDontKnow);
}

// ---- TestViewBuilder

QWidget *TestViewBuilder::_buildAnswerHeader(bool papercraft, QWidget *parent) {
    const QColor accent = papercraft ? QColor(0x8B, 0x45, 0x13) : QColor(0x9F, 0x7D, 0xFF);
    const QString label = currentText(&StudyTexts::reviewAnswerLabel, "ANSWER");
    // The button serves only as a surface to paint on, and the settings after it take mouse and
    // focus away. The function runs at each painting, after this method has returned, so it holds
    // its own copies of colour and label.
    auto *header = new PaintedButton(
        [accent, label, papercraft](QPainter &p, const QRectF &box, bool) {
            QLinearGradient line(box.left(), 0, box.right(), 0);
            QColor clear = accent;
            clear.setAlphaF(0);
            line.setColorAt(0, clear);
            line.setColorAt(0.5, accent);
            line.setColorAt(1, clear);
            p.setPen(QPen(QBrush(line), 1));
            p.drawLine(QPointF(box.left() + 20, box.center().y()), QPointF(box.right() - 20, box.center().y()));
            QFont font = quillory::font(11, QFont::Bold, QStringLiteral("Exo2"));
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
            p.setFont(font);
            // The pill follows the width of the label, with 12 px to spare on each side.
            const double w = QFontMetricsF(font).horizontalAdvance(label) + 24;
            QRectF pill(box.center().x() - w / 2, box.center().y() - 11, w, 22);
            QColor fill = accent;
            fill.setAlphaF(0.16);
            p.setPen(QPen(accent, 1));
            // The first fill is opaque and covers the line behind the pill; the second lays the
            // accent over it at 0.16. With the tint alone the line would run through the label.
            p.setBrush(papercraft ? QColor(0xFF, 0xF8, 0xEA) : QColor(0x1E, 0x26, 0x3B));
            p.drawRoundedRect(pill, 11, 11);
            p.setBrush(fill);
            p.drawRoundedRect(pill, 11, 11);
            p.setPen(accent);
            p.drawText(pill, Qt::AlignCenter, label);
        },
        parent);
    header->setObjectName(QStringLiteral("answerHeader"));
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->setFocusPolicy(Qt::NoFocus);
    header->setFixedHeight(36);
    return header;
}

QWidget *TestViewBuilder::_buildExpandIcon(SessionIcon icon, bool papercraft, std::function<void()> onTap,
                                           QWidget *parent) {
    auto *button = new PaintedButton(
        [icon, papercraft](QPainter &p, const QRectF &box, bool down) {
            p.setPen(Qt::NoPen);
            p.setBrush(papercraft ? QColor(0x6D, 0x4C, 0x41, down ? 60 : 30) : QColor(255, 255, 255, down ? 60 : 30));
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
            paintSessionIcon(p, icon, box.adjusted(9, 9, -9, -9),
                             papercraft ? QColor(0x4E, 0x34, 0x2E) : QColor(255, 255, 255, 220));
        },
        parent);
    button->setFixedSize(38, 38);
    QObject::connect(button, &PaintedButton::clicked, button, [onTap] {
        // An empty callback is allowed, and the click then does nothing.
        if (onTap) onTap();
    });
    return button;
}

QWidget *TestViewBuilder::buildCardFace(QWidget *content, bool hasImages, bool longText, bool isBack, bool papercraft,
                                        std::function<void()> onExpandImages, std::function<void()> onExpandText,
                                        QWidget *parent) {
    auto *face = new test_view::CardFace(papercraft, parent);
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(0, isBack ? 14 : 8, 0, 8);
    column->setSpacing(0);
    if (isBack) column->addWidget(_buildAnswerHeader(papercraft, face));
    if (content) {
        // The content becomes a child of the face and is deleted with it unless it is moved
        // elsewhere first. A null content leaves just the panel, header and buttons.
        content->setParent(face);
        column->addWidget(content, 1);
    }
    if (longText || hasImages) {
        auto *row = new QWidget(face);
        row->setObjectName(QStringLiteral("expandRow"));
        auto *buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 4);
        buttons->setSpacing(12);
        // Equal stretches at both ends centre the row, whether it holds one button or two.
        buttons->addStretch(1);
        if (longText) {
            QWidget *b = _buildExpandIcon(SessionIcon::visibility, papercraft, onExpandText, row);
            b->setObjectName(QStringLiteral("expandText"));
            buttons->addWidget(b);
        }
        if (hasImages) {
            QWidget *b = _buildExpandIcon(SessionIcon::image, papercraft, onExpandImages, row);
            b->setObjectName(QStringLiteral("expandImages"));
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        column->addWidget(row);
    }
    return face;
}

QWidget *TestViewBuilder::buildEyeButton(bool papercraft, std::function<void()> onTap, QWidget *parent) {
    const QString label = currentText(&StudyTexts::reviewAnswerLabel, "ANSWER");
    auto *button = new PaintedButton(
        [papercraft, label](QPainter &p, const QRectF &box, bool down) {
            const QColor ink = papercraft ? QColor(0x4E, 0x34, 0x2E) : QColor(Qt::white);
            p.setPen(QPen(papercraft ? QColor(0x8B, 0x5E, 0x3C, 120) : QColor(255, 255, 255, 70), 1.2));
            p.setBrush(papercraft ? QColor(0x6D, 0x4C, 0x41, down ? 50 : 24) : QColor(255, 255, 255, down ? 40 : 18));
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.height() / 2, box.height() / 2);
            paintSessionIcon(p, SessionIcon::visibility, QRectF(16, (box.height() - 20) / 2, 20, 20), ink);
            QFont font =
                quillory::font(13, QFont::Bold, papercraft ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
            p.setFont(font);
            p.setPen(ink);
            p.drawText(box.adjusted(44, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        },
        parent);
    button->setObjectName(QStringLiteral("eyeButton"));
    QFont font = quillory::font(13, QFont::Bold, QStringLiteral("Exo2"));
    // Of the 64 px beyond the label, 44 lie before it, where the icon takes 16 to 36, and 16 after
    // it.
    button->setFixedSize(QFontMetrics(font).horizontalAdvance(label) + 64, 40);
    QObject::connect(button, &PaintedButton::clicked, button, [onTap] {
        if (onTap) onTap();
    });
    return button;
}

QWidget *TestViewBuilder::buildMcqOptions(const QStringList &options, bool papercraft, int screenHeight,
                                          std::function<void(int)> onOption, QList<McqOptionTile *> *tiles,
                                          QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("mcqOptions"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent, because setWidget() below takes ownership of it.
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(8);
    for (int i = 0; i < options.size(); ++i) {
        auto *tile = new McqOptionTile(i, options[i], papercraft, list);
        tile->onTap = [onOption, i] {
            if (onOption) onOption(i);
        };
        layout->addWidget(tile);
        // Entries are only appended, in option order, so a caller that reuses its list has to
        // clear it first, as TestScreen does.
        if (tiles) tiles->append(tile);
    }
    scroll->setWidget(list);
    // Asked for once the tiles are in, since it adds up their heights. For a screenHeight of 800
    // the limit is 304: a list of 220 px gets 220, and one of 500 gets 304 and scrolls.
    const int wanted = list->sizeHint().height();
    scroll->setFixedHeight(std::min(wanted, int(0.38 * screenHeight)));
    return scroll;
}

}  // namespace quillory

/*
 * Lays out and paints one chat message: avatar, bubble with marked-up text, time, and for a reply
 * a copy button and suggestion chips. The constructor splits the content into shown text and
 * suggestions; the shown text then feeds the markup view, the width measuring and the clipboard.
 * The bubble's width is settled later, in resizeEvent, because it depends on the row's width. A
 * tapped chip leaves through suggestionTapped, while a tapped copy button is handled here and
 * reset through the animation clock.
 */
#include "features/ai/tutor/ui/ai_tutor_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/ai/tutor/ai_tutor_constants.h"
#include "features/ai/tutor/suggestion_parser.h"
#include "ui/animation_clock.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/flow_layout.h"

namespace quillory {

namespace {

// The painters and the time label take their colours from here, so they stay on one palette.
const ThemeRoles &roles() {
    return Theme::paperOrDark(false);
}

constexpr int kAvatar = 32;

// The bubble's shape: rounded by 20, the bottom corner by the avatar by 6.
class Bubble : public QWidget {
public:
    Bubble(bool user, QWidget *parent) : QWidget(parent), _user(user) {}
    // The copy button, kept in a bottom corner.
    QWidget *corner = nullptr;
    bool cornerAtLeft = false;

protected:
    // Follows every size change, so the button keeps its corner as the text grows. In a 200 by 60
    // bubble a 24 by 24 button lands at x 200 - 24 - 8 = 168, or at 8 on the left, and y 60 - 24 -
    // 6 = 30. A question's bubble has no corner widget and stops early.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        if (!corner) return;
        corner->move(cornerAtLeft ? 8 : width() - corner->width() - 8, height() - corner->height() - 6);
        // The button begins 30 above the bottom edge while a reply's text may reach down to 20
        // above it, so the button has to be stacked on top.
        corner->raise();
    }
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = roles();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, so the 1 wide border drawn along this path is not cut off at the
        // widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double big = 20, small = 6;
        const double bl = _user ? big : small, br = _user ? small : big;
        QPainterPath path;
        path.moveTo(box.left() + big, box.top());
        // The outline runs clockwise; Qt counts angles counter-clockwise from three o'clock, hence
        // the negative sweeps. arcTo also draws the straight side from the previous corner, so the
        // corners must keep this order.
        path.arcTo(QRectF(box.right() - 2 * big, box.top(), 2 * big, 2 * big), 90, -90);
        path.arcTo(QRectF(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.arcTo(QRectF(box.left(), box.top(), 2 * big, 2 * big), 180, -90);
        path.closeSubpath();
        if (_user) {
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, r.tutorUser);
            fill.setColorAt(1, r.tutorUserEnd);
            p.fillPath(path, fill);
        } else {
            p.fillPath(path, r.tutorReply);
            p.setPen(QPen(r.tutorReplyBorder, 1));
            p.drawPath(path);
        }
    }

private:
    bool _user;
};

// The copy button: a copy sign, or a check mark on green for 2 s.
class CopyButton : public QAbstractButton {
public:
    explicit CopyButton(QWidget *parent) : QAbstractButton(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, for instance in a text field.
        setFocusPolicy(Qt::NoFocus);
    }
    // Plain state read by paintEvent; whoever changes it must call update() as well.
    bool copied = false;

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = roles();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(copied ? r.tutorCopied : Theme::alpha(r.ink, 0.1));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        p.setPen(QPen(Theme::alpha(r.ink, 0.85), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (copied) {
            p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
        } else {
            p.drawRoundedRect(QRectF(9, 9, 8, 9), 1.5, 1.5);
            p.drawPolyline(QPolygonF({QPointF(7, 15), QPointF(7, 6.5), QPointF(14, 6.5)}));
        }
    }
};

}  // namespace

// Four curves join the star's tips, each with the centre as its control point, which gives the
// hollow sides. In a 20 by 20 box the tips lie 10 from the centre and the dot, of radius 1.6, sits
// 7.5 right and 7.5 up. The painter comes back with its pen and brush changed.
void paintTutorSparkle(QPainter &p, const QRectF &box, const QColor &color) {
    const QPointF c = box.center();
    const double s = std::min(box.width(), box.height()) / 2;
    QPainterPath star;
    star.moveTo(c + QPointF(0, -s));
    star.quadTo(c, c + QPointF(s, 0));
    star.quadTo(c, c + QPointF(0, s));
    star.quadTo(c, c + QPointF(-s, 0));
    star.quadTo(c, c + QPointF(0, -s));
    p.fillPath(star, color);
    const QPointF small = c + QPointF(s * 0.75, -s * 0.75);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(small, s * 0.16, s * 0.16);
}

AiTutorChip::AiTutorChip(const QString &text, Qt::LayoutDirection direction, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setLayoutDirection(direction);
    setCursor(Qt::PointingHandCursor);
    setFont(quillory::font(13));
    setAccessibleName(text);
}

// Leaves 14 on each side although painting insets the text by 12: a text 100 wide asks for 128 and
// may use 104, so it is not elided at this size.
QSize AiTutorChip::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(text()) + 28, m.height() + 16};
}

void AiTutorChip::paintEvent(QPaintEvent *) {
    const ThemeRoles &r = roles();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::alpha(r.tutorAccent, underMouse() ? 0.8 : 0.45), 1));
    p.setBrush(Theme::alpha(r.tutorAccent, underMouse() ? 0.22 : 0.12));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(r.ink);
    // A chip squeezed below its hint ends in an ellipsis; a tap still passes on the full text.
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 24);
    // Plain text: a tag in a suggestion is shown, never read.
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine, shown);
}

AiTutorAvatar::AiTutorAvatar(bool tutor, int side, QWidget *parent) : QWidget(parent), _tutor(tutor) {
    setFixedSize(side, side);
}

void AiTutorAvatar::paintEvent(QPaintEvent *) {
    const ThemeRoles &r = roles();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, _tutor ? r.tutorAccent : r.tutorUser);
    fill.setColorAt(1, _tutor ? r.storyAction : r.tutorUserEnd);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), width() * 0.3, width() * 0.3);
    // At a side of 32 the inset is 8.64, which leaves a square of 14.72 for the sign.
    const QRectF inner = QRectF(rect()).adjusted(width() * 0.27, height() * 0.27, -width() * 0.27, -height() * 0.27);
    if (_tutor) {
        paintTutorSparkle(p, inner, r.ink);
        return;
    }
    p.setBrush(r.ink);
    const double w = inner.width();
    p.drawEllipse(QPointF(inner.center().x(), inner.top() + w * 0.28), w * 0.24, w * 0.24);
    QPainterPath body;
    body.moveTo(inner.left(), inner.bottom());
    // The curve rises halfway to its control point, to 0.625 w below the top, and the head ends at
    // 0.28 + 0.24 = 0.52 w, so a gap stays between head and shoulders.
    body.quadTo(inner.center().x(), inner.top() + w * 0.25, inner.right(), inner.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

AiTutorMessageWidget::AiTutorMessageWidget(const AnimationClock &pace, AiTutorMessage message, QString languageCode,
                                           QString aiLanguage, bool showSuggestions, QWidget *parent)
    : QWidget(parent),
      _pace(pace),
      _message(std::move(message)),
      _languageCode(std::move(languageCode)),
      _aiLanguage(std::move(aiLanguage)) {
    setObjectName(_message.isUser() ? QStringLiteral("tutorUserMessage") : QStringLiteral("tutorReply"));
    // Pins the row, since box layouts mirror in a right-to-left application and would swap the
    // sides of questions and replies.
    setLayoutDirection(Qt::LeftToRight);
    const ThemeRoles &r = roles();
    const bool user = _message.isUser();
    // Questions are parsed too, but their suggestions never become chips.
    const SuggestionParser::Parsed parsed = SuggestionParser::parse(_message.content);
    _cleaned = parsed.text;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto *avatar = new AiTutorAvatar(!user, kAvatar, this);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);

    auto *bubble = new Bubble(user, this);
    _bubble = bubble;
    _bubble->setObjectName(QStringLiteral("tutorBubble"));
    auto *inside = new QVBoxLayout(_bubble);
    inside->setContentsMargins(14, 10, 14, user ? 10 : 20);
    // A question goes by the interface language, a reply by _aiLanguage, as the two can differ in
    // direction.
    const bool messageRtl = AiTutorConstants::isRtl(user ? _languageCode : _aiLanguage);
    const Qt::LayoutDirection direction =
        AiMarkdownText::resolveDirection(_cleaned, messageRtl ? Qt::RightToLeft : Qt::LeftToRight);
    AiMarkdownOptions options;
    const bool rtl = direction == Qt::RightToLeft;
    QFont face = quillory::font(rtl ? 14.5 : 14);
    // Families are tried in order, so Arabic letters inside a left-to-right text still find a face
    // after Exo2.
    face.setFamilies(
        rtl ? QStringList{QStringLiteral("Vazirmatn"), QStringLiteral("NotoSansArabic")}
            : QStringList{QStringLiteral("Exo2"), QStringLiteral("Vazirmatn"), QStringLiteral("NotoSansArabic")});
    // resizeEvent measures lines with this same font, read back from the view's options.
    options.font = face;
    options.color = Theme::alpha(r.ink, 0.9);
    options.accent = r.tutorAccent;
    options.direction = direction;
    options.fullWidth = false;
    options.markup = AiMarkup::full;
    _text = new AiMarkdownText(_cleaned, options, _bubble);
    _text->setObjectName(QStringLiteral("tutorText"));
    inside->addWidget(_text);
    if (!user) {
        auto *copy = new CopyButton(_bubble);
        copy->setObjectName(QStringLiteral("tutorCopy"));
        // Stays null for a question, so users of copyButton() must allow for that.
        _copy = copy;
        bubble->corner = copy;
        // The bottom right, or the bottom left in a right-to-left interface.
        bubble->cornerAtLeft = AiTutorConstants::isRtl(_languageCode);
        connect(copy, &QAbstractButton::clicked, this, &AiTutorMessageWidget::copyToClipboard);
    }
    column->addWidget(_bubble, 0, user ? Qt::AlignRight : Qt::AlignLeft);

    auto *time = new QLabel(formatTime(_message.timestamp), this);
    time->setObjectName(QStringLiteral("tutorTime"));
    time->setTextFormat(Qt::PlainText);
    time->setFont(quillory::font(11));
    QPalette faint = time->palette();
    faint.setColor(QPalette::WindowText, Theme::alpha(r.ink, 0.4));
    time->setPalette(faint);
    column->addWidget(time, 0, user ? Qt::AlignRight : Qt::AlignLeft);

    if (!user && showSuggestions && !parsed.suggestions.isEmpty()) {
        auto *chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("tutorChips"));
        const Qt::LayoutDirection chipDirection =
            AiTutorConstants::isRtl(_aiLanguage) ? Qt::RightToLeft : Qt::LeftToRight;
        chips->setLayoutDirection(chipDirection);
        auto *flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(0, 2, 0, 0);
        for (const QString &s : parsed.suggestions) {
            auto *chip = new AiTutorChip(s, chipDirection, chips);
            // The text is captured by value because the parsed list is gone once the constructor
            // returns.
            connect(chip, &QAbstractButton::clicked, this, [this, s] { Q_EMIT suggestionTapped(s); });
            flow->addWidget(chip);
            _chips << chip;
        }
        column->addWidget(chips);
    }
    if (user) {
        // The stretch takes up the free width, which pushes a question to the right edge; for a
        // reply it comes last.
        row->addStretch(1);
        row->addLayout(column, 0);
        row->addWidget(avatar, 0, Qt::AlignBottom);
    } else {
        row->addWidget(avatar, 0, Qt::AlignTop);
        row->addLayout(column, 0);
        row->addStretch(1);
    }
}

QStringList AiTutorMessageWidget::chipTexts() const {
    QStringList out;
    for (const AiTutorChip *chip : _chips) out << chip->text();
    return out;
}

Qt::LayoutDirection AiTutorMessageWidget::textDirection() const {
    return _text->resolvedDirection();
}

QString AiTutorMessageWidget::formatTime(const QDateTime &time) {
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

void AiTutorMessageWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // Leaves room for the avatar and the spacing of 8. A row 400 wide gives 320 - 32 - 8 = 280,
    // one 800 wide gives 680 - 40 = 640; exactly 600 still counts as narrow. Very narrow rows fall
    // back to 80 below.
    const int cap = int(width * (width > 600 ? 0.85 : 0.8)) - kAvatar - 8;
    _bubble->setMaximumWidth(std::max(80, cap));
    // As wide as its longest line, up to the cap.
    const QFontMetrics metrics(_text->options().font);
    int natural = 0;
    for (const QString &line : AiMarkdownText::toPlainText(_cleaned, AiMarkup::full).split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    // 28 covers the side margins of 14 and 8 is slack. With a cap of 280, a longest line of 150
    // gives 186, while one of 500 gives 280 and has to wrap. Both limits share the same max(80,
    // cap), so the minimum cannot exceed the maximum.
    _bubble->setMinimumWidth(std::min(std::max(80, cap), natural + 28 + 8));
}

// Copies the markup source without the suggestions. _copied answers isCopied() and the button's
// own flag drives its painting, so the two are set and cleared together.
void AiTutorMessageWidget::copyToClipboard() {
    QGuiApplication::clipboard()->setText(_cleaned);
    _copied = true;
    // The cast holds because the constructor stores nothing but a CopyButton in _copy, and this
    // slot is reached through that button's click.
    static_cast<CopyButton *>(_copy)->copied = true;
    _copy->update();
    // The message may be deleted during the 2 s wait; the guarded pointer then turns null and the
    // reset does nothing.
    QPointer<AiTutorMessageWidget> self(this);
    _pace.after(2000, this, [self] {
        if (!self) return;
        self->_copied = false;
        static_cast<CopyButton *>(self->_copy)->copied = false;
        self->_copy->update();
    });
}

}  // namespace quillory

/*
 * Draws the button that leads into the weekly review and, while it is locked, the hint below it.
 * Whether a press action was given decides everything at construction: with one, the button is
 * enabled and runs it; without one, it is disabled, painted faintly and followed by the hint. The
 * inner button paints itself, and its size methods use the same text margins as its painting, so
 * the two must change together.
 */
#include "features/review/ui/review_coach_button.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"

namespace quillory {

// Four curves run from tip to tip, each bent towards the centre by a control point at 18% of the
// half size. In an 18 by 18 box the tips lie 9 from the centre and the control points 1.62 along
// each axis. Saving and restoring leaves the painter's pen, brush and hints as the caller set
// them.
void paintSparkle(QPainter &p, const QRectF &box, const QColor &color) {
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - ry);
    path.quadTo(c.x() + rx * 0.18, c.y() - ry * 0.18, c.x() + rx, c.y());
    path.quadTo(c.x() + rx * 0.18, c.y() + ry * 0.18, c.x(), c.y() + ry);
    path.quadTo(c.x() - rx * 0.18, c.y() + ry * 0.18, c.x() - rx, c.y());
    path.quadTo(c.x() - rx * 0.18, c.y() - ry * 0.18, c.x(), c.y() - ry);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

namespace {

// The filled pill: a sparkle and the label, or a lock while closed.
class EntryButton : public QAbstractButton {
public:
    EntryButton(const TodoPalette &palette, qreal fontSize, QColor hint, QWidget *parent)
        : QAbstractButton(parent), _p(palette), _font(palette.font(fontSize, QFont::Bold)), _hint(hint) {
        setText(todoTexts().reviewLookBackWithCoach());
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {QFontMetrics(_font).horizontalAdvance(text()) + 60, std::max(52, heightForWidth(240))};
    }
    QSize minimumSizeHint() const override { return {120, 52}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // The 60 pixels match what paintEvent keeps free beside the text. The lower bound of 40
        // keeps the measuring box usable at very small widths.
        const QRect r = QFontMetrics(_font).boundingRect(QRect(0, 0, std::max(40, w - 60), 400),
                                                         Qt::TextWordWrap | Qt::AlignCenter, text());
        // At most two lines add height, and the pill is never lower than 52. With a line spacing
        // of 20, one line needs 44 and gets 52, while two or more get 64.
        return std::max(52, std::min(r.height(), QFontMetrics(_font).lineSpacing() * 2) + 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &roles = Theme::paperOrDark(_p.papercraft);
        const bool open = isEnabled();
        p.setPen(Qt::NoPen);
        p.setBrush(open ? roles.coachEntry : Theme::alpha(roles.coachEntry, 0.22));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        const QColor ink = open ? roles.onCoach : Theme::alpha(_hint, 0.85);
        const QFontMetrics fm(_font);
        const int textWidth = std::min(fm.horizontalAdvance(text()), width() - 60);
        // Icon and text are centred as one group; 26 is the icon's 18 plus a gap of 8. At width
        // 300 with a text of 150, the icon starts at 62 and the text at 88.
        const int x = (width() - textWidth - 26) / 2;
        const QRectF icon(x, (height() - 18) / 2.0, 18, 18);
        if (open) {
            paintSparkle(p, icon, ink);
        } else {
            paintTodoIcon(p, TodoIcon::timer, icon, ink);
        }
        p.setPen(ink);
        p.setFont(_font);
        p.drawText(QRectF(x + 26, 0, textWidth + 2, height()), Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    TodoPalette _p;
    QFont _font;
    QColor _hint;
};

}  // namespace

ReviewCoachButton::ReviewCoachButton(const TodoPalette &palette, std::function<void()> press, qreal fontSize,
                                     QColor hintColor, QWidget *parent)
    : QWidget(parent), _press(std::move(press)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *button = new EntryButton(palette, fontSize, hintColor, this);
    button->setObjectName(QStringLiteral("review-coach-open"));
    button->setEnabled(bool(_press));
    // Connected only with an action, since calling an empty std::function throws.
    if (_press) connect(button, &QAbstractButton::clicked, this, [this] { _press(); });
    _button = button;
    column->addWidget(button);
    if (!_press) {
        QLabel *hint =
            todoPlainLabel(todoTexts().reviewOnlyLastDays(), palette.font(12), Theme::alpha(hintColor, 0.85), this);
        hint->setObjectName(QStringLiteral("review-only-last-days"));
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
}

void ReviewCoachButton::setKey(const QString &key) {
    // Replaces the object name given in the constructor, so a lookup by the former name no longer
    // finds the button.
    _button->setObjectName(key);
}

}  // namespace quillory

/*
 * Shows the week's decision as a card with a flag badge and a close button, and offers a separate
 * button for planning the next week. Neither widget acts by itself: a click only runs the callback
 * it was given, so hiding the card or opening the plan is up to the owner. An empty callback makes
 * the click do nothing.
 */
#include "features/planner/ui/planner_decision_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "services/text.service.h"

namespace quillory {

namespace {

// The round badge with a flag in it.
class FlagBadge : public QWidget {
public:
    FlagBadge(const TodoPalette &palette, QWidget *parent) : QWidget(parent), _palette(palette) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = _palette.brand();
        fill.setAlphaF(0.16f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        // Insetting the 36-pixel badge by 9 on each side leaves an 18-pixel flag in the centre,
        // drawn after the circle so it lies on top.
        paintTodoIcon(p, TodoIcon::flag, QRectF(rect()).adjusted(9, 9, -9, -9), _palette.brand());
    }

private:
    TodoPalette _palette;
};

}  // namespace

PlannerDecisionBanner::PlannerDecisionBanner(const TodoPalette &palette, const QString &decision,
                                             std::function<void()> onHide, QWidget *parent)
    : QWidget(parent), _palette(palette) {
    setObjectName(QStringLiteral("planner-week-decision"));
    setMaximumWidth(kMaxWidth);
    // As wide as it may be, so the text wraps over the width, not in a column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _palette.wrap(this);
    const TodoTexts &l = todoTexts();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(12);
    row->addWidget(new FlagBadge(_palette, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *caption = todoPlainLabel(l.plannerWeekDecision(), _palette.font(12, QFont::DemiBold), _palette.dim(), this);
    texts->addWidget(caption);
    _text = todoPlainLabel(decision, _palette.font(15, QFont::Medium), _palette.text(), this);
    _text->setObjectName(QStringLiteral("plannerDecisionText"));
    _text->setWordWrap(true);
    // The direction follows the decision's own text, not the interface language. With
    // AlignLeading, a right-to-left decision starts at the right edge even in a left-to-right
    // interface.
    _text->setLayoutDirection(TextService::getTextDirection(decision));
    _text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // At most three lines.
    _text->setMaximumHeight(QFontMetrics(_text->font()).lineSpacing() * 3);
    texts->addWidget(_text);
    // The stretch of 1 gives the text all spare width, while the badge and close button keep their
    // own size at the top.
    row->addLayout(texts, 1);
    auto *hide = new TodoIconButton(TodoIcon::close, _palette.dim(), l.commonClose(), this);
    hide->setObjectName(QStringLiteral("plannerDecisionHide"));
    // The callback is moved into the connection, which has the banner as its context and so ends
    // with it.
    connect(hide, &QAbstractButton::clicked, this, [onHide = std::move(onHide)] {
        if (onHide) onHide();
    });
    row->addWidget(hide, 0, Qt::AlignTop);
    _hide = hide;
}

void PlannerDecisionBanner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_palette.tileBorder(), 1));
    p.setBrush(_palette.tile());
    // The half-pixel inset centres the 1-pixel border on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

PlanNextWeekButton::PlanNextWeekButton(const TodoPalette &palette, std::function<void()> onPress, bool compact,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("planner-plan-next-week"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // `compact` changes only the font size, 14 instead of 15.
    auto *button = new TodoTextButton(TodoIcon::calendar, todoTexts().planNextWeek(), palette.brand(),
                                      palette.font(compact ? 14 : 15, QFont::DemiBold), this);
    button->setOutlined(true);
    button->setObjectName(QStringLiteral("plannerPlanNextWeekButton"));
    connect(button, &QAbstractButton::clicked, this, [onPress = std::move(onPress)] {
        if (onPress) onPress();
    });
    row->addWidget(button, 0, Qt::AlignLeading);
    // Takes up the remaining width, so the button keeps its natural size at the leading edge.
    row->addStretch(1);
}

}  // namespace quillory

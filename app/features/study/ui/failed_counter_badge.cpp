/*
 * Draws a small round badge with a failure count and shows a random study tip in a toast when it
 * is tapped or activated by key. One colour function decides both the look and whether there is a
 * badge at all: without a colour it has no size, paints nothing and passes input on.
 */
#include "features/study/ui/failed_counter_badge.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"
#include "ui/button_keys.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"

namespace quillory {

// The count has no setter, so size, cursor and keyboard focus are settled here once. A different
// count needs a new badge.
FailedCounterBadge::FailedCounterBadge(int failedCount, QWidget *parent) : QWidget(parent), _count(failedCount) {
    setObjectName(QStringLiteral("failedCounterBadge"));
    const QSize size = sizeHint();
    setFixedSize(size);
    if (colorFor(_count)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
}

// An empty result means no badge, and every handler tests for it. Moving a threshold therefore
// changes size, painting and input together.
std::optional<QColor> FailedCounterBadge::colorFor(int failedCount) {
    if (failedCount <= 3) return std::nullopt;
    if (failedCount <= 6) return QColor(0xFF, 0xA0, 0x00);
    return QColor(0xF4, 0x43, 0x36);
}

QStringList FailedCounterBadge::tips() {
    return {currentText(&StudyTexts::tipAssociations, "Create associations with things you already know"),
            currentText(&StudyTexts::tipSpacedRepetition, "Review at increasing intervals"),
            currentText(&StudyTexts::tipWriteMultiple, "Write it down multiple times"),
            currentText(&StudyTexts::tipMnemonic, "Use a mnemonic device or acronym"),
            currentText(&StudyTexts::tipTeach, "Try teaching this to someone else"),
            currentText(&StudyTexts::tipMindMap, "Create a mind map or visual diagram"),
            currentText(&StudyTexts::tipRecord, "Record yourself saying it aloud"),
            currentText(&StudyTexts::tipBreakDown, "Break it into smaller chunks"),
            currentText(&StudyTexts::tipActiveRecall, "Test yourself without looking"),
            currentText(&StudyTexts::tipVisualCues, "Use visual cues or images")};
}

// Falls back to English when no texts are loaded: 5 failures give "You've missed this card 5
// times", a line break, then "Tip: " and the tip. The badge itself calls this only from 4 failures
// up, so the plural fits.
QString FailedCounterBadge::tipMessage(int failedCount, const QString &tip) {
    const StudyTexts *l = StudyTexts::current();
    const QString first =
        l ? l->failedCounterMessage(failedCount) : QStringLiteral("You've missed this card %1 times").arg(failedCount);
    const QString second = l ? l->failedCounterTip(tip) : QStringLiteral("Tip: %1").arg(tip);
    return first + QLatin1Char('\n') + second;
}

void FailedCounterBadge::_showTip() {
    Haptics::lightImpact();
    const QStringList all = tips();
    // The upper limit is exclusive and the list is never empty, so the index is valid. Tips added
    // to the list take part without a change here, and the same tip may come twice running.
    const QString tip = all[int(QRandomGenerator::global()->bounded(all.size()))];
    ToastService::show(this, tipMessage(_count, tip), ToastIcon::Info, std::chrono::seconds(5));
}

QSize FailedCounterBadge::sizeHint() const {
    return colorFor(_count) ? QSize(26, 26) : QSize(0, 0);
}

void FailedCounterBadge::paintEvent(QPaintEvent *) {
    const auto colour = colorFor(_count);
    if (!colour) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(*colour);
    // One pixel of inset keeps the smoothed edge inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QString::number(_count));
}

void FailedCounterBadge::mousePressEvent(QMouseEvent *event) {
    // With a colour the press stays accepted, which brings the release here and keeps the tap from
    // the parent. Without one it is passed on.
    if (!colorFor(_count)) event->ignore();
}

void FailedCounterBadge::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the badge cancels the tap.
    if (colorFor(_count) && rect().contains(event->position().toPoint())) _showTip();
}

void FailedCounterBadge::keyPressEvent(QKeyEvent *event) {
    // Other keys go to the base class, so the parents still get their chance at them.
    if (!isActivationKey(event) || !colorFor(_count)) return QWidget::keyPressEvent(event);
    _showTip();
}

}  // namespace quillory

/*
 * Paints the swipe hint as one row of arrow icons with captions and fades the row out as the card
 * is dragged. Flip state and swipe progress are pushed in through the setters, which ask for a
 * repaint; paintEvent() rebuilds the row from those two values, so no layout is kept between
 * paints.
 */
#include "features/study/ui/hint_overlay_builder.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"

namespace quillory {

SwipeHintOverlay::SwipeHintOverlay(bool flipped, double progress, bool papercraft, QWidget *parent)
    : QWidget(parent), _flipped(flipped), _progress(progress), _paper(papercraft) {
    setObjectName(QStringLiteral("swipeHint"));
    // The overlay lies over the card, so presses and drags must pass through it to the card below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setLayoutDirection(Qt::LeftToRight);
}

void SwipeHintOverlay::setFlipped(bool flipped) {
    if (_flipped == flipped) return;
    _flipped = flipped;
    update();
}

void SwipeHintOverlay::setProgress(double progress) {
    _progress = progress;
    update();
}

double SwipeHintOverlay::shownOpacity() const {
    // A progress of 0.25 gives 0.75; from 1 upwards the result is 0 and paintEvent() returns
    // before drawing.
    return std::clamp(1 - _progress, 0.0, 1.0);
}

void SwipeHintOverlay::paintEvent(QPaintEvent *) {
    const double opacity = shownOpacity();
    if (opacity <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    const QString suffix = _paper ? QStringLiteral("_black") : QString();
    struct Item {
        const char *picture;
        QString text;
        double x;  // 0 left edge, 0.5 centre, 1 right edge
    };
    QList<Item> items{{"left_arrow", currentText(&StudyTexts::hintIDontKnow, "I don't know"), 0.0}};
    if (!_flipped) items.append({"tap_icon", currentText(&StudyTexts::hintTap, "Tap!"), 0.5});
    items.append({"right_arrow", currentText(&StudyTexts::hintIKnow, "I know"), 1.0});
    QFont font(_paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Flower"));
    font.setFamilies({font.family(), QStringLiteral("NotoSansArabic")});
    // Text scaling is capped at 1.3 by the fixed pixel size.
    font.setPixelSize(15);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const double rowTop = height() * 0.72;
    const double margin = 18;
    for (const Item &item : items) {
        // The 48-px minimum keeps a very short caption at least as wide as its 44-px icon.
        const double textWidth = std::max(48.0, metrics.horizontalAdvance(item.text));
        // Spreads the blocks by their own width. At width 400 with a 60-px caption, x = 0 gives
        // 18, 0.5 gives 170 and 1 gives 322, whose right edge is 382, again 18 from the border.
        const double left = margin + item.x * (width() - 2 * margin - textWidth);
        const QRectF picture(left + (textWidth - 44) / 2, rowTop, 44, 44);
        QSvgRenderer svg(QStringLiteral(":/icons/arrows/%1%2.svg").arg(QLatin1String(item.picture), suffix));
        svg.render(&p, picture);
        p.setPen(_paper ? QColor(0x21, 0x1A, 0x14) : QColor(Qt::white));
        p.drawText(QRectF(left - 10, picture.bottom() + 4, textWidth + 20, metrics.height() + 4), Qt::AlignCenter,
                   item.text);
    }
}

SwipeHintOverlay *HintOverlayBuilder::buildSwipeHintOverlay(bool isFlipped, double swipeProgress, bool papercraft,
                                                            QWidget *parent) {
    return new SwipeHintOverlay(isFlipped, swipeProgress, papercraft, parent);
}

}  // namespace quillory

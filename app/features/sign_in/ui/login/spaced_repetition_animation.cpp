/*
 * Shows three labelled memory graphs, one per subject, that play with staggered starts below the
 * common header. titleCompleted() queues a delayed start for each controller, and paintArea()
 * turns each controller's eased value into a label opacity and a SingleGraphPainter progress.
 * rowGraph() and rowLabel() place the rows relative to the area, for painting as well as for
 * graphRect() and labelRect().
 */
#include "features/sign_in/ui/login/spaced_repetition_animation.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "l10n/texts/sign_in_texts.h"
#include "ui/animation_controller.h"

namespace quillory {

namespace {
constexpr qreal kLabelWidth = 65, kLabelHeight = 14, kLabelGap = 10;
constexpr qreal kGraphWidth = 180, kGraphHeight = 35, kRowGap = 12, kShift = 10;
constexpr std::array<int, 3> kGraphMs{2500, 3000, 2800};
// Counted from the end of the title and before the pace is applied, the graphs finish at 2800,
// 3600 and 3700 ms.
constexpr std::array<int, 3> kGraphDelayMs{300, 600, 900};
}  // namespace

const std::array<SpacedRepetitionAnimation::Graph, 3> &SpacedRepetitionAnimation::graphs() {
    // Each row's hops run from 0 to 1 in ascending order, each starting where the one before
    // ended, as SingleGraphPainter needs. The label is a pointer to a member function, so the text
    // is fetched at paint time and follows a change of language.
    static const std::array<Graph, 3> all{{
        {QColor(0xFF4CAF50),
         &SignInTexts::subjectsMath,
         {{0, 0.2, 1.0}, {0.2, 0.5, 0.6}, {0.5, 0.85, 0.3}, {0.85, 1.0, 0.15}}},
        {QColor(0xFFFF9800),
         &SignInTexts::subjectsEnglish,
         {{0, 0.12, 1.0},
          {0.12, 0.26, 0.85},
          {0.26, 0.42, 0.7},
          {0.42, 0.58, 0.55},
          {0.58, 0.76, 0.4},
          {0.76, 0.9, 0.25},
          {0.9, 1.0, 0.15}}},
        {QColor(0xFF2196F3),
         &SignInTexts::subjectsMedicine,
         {{0, 0.15, 1.0}, {0.15, 0.35, 0.75}, {0.35, 0.6, 0.5}, {0.6, 0.82, 0.3}, {0.82, 1.0, 0.15}}},
    }};
    return all;
}

SpacedRepetitionAnimation::SpacedRepetitionAnimation(std::chrono::milliseconds startDelay, QString fontFamily,
                                                     qreal scale, AnimationClock pace, QWidget *parent)
    : LoginFeatureModule(startDelay, std::move(fontFamily), scale, Header{600, 800, 6, 20, LoginIcon::Sparkle}, pace,
                         parent) {
    // makeController() registers each controller with the base class, which deletes it; _graphs
    // merely refers to them.
    for (size_t i = 0; i < _graphs.size(); ++i) _graphs[i] = makeController(kGraphMs[i]);
}

SpacedRepetitionAnimation::~SpacedRepetitionAnimation() = default;

QSize SpacedRepetitionAnimation::sizeHint() const {
    return LoginFeatureModule::sizeHint();
}

QString SpacedRepetitionAnimation::titleText() const {
    return texts().dynamicSpacedRepetition();
}

QString SpacedRepetitionAnimation::subtitleText() const {
    return texts().aiAdaptiveLearning();
}

QSizeF SpacedRepetitionAnimation::areaSize() const {
    const qreal s = scale();
    // At scale 1 this is 65 + 10 + 180 = 255 wide and 3 * 35 + 2 * 12 = 129 high.
    return {(kLabelWidth + kLabelGap + kGraphWidth) * s, (3 * kGraphHeight + 2 * kRowGap) * s};
}

void SpacedRepetitionAnimation::titleCompleted() {
    for (size_t i = 0; i < _graphs.size(); ++i) {
        AnimationController *graph = _graphs[i];
        // The raw pointer holds because the base destructor deletes the controllers and cancels
        // the waiting steps in one go, with no step able to run in between.
        after(kGraphDelayMs[i], [graph] { graph->forward(); });
    }
}

qreal SpacedRepetitionAnimation::graphValue(int index) const {
    return curved(Curves::easeOutCubic(), _graphs[size_t(std::clamp(index, 0, 2))]);
}

QRectF SpacedRepetitionAnimation::rowGraph(int index) const {
    const qreal s = scale();
    const qreal top = index * (kGraphHeight + kRowGap) * s;
    // The row runs in the text direction: label first, then the graph; the
    // whole block sits a little left of centre either way.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal x = rtl ? 0 : (kLabelWidth + kLabelGap) * s;
    // At scale 1, row 1 starts at y = 47, and its graph at x = 65 or, right to left, at x = -10.
    // The negative x lies outside the area, in the margin that the module's preferred width leaves
    // beside it.
    return QRectF(x - kShift * s, top, kGraphWidth * s, kGraphHeight * s);
}

QRectF SpacedRepetitionAnimation::rowLabel(int index) const {
    const qreal s = scale();
    // The label box is centred on the graph's height: (35 - 14) / 2 = 10.5 below the top of the
    // row at scale 1.
    const qreal top = index * (kGraphHeight + kRowGap) * s + (kGraphHeight - kLabelHeight) * s / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal x = rtl ? (kGraphWidth + kLabelGap) * s : 0;
    return QRectF(x - kShift * s, top, kLabelWidth * s, kLabelHeight * s);
}

QRectF SpacedRepetitionAnimation::graphRect(int index) const {
    return rowGraph(index).translated(areaRect().topLeft());
}

QRectF SpacedRepetitionAnimation::labelRect(int index) const {
    return rowLabel(index).translated(areaRect().topLeft());
}

void SpacedRepetitionAnimation::paintArea(QPainter &painter, const QRectF &area) const {
    const qreal s = scale();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont labelFont = moduleFont(11 * s, QFont::Medium);
    const QFontMetricsF metrics(labelFont, this);
    // The opacity on entry carries the module's fade. It is read once here because the
    // setOpacity() call below replaces it.
    const qreal base = painter.opacity();
    // This shift is not undone here; the caller saves and restores the painter around the call.
    painter.translate(area.topLeft());
    for (int i = 0; i < 3; ++i) {
        const Graph &graph = graphs()[size_t(i)];
        const qreal value = graphValue(i);
        const qreal shown = std::clamp<qreal>(value, 0, 1);
        if (shown > 0) {
            // The label sits at the end side of its box, shrunk to fit.
            const QString label = (texts().*graph.label)();
            const QRectF box = rowLabel(i);
            const qreal textWidth = metrics.horizontalAdvance(label);
            const qreal textHeight = metrics.height();
            // The label only ever shrinks: one 80 wide in a box of 65 gets at most 0.8125. The
            // lower bounds of 1 keep an empty label from dividing by zero.
            const qreal fit = std::min<qreal>(
                {1.0, box.width() / std::max<qreal>(textWidth, 1), box.height() / std::max<qreal>(textHeight, 1)});
            painter.save();
            painter.setOpacity(base * shown);
            // The anchor is the box edge facing the graph. Moving the origin there before scaling
            // keeps that edge in place, so a shrunk label stays next to its graph instead of
            // drifting away.
            const QPointF anchor(rtl ? box.left() : box.right(), box.center().y());
            painter.translate(anchor);
            painter.scale(fit, fit);
            painter.setFont(labelFont);
            painter.setPen(QColor(255, 255, 255, 204));
            const QRectF text(rtl ? 0 : -textWidth, -textHeight / 2, textWidth, textHeight);
            painter.drawText(text, Qt::AlignCenter | Qt::TextDontClip, label);
            painter.restore();
        }
        const QRectF box = rowGraph(i);
        painter.save();
        painter.translate(box.topLeft());
        // The graph gets the module's fade but not the label's opacity; at value 0 the painter
        // draws nothing, so a row stays empty until its delay is over.
        SingleGraphPainter(value, graph.hops, graph.color, s).paint(painter, box.size());
        painter.restore();
    }
}

}  // namespace quillory

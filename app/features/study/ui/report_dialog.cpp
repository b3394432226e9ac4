/*
 * Turns a test's report JSON into a modal summary. read() checks the shape and extracts the
 * counts; showReport() picks a look, builds the content, plays confetti for a perfect score and
 * opens the dialog. The content is a column of parts, each in an Entrance driven by its own
 * animation controller, while the ring chart's count runs on a separate one. Nothing moves until
 * start() is called, so it comes last, after the height is fixed and the dialog is open. The
 * button's callback reaches the overlay entry through a shared holder that is filled only after
 * opening.
 */
#include "features/study/ui/report_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/study/ui/confetti.h"
#include "l10n/texts/study_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/animation_controller.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

using nlohmann::ordered_json;

namespace report_view {

// Colours and font for one report, copied into the widgets that paint later. An empty family means
// the application's default font; make() leaves it empty for the look that is not paper, and
// showReport() then fills it from the theme.
struct ReportLook {
    bool paper = false;
    QColor background, text, right, review, amber, plainBox;
    QString family;

    static ReportLook make(bool paper) {
        ReportLook l;
        l.paper = paper;
        if (paper) {
            l.background = QColor(0xFA, 0xF3, 0xE3);
            l.text = QColor(0x5D, 0x40, 0x37);
            l.right = QColor(0x8B, 0x69, 0x14);
            l.review = QColor(0xD2, 0x69, 0x1E);
            l.amber = QColor(0xCD, 0x85, 0x3F);
            l.plainBox = QColor(0x8D, 0x6E, 0x63, 40);
            l.family = QStringLiteral("Flower");
        } else {
            l.background = QColor(0x1E, 0x1B, 0x2E);
            l.text = Qt::white;
            l.right = QColor(0x51, 0xCF, 0x66);
            l.review = QColor(0xFF, 0x6B, 0x6B);
            l.amber = QColor(0xFF, 0xC1, 0x07);
            l.plainBox = QColor(0x2A, 0x27, 0x3D);
        }
        return l;
    }
    QFont font(int px, QFont::Weight weight = QFont::Normal) const {
        QFont f = family.isEmpty() ? QFont() : QFont(family);
        f.setPixelSize(px);
        f.setWeight(weight);
        return f;
    }
};

// A missing or null count reads as 0, but a value of another type, such as 3.0 or "3", throws
// instead of being rounded or parsed into a figure the user would believe.
int countOf(const ordered_json &entry, const char *key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return 0;
    if (!it->is_number_integer()) throw std::invalid_argument(std::string("report count is not an integer: ") + key);
    return it->get<int>();
}

// One part that slides in by (1 − v) × 20 px from `from` (−1 above, +1
// below) while it fades in; the chart grows instead.
class Entrance : public QWidget {
public:
    // Takes the child over as its own. The opacity effect is created for a growing child as well,
    // though not attached to it, so setValue() can set it without a check.
    Entrance(QWidget *child, int from, bool grows, QWidget *parent)
        : QWidget(parent), _child(child), _from(from), _grows(grows) {
        child->setParent(this);
        _opacity = new QGraphicsOpacityEffect(this);
        _opacity->setOpacity(0);
        if (!grows) child->setGraphicsEffect(_opacity);
        setValue(0);
    }
    // There is no layout inside to pass the child's wishes on, so the hints are forwarded by hand.
    // Expanding by minimumSize() matters for the button, whose 46 px minimum height is not part of
    // its sizeHint().
    QSize sizeHint() const override { return _child->sizeHint().expandedTo(_child->minimumSize()); }
    QSize minimumSizeHint() const override { return _child->minimumSizeHint().expandedTo(_child->minimumSize()); }
    // Forwarded so that a word-wrapped message can tell the outer layout how tall it gets at the
    // dialog's width.
    bool hasHeightForWidth() const override { return _child->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return _child->heightForWidth(w); }
    void setValue(qreal v) {
        _value = v;
        // An overshooting curve can take v above 1: opacity is clamped, while the raw value is
        // kept so that place() can show the overshoot.
        _opacity->setOpacity(qBound<qreal>(0, v, 1));
        place();
    }
    qreal value() const { return _value; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // Runs for each new value and each resize, so a layout change in the middle of an animation
    // keeps the child in step.
    void place() {
        if (_grows) {
            // Scales around the slot's centre: in a slot 150 px high, 0.5 gives a height of 75 at
            // y = 37, and an overshoot of 1.1 gives 165 at y = -7.
            const qreal s = qMax<qreal>(0, _value);
            const QSize full = size();
            const QSize scaled(qMax(1, int(full.width() * s)), qMax(1, int(full.height() * s)));
            _child->setGeometry(
                QRect(QPoint((full.width() - scaled.width()) / 2, (full.height() - scaled.height()) / 2), scaled));
            // The scaled size never falls below 1 px, so the chart has to be hidden to be absent
            // at the start.
            _child->setVisible(s > 0.01);
            return;
        }
        // With _from = 1 and a value of 0.25 the child sits 15 px below its place; with _from = -1
        // it sits 15 px above.
        _child->setGeometry(QRect(QPoint(0, int(_from * (1 - _value) * 20)), size()));
    }
    QWidget *_child;
    QGraphicsOpacityEffect *_opacity;
    int _from;
    bool _grows;
    qreal _value = 0;
};

// The ring: the right share in the right colour over the rest, and the
// percentage counting up in the centre.
class RingChart : public QWidget {
public:
    RingChart(ReportValues values, ReportLook look, QWidget *parent)
        : QWidget(parent), _values(values), _look(std::move(look)) {
        setMinimumSize(60, 60);
    }
    QSize sizeHint() const override { return {150, 150}; }
    void setProgress(qreal t) {
        _t = t;
        update();
    }
    // While counting, the number is the share times the progress, cut to an integer: a share of
    // 0.8 at half progress shows 40%. From 1 on it is percent() itself, so the last figure does
    // not depend on this truncation.
    QString centreText() const {
        const int shown = _t >= 1 ? _values.percent() : int(_values.share() * 100 * _t);
        return QString::number(shown) + QLatin1Char('%');
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(width(), height());
        const qreal stroke = side * 0.1;
        // A pen is centred on its path, so the ring is inset by half the stroke to stay inside the
        // widget: a side of 150 has a stroke of 15 and an inset of 7.5.
        const QRectF ring = QRectF((width() - side) / 2, (height() - side) / 2, side, side)
                                .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        p.setPen(QPen(_look.review, stroke, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(ring);
        const qreal share = _values.share() * qBound<qreal>(0, _t, 1);
        // A zero share is skipped because round caps would still leave a dot at the top.
        if (share > 0) {
            // Round caps suit an open arc; a full ring uses flat ones, since its two ends meet.
            p.setPen(QPen(_look.right, stroke, Qt::SolidLine, share >= 1 ? Qt::FlatCap : Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting
            // at 90 and spanning a negative angle fills clockwise from the top: a share of 0.25
            // spans -1440.
            p.drawArc(ring, 90 * 16, -int(share * 360 * 16));
        }
        p.setPen(_look.text);
        // The text follows the ring's size as the chart grows, with 10 px as the floor; at 150 px
        // it is about 33 px.
        p.setFont(_look.font(qMax(10, int(side * 0.22)), QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, centreText());
    }

private:
    ReportValues _values;
    ReportLook _look;
    qreal _t = 0;
};

enum class Glyph { check, refresh, download };

// A 22 px icon painted by hand inside an 18 px square. The check is a filled disc with a white
// tick; the other two are strokes in the given colour.
class GlyphIcon : public QWidget {
public:
    GlyphIcon(Glyph glyph, QColor color, QWidget *parent) : QWidget(parent), _glyph(glyph), _color(color) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        switch (_glyph) {
            case Glyph::check: {
                p.setBrush(_color);
                p.setPen(Qt::NoPen);
                p.drawEllipse(r);
                p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                QPainterPath tick;
                tick.moveTo(r.left() + r.width() * 0.27, r.center().y());
                tick.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.68);
                tick.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.33);
                p.setBrush(Qt::NoBrush);
                p.drawPath(tick);
                break;
            }
            case Glyph::refresh: {
                // The arc starts at 60 degrees and runs 280 anticlockwise, leaving a gap at the
                // right; the arrow head below is placed at its starting end.
                p.drawArc(r.adjusted(1, 1, -1, -1), 60 * 16, 280 * 16);
                QPainterPath head;
                const QPointF tip(r.center().x() + r.width() * 0.24, r.top() + 1.5);
                head.moveTo(tip + QPointF(-5, -3));
                head.lineTo(tip);
                head.lineTo(tip + QPointF(-3, 5));
                p.drawPath(head);
                break;
            }
            case Glyph::download: {
                const qreal x = r.center().x();
                p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom() - 5));
                p.drawLine(QPointF(x - 5, r.bottom() - 10), QPointF(x, r.bottom() - 5));
                p.drawLine(QPointF(x + 5, r.bottom() - 10), QPointF(x, r.bottom() - 5));
                p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
                break;
            }
        }
    }

private:
    Glyph _glyph;
    QColor _color;
};

// Returned without a parent; the layout it is added to adopts it. The name goes on the label, not
// the row, so a lookup by name finds the text.
QWidget *statRow(Glyph glyph, QColor color, const QString &text, const ReportLook &look, const QString &name) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    layout->addWidget(new GlyphIcon(glyph, color, row));
    auto *label = new QLabel(text, row);
    label->setObjectName(name);
    label->setFont(look.font(16, QFont::Medium));
    // Only a row whose icon is amber gets amber text, which sets the new-cards row apart; the
    // others use the normal text colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(color == look.amber ? look.amber : look.text)));
    layout->addWidget(label, 1);
    return row;
}

// Wrapping makes the height depend on the width, which is why showReport() computes the dialog's
// height from its layout.
QWidget *messageBox(const QString &text, QColor tint, const ReportLook &look, const QString &name) {
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(look.font(15, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 12px;")
                             .arg(Theme::css(look.text), Theme::css(tint)));
    return label;
}

// Works on a copy, so the look's own colour keeps its alpha.
QColor tinted(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

class ReportContent : public QWidget {
public:
    // Builds the parts from top to bottom with delays rising from 0 to 1000 ms, so they come in
    // one after another. They stay at value 0 until start().
    ReportContent(const ReportValues &values, const ReportLook &look, const StudyTexts &l,
                  std::function<void()> onContinue)
        : _look(look) {
        setObjectName(QStringLiteral("reportDialog"));
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        setAttribute(Qt::WA_StyledBackground);
        // The width is settled first because wrapping depends on it: less the 24 px margins on
        // both sides, the parts get 292 px.
        setFixedWidth(340);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 20);
        layout->setSpacing(14);

        auto *title = new QLabel(l.testComplete());
        title->setObjectName(QStringLiteral("reportTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setFont(look.font(24, QFont::Bold));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(look.text)));
        add(layout, title, -1, false, 0, 700, Curves::easeOut());

        _chart = new RingChart(values, look, nullptr);
        _chart->setObjectName(QStringLiteral("reportChart"));
        auto *chartSlot = add(layout, _chart, 0, true, 200, 1000, Curves::easeOutBack());
        // The height is fixed on the slot, not the chart, so the parts below do not shift while
        // the chart grows inside it.
        chartSlot->setFixedHeight(150);

        auto *stats = new QWidget;
        auto *statsLayout = new QVBoxLayout(stats);
        statsLayout->setContentsMargins(8, 0, 8, 0);
        statsLayout->setSpacing(4);
        statsLayout->addWidget(
            statRow(Glyph::check, look.right, l.reportTotalCards(values.total), look, QStringLiteral("reportTotal")));
        statsLayout->addWidget(statRow(Glyph::refresh, look.review, l.reportCardsToReview(values.toReview), look,
                                       QStringLiteral("reportToReview")));
        // A report without an updateCount reads as 0 and shows neither this row nor the box
        // further down.
        if (values.updateCount > 0)
            statsLayout->addWidget(statRow(Glyph::download, look.amber, l.reportNewCardsAdded(values.updateCount), look,
                                           QStringLiteral("reportNewCardsRow")));
        add(layout, stats, 1, false, 400, 800, Curves::easeOut());

        QWidget *message =
            values.perfect()
                ? messageBox(l.reportPerfectScore(), tinted(look.right, 50), look, QStringLiteral("reportMessage"))
                : messageBox(l.reportNeedReview(values.toReview),
                             look.paper ? tinted(QColor(0xA0, 0x78, 0x50), 45) : look.plainBox, look,
                             QStringLiteral("reportMessage"));
        add(layout, message, 1, false, 600, 800, Curves::easeOut());

        if (values.updateCount > 0)
            add(layout,
                messageBox(l.reportNewCardsMessage(values.updateCount), tinted(look.amber, 50), look,
                           QStringLiteral("reportNewCardsBox")),
                1, false, 800, 800, Curves::easeOut());

        auto *button = new QPushButton(l.boxContinue());
        button->setObjectName(QStringLiteral("reportContinue"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(46);
        button->setFont(look.font(17, QFont::Bold));
        const QColor buttonColour = look.paper ? QColor(0x8D, 0x6E, 0x63) : QColor(0x9F, 0x7D, 0xFF);
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                             "border-radius: 14px; }")
                                  .arg(Theme::css(buttonColour)));
        connect(button, &QPushButton::clicked, this, [onContinue] { onContinue(); });
        add(layout, button, 1, false, 1000, 800, Curves::easeOut());

        // Kept out of _parts, so start() and settled() handle it separately. It runs linearly and
        // the easing is applied on the way to the chart, which leaves its value() as plain
        // progress.
        _ring = new AnimationController(1500, this);
        connect(_ring, &AnimationController::valueChanged, this, [this](qreal v) {
            _chart->setProgress(Curves::easeOutCubic().valueForProgress(v));
            noteSettled();
        });
        // The id selector keeps the background and the rounding off the child widgets.
        setStyleSheet(
            QStringLiteral("#reportDialog { background: %1; border-radius: 24px; }").arg(Theme::css(look.background)));
    }

    // Meant to be called once, when the dialog is open. The timers have this widget as context, so
    // they are dropped if it is destroyed before they fire.
    void start() {
        for (const Part &part : std::as_const(_parts)) {
            QPointer<AnimationController> controller = part.controller;
            const QEasingCurve curve = part.curve;
            QTimer::singleShot(part.delayMs, this, [controller, curve] {
                if (controller) controller->animateTo(1, -1, curve);
            });
        }
        // Starts together with the chart's entrance, which also has a delay of 200 ms, so the ring
        // fills while it grows.
        QTimer::singleShot(200, this, [this] { _ring->animateTo(1, -1, Curves::linear()); });
    }

    bool settled() const {
        for (const Part &part : _parts)
            if (part.controller->value() < 1) return false;
        return _ring->value() >= 1;
    }

    // Marked once every part has come in ("settled"), for whoever waits.
    void noteSettled() {
        // Called for every animation step, but sets the property only once. The button is normally
        // the last to arrive, at about 1000 + 800 = 1800 ms, after the ring at 200 + 1500 = 1700
        // ms.
        if (!property("settled").toBool() && settled()) setProperty("settled", true);
    }

private:
    // The controller is a child of the ReportContent, which deletes it; the list only refers to
    // it.
    struct Part {
        AnimationController *controller;
        int delayMs;
        QEasingCurve curve;
    };

    // Wraps the child, appends it to the column and registers its animation without starting it.
    // The slot is returned for callers that need to size it.
    Entrance *add(QVBoxLayout *layout, QWidget *child, int from, bool grows, int delayMs, int durationMs,
                  QEasingCurve curve) {
        auto *slot = new Entrance(child, from, grows, this);
        layout->addWidget(slot);
        auto *controller = new AnimationController(durationMs, this);
        // Connected before noteSettled so that the slot has its final position by the time the
        // dialog is marked as settled.
        connect(controller, &AnimationController::valueChanged, slot, &Entrance::setValue);
        connect(controller, &AnimationController::valueChanged, this, &ReportContent::noteSettled);
        _parts.append({controller, delayMs, curve});
        return slot;
    }

    ReportLook _look;
    RingChart *_chart = nullptr;
    AnimationController *_ring = nullptr;
    QList<Part> _parts;
};

// English is chosen only when no locale has been set yet, because the current texts are
// dereferenced right after.
const StudyTexts &texts() {
    if (!StudyTexts::current()) StudyTexts::setCurrentLocale(QStringLiteral("en"));
    return *StudyTexts::current();
}

QList<QColor> confettiColours(bool paper) {
    if (paper)
        return {QColor(0x8B, 0x69, 0x14), QColor(0xCD, 0x85, 0x3F), QColor(0xD2, 0x69, 0x1E),
                QColor(0xA0, 0x52, 0x2D), QColor(0xDA, 0xA5, 0x20), QColor(0x6D, 0x4C, 0x41)};
    return {QColor(0x51, 0xCF, 0x66), QColor(0x4D, 0xAB, 0xF7), QColor(0xFF, 0x6B, 0x6B),
            QColor(0xFC, 0xC4, 0x19), QColor(0xCC, 0x5D, 0xE8), QColor(0xFF, 0x92, 0x2B)};
}

}  // namespace report_view

// Expects an array whose first object holds the counts and whose optional second holds
// updateCount. [{"countCarryTempOne": 20, "countPositionOne": 5}, {"updateCount": 2}] gives a
// total of 20, 5 to review and 2 new cards. A wrong shape gives nullopt, while a count of the
// wrong type throws out of countOf().
std::optional<ReportValues> ReportDialog::read(const ordered_json &report) {
    if (!report.is_array() || report.empty() || !report[0].is_object()) return std::nullopt;
    ReportValues values;
    values.total = report_view::countOf(report[0], "countCarryTempOne");
    values.toReview = report_view::countOf(report[0], "countPositionOne");
    if (report.size() > 1 && report[1].is_object()) values.updateCount = report_view::countOf(report[1], "updateCount");
    return values;
}

// Returns the content widget, or null without calling onClose when the report has the wrong shape
// or there is no context. A missing overlay throws, as does a malformed count.
QWidget *ReportDialog::showReport(Core &app, QWidget *context, const ordered_json &report, ConfettiController *confetti,
                                  std::function<void()> onClose) {
    const std::optional<ReportValues> values = read(report);
    if (!values || !context) return nullptr;
    OverlayHost *overlay = OverlayHost::of(context);
    if (!overlay) throw std::runtime_error("no overlay to show the report on");
    const bool paper = app.themeProvider().themeName() == QLatin1String("papercraft");
    report_view::ReportLook look = report_view::ReportLook::make(paper);
    const QString language = app.localeProvider().languageCode();
    // The app's own face (the theme's, Vazirmatn for Arabic and Persian), not the system's.
    if (!paper) look.family = AppThemes::getTheme(app.themeProvider().themeName(), language).fontFamily;

    // The button's action needs the entry, known once the dialog is shown.
    auto entryHolder = std::make_shared<QPointer<OverlayEntry>>();
    // The holder is shared because the entry does not exist yet, and its QPointer turns null if
    // the entry is destroyed first. The entry is closed before onClose runs, since that callback
    // may remove the screen underneath.
    auto *content = new report_view::ReportContent(*values, look, report_view::texts(), [entryHolder, onClose] {
        if (*entryHolder) (*entryHolder)->close(true);
        if (onClose) onClose();
    });

    if (values->perfect() && confetti) {
        auto *view = new ConfettiView(confetti, overlay->host());
        view->setObjectName(QStringLiteral("reportConfetti"));
        view->setGeometry(overlay->host()->rect());
        // One layer above the modals, so the confetti falls in front of the dialog although it is
        // inserted first.
        OverlayEntry *floating = overlay->insertFloating(view, OverlayHost::ModalLayer + 1);
        QObject::connect(overlay, &OverlayHost::hostResized, view, [view](const QSize &s) { view->resize(s); });
        // The layer closes when the confetti ends, or when its controller is destroyed before
        // that, so it does not stay behind over the window.
        QObject::connect(confetti, &ConfettiController::finished, floating, [floating] { floating->close(); });
        QObject::connect(confetti, &QObject::destroyed, floating, [floating] { floating->close(); });
        // Just above the dialog's top edge, across its width.
        const QSize hint = content->sizeHint();
        const QRect host = overlay->host()->rect();
        // In a host 1000 px wide the 340 px dialog starts at x = 330, and so does this strip, 4 px
        // high.
        const QRectF emitter((host.width() - content->width()) / 2.0, (host.height() - hint.height()) / 2.0 - 12,
                             content->width(), 4);
        confetti->play(emitter, report_view::confettiColours(paper), host);
    }

    content->setLayoutDirection(app.localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // Wrapped messages need the height they take at the dialog's width.
    content->setFixedHeight(content->layout()->totalHeightForWidth(content->width()));
    ModalDialogOptions options;
    // Only the button calls onClose, so a dismissal by any other route would leave the caller
    // waiting.
    options.dismissible = false;
    // The dialog's task is not awaited: this function goes on to wire the keys and start the
    // animations while the dialog is open.
    detach(showModalDialog(context, content, options), context, "report dialog");
    *entryHolder = modalEntryOf(content);
    // Enter and Escape act as its one button, as in the other sheets.
    content->setFocusPolicy(Qt::StrongFocus);
    // The shortcuts below work only while the focus is on the content or one of its children, so
    // it has to be taken here.
    content->setFocus(Qt::OtherFocusReason);
    // Return and the keypad's Enter are separate keys in Qt.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), content);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Goes through the button's click, so keys and pointer share one closing path.
        QObject::connect(shortcut, &QShortcut::activated, content, [content] {
            if (auto *button = content->findChild<QPushButton *>()) button->click();
        });
    }
    content->start();
    return content;
}

}  // namespace quillory

/*
 * Draws the deck's main button by hand and runs the action its level calls for. The level in the
 * inputs selects label, colours, icon, pulse and what activation does: opening a dialog, or
 * queuing a finished test and waiting for its end. For test levels a coroutine asks the server for
 * the number of cards, and until it answers the count comes from the deck's JSON. Changes of
 * inputs or theme go through syncPulse, so that the animation runs only while it is drawn. Both
 * coroutines can outlast the widget and check a guarded pointer before touching it again.
 */
#include "features/decks/ui/online_main_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <chrono>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/decks_module.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/decks/ui/time_till_test.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/api_paths.h"
#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "ui/soft_paint.h"
#include "utils/async.h"
#include "utils/field_box_theme_utils.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

// An absent level matches no text, so callers need no check of their own. The comparison is exact
// and case-sensitive.
bool is(const std::optional<QString> &level, const char *text) {
    return level && *level == QLatin1String(text);
}

// Called only while the button pulses, thus for "Start" or "Continue"; the second pair is
// therefore the one for "Start".
QPair<QColor, QColor> shimmerOf(const std::optional<QString> &level) {
    if (is(level, "Continue")) return {QColor(0xE0, 0x40, 0xFB), QColor(0xFF, 0x40, 0x81)};
    return {QColor(0xFF, 0xAB, 0x40), QColor(0xFF, 0xE5, 0x7F)};
}

qreal eased(qreal t) {
    return Curves::easeInOut().valueForProgress(t);
}

}  // namespace

// The controller and the loop registry must exist before syncPulse uses them. The count request
// comes last because a QCoro task runs at once up to its first suspension and already changes
// members here.
OnlineMainButton::OnlineMainButton(DecksModule &context, Inputs inputs, QWidget *parent)
    : QWidget(parent), _context(context), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("onlineMainButton"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // Needed for the keyboard: a plain QWidget takes no focus by default, and keyPressEvent would
    // not be reached.
    setFocusPolicy(Qt::StrongFocus);
    _animationController = new AnimationController(kPulseMs, this);
    _loops = new IdlePausableLoops(this);
    connect(_animationController, &AnimationController::valueChanged, this, [this] {
        if (pulses()) update();
    });
    // A theme change can switch the pulse on or off, as papercraft has none, so the loop is
    // adjusted before the repaint.
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        syncPulse();
        update();
    });
    connect(&context.core().localeProvider(), &LocaleProvider::changed, this, qOverload<>(&QWidget::update));
    syncPulse();
    detach(_fetchTestCardCount(), this, "Main button: test card count");
}

// Left to itself, QObject deletes children in the order they were created, which would take the
// controller before the registry that refers to it.
OnlineMainButton::~OnlineMainButton() {
    // The registry goes first, then the ticker.
    delete _loops;
    // syncPulse returns early on null, so a late call during destruction does not reach the
    // deleted registry.
    _loops = nullptr;
}

// Both comparisons need the old inputs and so come before the move. A refresh with the same level
// and the same "last_update" keeps the fetched count and sends no request.
void OnlineMainButton::setInputs(Inputs inputs) {
    const bool levelChanged = inputs.mainButtonLevel != _inputs.mainButtonLevel;
    const bool stampChanged = deck::text(inputs.boxData, "last_update") != deck::text(_inputs.boxData, "last_update");
    _inputs = std::move(inputs);
    if (isTestLevel() && (levelChanged || stampChanged)) {
        // Dropping the old count makes the pill fall back to the deck's own number until a new
        // reply arrives.
        _testCardCount.reset();
        detach(_fetchTestCardCount(), this, "Main button: test card count");
    }
    syncPulse();
    update();
}

bool OnlineMainButton::isTestLevel() const {
    return is(_inputs.mainButtonLevel, "Start") || is(_inputs.mainButtonLevel, "Continue");
}

QString OnlineMainButton::themeName() const {
    return _context.core().themeProvider().themeName();
}

bool OnlineMainButton::pulses() const {
    return isTestLevel() && themeName() != AppThemes::kPapercraft;
}

// Can be called any number of times: a loop is registered only when there is none and cancelled
// only when there is one. Stopping also resets the value to 0, so the next pulse begins from its
// start.
void OnlineMainButton::syncPulse() {
    if (!_loops) return;
    if (pulses()) {
        if (_loops->loopCount() == 0) {
            AnimationController *controller = _animationController;
            _loops->idleLoop(
                controller, [controller] { controller->repeat(); }, 0.0);
        }
    } else if (_loops->loopCount() > 0) {
        _loops->cancelIdleLoop(_animationController);
        _animationController->stop();
        _animationController->setValue(0);
    }
}

// No level means there is nothing to review, whereas a level that is present but unknown shows the
// error text.
QString OnlineMainButton::label() const {
    const DecksTexts &l = deckTexts();
    const auto &level = _inputs.mainButtonLevel;
    if (!level) return l.boxNoCardsToReview();
    if (*level == QLatin1String("Start")) return l.boxStart();
    if (*level == QLatin1String("Continue")) return l.boxContinue();
    if (*level == QLatin1String("Study")) return l.boxStudy();
    if (*level == QLatin1String("Update")) return l.boxUpdate();
    return l.noteError();
}

QString OnlineMainButton::countText() const {
    // Persian digits in Arabic and Persian, as the rest of the deck screen.
    const QString number = QString::number(_getCardCount());
    return _context.core().localeProvider().isRTL() ? _toPersianNumbers(number) : number;
}

// The fetched test count wins, but only on a test level, so one left from an earlier level is
// ignored. Otherwise the deck's field is read as an integer or parsed from text: " 12 " gives 12,
// while null, a missing field or unreadable text gives 0.
int OnlineMainButton::_getCardCount() const {
    if (isTestLevel() && _testCardCount) return *_testCardCount;
    const Json &data = _inputs.boxData;
    if (!data.is_object()) return 0;
    const auto it = data.find("position_one_cards_count");
    if (it == data.end() || it->is_null()) return 0;
    if (it->is_number_integer()) return int(it->get<qint64>());
    bool ok = false;
    const int parsed = deck::text(data, "position_one_cards_count").trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// The last pair serves "Update", unknown levels and no level at all.
QPair<QColor, QColor> OnlineMainButton::gradientOf(const std::optional<QString> &level) {
    if (is(level, "Start")) return {QColor(0xFF, 0x8C, 0x00), QColor(0xFF, 0xD7, 0x00)};
    if (is(level, "Continue")) return {QColor(0xB3, 0x1A, 0xCC), QColor(0xCC, 0x26, 0x44)};
    if (is(level, "Study")) return {QColor(0x1A, 0x9E, 0x9E), QColor(0x38, 0x9E, 0x7A)};
    return {QColor(0x1A, 0x53, 0xCC), QColor(0x42, 0x85, 0xF4)};
}

// "Update" sends the finished test without a dialog. Other levels, unknown ones included, are
// passed on to the dialog as they are.
void OnlineMainButton::activate() {
    const auto &level = _inputs.mainButtonLevel;
    if (!level) return;  // the "No cards to review" bar
    if (*level == QLatin1String("Update")) {
        detach(finish(), this, "Main button: finish");
        return;
    }
    DialogHandlerBox::Config config;
    config.type = QStringLiteral("main");
    config.mainButtonLevel = *level;
    config.boxUgid = deck::text(_inputs.boxData, "box_ugid");
    config.boxTheme = deck::text(_inputs.boxInfo, "boxTheme");
    config.onDone = _inputs.onRefresh;
    DialogHandlerBox::open(this, _context, std::move(config));
}

// Does nothing outside the test levels or while a request is running, so at most one is under way
// per button.
QCoro::Task<void> OnlineMainButton::_fetchTestCardCount() {
    if (!isTestLevel() || _isLoading) co_return;
    // Taken before the first suspension, because the widget may be deleted while the reply is
    // awaited and this would then dangle.
    QPointer<OnlineMainButton> self = this;
    _isLoading = true;
    update();
    ApiRequestOptions options;
    options.silent = true;
    options.owner = this;
    const QString path = api_paths::withId("/v1/test/start/", deck::text(_inputs.boxData, "box_ugid"));
    // Stays empty on failure or an unexpected reply, which differs from 0: an empty "data" array
    // stores 0 and hides the pill, while a failure leaves the stored count untouched.
    std::optional<int> count;
    try {
        const Json reply = co_await _context.core().api().get(path, std::move(options));
        if (reply.is_object() && reply.contains("data") && reply["data"].is_array()) count = int(reply["data"].size());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[MainButton] test card count failed:" << e.what();
    }
    // Has to precede every member access after the await; the flag below belongs to the widget.
    if (!self) co_return;
    _isLoading = false;
    if (count) _testCardCount = count;
    update();
}

// The flag turns repeated taps into no-ops while a finish is pending, which lasts up to
// kFinishWaitMs (15 seconds).
QCoro::Task<void> OnlineMainButton::finish() {
    if (_isFinishing) co_return;
    _isFinishing = true;
    QPointer<OnlineMainButton> self = this;
    std::shared_ptr<FinishWaiter> waiter;
    try {
        // Nothing has been suspended yet, so the error path may use members without checking self.
        // It clears the flag so that the user can try again.
        waiter = _context.testSync().enqueueFinish(deck::text(_inputs.boxData, "box_ugid"));
    } catch (const std::exception &e) {
        qDebug().noquote() << "[MainButton] queuing the finish failed:" << e.what();
        _isFinishing = false;
        co_return;
    }
    // No answer within the cap counts as an end without a report.
    co_await FinishWaiter::wait(waiter, std::chrono::milliseconds(kFinishWaitMs), _context.core().clock());
    if (!self) co_return;
    // Cleared before the callback, which may replace or delete this button; nothing touches a
    // member after onRefresh returns. The refresh runs whether a report came or the wait timed
    // out.
    _isFinishing = false;
    if (_inputs.onRefresh) _inputs.onRefresh();
}

// Acts on release and only inside the button, so sliding off before letting go cancels the tap.
void OnlineMainButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
    QWidget::mouseReleaseEvent(event);
}

void OnlineMainButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    // Other keys go to the base class, which ignores them and lets the parent widget handle them.
    QWidget::keyPressEvent(event);
}

void OnlineMainButton::_buildPapercraftButton(QPainter &p, const QRectF &box) const {
    QPainterPath card;
    card.addRoundedRect(box, 14, 14);
    soft::drawBlurredFill(p, card.translated(2, 3), QColor(0x5D, 0x40, 0x37, 60), 3);
    p.fillPath(card, QColor(0xFF, 0xF8, 0xE7));
    p.setPen(QPen(QColor(0x8B, 0x5E, 0x3C), 2));
    p.drawPath(card);
}

// Paints from back to front: shadow or glow, body, shimmer and border, then icon, label and count
// pill. Papercraft replaces everything before the icon with its own card and shows no icon.
void OnlineMainButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool paper = themeName() == AppThemes::kPapercraft;
    const auto &level = _inputs.mainButtonLevel;
    // The margin leaves room for shadow and glow inside the widget. At 320 by 56 the body is 304
    // by 48.
    const QRectF box = QRectF(rect()).adjusted(8, 4, -8, -4);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    const auto [first, second] = gradientOf(level);
    const QString language = _context.core().localeProvider().languageCode();
    QFont font = quillory::font(18, QFont::DemiBold, AppThemes::getFontFamily(language, QStringLiteral("LexendDeca")));
    const QColor ink = paper ? QColor(0x5D, 0x40, 0x37) : Qt::white;

    if (paper) {
        _buildPapercraftButton(p, box);
    } else {
        if (pulses()) {
            // The glow strength g moves from 0.3 to 0.7 as the value goes from 0 to 1. The inner
            // opacity then rises from 0.12 to 0.28 and its blur radius from 18 to 22; the outer
            // goes from 0.09 to 0.21 and from 22.4 to 25.6.
            const qreal g = 0.3 + 0.4 * eased(_animationController->value());
            QColor inner = first;
            inner.setAlphaF(0.4 * g);
            QColor outer = second;
            outer.setAlphaF(0.3 * g);
            QPainterPath spreadOuter;
            spreadOuter.addRoundedRect(box.adjusted(-2, -2, 2, 2).translated(0, 6), 18, 18);
            soft::drawBlurredFill(p, spreadOuter, outer, soft::sigmaForBlurRadius(20 + 8 * g));
            QPainterPath spreadInner;
            spreadInner.addRoundedRect(box.adjusted(-1, -1, 1, 1).translated(0, 4), 17, 17);
            soft::drawBlurredFill(p, spreadInner, inner, soft::sigmaForBlurRadius(15 + 10 * g));
        } else {
            QPainterPath under;
            under.addRoundedRect(box.translated(0, 4), 16, 16);
            soft::drawBlurredFill(p, under, QColor(0, 0, 0, 70), 5);
        }
        QLinearGradient fill(box.topLeft(), box.topRight());
        fill.setColorAt(0, first);
        fill.setColorAt(1, second);
        p.fillPath(shape, fill);
        if (pulses()) {
            const qreal g = 0.3 + 0.4 * eased(_animationController->value());
            // Runs from -1 to 2, so the light band starts fully left of the button and ends fully
            // right of it. The jump back at each repeat is therefore not seen.
            const qreal s = -1 + 3 * eased(_animationController->value());
            const auto [shimmerA, shimmerB] = shimmerOf(level);
            QLinearGradient tint(box.topLeft(), box.topRight());
            QColor a = shimmerA, b = shimmerB;
            a.setAlpha(70);
            b.setAlpha(70);
            tint.setColorAt(0, a);
            tint.setColorAt(1, b);
            p.fillPath(shape, tint);
            // The band runs from x = s - 1 to x = s in the button's -1…1 span.
            const qreal half = box.width() / 2;
            // Halfway through, s is 0.5. With a body 304 wide, half is 152 and the band reaches
            // from 76 left of the centre to 76 right of it.
            const qreal from = box.center().x() + (s - 1) * half;
            const qreal to = box.center().x() + s * half;
            QLinearGradient band(QPointF(from, 0), QPointF(to, 0));
            band.setColorAt(0, Qt::transparent);
            band.setColorAt(0.35, QColor(255, 255, 255, 38));
            band.setColorAt(0.5, QColor(255, 255, 255, 64));
            band.setColorAt(0.65, QColor(255, 255, 255, 38));
            band.setColorAt(1, Qt::transparent);
            // The clip keeps the band within the rounded corners. It is lifted before the border
            // is drawn, since half of that stroke lies outside the shape and would be cut away.
            p.save();
            p.setClipPath(shape);
            p.fillRect(QRectF(from, box.top(), to - from, box.height()), band);
            p.restore();
            QColor border = Qt::white;
            border.setAlphaF(0.2 + 0.15 * g);
            p.setPen(QPen(border, 1.5));
            p.drawPath(shape);
        }
    }

    // Icon, label and the count pill.
    const QString text = label();
    const QFontMetricsF metrics(font);
    QString icon;
    if (!paper && is(level, "Start")) icon = QStringLiteral(":/images/deck/play.svg");
    if (!paper && is(level, "Continue")) icon = QStringLiteral(":/images/deck/fast_forward.svg");
    // The icon gets a slot of 22, in which it is drawn 20 wide, plus a gap of 8.
    const qreal iconWidth = icon.isEmpty() ? 0 : 22 + 8;
    const qreal textWidth = metrics.horizontalAdvance(text);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and label are centred together. With a label of 100 the group is 130 wide and x is 65
    // left of the centre. Left to right, the icon centres at -54 and the text starts at -35; right
    // to left, the text starts at -65 and the icon centres at +54.
    qreal x = box.center().x() - (iconWidth + textWidth) / 2;
    if (!icon.isEmpty()) {
        const qreal iconX = rtl ? x + textWidth + 8 + 11 : x + 11;
        MenuIcons::draw(p, icon, QPointF(iconX, box.center().y()), 20, ink);
        if (!rtl) x += iconWidth;
    }
    p.setFont(font);
    // The 2 spare pixels keep rounding of the measured width from clipping the last letter.
    const QRectF textBox(x, box.top(), textWidth + 2, box.height());
    if (!paper) {
        p.setPen(QColor(0, 0, 0, 60));
        p.drawText(textBox.translated(0, 1), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    p.setPen(ink);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);

    const int count = _getCardCount();
    // A button without a level shows no pill even if the deck's data holds a count, and neither
    // does a count of 0.
    if (level && count > 0) {
        QFont small = font;
        small.setPixelSize(14);
        const QString number = countText();
        // The pill grows with its number but never gets narrower than 28: a number 9 wide would
        // give 25 and is raised to 28, one 30 wide gives 46. It sits 12 from the trailing edge,
        // which is the left one in right-to-left layouts.
        const qreal w = qMax<qreal>(28, QFontMetricsF(small).horizontalAdvance(number) + 16);
        const QRectF pill(rtl ? box.left() + 12 : box.right() - 12 - w, box.center().y() - 13, w, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(paper ? QColor(0x8B, 0x5E, 0x3C, 40) : QColor(255, 255, 255, 60));
        p.drawRoundedRect(pill, 13, 13);
        p.setFont(small);
        p.setPen(ink);
        p.drawText(pill, Qt::AlignCenter, number);
    }
}

}  // namespace quillory

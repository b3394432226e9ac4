/*
 * A toggle for keeping the screen on, painted as a round cup button or as a wide pill, which also
 * shows a one-time hint. The provider owns the setting: a click asks it to change, and its changed
 * signal brings the new value back through _onProvider(). That same method watches for a running
 * timer with the setting off and queues _maybeHint(), which shows a bubble in the window for a
 * limited time. Two records stop the hint from repeating, a set in memory for this run and a
 * stored preference for later runs.
 */
#include "features/focus/ui/focus_keep_screen_on.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QToolTip>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/focus_support.h"
#include "features/focus/ui/focus_sheet.h"
#include "l10n/texts/focus_texts.h"
#include "services/preferences.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

const QColor kAmber(0xF5, 0x9E, 0x0B);

// Keyed by the controller: one flag for every button of this run.
QSet<const FocusProvider *> &dealtWith() {
    static QSet<const FocusProvider *> set;
    return set;
}

void setDealtWith(FocusProvider &focus, bool dealt) {
    auto &set = dealtWith();
    // Connects just when the provider enters the set, so calling again adds no second connection.
    // Removing the address on destruction matters because a later provider could be allocated at
    // the same address and would seem already dealt with.
    if (dealt && !set.contains(&focus))
        QObject::connect(&focus, &QObject::destroyed, [p = &focus] { dealtWith().remove(p); });
    if (dealt)
        set.insert(&focus);
    else
        set.remove(&focus);
}

// A coffee cup with its handle and saucer.
void paintCup(QPainter &p, const QRectF &box, const QColor &color, bool filled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    // The stroke follows the size but stays at least 1.2 px: 22 px gives 1.98, while 10 px would
    // give 0.9 and is raised.
    const qreal line = std::max<qreal>(1.2, s * 0.09);
    QPainterPath cup(at(0.12, 0.3));
    cup.lineTo(at(0.70, 0.3));
    cup.lineTo(at(0.66, 0.62));
    cup.quadTo(at(0.64, 0.76), at(0.50, 0.76));
    cup.lineTo(at(0.32, 0.76));
    cup.quadTo(at(0.18, 0.76), at(0.16, 0.62));
    cup.closeSubpath();
    p.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    p.drawPath(cup);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -90 and sweeping 180 draws the right half of the ellipse, the handle.
    p.drawArc(QRectF(at(0.62, 0.36), at(0.90, 0.60)), -90 * 16, 180 * 16);
    p.drawLine(at(0.10, 0.88), at(0.76, 0.88));
    // Steam.
    for (const qreal x : {0.30, 0.46}) p.drawLine(at(x, 0.08), at(x, 0.18));
    p.restore();
}

void paintCheck(QPainter &p, const QRectF &box, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    p.setPen(QPen(color, std::max<qreal>(1.5, s * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QList<QPointF>{at(0.18, 0.52), at(0.42, 0.75), at(0.84, 0.28)});
    p.restore();
}

}  // namespace

bool FocusKeepScreenOnButton::hintDealtWith(const FocusProvider &focus) {
    return dealtWith().contains(&focus);
}

FocusKeepScreenOnButton::FocusKeepScreenOnButton(FocusModule &context, FocusPalette palette, bool wide, QWidget *parent)
    : QAbstractButton(parent),
      _context(context),
      _focus(context.focusProvider()),
      _palette(std::move(palette)),
      _wide(wide) {
    setObjectName(QStringLiteral("focus-keep-screen-on"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    const QString tip = focusTexts().focusKeepScreenOnTip();
    setAccessibleName(tip);
    _tipDelay.setSingleShot(true);
    _tipDelay.setInterval(kTooltipDelayMs);
    // The pointer may have left during the delay, so the hover state is checked again.
    connect(&_tipDelay, &QTimer::timeout, this, [this] {
        if (_hovered) _showTip();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { _toggle(); });
    connect(&_focus, &FocusProvider::changed, this, [this] { _onProvider(); });
    // A screen opened over a running timer comes to the front after its
    // first redraw: the ticks ask again until the hint is dealt with.
    connect(&_focus.clock(), &FocusClock::valueChanged, this, [this] {
        if (!hintDealtWith(_focus)) _onProvider();
    });
    // Picks up the provider's present state. The button isn't visible yet, so no hint can be
    // queued from here.
    _onProvider();
}

// The bubble is a child of the window, which can outlive this button, so it has to be removed here
// along with its pending timer.
FocusKeepScreenOnButton::~FocusKeepScreenOnButton() {
    _context.core().clock().cancel(_hintTimer);
    _endHint();
}

bool FocusKeepScreenOnButton::on() const {
    return _focus.keepScreenOn();
}

void FocusKeepScreenOnButton::setLook(const FocusPalette &palette, bool wide) {
    _palette = palette;
    _wide = wide;
    updateGeometry();
    update();
}

// QAbstractButton calls this on a click and would flip the checked state itself. The empty body
// leaves setChecked() in _onProvider() to do so.
void FocusKeepScreenOnButton::nextCheckState() {
    // The controller holds the choice; `_toggle` asks it to change.
}

void FocusKeepScreenOnButton::_toggle() {
    Haptics::selectionClick();
    // The toast below uses this requested value, so it doesn't depend on when the detached task
    // updates the provider.
    const bool next = !_focus.keepScreenOn();
    detach(_focus.setKeepScreenOn(next), &_focus, "Focus: keep screen on");
    // Someone who has used the button needs no hint, so a click settles it for this run and for
    // later ones.
    if (!hintDealtWith(_focus)) {
        setDealtWith(_focus, true);
        _markHintShown();
    }
    const FocusTexts &l = focusTexts();
    ToastService::show(this, next ? l.focusKeepScreenOnEnabled() : l.focusKeepScreenOff(), ToastIcon::None,
                       std::chrono::milliseconds(kToastMs));
}

// A failed write is just logged. The flag in memory still holds for this run, but a later run may
// show the hint again.
void FocusKeepScreenOnButton::_markHintShown() {
    if (!_context.core().preferences().setBool(QLatin1String(kHintShownKey), true))
        focus_support::log(QStringLiteral("[Focus] prefs unavailable: the preference file could not be written"));
}

void FocusKeepScreenOnButton::_onProvider() {
    if (isChecked() != _focus.keepScreenOn()) {
        setChecked(_focus.keepScreenOn());
        updateGeometry();  // the wide pill's check mark
    }
    update();
    // Changes and clock ticks can arrive in quick succession; _hintQueued keeps at most one check
    // waiting. The check runs from the event loop, after the current signal or show event has
    // finished, and tests the conditions again because they may have changed by then.
    if (!_hintQueued && !hintDealtWith(_focus) && _focus.hasRunning() && !_focus.keepScreenOn() && _inFront()) {
        _hintQueued = true;
        QTimer::singleShot(0, this, [this] {
            _hintQueued = false;
            _maybeHint();
        });
    }
}

// By now the widget counts as visible, so _inFront() can succeed here for the first time.
void FocusKeepScreenOnButton::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    _onProvider();
}

bool FocusKeepScreenOnButton::_inFront() const {
    if (!isVisible()) return false;
    const Route *route = Navigator::routeOf(this);
    // A button outside any route counts as being in front once it is visible.
    return !route || route->isCurrent();
}

bool FocusKeepScreenOnButton::_hintWanted() const {
    return _focus.hasRunning() && !_focus.keepScreenOn() && _inFront();
}

// The flag is set before the preference is read, so the file is consulted at most once per
// provider in a run. The preference is written only after the bubble is really shown; if there was
// no window to hold it, a later run can try again.
void FocusKeepScreenOnButton::_maybeHint() {
    if (hintDealtWith(_focus) || !_hintWanted()) return;
    setDealtWith(_focus, true);
    if (_context.core().preferences().getBool(QLatin1String(kHintShownKey))) return;
    if (!_showHint()) return;
    _markHintShown();
    _context.core().clock().cancel(_hintTimer);
    // The callback is held by the core clock rather than by this button, so it checks a guarded
    // pointer before touching any member.
    QPointer<FocusKeepScreenOnButton> self(this);
    _hintTimer = _context.core().clock().callLater(kHintMs, [self] {
        if (!self) return;
        self->_hintTimer = 0;
        self->_endHint();
        QToolTip::hideText();
    });
}

bool FocusKeepScreenOnButton::_showHint() {
    // A bubble of the window's own, not the pointer's tooltip: focus moving
    // as the screen opens would close that at once.
    QWidget *host = window();
    // When the button is itself the top-level window, there is no surrounding window to hold the
    // bubble.
    if (!host || host == this) return false;
    _endHint();
    auto *bubble = new QLabel(focusTexts().focusKeepScreenOnTip(), host);
    bubble->setObjectName(QStringLiteral("focus-keep-screen-hint"));
    bubble->setTextFormat(Qt::PlainText);
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    bubble->setFont(quillory::font(12, QFont::Medium, _palette.font));
    bubble->setStyleSheet(
        QStringLiteral("QLabel{color:#F8FAFC;background:rgba(15,23,42,235);border:1px solid rgba(148,163,184,90);"
                       "border-radius:8px;padding:6px 10px;}"));
    // No layout manages the bubble, so it must take its size here before its width is used for
    // centring.
    bubble->adjustSize();
    const QPoint below = mapTo(host, QPoint(width() / 2, height() + 6));
    // Centres the bubble under the button, at least 8 px from the window's sides. In a 360 px
    // window, a 200 px bubble centred on 340 would start at 240 and is moved to 152. The inner max
    // keeps the upper bound from falling below 8 in a narrow window, which std::clamp requires.
    const int x = std::clamp(below.x() - bubble->width() / 2, 8, std::max(8, host->width() - bubble->width() - 8));
    bubble->move(x, below.y());
    bubble->show();
    bubble->raise();
    _bubble = bubble;
    return true;
}

void FocusKeepScreenOnButton::_endHint() {
    // Deletion waits for the event loop, while clearing the pointer makes hintText() empty at
    // once.
    if (_bubble) _bubble->deleteLater();
    _bubble = nullptr;
}

QString FocusKeepScreenOnButton::hintText() const {
    return _bubble ? _bubble->text() : QString();
}

void FocusKeepScreenOnButton::_showTip() {
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, height() + 4)), focusTexts().focusKeepScreenOnTip(), this);
}

void FocusKeepScreenOnButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    _tipDelay.start();
    update();
    QAbstractButton::enterEvent(event);
}

void FocusKeepScreenOnButton::leaveEvent(QEvent *event) {
    _hovered = false;
    _tipDelay.stop();
    update();
    QAbstractButton::leaveEvent(event);
}

QSize FocusKeepScreenOnButton::sizeHint() const {
    if (!_wide) return {40, 40};
    const QFontMetrics fm(quillory::font(12, QFont::DemiBold, _palette.font));
    const int text = fm.horizontalAdvance(focusTexts().focusKeepScreenOnShort());
    // Padding 12, cup 16, gap 6, the text, then padding 12; when on, a gap of 6 and a 12 px check
    // are added. A 70 px text gives 116 px off and 134 px on, which is why _onProvider() calls
    // updateGeometry(). paintEvent() uses the same offsets.
    return {12 + 16 + 6 + text + (on() ? 6 + 12 : 0) + 12, 40};
}

void FocusKeepScreenOnButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool isOn = on();
    const QColor tint = isOn ? kAmber : focusAlpha(_palette.text(), 0.85);
    if (!_wide) {
        if (isOn || _hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(focusAlpha(isOn ? kAmber : _palette.text(), isOn ? 0.18 : 0.10));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        paintCup(p, QRectF((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22), tint, isOn);
        return;
    }
    // The half pixels centre the 1 px outline on whole pixels. The pill is 31 px high inside the
    // 40 px widget, so the clickable area is taller than what is drawn.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
    p.setPen(QPen(isOn ? focusAlpha(kAmber, 0.6) : _palette.tileBorder(), 1));
    p.setBrush(isOn ? focusAlpha(kAmber, _hovered ? 0.26 : 0.18)
                    : (_hovered ? focusAlpha(_palette.text(), 0.08) : _palette.tile()));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const bool rtl = isRightToLeft();
    const QFont font = quillory::font(12, QFont::DemiBold, _palette.font);
    const int textW = QFontMetrics(font).horizontalAdvance(focusTexts().focusKeepScreenOnShort());
    // Laid out from the start edge: cup, text, check.
    const auto place = [&](qreal x, qreal w) {
        // Mirrors a slot for right-to-left: in a 116 px pill the cup slot (12, 16) starts at 88
        // instead of 12.
        return rtl ? QRectF(width() - x - w, 0, w, height()) : QRectF(x, 0, w, height());
    };
    const QRectF cup = place(12, 16);
    paintCup(p, QRectF(cup.left(), (height() - 16) / 2.0, 16, 16), tint, isOn);
    p.setFont(font);
    p.setPen(isOn ? kAmber : focusAlpha(_palette.text(), 0.85));
    // The extra pixel leaves room for rounding in the measured text width.
    p.drawText(place(12 + 16 + 6, textW + 1), Qt::AlignCenter, focusTexts().focusKeepScreenOnShort());
    if (isOn) {
        const QRectF check = place(12 + 16 + 6 + textW + 6, 12);
        paintCheck(p, QRectF(check.left(), (height() - 12) / 2.0, 12, 12), kAmber);
    }
}

}  // namespace quillory

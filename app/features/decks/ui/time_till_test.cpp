/*
 * Shows the time left until a deck's next test as a two-part pill, and opens sheets that change
 * the interval or ask the server to bring the test forward. New times schedule a readiness check,
 * which either marks the test ready or starts a one-second tick that derives the remaining text
 * from the clock. Readiness, remaining text and the open-test flag together decide the look, label
 * and fade. The sheets never change the pill's times themselves: they call back to onRefresh, and
 * new times arrive through setInputs().
 */
#include "features/decks/ui/time_till_test.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/ui/balance_cards_setting_dialog.h"
#include "l10n/texts/decks_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "ui/animation_controller.h"
#include "ui/button_keys.h"
#include "ui/haptics.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"

namespace quillory {

namespace till_test {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr int kPillHeight = 44;
constexpr int kGap = 2;
constexpr qreal kRadius = 22;
constexpr int kFadeMs = 500;

const DecksTexts &texts() {
    return deckTexts();
}

// Arabic shares the Persian digit forms here, since callers pass the text to _toPersianNumbers()
// for both languages.
bool usesPersianDigits(const QString &languageCode) {
    return languageCode == QLatin1String("fa") || languageCode == QLatin1String("ar");
}

// One half of the split pill: only its outer corners are rounded.
QPainterPath halfPill(const QRectF &r, bool isLeft) {
    // arcTo() angles start at three o'clock and grow counter-clockwise. The left half is traced
    // against the clock with positive sweeps and the right half with the clock, so its sweeps are
    // negative.
    QPainterPath path;
    const qreal d = 2 * kRadius;
    if (isLeft) {
        path.moveTo(r.right(), r.top());
        path.lineTo(r.left() + kRadius, r.top());
        path.arcTo(QRectF(r.left(), r.top(), d, d), 90, 90);
        path.lineTo(r.left(), r.bottom() - kRadius);
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 180, 90);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - kRadius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        path.lineTo(r.right(), r.bottom() - kRadius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        path.lineTo(r.left(), r.bottom());
    }
    path.closeSubpath();
    return path;
}

}  // namespace till_test

QString _toPersianNumbers(const QString &text) {
    QString out = text;
    // Only ASCII digits are shifted, so '5' becomes U+06F5 while colons, percent signs and letters
    // stay as they are.
    for (QChar &c : out)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QChar(0x06F0 + (c.unicode() - '0'));
    return out;
}

QString deckPercentText(double progress, bool persianDigits) {
    // Clamping comes before rounding: 99.5 gives "100%", 99.4 gives "99%" and -3 gives "0%".
    const QString text = QString::number(std::lround(std::clamp(progress, 0.0, 100.0))) + QLatin1Char('%');
    return persianDigits ? _toPersianNumbers(text) : text;
}

namespace TestCountdown {

// Reads whole hours from a JSON number or a numeric string, so 12 and " 12 " both give 12. Null,
// fractions and unreadable text give 0, which effectiveIntervalHours() later turns into the
// default.
int intervalHoursOf(const nlohmann::ordered_json &value) {
    if (value.is_number_integer()) return int(value.get<qint64>());
    if (value.is_number_unsigned()) return int(value.get<quint64>());
    if (value.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

int effectiveIntervalHours(int intervalHours) {
    return intervalHours >= 1 ? intervalHours : 24;
}

// Empty or unreadable text yields no due time, which the pill treats as nothing to count. A finish
// at 08:00 with an interval of 12 is due at 20:00; an interval of 0 counts as 24 hours.
std::optional<qint64> dueTimeMs(const QString &timeLastFinish, int intervalHours) {
    const QString text = timeLastFinish.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDateTime finished = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!finished.isValid()) finished = QDateTime::fromString(text, Qt::ISODate);
    if (!finished.isValid()) return std::nullopt;
    return finished.toMSecsSinceEpoch() + qint64(effectiveIntervalHours(intervalHours)) * till_test::kHourMs;
}

QString remainingText(qint64 remainingMs) {
    // Part seconds are dropped, so 3,725,900 ms reads "01:02:05" and the last 999 ms read
    // "00:00:00". Negative time is held at zero, and hours are not wrapped into days: 100 hours
    // reads "100:00:00".
    const qint64 total = std::max<qint64>(0, remainingMs / 1000);
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':') + two(total % 60);
}

}  // namespace TestCountdown

// ---------------------------------------------------------------------------
// The countdown pill

TimeTillTest::TimeTillTest(Core &context, Inputs inputs, QWidget *parent)
    : QWidget(parent), _context(context), _clock(context.clock()), _inputs(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _fade = new AnimationController(till_test::kFadeMs, this);
    connect(_fade, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // A new language changes the label's text, digits and font, hence its width, so the size hint
    // and both key zones have to follow.
    connect(&_context.localeProvider(), &LocaleProvider::changed, this, [this] {
        updateGeometry();
        update();
        placeZones();
    });
    _leftZone = new KeyZone(this, QStringLiteral("testCountdownInterval"), [this] {
        if (!_inputs.isTestOpen) _showIntervalSettings();
    });
    _rightZone = new KeyZone(this, QStringLiteral("testCountdownSettings"), [this] { _showBalanceSettings(); });
    scheduleCheck();
    placeZones();
}

void TimeTillTest::placeZones() {
    // paintEvent() and mousePressEvent() test the same condition. Keep the three in step, or a
    // pill that is not drawn could still take keys or presses.
    const bool shown = !_inputs.timeLastFinish.isEmpty() || _isTestReady;
    const DecksTexts &l = till_test::texts();
    // The halves have fractional edges; toAlignedRect() rounds outwards so that a zone covers its
    // whole half.
    _leftZone->setGeometry(leftHalf().toAlignedRect());
    _rightZone->setGeometry(rightHalf().toAlignedRect());
    _leftZone->setAccessibleName(l.testIntervalSettings());
    _rightZone->setAccessibleName(l.balanceCardsTitle());
    // While a test is open the left half takes no taps, nor keys.
    _leftZone->setVisible(shown && !_inputs.isTestOpen);
    _rightZone->setVisible(shown);
}

void TimeTillTest::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeZones();
}

TimeTillTest::~TimeTillTest() {
    // The pending clock callback holds a bare pointer to this widget, so it must not outlast it.
    cancelTimer();
}

void TimeTillTest::setInputs(Inputs inputs) {
    // Compared before the move below overwrites the old inputs.
    const bool sameTimes =
        inputs.timeLastFinish == _inputs.timeLastFinish && inputs.intervalHours == _inputs.intervalHours;
    _inputs = std::move(inputs);
    updateGeometry();
    update();
    placeZones();
    // Unchanged times keep the running countdown and, above all, _readyNotified. If a refresh
    // delivers the same overdue times again, clearing the flag would call onRefresh again and
    // could loop.
    if (sameTimes) return;
    _readyNotified = false;
    // The pending tick carries the old due time and would go on counting towards it.
    cancelTimer();
    scheduleCheck();
}

void TimeTillTest::scheduleCheck() {
    // After the frame being drawn; a newer request supersedes an older one.
    const int generation = ++_checkGeneration;
    // With two requests in one event-loop turn, the first callback finds the counter already one
    // higher and does nothing. The context argument drops the call if the pill is destroyed first.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == _checkGeneration) _checkTestReadiness();
    });
}

// Settles the pill in one of three states: nothing to show, for empty or unreadable times; ready,
// once the due time is reached; or counting, which is the only one that starts the timer.
void TimeTillTest::_checkTestReadiness() {
    if (_inputs.timeLastFinish.isEmpty()) {
        _isTestReady = false;
        _remainingTime.clear();
        refreshFade();
        return;
    }
    const std::optional<qint64> due = TestCountdown::dueTimeMs(_inputs.timeLastFinish, _inputs.intervalHours);
    if (!due) {
        _isTestReady = false;
        _remainingTime.clear();
        refreshFade();
        return;
    }
    if (_clock.nowMs() >= *due) {
        _isTestReady = true;
        _remainingTime.clear();
        refreshFade();
        if (!_readyNotified) {
            _readyNotified = true;
            // Posted to the event loop so that onRefresh, which may lead back into setInputs(),
            // does not run inside this check. It uses the inputs that are current when it fires.
            QTimer::singleShot(0, this, [this] {
                if (_inputs.onRefresh) _inputs.onRefresh();
            });
        }
        return;
    }
    _isTestReady = false;
    _setupTimer(*due);
}

void TimeTillTest::_setupTimer(qint64 dueMs) {
    // Cancelling first keeps at most one tick pending; the text is then set at once instead of
    // after the first second.
    cancelTimer();
    _updateRemainingTime(dueMs);
    _timer = _clock.callLater(1000, [this, dueMs] { tick(dueMs); });
}

void TimeTillTest::tick(qint64 dueMs) {
    // This timer has just fired, so its handle is spent and cancelTimer() must not use it again.
    _timer = 0;
    if (_clock.nowMs() >= dueMs) {
        if (!_readyNotified) {
            _isTestReady = true;
            _remainingTime.clear();
            _readyNotified = true;
            refreshFade();
            // Called last, when the ready state and the flag are already set, because the callback
            // may replace the inputs.
            if (_inputs.onRefresh) _inputs.onRefresh();
        }
        return;
    }
    // Each tick arms the next one and carries the fixed due time. The text is computed from that
    // and the clock, not by subtracting a second, so late ticks do not add up to an error.
    _timer = _clock.callLater(1000, [this, dueMs] { tick(dueMs); });
    _updateRemainingTime(dueMs);
}

void TimeTillTest::_updateRemainingTime(qint64 dueMs) {
    _remainingTime = TestCountdown::remainingText(dueMs - _clock.nowMs());
    refreshFade();
    // The digits can change the label's width, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

void TimeTillTest::cancelTimer() {
    // Zero means that no timer is pending, which makes repeated calls harmless.
    if (_timer) _clock.cancel(_timer);
    _timer = 0;
}

void TimeTillTest::refreshFade() {
    const qreal target = (!_remainingTime.isEmpty() || _isTestReady) ? 1.0 : 0.0;
    // The countdown calls this every second; animating only when the target changes keeps each
    // tick from restarting the fade.
    if (target != _fadeTarget) {
        _fadeTarget = target;
        _fade->animateTo(target, till_test::kFadeMs);
    }
    update();
    // Readiness decides whether the zones show, and the label's width decides where they lie.
    placeZones();
}

qreal TimeTillTest::pillOpacity() const {
    return _fade->value();
}

TimeTillTest::Look TimeTillTest::look() const {
    // The order sets the priority: an open test hides readiness, and readiness hides a countdown.
    if (_inputs.isTestOpen) return Look::Open;
    if (_isTestReady) return Look::Ready;
    if (!_remainingTime.isEmpty()) return Look::Counting;
    return Look::Empty;
}

QString TimeTillTest::languageCode() const {
    return _context.localeProvider().languageCode();
}

// The open flag plays no part here, so a due test that is open keeps the ready text and only its
// colour and icons change.
QString TimeTillTest::labelText() const {
    const DecksTexts &l = till_test::texts();
    if (_isTestReady) return l.testReady();
    if (_remainingTime.isEmpty()) return {};
    const QString time =
        till_test::usesPersianDigits(languageCode()) ? _toPersianNumbers(_remainingTime) : _remainingTime;
    return l.testTimeToTest(time);
}

QFont TimeTillTest::pillFont() const {
    const QString family = _inputs.themeName == QLatin1String("papercraft")
                               ? QStringLiteral("LucidaGrande")
                               : AppThemes::getFontFamily(languageCode(), QStringLiteral("LexendDeca"));
    QFont f = quillory::font(14, QFont::Medium, family);
    return f;
}

qreal TimeTillTest::leftWidth() const {
    const QFontMetricsF fm(pillFont());
    const QString label = labelText();
    // These terms mirror the drawing steps in paintEvent(): padding 16, icon 20, gap 8 and label,
    // gap 8, icon 18, padding 16. A label 100 wide gives 186, no label gives 78. Change both
    // places together.
    return 16 + 20 + (label.isEmpty() ? 0 : 8 + fm.horizontalAdvance(label)) + 8 + 18 + 16;
}

QSize TimeTillTest::sizeHint() const {
    // The extra 4 leaves 2 pixels around the pill on each side; a left half of 186 asks for 236 by
    // 48.
    return {int(std::ceil(leftWidth())) + till_test::kGap + till_test::kPillHeight + 4, till_test::kPillHeight + 4};
}

QRectF TimeTillTest::leftHalf() const {
    const qreal total = leftWidth() + till_test::kGap + till_test::kPillHeight;
    // The pair is centred as one block. In a width of 300 with a left half of 186, the block is
    // 232 wide and starts at 34, so the halves begin at 34 and 222. Under right-to-left they begin
    // at 80 and 34, the settings half coming first.
    const qreal x = (width() - total) / 2;
    const qreal y = (height() - till_test::kPillHeight) / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (rtl) return {x + till_test::kPillHeight + till_test::kGap, y, leftWidth(), qreal(till_test::kPillHeight)};
    return {x, y, leftWidth(), qreal(till_test::kPillHeight)};
}

QRectF TimeTillTest::rightHalf() const {
    // Derived from leftHalf() so that the gap and the vertical position cannot drift apart.
    const QRectF left = leftHalf();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (rtl)
        return {left.left() - till_test::kGap - till_test::kPillHeight, left.top(), qreal(till_test::kPillHeight),
                qreal(till_test::kPillHeight)};
    return {left.right() + till_test::kGap, left.top(), qreal(till_test::kPillHeight), qreal(till_test::kPillHeight)};
}

void TimeTillTest::paintEvent(QPaintEvent *) {
    if (_inputs.timeLastFinish.isEmpty() && !_isTestReady) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(pillOpacity());
    const bool papercraft = _inputs.themeName == QLatin1String("papercraft");
    const bool wide = DeviceHelper::isTablet(this);
    QColor fill, border, content;
    if (papercraft) {
        fill = QColor::fromRgba(0xFFFFF8E1);
        border = QColor::fromRgba(0xFFCD853F);
        content = QColor::fromRgba(0xFF5D4037);
    } else if (wide) {
        fill = QColor::fromRgba(0x33FFFFFF);
        border = QColor::fromRgba(0x4DFFFFFF);
        content = Qt::white;
    } else {
        fill = QColor::fromRgba(0x66000000);
        border = QColor::fromRgba(0x33FFFFFF);
        content = Qt::white;
    }
    const Look state = look();
    QColor labelColor = content;
    if (state == Look::Ready && !papercraft) labelColor = QColor::fromRgba(0xFF69F0AE);
    if (state == Look::Open) labelColor = QColor::fromRgba(papercraft ? 0xFF9E9E9E : 0xFFBDBDBD);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF left = leftHalf();
    const QRectF right = rightHalf();
    // The count's half is the start side: left, or right under right-to-left.
    {
        p.save();
        // setOpacity() replaces the painter's value instead of multiplying it, so the fade has to
        // be included again. The surrounding save and restore keep the dimming off the settings
        // half.
        if (state == Look::Open) p.setOpacity(pillOpacity() * 0.5);
        p.setPen(QPen(border, papercraft ? 1.5 : 1));
        p.setBrush(_pressedHalf == 1 ? fill.lighter(130) : fill);
        // The half-pixel inset centres the border line on whole pixels inside the half.
        p.drawPath(till_test::halfPill(left.adjusted(0.5, 0.5, -0.5, -0.5), !rtl));
        using DeckGlyphs::Glyph;
        const Glyph stateGlyph = state == Look::Open    ? Glyph::HourglassEmpty
                                 : state == Look::Ready ? Glyph::CheckCircle
                                                        : Glyph::Timer;
        const Glyph trailing = state == Look::Open ? Glyph::Lock : Glyph::Edit;
        const QString label = labelText();
        const QFont font = pillFont();
        const QFontMetricsF fm(font);
        const qreal labelW = label.isEmpty() ? 0 : fm.horizontalAdvance(label);
        const qreal cy = left.center().y();
        qreal x = left.left() + 16;
        // x runs from the start side in both directions, and place() turns it into a real
        // position. For a right-to-left half from 80 to 266, the first icon has x = 96 and lands
        // at 230, which leaves the 16 padding on its right.
        const auto place = [&](qreal w) {
            const qreal at = rtl ? left.right() - (x - left.left()) - w : x;
            x += w;
            return at;
        };
        DeckGlyphs::draw(p, stateGlyph, QRectF(place(20), cy - 10, 20, 20), labelColor);
        if (!label.isEmpty()) {
            x += 8;
            p.setFont(font);
            p.setPen(labelColor);
            // The box is one pixel wider than the measured text, which gives rounding some room.
            // leftWidth() does not count that pixel, so the trailing icon moves one pixel into the
            // end padding.
            p.drawText(QRectF(place(labelW + 1), left.top(), labelW + 1, left.height()), Qt::AlignCenter, label);
        }
        x += 8;
        QColor trailingColor = labelColor;
        trailingColor.setAlphaF(0.8f);
        DeckGlyphs::draw(p, trailing, QRectF(place(18), cy - 9, 18, 18), trailingColor);
        p.restore();
    }
    p.setPen(QPen(border, papercraft ? 1.5 : 1));
    p.setBrush(_pressedHalf == 2 ? fill.lighter(130) : fill);
    // The flag is the opposite of the one used for the count's half, so the rounded corners always
    // face outwards.
    p.drawPath(till_test::halfPill(right.adjusted(0.5, 0.5, -0.5, -0.5), rtl));
    DeckGlyphs::draw(p, DeckGlyphs::Glyph::Settings, QRectF(right.center().x() - 11, right.center().y() - 11, 22, 22),
                     content);
}

void TimeTillTest::mousePressEvent(QMouseEvent *event) {
    _pressedHalf = 0;
    // With no pill drawn, the base class ignores the press and it can travel on to the parent
    // widget.
    if (_inputs.timeLastFinish.isEmpty() && !_isTestReady) return QWidget::mousePressEvent(event);
    if (rightHalf().contains(event->position()))
        _pressedHalf = 2;
    else if (leftHalf().contains(event->position()) && !_inputs.isTestOpen)
        _pressedHalf = 1;
    // A press in the gap, or on the count's half during an open test, selects nothing but is still
    // accepted, so it does not reach the parent.
    update();
    event->accept();
}

void TimeTillTest::mouseReleaseEvent(QMouseEvent *event) {
    // The highlight is cleared whatever happens next. A sheet opens only if the release falls in
    // the half that was pressed, so dragging away cancels.
    const int pressed = _pressedHalf;
    _pressedHalf = 0;
    update();
    if (pressed == 2 && rightHalf().contains(event->position()))
        _showBalanceSettings();
    else if (pressed == 1 && leftHalf().contains(event->position()))
        _showIntervalSettings();
}

void TimeTillTest::changeEvent(QEvent *event) {
    // The two halves swap sides with the layout direction, so the key zones have to move with
    // them.
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
        placeZones();
    }
    QWidget::changeEvent(event);
}

OverlayEntry *TimeTillTest::_showIntervalSettings() {
    // The sheet's callback may run after the pill is gone; the guarded pointer then reads null.
    QPointer<TimeTillTest> self(this);
    auto *sheet = new TestIntervalSettings(_context, _inputs.boxUgid, _inputs.intervalHours, _inputs.themeName, [self] {
        if (!self) return;
        // Cleared so that a test falling due after the change can call onRefresh once more.
        self->_readyNotified = false;
        if (self->_inputs.onRefresh) self->_inputs.onRefresh();
    });
    OverlayEntry *entry = openDeckSheet(this, sheet);
    // The entry exists only once the sheet has been built and opened, so it is handed over
    // afterwards.
    if (entry) sheet->setEntry(entry);
    return entry;
}

OverlayEntry *TimeTillTest::_showBalanceSettings() {
    Haptics::lightImpact();
    QPointer<TimeTillTest> self(this);
    auto *sheet =
        new BalanceCardsSettingDialog(_context, _inputs.boxUgid, _inputs.themeName, _inputs.hasReserveCards, [self] {
            // Unlike the interval sheet's callback, this one leaves _readyNotified alone.
            if (self && self->_inputs.onRefresh) self->_inputs.onRefresh();
        });
    OverlayEntry *entry = openDeckSheet(this, sheet);
    if (entry) sheet->setEntry(entry);
    return entry;
}

// ---------------------------------------------------------------------------
// The interval sheet

namespace till_test {

// One interval choice: a gradient tile with its icon, then its label; the
// chosen one has a stronger border and a heavier label.
class IntervalOption : public QAbstractButton {
public:
    IntervalOption(const QString &label, DeckGlyphs::Glyph glyph, const DeckSheetPalette &palette, QWidget *parent)
        : QAbstractButton(parent), _glyph(glyph), _palette(palette) {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {280, 60}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool marked = isChecked();
        QColor border = marked ? _palette.accent : _palette.optionBorder;
        p.setPen(QPen(border, marked ? 2.5 : 1));
        QColor fill = _palette.optionFill;
        if (marked) fill = QColor(_palette.accent.red(), _palette.accent.green(), _palette.accent.blue(), 40);
        p.setBrush(fill);
        p.drawRoundedRect(r, 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The tile sits on the start side. Left to right, in a button at x = 0, it spans 13 to 49
        // and the text begins at 61.
        const QRectF tile(rtl ? r.right() - 12 - 36 : r.left() + 12, r.center().y() - 18, 36, 36);
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, _palette.accent);
        g.setColorAt(1, _palette.accentEnd);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(tile, 10, 10);
        DeckGlyphs::draw(p, _glyph, tile.adjusted(8, 8, -8, -8), Qt::white);
        p.setFont(quillory::font(15, marked ? QFont::Medium : QFont::Normal, _palette.fontFamily));
        p.setPen(_palette.text);
        const QRectF textBox = rtl ? QRectF(r.left() + 12, r.top(), tile.left() - 12 - r.left() - 12, r.height())
                                   : QRectF(tile.right() + 12, r.top(), r.right() - tile.right() - 24, r.height());
        // The branch on rtl has already picked the side; AlignAbsolute keeps Qt from mirroring
        // that choice a second time.
        p.drawText(textBox, Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }

private:
    DeckGlyphs::Glyph _glyph;
    DeckSheetPalette _palette;
};

QLabel *sheetLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    return deckSheetLabel(text, font, color, Qt::AlignCenter, parent);
}

}  // namespace till_test

// Language, direction and palette are read once here, so a sheet that is already open keeps them
// if the locale changes. An interval below 1 preselects 24.
TestIntervalSettings::TestIntervalSettings(Core &context, QString boxUgid, int currentInterval, QString themeName,
                                           std::function<void()> onUpdated, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _boxUgid(std::move(boxUgid)),
      _themeName(std::move(themeName)),
      _onUpdated(std::move(onUpdated)),
      _languageCode(context.localeProvider().languageCode()),
      _selectedInterval(currentInterval >= 1 ? currentInterval : 24) {
    _palette = DeckSheetPalette::of(_themeName, _languageCode);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(context.localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const DecksTexts &l = till_test::texts();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->setSpacing(12);
    column->addWidget(till_test::sheetLabel(l.testIntervalSettings(),
                                            quillory::font(20, QFont::Bold, _palette.fontFamily), _palette.text, this));
    column->addWidget(till_test::sheetLabel(
        l.testSelectInterval(), quillory::font(14, QFont::Normal, _palette.fontFamily), _palette.muted, this));
    column->addSpacing(4);

    _examNow = new DeckSheetButton(l.examNow(), true, _palette, this);
    _examNow->setObjectName(QStringLiteral("examNow"));
    _examNow->setGlyph(DeckGlyphs::Glyph::Play);
    connect(_examNow, &QAbstractButton::clicked, this,
            [this] { detach(_subtractTimeAndStartTest(), this, "test now"); });
    column->addWidget(_examNow);
    column->addSpacing(4);

    // Options are appended in the order of kOptions. refreshOptions() and optionButton() pair the
    // two lists by index and depend on it.
    for (const int hours : kOptions) column->addWidget(_buildIntervalOption(hours));
    refreshOptions();
    std::tie(_cancel, _save) = addDeckSheetActions(column, l.commonCancel(), l.testSaveSettings(), _palette, this);
    connect(_cancel, &QAbstractButton::clicked, this, [this] { closeSheet(); });
    connect(_save, &QAbstractButton::clicked, this, [this] { detach(_updateInterval(), this, "interval change"); });
}

QWidget *TestIntervalSettings::_buildIntervalOption(int hours) {
    using DeckGlyphs::Glyph;
    const Glyph glyph = hours == 12 ? Glyph::Flame : hours == 18 ? Glyph::Timer : Glyph::Rocket;
    QString label = till_test::texts().testEveryHours(hours);
    if (till_test::usesPersianDigits(_languageCode)) label = _toPersianNumbers(label);
    auto *option = new till_test::IntervalOption(label, glyph, _palette, this);
    option->setObjectName(QStringLiteral("option%1").arg(hours));
    connect(option, &QAbstractButton::clicked, this, [this, hours] {
        _selectedInterval = hours;
        // A checkable button toggles itself before it reports the click, so clicking the chosen
        // option would leave it unchecked. Setting all the options again restores it and clears
        // the previous choice.
        refreshOptions();
    });
    _options << option;
    return option;
}

void TestIntervalSettings::refreshOptions() {
    // An interval that is not among kOptions leaves every option unchecked, and saving without a
    // choice sends that interval as it is.
    for (int i = 0; i < _options.size(); ++i) _options[i]->setChecked(kOptions[i] == _selectedInterval);
}

// Both requests look at _closed when their wait ends, so a sheet dismissed in the meantime
// finishes without a toast.
void TestIntervalSettings::setEntry(OverlayEntry *entry) {
    _entry = entry;
    // A tap outside or Escape closes the sheet without a word.
    if (entry) connect(entry, &OverlayEntry::closed, this, [this] { _closed = true; });
}

QAbstractButton *TestIntervalSettings::examNowButton() const {
    return _examNow;
}
QAbstractButton *TestIntervalSettings::saveButton() const {
    return _save;
}
QAbstractButton *TestIntervalSettings::cancelButton() const {
    return _cancel;
}
QAbstractButton *TestIntervalSettings::optionButton(int hours) const {
    // value() returns null for an index that has no button yet, where operator[] would be out of
    // range.
    for (int i = 0; i < 3; ++i)
        if (kOptions[i] == hours) return _options.value(i);
    return nullptr;
}

void TestIntervalSettings::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The panel is drawn 24 pixels taller than the widget, so its lower edge falls outside and is
    // cut off.
    paintDeckSheetPanel(p, QRectF(rect()).adjusted(0, 0, 0, 24), _palette);
}

void TestIntervalSettings::closeSheet() {
    closeDeckSheet(this, _closed, _entry);
}

// Ends a request in a fixed order: refresh, toast, close. The refresh also runs after a failure,
// because a request that timed out may still have taken effect. The toast comes before closing
// because it is given this widget.
void TestIntervalSettings::finish(const std::optional<QString> &failure, const QString &successText) {
    if (_onUpdated) _onUpdated();
    if (!failure)
        ToastService::showSuccess(this, successText);
    else if (*failure == QLatin1String(api_messages::kTimedOut))
        // Only a time-out leaves the outcome open; a definite failure keeps
        // the client's own message on screen.
        ToastService::showError(this, till_test::texts().testIntervalMayUpdated());
    closeSheet();
}

QCoro::Task<void> TestIntervalSettings::_updateInterval() {
    // A second click while the request is under way returns here, so only one change is sent at a
    // time.
    if (_isUpdating) co_return;
    _isUpdating = true;
    _save->setBusy(true);
    // The sheet can be destroyed during the wait below. From there on, members are reached only
    // through this pointer, and only after it has been checked.
    QPointer<TestIntervalSettings> self(this);
    ApiRequestOptions options;
    options.method = QStringLiteral("POST");
    // The interval comes from _selectedInterval when the request starts; choosing another option
    // during the wait does not alter what was sent.
    options.body = Json{{"boxUgid", _boxUgid.toStdString()}, {"testTimeInterval", _selectedInterval}};
    options.owner = this;
    std::optional<QString> failure;
    try {
        co_await ApiService::get(QStringLiteral("/v1/box/change-test-interval"), options);
    } catch (const ApiException &e) {
        // The failure is only recorded here, so success and failure share the same closed check
        // and the same finish() call.
        failure = e.message();
    }
    if (!self || self->_closed) co_return;
    self->finish(failure, till_test::texts().testIntervalUpdated());
    self->_isUpdating = false;
    self->_save->setBusy(false);
}

// Asks the server to make the test due now. Nothing is subtracted locally: the new times reach the
// pill through the refresh in finish().
QCoro::Task<void> TestIntervalSettings::_subtractTimeAndStartTest() {
    // This flag guards only its own request and is independent of _isUpdating.
    if (_isStartingNow) co_return;
    _isStartingNow = true;
    _examNow->setBusy(true);
    QPointer<TestIntervalSettings> self(this);
    ApiRequestOptions options;
    options.method = QStringLiteral("PUT");
    // Only the deck is named, so an interval that was chosen but not saved is not sent along.
    options.body = Json{{"boxUgid", _boxUgid.toStdString()}};
    options.owner = this;
    std::optional<QString> failure;
    try {
        co_await ApiService::get(QStringLiteral("/v1/box/subtract-time"), options);
    } catch (const ApiException &e) {
        failure = e.message();
    }
    if (!self || self->_closed) co_return;
    self->finish(failure, till_test::texts().testReady());
    self->_isStartingNow = false;
    self->_examNow->setBusy(false);
}

}  // namespace quillory

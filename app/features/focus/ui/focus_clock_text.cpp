/*
 * Paints a clock string with each character in a box of fixed width, so the text does not shift as
 * digits change, and shrinks it to fit a maximum width. Size hint and painting share the same
 * scaled font size and must stay in step. A separate helper, FocusLive, feeds time to a callback
 * and listens to the provider's clock only while a timer runs.
 */
#include "features/focus/ui/focus_clock_text.h"

#include <QPainter>
#include <cmath>

#include "features/focus/focus.provider.h"
#include "utils/text_scale.h"

namespace quillory {

namespace {
// At f = 100, "12:34" is 4 * 68 + 30 = 302 wide.
qreal boxWidth(QChar c, qreal f) {
    return c == QLatin1Char(':') ? 0.3 * f : 0.68 * f;
}
}  // namespace

FocusClockText::FocusClockText(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("focusClockText"));
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _font.setPixelSize(14);
}

qreal FocusClockText::naturalWidth(const QString &text, qreal f) {
    qreal w = 0;
    for (const QChar c : text) w += boxWidth(c, f);
    return w;
}

void FocusClockText::setText(const QString &text) {
    if (text == _text) return;
    // Only the length and the number of colons decide the width, so a tick from 12:34 to 12:35
    // repaints without a new layout.
    const bool resized = text.size() != _text.size() || text.count(QLatin1Char(':')) != _text.count(QLatin1Char(':'));
    _text = text;
    setAccessibleName(text);
    if (resized) updateGeometry();
    update();
}

void FocusClockText::setStyle(const QFont &font, const QColor &color, qreal lineHeight) {
    _font = font;
    // A font sized in points reports a pixel size of -1, which would make every box width
    // negative.
    if (_font.pixelSize() <= 0) _font.setPixelSize(14);
    _color = color;
    _lineHeight = lineHeight;
    updateGeometry();
    update();
}

void FocusClockText::setColor(const QColor &color) {
    if (color == _color) return;
    _color = color;
    update();
}

void FocusClockText::setOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, _opacity)) return;
    _opacity = opacity;
    update();
}

void FocusClockText::setMaxWidth(qreal width) {
    _maxWidth = width;
    updateGeometry();
    update();
}

qreal FocusClockText::fontSize() const {
    return _font.pixelSize() * TextScale::factor(this);
}

// Widths are proportional to the font size, so one factor is enough: 302 against a limit of 151
// gives 0.5. A limit of 0 or less means none.
qreal FocusClockText::_scale() const {
    const qreal natural = naturalWidth(_text, fontSize());
    if (_maxWidth > 0 && natural > _maxWidth) return _maxWidth / natural;
    return 1.0;
}

QSize FocusClockText::sizeHint() const {
    const qreal f = fontSize() * _scale();
    return QSize(int(std::ceil(naturalWidth(_text, f))), int(std::ceil(f * std::max<qreal>(1.0, _lineHeight) * 1.2)));
}

void FocusClockText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(_opacity);
    const qreal f = fontSize() * _scale();
    QFont font = _font;
    font.setPixelSize(std::max(1, int(std::lround(f))));
    p.setFont(font);
    p.setPen(_color);
    const qreal total = naturalWidth(_text, f);
    qreal x = (width() - total) / 2;
    for (const QChar c : _text) {
        const qreal w = boxWidth(c, f);
        // Widening the box by f on both sides keeps its centre, so a glyph broader than its box is
        // neither cut nor moved.
        p.drawText(QRectF(x - f, 0, w + 2 * f, height()), Qt::AlignCenter | Qt::TextDontClip, QString(c));
        x += w;
    }
}

FocusLive::FocusLive(FocusProvider &provider, QObject *parent, Update update)
    : QObject(parent), _provider(&provider), _update(std::move(update)) {}

// A clock value of 0 counts as not set yet and is replaced by the provider's own time.
qint64 FocusLive::_now() const {
    if (!_provider) return 0;
    const qint64 v = _provider->clock().value();
    return v != 0 ? v : _provider->nowMs();
}

// Connects or disconnects only when running changes, so repeated calls do not stack connections.
// The callback runs on every call, which also refreshes a stopped timer once.
void FocusLive::setTimer(const FocusTimer &timer) {
    if (!_provider) return;
    const bool running = timer.state == FocusState::running;
    if (running != _listening) {
        _listening = running;
        if (running)
            _connection = connect(&_provider->clock(), &FocusClock::valueChanged, this,
                                  [this](qint64 v) { _update(v != 0 ? v : _now()); });
        else
            disconnect(_connection);
    }
    _update(_now());
}

}  // namespace quillory

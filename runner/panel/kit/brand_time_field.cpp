/*
 * Shows and edits a time of day as a row of parts taken from ICU's short-time pattern. setLang()
 * builds the parts and the day-period names; painting, sizing and clicks then share one set of
 * boxes computed from them. Keys and clicks move an index over the parts that are not literal
 * text, and changes made by keys go through edited(), which stores the time before it reports. The
 * time is held on a 24-hour clock whatever the pattern, and is turned into 12-hour or 1–24 form
 * only for display.
 */
#include "panel/kit/brand_time_field.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <memory>

#include "panel/kit/brand.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_text.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {

constexpr qreal kTimePad = 8;

// ICU names use underscores and take keywords after an @, so "pt-BR" becomes "pt_BR@numbers=latn".
icu::Locale latnLocale(const QString &lang) {
    return icu::Locale::createFromName((QString(lang).replace(u'-', u'_') + QStringLiteral("@numbers=latn")).toUtf8());
}

// Both sides hold UTF-16, so the units are copied as they are. The length is passed because ICU's
// buffer need not end in a zero.
QString fromIcu(const icu::UnicodeString &s) {
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// ICU reserves the ASCII letters for pattern fields; other characters outside quotes stand for
// themselves.
bool isPattern(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

// Walks the pattern once, one quoted stretch, literal character or run of equal letters at a time.
// "h:mm a" gives hour 'h', text ":", minute, text " " and period.
QList<BrandTimeField::Part> BrandTimeField::partsOf(const QString &lang) {
    QString pattern = QStringLiteral("HH:mm");
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, latnLocale(lang)));
    // If ICU gives no format or one of another class, the cast yields null and the "HH:mm" set
    // above stays.
    if (auto *simple = dynamic_cast<icu::SimpleDateFormat *>(format.get())) {
        icu::UnicodeString out;
        simple->toPattern(out);
        pattern = fromIcu(out);
    }
    QList<Part> parts;
    // Joins neighbouring literals into one part, so "HH 'h' mm" has a single text " h " between
    // hour and minute.
    const auto literal = [&parts](const QString &text) {
        if (text.isEmpty()) return;
        if (!parts.isEmpty() && parts.last().kind == Part::Kind::text)
            parts.last().text += text;
        else
            parts << Part{Part::Kind::text, text};
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            // Two quotes in a row stand for one apostrophe.
            if (end == i + 1) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            // An opening quote without a partner takes the rest of the pattern as text.
            literal(pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1));
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (!isPattern(c)) {
            literal(QString(c));
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        i += run;
        Part part;
        if (c == u'h' || c == u'H' || c == u'k' || c == u'K') {
            part.kind = Part::Kind::hour;
            part.hourStyle = char(c.unicode());
            // The run length decides the padding: at nine o'clock "HH" shows 09 and "H" shows 9.
            part.twoDigits = run >= 2;
        } else if (c == u'm') {
            part.kind = Part::Kind::minute;
            part.twoDigits = true;
        } else if (c == u'a' || c == u'b' || c == u'B') {
            part.kind = Part::Kind::period;
        } else {
            continue;  // seconds, zones: not shown
        }
        parts << part;
    }
    // Spaces at the ends (a dropped zone or second) go.
    while (!parts.isEmpty() && parts.last().kind == Part::Kind::text && parts.last().text.trimmed().isEmpty())
        parts.removeLast();
    return parts;
}

BrandTimeField::BrandTimeField(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLang(_lang);
}

void BrandTimeField::setLang(const QString &lang) {
    // The constructor passes the language that is already set, so the test for empty parts is what
    // lets that first call build them.
    if (lang == _lang && !_parts.isEmpty()) return;
    _lang = lang;
    _parts = partsOf(lang);
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(latnLocale(lang), status);
    _am = QStringLiteral("AM");
    _pm = QStringLiteral("PM");
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString *names = symbols.getAmPmStrings(count);
        // The names belong to the local symbols object and are copied while it lives. If ICU fails
        // or gives fewer than two, AM and PM stay.
        if (names && count >= 2) {
            _am = fromIcu(names[0]);
            _pm = fromIcu(names[1]);
        }
    }
    // The index refers to the old list of parts, whose order and length may differ, so it is
    // dropped along with any half-typed number.
    _focused = -1;
    _typed = -1;
    updateGeometry();
    update();
}

void BrandTimeField::setTime(QTime time) {
    if (!time.isValid() || time == _time) return;
    // Seconds are cut off, so 14:30:45 is kept as 14:30.
    _time = QTime(time.hour(), time.minute());
    update();
}

QString BrandTimeField::partText(const Part &part) const {
    const int h = _time.hour();
    switch (part.kind) {
        case Part::Kind::hour: {
            int v = h;
            // Midnight shows as 12 in style 'h', 0 in 'K' and 24 in 'k'; 13 shows as 1 in 'h' and
            // 'K'. Style 'H' takes the hour as it is.
            if (part.hourStyle == 'h') v = h % 12 == 0 ? 12 : h % 12;
            if (part.hourStyle == 'K') v = h % 12;
            if (part.hourStyle == 'k') v = h == 0 ? 24 : h;
            return part.twoDigits ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
        }
        case Part::Kind::minute:
            return QStringLiteral("%1").arg(_time.minute(), 2, 10, QLatin1Char('0'));
        case Part::Kind::period:
            return h < 12 ? _am : _pm;
        case Part::Kind::text:
            return part.text;
    }
    return {};
}

QString BrandTimeField::text() const {
    QString out;
    for (const Part &part : _parts) out += partText(part);
    return out;
}

QFont BrandTimeField::fieldFont() const {
    return brandFont(this, 13, Weight::medium);
}

// One box per part, in the same order as _parts, so callers use one index for both lists.
// Painting, the size hint and clicks all read these boxes, which keeps what is drawn and what is
// hit together.
QList<QRectF> BrandTimeField::partBoxes() const {
    const QFontMetricsF fm(fieldFont());
    QList<QRectF> boxes;
    qreal x = kTimePad;
    for (const Part &part : _parts) {
        // Number cells are as wide as their widest value, so the field never jitters.
        const qreal w = part.kind == Part::Kind::period ? std::max(fm.horizontalAdvance(_am), fm.horizontalAdvance(_pm))
                        : part.kind == Part::Kind::text ? fm.horizontalAdvance(part.text)
                                                        : fm.horizontalAdvance(QStringLiteral("00")) + 1;
        boxes << QRectF(x, 0, w, height());
        x += w;
    }
    return boxes;
}

QSize BrandTimeField::sizeHint() const {
    const QList<QRectF> boxes = partBoxes();
    const qreal w = boxes.isEmpty() ? 0 : boxes.last().right();
    return {int(std::ceil(w + kTimePad)), 26};
}

void BrandTimeField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrandTile(p, QRectF(rect()), Brand::field(),
                   hasFocus() ? Brand::alpha(Brand::blue(), 0.45) : Brand::tileBorder(), 7);
    p.setFont(fieldFont());
    const QList<QRectF> boxes = partBoxes();
    for (int i = 0; i < _parts.size(); ++i) {
        const Part &part = _parts[i];
        const QRectF box = boxes[i];
        if (hasFocus() && i == _focused) {
            p.setPen(Qt::NoPen);
            p.setBrush(Brand::alpha(Brand::blue(), 0.45));
            p.drawRoundedRect(box.adjusted(-1, 4, 1, -4), 3, 3);
        }
        p.setPen(part.kind == Part::Kind::text ? Brand::dim() : Brand::text());
        // A one-digit hour sits against its colon, not in the middle of its cell.
        const Qt::Alignment align = part.kind == Part::Kind::hour     ? Qt::AlignRight
                                    : part.kind == Part::Kind::minute ? Qt::AlignLeft
                                                                      : Qt::AlignHCenter;
        p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, partText(part));
    }
}

void BrandTimeField::focusInEvent(QFocusEvent *event) {
    // The chosen part outlives a loss of focus, so a return by keyboard lands on it again; only a
    // field without one starts at its first editable part.
    if (_focused < 0) moveFocus(1);
    update();
    QWidget::focusInEvent(event);
}

void BrandTimeField::focusOutEvent(QFocusEvent *event) {
    // A waiting first digit is forgotten, so a digit typed after coming back starts a new number.
    _typed = -1;
    update();
    QWidget::focusOutEvent(event);
}

void BrandTimeField::changeEvent(QEvent *event) {
    // Left to right whatever the panel's direction.
    if (event->type() == QEvent::LayoutDirectionChange && layoutDirection() != Qt::LeftToRight)
        setLayoutDirection(Qt::LeftToRight);
    // The font depends on the widget's locale, so the widths of the parts can change here although
    // the pattern does not.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void BrandTimeField::mousePressEvent(QMouseEvent *event) {
    const QList<QRectF> boxes = partBoxes();
    int best = -1;
    qreal bestDistance = 1e9;
    for (int i = 0; i < _parts.size(); ++i) {
        if (_parts[i].kind == Part::Kind::text) continue;
        // The nearest centre wins, so a click on the colon or the padding still picks an editable
        // part.
        const qreal d = std::abs(boxes[i].center().x() - event->position().x());
        if (d < bestDistance) bestDistance = d, best = i;
    }
    // Focus comes first: focusInEvent() may choose the first part, and the clicked one must
    // replace that choice.
    setFocus(Qt::MouseFocusReason);
    if (best >= 0) _focused = best, _typed = -1;
    update();
    event->accept();
}

void BrandTimeField::moveFocus(int step) {
    _typed = -1;
    const int n = int(_parts.size());
    // Without a chosen part the walk starts just outside the list, at -1 going right or at n going
    // left, so the first step lands on an end.
    int i = _focused < 0 ? (step > 0 ? -1 : n) : _focused;
    for (int k = 0; k < n; ++k) {
        i += step;
        // There is no wrap: at either end the current part stays chosen, though the waiting digit
        // is already gone.
        if (i < 0 || i >= n) return;
        if (_parts[i].kind != Part::Kind::text) {
            _focused = i;
            update();
            return;
        }
    }
}

void BrandTimeField::edited(QTime time) {
    // An unchanged time is not reported, so typing 9 over an hour of 9 stays silent.
    if (time == _time) return;
    _time = time;
    update();
    // The new time is stored before the call, so a handler that reads time() sees it.
    if (onEdited) onEdited(time);
}

void BrandTimeField::change(int delta) {
    if (_focused < 0) return;
    const Part &part = _parts[_focused];
    const int h = _time.hour(), m = _time.minute();
    // Adding 24 keeps the sum from going negative: 0 - 1 + 24 gives 23. The step is made on the
    // 24-hour value, so 11 AM steps up to 12 PM and the period follows.
    if (part.kind == Part::Kind::hour) edited(QTime((h + delta + 24) % 24, m));
    // Minutes wrap without a carry: 9:59 steps up to 9:00.
    if (part.kind == Part::Kind::minute) edited(QTime(h, (m + delta + 60) % 60));
    // The direction does not matter here, as 12 hours either way give the same time.
    if (part.kind == Part::Kind::period) edited(QTime((h + 12) % 24, m));
}

void BrandTimeField::typeDigit(int digit) {
    if (_focused < 0) return;
    const Part &part = _parts[_focused];
    const int h = _time.hour(), m = _time.minute();
    const bool twelve = part.hourStyle == 'h' || part.hourStyle == 'K';
    // A waiting 4 followed by 5 makes 45. Each digit takes effect at once, so the first one has
    // already set the minute to 4.
    const int value = _typed >= 0 ? _typed * 10 + digit : digit;
    if (part.kind == Part::Kind::minute) {
        edited(QTime(h, std::min(value, 59)));
        // A digit above 5 cannot begin a two-digit minute, so 7 sets 07 and moves on without
        // waiting.
        if (_typed >= 0 || digit > 5) {
            _typed = -1;
            moveFocus(1);
        } else {
            _typed = digit;
        }
        return;
    }
    if (part.kind != Part::Kind::hour) return;
    int hour = value;
    if (twelve) {
        const bool pm = h >= 12;
        // The current half of the day is kept. At 14:00, typing 1 gives 13:00; a 2 after it makes
        // 12, which wraps to 0 and becomes 12:00. Values above 12 count as 12.
        hour = std::clamp(value, 0, 12) % 12 + (pm ? 12 : 0);
    } else {
        // Typing 2 and then 9 gives 29, cut to 23. In style 'k' the top is 24, which wraps to
        // midnight.
        hour = std::min(value, part.hourStyle == 'k' ? 24 : 23) % 24;
    }
    edited(QTime(hour, m));
    // The highest digit that can begin a two-digit hour: 1 on a 12-hour clock, 2 otherwise. A
    // higher digit finishes the part at once.
    const int top = twelve ? 1 : 2;
    if (_typed >= 0 || digit > top) {
        _typed = -1;
        moveFocus(1);
    } else {
        _typed = digit;
    }
}

void BrandTimeField::keyPressEvent(QKeyEvent *event) {
    const QString typed = event->text();
    if (_focused < 0) moveFocus(1);
    switch (event->key()) {
        case Qt::Key_Up:
            change(1);
            return;
        case Qt::Key_Down:
            change(-1);
            return;
        case Qt::Key_Left:
            moveFocus(-1);
            return;
        case Qt::Key_Right:
            moveFocus(1);
            return;
        default:
            break;
    }
    if (typed.size() == 1 && typed[0].isDigit()) {
        // Any script's digit counts as its value.
        typeDigit(typed[0].digitValue());
        return;
    }
    if (_focused >= 0 && _parts[_focused].kind == Part::Kind::period && !typed.isEmpty()) {
        const QChar c = typed[0].toLower();
        const int h = _time.hour(), m = _time.minute();
        // The hour is read once above, so at most one of these two changes runs, even where both
        // names begin with the same character; that key then switches between the halves.
        if (!_am.isEmpty() && c == _am[0].toLower() && h >= 12) edited(QTime(h - 12, m));
        if (!_pm.isEmpty() && c == _pm[0].toLower() && h < 12) edited(QTime(h + 12, m));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillory::runner

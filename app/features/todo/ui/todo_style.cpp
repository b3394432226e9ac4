/*
 * Draws and lays out the pieces of a task list: vector icons, due labels, the tick, title and meta
 * line of a row, status dots, the add field, and the swipeable row that joins them. Widgets copy
 * the item and colours when built and paint from those copies, so a changed item calls for a new
 * row. Day arithmetic runs first and feeds both the label and the colour of the due chip. User
 * actions leave a row through callbacks, while the add field writes straight to its provider.
 * Animated parts check the reduced-motion setting and then jump to their end state.
 */
#include "features/todo/ui/todo_style.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <memory>

#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "features/focus/focus.provider.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/idle_pausable_loops.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/charts/bar_labels.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/slidable_row.h"

namespace quillory {

// ---- Due days -------------------------------------------------------------

std::optional<int> dueInDays(const QString &day, const QDateTime &now) {
    // An unreadable day gives no value, which callers must keep apart from 0, the value for today.
    // Past days come out negative: with now on 10 May, 8 May gives -2 and 11 May gives 1, whatever
    // the hour.
    const auto due = days::parseLocalDate(day);
    if (!due) return std::nullopt;
    const QDate a = now.date();
    const QDate b = due->date();
    // Both calendar dates are rebuilt as midnight UTC, where a day is always 86,400,000 ms.
    // Subtracting local midnights would give a 23-hour day at a clock change, and the integer
    // division would then turn one day into 0.
    const QDateTime ua(QDate(a.year(), a.month(), a.day()), QTime(0, 0), Qt::UTC);
    const QDateTime ub(QDate(b.year(), b.month(), b.day()), QTime(0, 0), Qt::UTC);
    return int(ua.msecsTo(ub) / 86'400'000);
}

namespace {

QString icuText(const icu::UnicodeString &s) {
    // Both string types hold UTF-16, so the buffer can be read as it is. The length is passed
    // because the buffer need not end in a null, and QString copies the characters, so the ICU
    // string may go afterwards.
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// The day through ICU in the language's own pattern, always on the Gregorian
// calendar (a Persian locale would otherwise count in its own years).
QString formatDueDay(const QDate &date, const QString &languageCode, bool withYear) {
    // An empty language code falls back to English. The calendar keyword is appended to the locale
    // name, so it also governs the pattern generator and the formatter built from this locale
    // below.
    const QByteArray name = (languageCode.isEmpty() ? QStringLiteral("en") : languageCode).toLatin1() +
                            QByteArrayLiteral("@calendar=gregorian");
    const icu::Locale locale(name.constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    // With a year, the locale's own short date style is used. ICU has no ready style without a
    // year, so the other branch asks the generator for the locale's best arrangement of
    // abbreviated month and day, which settles their order and punctuation.
    if (withYear) {
        format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    } else {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_SUCCESS(status)) {
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMd"), status);
            if (U_SUCCESS(status)) format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        }
    }
    // A failed generator or pattern leaves format null, and a failed SimpleDateFormat shows in
    // status, so this one test covers both branches. The fallback keeps the same choice about
    // showing the year.
    if (!format || U_FAILURE(status))
        return date.toString(withYear ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MMM d"));
    // The formatter and the timestamp must share one zone. With the device's zone in the
    // formatter, an instant in UTC could print as the day before or after; noon also keeps it far
    // from either midnight.
    format->setTimeZone(*icu::TimeZone::getGMT());
    const QDateTime noon(date, QTime(12, 0), Qt::UTC);
    icu::UnicodeString out;
    format->format(UDate(noon.toMSecsSinceEpoch()), out);
    return icuText(out);
}

}  // namespace

// Gives an empty string for an unreadable day, words for today and tomorrow, and a date for the
// rest, past days included. The year appears when it differs from the current one: on 30 December,
// 31 December reads as tomorrow, while 2 January is printed with its year.
QString dueLabel(const TodoTexts &l, const QString &languageCode, const QString &day, const QDateTime &now) {
    const auto days = dueInDays(day, now);
    if (!days) return {};
    if (*days == 0) return l.todoToday();
    if (*days == 1) return l.todoTomorrow();
    // The dereference holds because dueInDays has just parsed the same string. The local variable
    // days does not hide the namespace here, since a name before :: is looked up among namespaces
    // and types, not variables.
    const QDate date = days::parseLocalDate(day)->date();
    return formatDueDay(date, languageCode, date.year() != now.date().year());
}

// ---- Glyphs ---------------------------------------------------------------

void paintTodoIcon(QPainter &p, TodoIcon icon, const QRectF &box, const QColor &color) {
    // The painter's state is saved here and restored at the end, so callers keep their own pen,
    // brush and hints. A case may therefore change the pen or brush freely without undoing it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Icons are drawn in a unit square scaled to the shorter side and centred in the box. For a
    // box of 20 by 14, s is 14 and the square starts 3 px in from the left, so a glyph is never
    // stretched.
    const qreal s = std::min(box.width(), box.height());
    const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
    auto at = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
    // The stroke is a tenth of the side but at least 1.2 px, so small icons stay legible: a 14 px
    // icon gets 1.4, a 10 px one gets 1.2 instead of 1.0.
    QPen pen(color, std::max<qreal>(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
        case TodoIcon::check: {
            QPainterPath path(at(0.2, 0.52));
            path.lineTo(at(0.42, 0.72));
            path.lineTo(at(0.8, 0.3));
            p.drawPath(path);
            break;
        }
        case TodoIcon::cross:
        case TodoIcon::close:
            p.drawLine(at(0.28, 0.28), at(0.72, 0.72));
            p.drawLine(at(0.72, 0.28), at(0.28, 0.72));
            break;
        case TodoIcon::calendar:
        case TodoIcon::event: {
            p.drawRoundedRect(QRectF(at(0.15, 0.22), at(0.85, 0.85)), s * 0.08, s * 0.08);
            p.drawLine(at(0.15, 0.4), at(0.85, 0.4));
            p.drawLine(at(0.35, 0.12), at(0.35, 0.28));
            p.drawLine(at(0.65, 0.12), at(0.65, 0.28));
            // The two calendar icons share their outline; the event one adds a filled day mark.
            if (icon == TodoIcon::event) {
                p.setBrush(color);
                p.drawRect(QRectF(at(0.55, 0.58), at(0.7, 0.72)));
            }
            break;
        }
        case TodoIcon::flag: {
            p.drawLine(at(0.25, 0.12), at(0.25, 0.9));
            QPainterPath path(at(0.25, 0.15));
            path.lineTo(at(0.8, 0.15));
            path.lineTo(at(0.65, 0.34));
            path.lineTo(at(0.8, 0.53));
            path.lineTo(at(0.25, 0.53));
            path.closeSubpath();
            // The brush is set after the pole is drawn, so the cloth is filled as well as
            // outlined.
            p.setBrush(color);
            p.drawPath(path);
            break;
        }
        case TodoIcon::repeat: {
            QPainterPath top(at(0.2, 0.5));
            top.lineTo(at(0.2, 0.32));
            top.lineTo(at(0.75, 0.32));
            p.drawPath(top);
            p.drawLine(at(0.75, 0.32), at(0.62, 0.2));
            p.drawLine(at(0.75, 0.32), at(0.62, 0.44));
            QPainterPath bottom(at(0.8, 0.5));
            bottom.lineTo(at(0.8, 0.68));
            bottom.lineTo(at(0.25, 0.68));
            p.drawPath(bottom);
            p.drawLine(at(0.25, 0.68), at(0.38, 0.56));
            p.drawLine(at(0.25, 0.68), at(0.38, 0.8));
            break;
        }
        case TodoIcon::timer:
            p.drawEllipse(QRectF(at(0.18, 0.24), at(0.82, 0.88)));
            p.drawLine(at(0.5, 0.56), at(0.5, 0.38));
            p.drawLine(at(0.4, 0.1), at(0.6, 0.1));
            break;
        case TodoIcon::trash:
            p.drawLine(at(0.18, 0.26), at(0.82, 0.26));
            p.drawLine(at(0.4, 0.14), at(0.6, 0.14));
            p.drawRoundedRect(QRectF(at(0.26, 0.26), at(0.74, 0.88)), s * 0.06, s * 0.06);
            p.drawLine(at(0.42, 0.42), at(0.42, 0.74));
            p.drawLine(at(0.58, 0.42), at(0.58, 0.74));
            break;
        case TodoIcon::undo: {
            QPainterPath path(at(0.25, 0.4));
            path.lineTo(at(0.62, 0.4));
            path.cubicTo(at(0.92, 0.4), at(0.92, 0.8), at(0.62, 0.8));
            path.lineTo(at(0.4, 0.8));
            p.drawPath(path);
            p.drawLine(at(0.25, 0.4), at(0.4, 0.25));
            p.drawLine(at(0.25, 0.4), at(0.4, 0.55));
            break;
        }
        case TodoIcon::add:
            p.drawLine(at(0.5, 0.2), at(0.5, 0.8));
            p.drawLine(at(0.2, 0.5), at(0.8, 0.5));
            break;
        case TodoIcon::send:
            p.drawLine(at(0.5, 0.82), at(0.5, 0.2));
            p.drawLine(at(0.5, 0.2), at(0.26, 0.44));
            p.drawLine(at(0.5, 0.2), at(0.74, 0.44));
            break;
        case TodoIcon::notes:
            p.drawRoundedRect(QRectF(at(0.2, 0.14), at(0.8, 0.86)), s * 0.08, s * 0.08);
            p.drawLine(at(0.34, 0.36), at(0.66, 0.36));
            p.drawLine(at(0.34, 0.52), at(0.66, 0.52));
            p.drawLine(at(0.34, 0.68), at(0.54, 0.68));
            break;
        case TodoIcon::pencil: {
            QPainterPath path(at(0.2, 0.8));
            path.lineTo(at(0.24, 0.62));
            path.lineTo(at(0.66, 0.2));
            path.lineTo(at(0.8, 0.34));
            path.lineTo(at(0.38, 0.76));
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(at(0.56, 0.3), at(0.7, 0.44));
            break;
        }
        case TodoIcon::checklist:
            p.drawPolyline(QPolygonF({at(0.14, 0.3), at(0.22, 0.38), at(0.36, 0.22)}));
            p.drawPolyline(QPolygonF({at(0.14, 0.66), at(0.22, 0.74), at(0.36, 0.58)}));
            p.drawLine(at(0.48, 0.3), at(0.86, 0.3));
            p.drawLine(at(0.48, 0.68), at(0.86, 0.68));
            break;
        case TodoIcon::archive:
            p.drawRoundedRect(QRectF(at(0.14, 0.18), at(0.86, 0.36)), s * 0.04, s * 0.04);
            p.drawPolyline(QPolygonF({at(0.2, 0.36), at(0.2, 0.84), at(0.8, 0.84), at(0.8, 0.36)}));
            p.drawLine(at(0.4, 0.52), at(0.6, 0.52));
            break;
        case TodoIcon::sweep:
            p.drawLine(at(0.72, 0.14), at(0.5, 0.52));
            p.drawPolyline(QPolygonF({at(0.36, 0.46), at(0.66, 0.62), at(0.56, 0.86), at(0.16, 0.86), at(0.36, 0.46)}));
            p.drawLine(at(0.36, 0.86), at(0.44, 0.68));
            break;
        case TodoIcon::more:
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            for (qreal y : {0.22, 0.5, 0.78}) p.drawEllipse(at(0.5, y), s * 0.07, s * 0.07);
            break;
        case TodoIcon::chevron:
        case TodoIcon::chevronBack:
            // Left is chosen when exactly one of the two holds: a right-to-left painter or the
            // back icon. So forward points right and back points left in a left-to-right layout,
            // and both flip in the other. The direction comes from the painter, so a caller that
            // changes it on the painter before this call also turns the arrow.
            if ((p.layoutDirection() == Qt::RightToLeft) != (icon == TodoIcon::chevronBack))
                p.drawPolyline(QPolygonF({at(0.6, 0.25), at(0.36, 0.5), at(0.6, 0.75)}));
            else
                p.drawPolyline(QPolygonF({at(0.4, 0.25), at(0.64, 0.5), at(0.4, 0.75)}));
            break;
        case TodoIcon::checkCircle: {
            // This icon reverses the usual scheme: the colour fills the disc with no outline, and
            // the tick on it is white, so it needs a pen of its own.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
            QPen white(Qt::white, std::max<qreal>(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(white);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({at(0.3, 0.52), at(0.45, 0.66), at(0.72, 0.38)}));
            break;
        }
    }
    p.restore();
}

// ---- Checkbox -------------------------------------------------------------

TodoCheckbox::TodoCheckbox(bool ticked, std::function<void()> onTap, const TodoPalette &palette, bool skippedLook,
                           QWidget *parent)
    : QAbstractButton(parent), _palette(palette), _skipped(skippedLook), _shown(new AnimationController(160, this)) {
    setObjectName(QStringLiteral("todoCheckbox"));
    // Must come before setChecked: a button that is not checkable ignores that call.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
    // The animation value is put at its final state before setTicked runs, and before the repaint
    // connection exists. setTicked then finds the disc already where it belongs, so a new row
    // appears ticked or unticked without playing the fade.
    _shown->setValue(ticked ? 1 : 0);
    setChecked(!ticked);  // so that setTicked below sees a change of label
    connect(_shown, &AnimationController::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    setTicked(ticked, skippedLook);
}

void TodoCheckbox::setTicked(bool ticked, bool skippedLook) {
    const bool was = isChecked();
    // Stored before the repaint at the end, which picks the disc colour and the glyph from it.
    _skipped = skippedLook;
    setChecked(ticked);
    const TodoTexts *l = TodoTexts::current();
    setAccessibleName(ticked ? (l ? l->todoMarkNotDone() : QStringLiteral("Mark as not done"))
                             : (l ? l->todoMarkDone() : QStringLiteral("Mark as done")));
    if (was != ticked && (_shown->value() == 1) != ticked) {
        if (MotionPrefs::reduceMotion())
            _shown->setValue(ticked ? 1 : 0);
        else
            _shown->animateTo(ticked ? 1 : 0, 160, Curves::easeOut());
    }
    // Needed even when no animation starts, because the skipped look can change while the ticked
    // state stays the same.
    update();
}

void TodoCheckbox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = 20;
    const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
    const qreal t = _shown->value();
    // The ring stays beneath the disc while it fades in and is dropped once the disc is fully
    // opaque. It is drawn 1 px inside the circle so that its 2 px stroke does not reach past the
    // 20 px disc.
    if (t < 1) {
        p.setPen(QPen(_palette.faint(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // The opacity covers both disc and glyph, so they fade as one. A skipped item gets a quiet
    // disc with a dim cross in place of the done colour with a white tick.
    if (t > 0) {
        p.setOpacity(t);
        p.setPen(Qt::NoPen);
        p.setBrush(_skipped ? _palette.field() : TodoPalette::done());
        p.drawEllipse(circle);
        paintTodoIcon(p, _skipped ? TodoIcon::cross : TodoIcon::check, circle.adjusted(3, 3, -3, -3),
                      _skipped ? _palette.dim() : QColor(Qt::white));
    }
}

// ---- Title ----------------------------------------------------------------

TodoTitleText::TodoTitleText(const TodoItem &item, const TodoPalette &palette, int maxLines, qreal px, QWidget *parent)
    : QWidget(parent),
      _item(item),
      _palette(palette),
      _maxLines(std::max(1, maxLines)),
      _font(palette.font(px)),
      _direction(TextService::getTextDirection(item.title)) {
    setObjectName(QStringLiteral("todoTitle"));
    // The strike-out is part of the font, so measuring and painting use the same one. The line
    // limit was raised to at least 1 above, which means a title is never asked for zero lines.
    _font.setStrikeOut(item.isCompleted);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells the layout that the height depends on the width, so that it asks heightForWidth when a
    // narrower row makes the title wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Announced as what it shows: a title is the user's own plain text.
    setAccessibleName(item.title);
}

QColor TodoTitleText::color() const {
    return _item.isCompleted ? _palette.dim() : _palette.text();
}

// The single place where the title is wrapped. The size hints that need a wrapped height and the
// painting go through it, which keeps the reserved height in step with the lines drawn.
TodoTitleText::Laid TodoTitleText::_lay(int width) const {
    Laid out;
    // Before the first layout the widget may have no width; 200 px stands in so that the text
    // still yields a usable height.
    if (width <= 0) width = 200;
    QTextOption option;
    option.setTextDirection(_direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList lines = todoWrappedLines(_item.title, _font, width, _maxLines, option, false);
    out.lines = lines;
    out.height = QFontMetrics(_font).lineSpacing() * int(lines.size());
    return out;
}

QStringList TodoTitleText::shownLines() const {
    return _lay(width()).lines;
}

int TodoTitleText::heightForWidth(int width) const {
    return _lay(width).height;
}

QSize TodoTitleText::sizeHint() const {
    const QFontMetrics fm(_font);
    // The wished width is the unwrapped title plus 2 px of slack, capped at 400 so a long title
    // cannot push the row wide. The height is taken at the current width once there is one,
    // otherwise at that cap.
    return {std::min(fm.horizontalAdvance(_item.title) + 2, 400), _lay(width() > 0 ? width() : 400).height};
}

QSize TodoTitleText::minimumSizeHint() const {
    return {40, QFontMetrics(_font).lineSpacing()};
}

void TodoTitleText::paintEvent(QPaintEvent *) {
    const bool rowRtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setFont(_font);
    p.setPen(color());
    // Sets the base direction for mixed text from the title itself. Since this would also swap
    // left and right in the alignment flags, AlignAbsolute is added below to keep the side picked
    // from the row's direction.
    p.setLayoutDirection(_direction);
    const int line = QFontMetrics(_font).lineSpacing();
    const QStringList lines = shownLines();
    // Read in the title's own direction, placed at the row's start beside
    // its tick: a Latin title in an Arabic row sits at the right.
    const Qt::Alignment align = (rowRtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute;
    for (int i = 0; i < lines.size(); ++i) p.drawText(QRect(0, i * line, width(), line), int(align), lines[i]);
}

// ---- Focus time -----------------------------------------------------------

QString TodoFocusTime::text(qint64 seconds, const QString &languageCode) {
    // Seconds are cut down to whole minutes, but time that has started never shows as nothing: 45
    // gives 60, 150 gives 120, and zero or a negative value gives 0.
    const qint64 shown = seconds <= 0 ? 0 : std::max<qint64>(60, seconds / 60 * 60);
    return days::localDigits(barClock(shown), languageCode);
}

TodoFocusTime::TodoFocusTime(qint64 seconds, const TodoPalette &palette, const QString &languageCode, QWidget *parent)
    : QWidget(parent), _palette(palette), _text(text(seconds, languageCode)), _font(palette.font(12, QFont::Medium)) {
    setObjectName(QStringLiteral("todoFocusTime"));
    const TodoTexts *l = TodoTexts::current();
    setAccessibleName(l ? l->plannerFocusOn(_text) : QStringLiteral("Focus time: ") + _text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed once from the text and font set in the initialiser list, so both must be
    // ready before this call. New focus time needs a new widget.
    setFixedSize(sizeHint());
}

QSize TodoFocusTime::sizeHint() const {
    // The glyph's 14 px, a 3 px gap, the text and 2 px of slack. The paint code relies on the same
    // figures: its text begins 17 px in.
    return {14 + 3 + QFontMetrics(_font).horizontalAdvance(_text) + 2, 18};
}

void TodoFocusTime::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    paintTodoIcon(p, TodoIcon::timer, QRectF(rtl ? width() - 14 : 0, 2, 14, 14), _palette.dim());
    p.setFont(_font);
    p.setPen(_palette.dim());
    // The clock reads left to right in every language.
    p.setLayoutDirection(Qt::LeftToRight);
    // The glyph and text swap ends in a right-to-left row, while the clock's own characters keep
    // their left-to-right order.
    const QRect textBox = rtl ? QRect(0, 0, width() - 17, height()) : QRect(17, 0, width() - 17, height());
    p.drawText(textBox, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute), _text);
}

// ---- Meta row -------------------------------------------------------------

namespace {

// A glyph with an optional label for assistive technology.
class TodoGlyph : public QWidget {
public:
    TodoGlyph(TodoIcon icon, QColor color, const QString &name, QWidget *parent)
        : QWidget(parent), _icon(icon), _color(color) {
        setFixedSize(16, 18);
        // An empty name leaves the glyph unnamed for assistive technology; the priority flag is
        // created that way.
        if (!name.isEmpty()) setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintTodoIcon(p, _icon, QRectF(1, 2, 14, 14), _color);
    }

private:
    TodoIcon _icon;
    QColor _color;
};

class TodoDueChip : public QWidget {
public:
    TodoDueChip(QString text, QColor color, const TodoPalette &palette, QWidget *parent)
        : QWidget(parent), _text(std::move(text)), _color(color), _font(palette.font(12, QFont::Medium)) {
        setObjectName(QStringLiteral("todoDueChip"));
        setAccessibleName(_text);
        // Text and colour are also published as dynamic properties, which can be read through a
        // plain QWidget pointer although the class itself is local to this file.
        setProperty("dueText", _text);
        setProperty("dueColor", _color);
        // Start inset 6, icon 13, gap 4, the text, then 8 at the end. The offsets in paintEvent
        // follow from these figures: the text box starts at 6 + 13 + 4 = 23, and in a
        // right-to-left row the icon starts at width - 19.
        setFixedSize(6 + 13 + 4 + QFontMetrics(_font).horizontalAdvance(_text) + 8, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(_color, 0.12));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        paintTodoIcon(p, TodoIcon::calendar, QRectF(rtl ? width() - 19 : 6, 3.5, 13, 13), _color);
        p.setFont(_font);
        p.setPen(_color);
        // The box is 4 px wider than the text, which is centred in it, so rounding in the font
        // metrics does not cut a glyph.
        const QRect box = rtl ? QRect(4, 0, width() - 27, height()) : QRect(23, 0, width() - 27, height());
        p.drawText(box, int(Qt::AlignVCenter | Qt::AlignHCenter), _text);
    }

private:
    QString _text;
    QColor _color;
    QFont _font;
};

}  // namespace

bool TodoMetaRow::hasMeta(const TodoItem &item, qint64 focusSeconds) {
    // Decides whether a row gets a meta line at all. A due day counts if it can be parsed, and
    // belonging to a series does not count by itself: the repeat glyph appears beside a due day, a
    // priority or focus time.
    return (item.dueDate && days::parseLocalDate(*item.dueDate)) || item.priority >= 1 || focusSeconds >= 1;
}

std::optional<QColor> TodoMetaRow::dueColor(const TodoItem &item, const TodoPalette &palette, const QDateTime &now) {
    // No value means there is no readable due day, and the chip is then left out. Completion is
    // tested before lateness, so a finished task from last week is dim and not shown as overdue;
    // an open one is overdue at -1 and has the today colour at 0.
    const auto days = item.dueDate ? dueInDays(*item.dueDate, now) : std::nullopt;
    if (!days) return std::nullopt;
    if (item.isCompleted || *days > 0) return palette.dim();
    return *days < 0 ? palette.overdue() : palette.dueToday();
}

TodoMetaRow::TodoMetaRow(const TodoItem &item, const TodoPalette &palette, qint64 focusSeconds,
                         const QString &languageCode, const QDateTime &now, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("todoMetaRow"));
    // A narrow row wraps its pieces onto further lines instead of cutting them.
    auto *row = new FlowLayout(this, 6, 4);
    row->setNaturalHint(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Returns with the layout installed but empty, so lineCount can still rely on the layout being
    // there.
    if (!hasMeta(item, focusSeconds)) return;
    const TodoTexts *l = TodoTexts::current();
    // A colour exists just when the due day is set and parses, which is what makes the dereference
    // of item.dueDate below valid.
    if (const auto color = dueColor(item, palette, now)) {
        // Without an installed catalogue the row's own language still names the day.
        std::unique_ptr<TodoTexts> own;
        if (!l) {
            // lookup throws for a language without texts, and English then takes its place. The
            // object in own has to live until dueLabel returns; the chip holds the finished string
            // and needs no catalogue afterwards.
            try {
                own = TodoTexts::lookup(languageCode);
            } catch (const UnsupportedLocaleError &) {
                own = TodoTexts::lookup(QStringLiteral("en"));
            }
        }
        const TodoTexts &texts = l ? *l : *own;
        row->addWidget(new TodoDueChip(dueLabel(texts, languageCode, *item.dueDate, now), *color, palette, this));
        ++_pieces;
    }
    // An invalid colour from the palette is the sign for a priority without a flag.
    if (const QColor flag = palette.priority(item.priority); flag.isValid()) {
        auto *g = new TodoGlyph(TodoIcon::flag, flag, QString(), this);
        g->setObjectName(QStringLiteral("todoPriorityFlag"));
        row->addWidget(g);
        ++_pieces;
    }
    if (item.seriesUgid) {
        auto *g =
            new TodoGlyph(TodoIcon::repeat, palette.dim(), l ? l->todoRepeating() : QStringLiteral("Repeats"), this);
        g->setObjectName(QStringLiteral("todoRepeatGlyph"));
        row->addWidget(g);
        ++_pieces;
    }
    if (focusSeconds > 0) {
        row->addWidget(new TodoFocusTime(focusSeconds, palette, languageCode, this));
        ++_pieces;
    }
}

int TodoMetaRow::lineCount() const {
    // The cast depends on the constructor having installed a FlowLayout; replacing the layout type
    // there means changing this line too. A row without pieces counts as zero lines.
    auto *flow = static_cast<FlowLayout *>(layout());
    return _pieces == 0 ? 0 : flow->lineCount(width());
}

// ---- Dots -----------------------------------------------------------------

namespace {

void paintTodoDot(QPainter &p, const QPointF &c, int size, const QColor &color, double glow) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (glow > 0) {
        // size is the diameter of the solid dot but the radius of the halo, so the halo is twice
        // as wide as the dot. The glow scales its opacity: a full glow starts at 0.6 in the centre
        // and runs out to nothing at the rim.
        QRadialGradient halo(c, size);
        halo.setColorAt(0.0, Theme::alpha(color, glow * 0.6));
        halo.setColorAt(1.0, Theme::alpha(color, 0));
        p.setBrush(halo);
        p.drawEllipse(c, qreal(size), qreal(size));
    }
    p.setBrush(color);
    p.drawEllipse(c, size / 2.0, size / 2.0);
}

}  // namespace

TodoDot::TodoDot(int size, QColor color, double glow, QWidget *parent)
    : QWidget(parent), _size(size), _color(color), _glow(glow) {
    setObjectName(QStringLiteral("todoDot"));
    // Room for the halo around the circle.
    setFixedSize(size * 2, size * 2);
    // Clicks pass through to the row beneath, so the dot leaves no dead spot in it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TodoDot::setGlow(double glow) {
    if (glow == _glow) return;
    _glow = glow;
    update();
}

void TodoDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintTodoDot(p, QPointF(width() / 2.0, height() / 2.0), _size, _color, _glow);
}

TodoBlink::TodoBlink(int size, QWidget *parent)
    : QWidget(parent),
      _size(size),
      _controller(new AnimationController(900, this)),
      _loops(new IdlePausableLoops(this)) {
    setObjectName(QStringLiteral("todoBlink"));
    setFixedSize(size * 2, size * 2);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts fully lit, which is also the resting state when motion is reduced. follow() runs once
    // now and again at each change of the motion setting.
    _controller->setValue(1.0);
    connect(_controller, &AnimationController::valueChanged, this, [this] { update(); });
    MotionPrefs::onChange(this, [this] { follow(); });
    follow();
}

double TodoBlink::value() const {
    return Curves::easeInOut().valueForProgress(_controller->value());
}

void TodoBlink::follow() {
    if (MotionPrefs::reduceMotion()) {
        // The loop is cancelled before the controller is stopped and set to 1, so the dot comes to
        // rest fully lit. Clearing _running lets the blink start again if motion is allowed later.
        _loops->cancelIdleLoop(_controller);
        _running = false;
        _controller->stop();
        _controller->setValue(1.0);
        update();
        return;
    }
    // Guards against registering a second loop when the setting reports a change while the dot is
    // already blinking.
    if (_running) return;
    _running = true;
    _loops->idleLoop(
        _controller, [c = _controller] { c->repeat(true); }, 1.0);
}

void TodoBlink::paintEvent(QPaintEvent *) {
    ++_paints;
    const double t = value();
    QPainter p(this);
    // The dot never vanishes: opacity runs from 0.3 to 1.0, with 0.65 at the midpoint. The same
    // value drives the glow, so the halo does go out at the low end.
    p.setOpacity(0.3 + 0.7 * t);
    paintTodoDot(p, QPointF(width() / 2.0, height() / 2.0), _size, TodoPalette::done(), t);
}

FocusTaskDot::FocusTaskDot(FocusProvider *focus, QString todoUgid, int size, QWidget *parent)
    : QWidget(parent), _focus(focus), _todoUgid(std::move(todoUgid)), _size(size) {
    setObjectName(QStringLiteral("focusTaskDot"));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // A null provider is accepted: there is nothing to listen to, and rebuild then works with
    // state 0, which shows no dot.
    if (focus) connect(focus, &FocusProvider::changed, this, [this] { rebuild(); });
    rebuild();
}

void FocusTaskDot::rebuild() {
    const int state = _focus ? _focus->taskFocusState(_todoUgid) : 0;
    // The provider may report changes that do not concern this task. Leaving early keeps the
    // present dot, so a running blink is not torn down and restarted from the beginning.
    if (state == _state) return;
    _state = state;
    // Deleting the child also takes it out of the layout. State 1 then gets the blinking dot and
    // state 2 a still one without glow; for other states the widget hides itself and takes no room
    // in the row.
    delete _shown;
    _shown = nullptr;
    if (state == 1) _shown = new TodoBlink(_size, this);
    if (state == 2) _shown = new TodoDot(_size, TodoPalette::paused(), 0, this);
    if (_shown) layout()->addWidget(_shown);
    setVisible(_shown != nullptr);
}

// ---- Exit -----------------------------------------------------------------

TodoExit::TodoExit(bool leaving, std::function<void()> onFinished, QWidget *child, QWidget *parent)
    : QWidget(parent),
      _child(child),
      _onFinished(std::move(onFinished)),
      _controller(new AnimationController(250, this)) {
    setObjectName(QStringLiteral("todoExit"));
    // Reparenting hands the child to this widget, which then places it by hand: there is no
    // layout, so apply() and resizeEvent set its geometry.
    _child->setParent(this);
    // Set before the signals are connected, so starting at full size triggers neither apply() nor
    // the finish callback.
    _controller->setValue(1.0);
    connect(_controller, &AnimationController::valueChanged, this, [this] { apply(); });
    connect(_controller, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        // Dismissed is the end of the reverse run. The callback fires just while the row is still
        // leaving, so a row that was called back does not report itself gone.
        if (status == AnimationController::Status::Dismissed && _leaving && _onFinished) _onFinished();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    apply();
    if (leaving) setLeaving(true);
}

double TodoExit::value() const {
    // Cubic easing on the raw progress: halfway through, 0.5 becomes 0.125, so the row is already
    // down to an eighth of its height and opacity.
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(_controller->value());
}

void TodoExit::setLeaving(bool leaving) {
    if (leaving == _leaving) return;
    _leaving = leaving;
    if (!leaving) {
        // Coming back is not animated: the row returns to full height and opacity at once.
        _controller->setValue(1.0);
        apply();
        return;
    }
    run();
}

void TodoExit::run() {
    if (MotionPrefs::reduceMotion()) {
        _controller->setValue(0.0);
        apply();
        // If setting the value already moved the controller to Dismissed, the status listener is
        // responsible for the callback. The direct call covers a controller that reached 0 without
        // that status, so the end is not reported twice.
        if (_leaving && _onFinished && _controller->status() != AnimationController::Status::Dismissed) _onFinished();
        return;
    }
    _controller->reverse();
}

void TodoExit::apply() {
    const double t = value();
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(_child->graphicsEffect());
    // The opacity effect exists just while the row is partly transparent, which spares a resting
    // row from being rendered through an effect. Clearing it with null also deletes it, so the
    // next exit creates a new one.
    if (t < 1) {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(_child);
            _child->setGraphicsEffect(effect);
        }
        effect->setOpacity(t);
    } else if (effect) {
        _child->setGraphicsEffect(nullptr);
    }
    // The wrapper shrinks while the child keeps its full height and is clipped at the bottom. With
    // a 48 px child and an eased value of 0.125, 6 px of the row remain visible.
    const int full = _child->sizeHint().height();
    setFixedHeight(std::max(0, int(std::round(full * t))));
    // Kept at its top: the row collapses upwards.
    _child->setGeometry(0, 0, width(), full);
}

QSize TodoExit::sizeHint() const {
    const QSize c = _child->sizeHint();
    return {c.width(), int(std::round(c.height() * value()))};
}

QSize TodoExit::minimumSizeHint() const {
    // A minimum height of zero lets the surrounding layout follow the collapse all the way down.
    return {_child->minimumSizeHint().width(), 0};
}

void TodoExit::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _child->setGeometry(0, 0, width(), _child->sizeHint().height());
}

// ---- Add field ------------------------------------------------------------

namespace {

// The plus in front and the send arrow, in the palette's colours.
class TodoFieldGlyph : public QToolButton {
public:
    TodoFieldGlyph(TodoIcon icon, QColor color, QWidget *parent = nullptr)
        : QToolButton(parent), _icon(icon), _color(color) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The tool button's own painting is replaced altogether, so no frame or hover state is
        // drawn. The 4 px inset leaves a 16 px plus in its 24 px button and a 20 px arrow in the
        // 28 px one.
        paintTodoIcon(p, _icon, QRectF(rect()).adjusted(4, 4, -4, -4), _color);
    }

private:
    TodoIcon _icon;
    QColor _color;
};

}  // namespace

TodoAddField::TodoAddField(TodoProvider &todos, const TodoPalette &palette, bool autofocus,
                           std::optional<QString> listUgid, QWidget *focusProxy, QWidget *parent)
    : QWidget(parent), _todos(&todos), _listUgid(std::move(listUgid)) {
    setObjectName(QStringLiteral("todoAddField"));
    const TodoTexts *l = TodoTexts::current();
    const QString hint = l ? l->todoAddHint() : QStringLiteral("Add a task\u2026");
    auto *plus = new TodoFieldGlyph(TodoIcon::add, palette.dim());
    plus->setObjectName(QStringLiteral("todoAddPlus"));
    plus->setFixedSize(24, 24);
    plus->setFocusPolicy(Qt::NoFocus);
    // The plus is decoration: a click on it goes to what lies beneath instead of pressing a button
    // that has no action.
    plus->setAttribute(Qt::WA_TransparentForMouseEvents);
    _send = new TodoFieldGlyph(TodoIcon::send, palette.brand());
    _send->setObjectName(QStringLiteral("todoAddSend"));
    _send->setToolTip(hint);
    _send->setAccessibleName(hint);
    _send->setCursor(Qt::PointingHandCursor);
    _send->setFixedSize(28, 28);
    // Without focus of its own, the send button can be clicked while the editor keeps the
    // keyboard.
    _send->setFocusPolicy(Qt::NoFocus);
    TodoTextField::Settings s;
    s.hint = hint;
    s.autofocus = autofocus;
    s.maxLength = 500;
    s.fontSize = 15;
    s.leading = plus;
    s.trailing = _send;
    s.focusProxy = focusProxy;
    s.onSubmit = [this] { submit(); };
    // Editing complete does nothing: the focus stays for the next task.
    s.onEditingComplete = [] {};
    _field = new TodoTextField(palette, s, this);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_field);
    // Text made up of spaces counts as empty, so the arrow stays hidden for it. The direct call at
    // the end of the constructor sets the first state, as no textChanged signal has arrived by
    // then.
    const auto showSend = [this] { _send->setVisible(!_field->text().trimmed().isEmpty()); };
    connect(_field, &TodoTextField::textChanged, this, showSend);
    connect(_send, &QToolButton::clicked, this, [this] { submit(); });
    _field->editor()->installEventFilter(this);
    showSend();
}

void TodoAddField::submit() {
    if (!_todos) return;
    // The field is emptied just when the provider accepts the task. If add returns false, the text
    // stays for the user to correct, and no haptic click is given.
    if (_todos->add(_field->text(), true, std::nullopt, std::nullopt, _listUgid)) {
        Haptics::selectionClick();
        _field->setText(QString());
    }
    // Back in the field, for the next task.
    _field->editor()->setFocus(Qt::OtherFocusReason);
}

bool TodoAddField::eventFilter(QObject *watched, QEvent *event) {
    // Escape in the editor empties the field and gives up focus. Returning true ends the event
    // here, so the same key press does not reach the editor itself; other events go on as usual.
    if (watched == _field->editor() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        _field->setText(QString());
        _field->editor()->clearFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Page row -------------------------------------------------------------

namespace {

// A pane of the swipe: one action that fills it, icon over label, white.
class TodoPaneButton : public QAbstractButton {
public:
    TodoPaneButton(TodoIcon icon, QString label, QColor fill, const TodoPalette &palette, QWidget *parent = nullptr)
        : QAbstractButton(parent), _icon(icon), _fill(fill), _font(palette.font(12, QFont::DemiBold)) {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        // Icon and label are placed around the vertical centre: the icon fills the 20 px above it
        // and the label begins 2 px below it. A label too wide for the pane is shortened with an
        // ellipsis.
        paintTodoIcon(p, _icon, QRectF(width() / 2.0 - 10, height() / 2.0 - 20, 20, 20), Qt::white);
        p.setFont(_font);
        p.setPen(Qt::white);
        p.drawText(QRect(4, height() / 2 + 2, width() - 8, 18), int(Qt::AlignHCenter | Qt::AlignTop),
                   QFontMetrics(_font).elidedText(text(), Qt::ElideRight, width() - 8));
    }

private:
    TodoIcon _icon;
    QColor _fill;
    QFont _font;
};

class TodoTileSurface : public TodoCard {
public:
    TodoTileSurface(QColor fill, QColor border, QWidget *parent = nullptr) : TodoCard(fill, border, 12, parent) {}
    std::function<void()> onTap;

protected:
    void mousePressEvent(QMouseEvent *e) override {
        // A tap is a left press and a release inside the surface, with less than about 8 px of
        // movement between them. Distance is horizontal plus vertical, so a move of 5 by 4 counts
        // as 9 and cancels it. Once cancelled, moving back does not revive the tap.
        _down = e->button() == Qt::LeftButton;
        _at = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        // A slide takes the press: no tap from it.
        if ((e->position().toPoint() - _at).manhattanLength() > 8) _down = false;
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (_down && rect().contains(e->position().toPoint()) && onTap) onTap();
        _down = false;
    }

private:
    bool _down = false;
    QPoint _at;
};

// The row's surface is opaque: the page colour under the tile tint.
QColor opaqueTile(const TodoPalette &palette) {
    // Ordinary alpha blending worked out in advance, channel by channel: with a tint alpha of 0.1,
    // a page value of 1.0 and a tint of 0 give 0.9. The result has no alpha, so nothing lying
    // behind the row shows through it.
    const QColor page = palette.roles().surface;
    const QColor tint = palette.tile();
    const double a = tint.alphaF();
    return QColor::fromRgbF(float(page.redF() * (1 - a) + tint.redF() * a),
                            float(page.greenF() * (1 - a) + tint.greenF() * a),
                            float(page.blueF() * (1 - a) + tint.blueF() * a));
}

}  // namespace

TodoTile::TodoTile(const TodoItem &item, const TodoPalette &palette, bool ticked, int trailingGap, Callbacks callbacks,
                   FocusProvider *focus, const QString &languageCode, const QDateTime &now, QWidget *parent)
    : QWidget(parent), _item(item), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("slide_") + item.todoUgid);
    setProperty("todoGroup", QStringLiteral("todo"));
    // Has to be set before buildContent, which reads it to decide on the meta line and to fill it.
    _focusSeconds = TodoActions::focusSecondsOf(this, focus, item.todoUgid, {});
    QWidget *content = buildContent(palette, ticked, trailingGap, focus, languageCode, now);
    _row = new SlidableRow(content, 0.3, this);
    const TodoTexts *l = TodoTexts::current();
    // The start pane offers restore for a completed item and complete for an open one. Both run
    // the same complete callback, so the receiver has to tell the two apart by the item's state.
    const bool open = !item.isCompleted;
    auto *start = new TodoPaneButton(open ? TodoIcon::check : TodoIcon::undo,
                                     open ? (l ? l->todoComplete() : QStringLiteral("Complete"))
                                          : (l ? l->todoRestore() : QStringLiteral("Restore")),
                                     TodoPalette::done(), palette);
    start->setObjectName(QStringLiteral("todoPaneStart"));
    auto *end = new TodoPaneButton(TodoIcon::trash, l ? l->commonDelete() : QStringLiteral("Delete"),
                                   TodoPalette::deleteRed(), palette);
    end->setObjectName(QStringLiteral("todoPaneEnd"));
    _row->addDrawerWidget(start, SlidableRow::Side::start);
    _row->addDrawerWidget(end, SlidableRow::Side::end);
    connect(start, &QAbstractButton::clicked, this, [this] { pressStart(); });
    connect(end, &QAbstractButton::clicked, this, [this] { pressEnd(); });
    // The dismiss handlers run later, possibly after the list has replaced this tile. They hold a
    // QPointer, which turns null when the tile is deleted, and test it before touching a member.
    QPointer<TodoTile> self = this;
    _row->setDismissible(0.75, [self](SlidableRow::Side side) {
        if (!self) return;
        if (side == SlidableRow::Side::start) {
            // Completing by swipe lets the row slide away first and reports afterwards. The end
            // side differs: deletion may need an answer from the user, so it goes through
            // askThenDelete before the row is dismissed.
            self->_row->dismiss(side, [self] {
                if (self && self->_callbacks.complete) self->_callbacks.complete();
            });
            return;
        }
        detach(self->askThenDelete(true), self, "[Todo] swipe delete");
    });
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_row);
    _row->setMinimumHeight(content->sizeHint().height());
}

void TodoTile::pressStart() {
    // The row is closed before the callback runs, because the callback may cause the list to be
    // rebuilt. Nothing in this tile is used after it.
    _row->close(false);
    if (_callbacks.complete) _callbacks.complete();
}

void TodoTile::pressEnd() {
    _row->close(false);
    detach(askThenDelete(false), this, "[Todo] delete pane");
}

QCoro::Task<void> TodoTile::askThenDelete(bool dismissAfter) {
    QPointer<TodoTile> self = this;
    // The opener rebuilds its rows on every change (a sync reply may land
    // while the question is open); the answer still stands for the item.
    const std::function<void()> remove = _callbacks.remove;
    // Without a confirmDelete callback the answer counts as yes, and the deletion goes ahead
    // without a question.
    bool yes = true;
    if (_callbacks.confirmDelete) yes = co_await _callbacks.confirmDelete();
    // From here on the members may be gone, as the tile can be deleted during the wait. The copy
    // of remove taken before the wait then carries out a yes, and no row is left to close or
    // slide.
    if (!self) {
        if (yes && remove) remove();
        co_return;
    }
    if (!yes) {
        _row->close();
        co_return;
    }
    // After a press on the pane the item is removed straight away. After a full swipe the row
    // first finishes its slide and removal follows, with another check of self because the tile
    // may disappear during that time too.
    if (!dismissAfter) {
        if (_callbacks.remove) _callbacks.remove();
        co_return;
    }
    _row->dismiss(SlidableRow::Side::end, [self] {
        if (self && self->_callbacks.remove) self->_callbacks.remove();
    });
}

QWidget *TodoTile::buildContent(const TodoPalette &palette, bool ticked, int trailingGap, FocusProvider *focus,
                                const QString &languageCode, const QDateTime &now) {
    auto *surface = new TodoTileSurface(opaqueTile(palette), palette.tileBorder());
    surface->setObjectName(QStringLiteral("todoTileSurface"));
    surface->onTap = [this] {
        if (_callbacks.open) _callbacks.open();
    };
    auto *row = new QHBoxLayout(surface);
    // The room at either end as spacers, so it follows the language (a
    // layout mirrors its items, not its margins): the trailing gap keeps
    // the title clear of a grip over the tile's end.
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(6);
    row->addSpacing(6);
    auto *check = new TodoCheckbox(
        ticked,
        [this] {
            // The callback is read at the moment of the click, and an unset one is ignored. The
            // lambda holds this, which is sound because the checkbox is a descendant of the tile
            // and is destroyed with it.
            if (_callbacks.tick) _callbacks.tick();
        },
        palette, _item.isCompleted && _item.isSkipped, surface);
    row->addWidget(check, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(new TodoTitleText(_item, palette, 2, 15, surface));
    // Notes made up of nothing but whitespace get no label, so they leave no blank line in the
    // row.
    if (_item.notes && !_item.notes->trimmed().isEmpty()) {
        auto *notes = new QLabel(surface);
        notes->setObjectName(QStringLiteral("todoNotes"));
        // Notes are the user's own words: plain text format keeps a label from interpreting
        // something like a tag as rich text.
        notes->setTextFormat(Qt::PlainText);
        notes->setFont(palette.font(13));
        QPalette pal = notes->palette();
        pal.setColor(QPalette::WindowText, palette.dim());
        notes->setPalette(pal);
        // Line breaks and runs of spaces become single spaces, since the row has one line for
        // notes. A QLabel does not shorten text by itself, so it is elided here at a fixed 600 px,
        // whatever the tile's width.
        const QString oneLine = _item.notes->simplified();
        notes->setText(QFontMetrics(notes->font()).elidedText(oneLine, Qt::ElideRight, 600));
        notes->setMinimumWidth(20);
        // The label's text width is ignored by the layout; otherwise long notes would force the
        // whole row wider. In a narrow tile the label is cut at its edge.
        notes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(notes);
    }
    if (TodoMetaRow::hasMeta(_item, _focusSeconds))
        column->addWidget(new TodoMetaRow(_item, palette, _focusSeconds, languageCode, now, surface));
    row->addLayout(column, 1);
    // Completed items have no focus dot at all. For open ones it is always added and hides itself
    // while the task has no focus state.
    if (!_item.isCompleted) row->addWidget(new FocusTaskDot(focus, _item.todoUgid, 9, surface), 0, Qt::AlignVCenter);
    row->addSpacing(12 + trailingGap);
    return surface;
}

// ---- Shared view parts ----------------------------------------------------

TodoSquareGlyph::TodoSquareGlyph(TodoIcon icon, QColor color, int size, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TodoSquareGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintTodoIcon(p, _icon, QRectF(rect()), _color);
}

void paintTodoChip(QPainter &p, const QAbstractButton &chip, const TodoPalette &palette, std::optional<qreal> radius,
                   const QPen &idlePen, const QBrush &idleFill, std::optional<QColor> lifted) {
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a 1 px outline on pixel centres, so it stays sharp and inside the
    // widget. Without a given radius, half the height makes the chip a pill.
    const QRectF box = QRectF(chip.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = radius.value_or(box.height() / 2);
    if (chip.isChecked()) {
        p.setPen(QPen(Theme::alpha(palette.brand(), 0.6), 1));
        p.setBrush(Theme::alpha(palette.brand(), 0.16));
    } else {
        p.setPen(idlePen);
        p.setBrush(idleFill);
    }
    // A lifted colour replaces the fill of either state but leaves the outline, so a checked chip
    // is still recognisable while lifted.
    if (lifted) p.setBrush(*lifted);
    p.drawRoundedRect(box, r, r);
    if (chip.hasFocus()) {
        p.setPen(QPen(palette.roles().focusRing, 1.5));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies 1 px inside the chip's outline, so it is not clipped at the widget's
        // edge.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), r, r);
    }
}

TodoCard::TodoCard(QColor fill, QColor border, qreal radius, QWidget *parent)
    : QWidget(parent), _fill(fill), _border(border), _radius(radius) {}

void TodoCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_border, 1));
    p.setBrush(_fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}

QLabel *todoCountBadge(const TodoPalette &palette, int count, bool selected, QWidget *parent) {
    QLabel *label = todoPlainLabel(QString::number(count), palette.font(11, QFont::DemiBold),
                                   selected ? palette.text() : palette.dim(), parent);
    label->setObjectName(QStringLiteral("todoCountBadge"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(20);
    label->setContentsMargins(5, 1, 5, 1);
    // A plain label paints no background. Filling is switched on here, and the colour then comes
    // from the palette's Window role set below.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, selected ? Theme::alpha(palette.brand(), 0.25) : palette.field());
    label->setPalette(pal);
    return label;
}

QScrollArea *todoChipStrip(const QString &objectName, QWidget *parent) {
    auto *strip = new QScrollArea(parent);
    strip->setObjectName(objectName);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    return strip;
}

void todoSetChipStrip(QScrollArea *strip, QWidget *row) {
    // The strip takes ownership of the row and deletes the one it held before, so pointers to
    // earlier chips are invalid after this. setWidget also turns on background filling for the
    // row, which is why switching it off has to come afterwards.
    strip->setWidget(row);
    row->setAutoFillBackground(false);
    // The height is fixed from the row's hint at this moment; a row whose height changes later has
    // to be set again.
    strip->setFixedHeight(row->sizeHint().height() + 2);
}

void todoRevealChip(QScrollArea *strip, QWidget *chip) {
    QScrollBar *bar = strip->horizontalScrollBar();
    // Aims to centre the chip, limited to the scroll range. In a 200 px viewport, a chip centred
    // at 300 gives 200, while one centred at 40 gives -60 and is held at the minimum. The chip has
    // to be a direct child of the strip's row, because geometry() is relative to the parent.
    const int target =
        std::clamp(chip->geometry().center().x() - strip->viewport()->width() / 2, bar->minimum(), bar->maximum());
    if (MotionPrefs::reduceMotion() || bar->value() == target) {
        bar->setValue(target);
        return;
    }
    // Only the strip moves; what is around it stays where it is.
    auto *slide = new QPropertyAnimation(bar, "value", bar);
    slide->setDuration(200);
    slide->setEndValue(target);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void todoFadeSelection(QWidget *widget, QPointer<QObject> &animation, double &shown, bool selected) {
    // A fade still running is removed first, so two of them never write to shown at once. The new
    // one starts from the value reached: interrupted at 0.4, a deselected chip fades from 0.4 to 0
    // without a jump.
    if (animation) delete animation;
    if (MotionPrefs::reduceMotion()) {
        shown = selected ? 1 : 0;
        widget->update();
        return;
    }
    auto *a = new QVariantAnimation(widget);
    a->setDuration(150);
    a->setStartValue(shown);
    a->setEndValue(selected ? 1.0 : 0.0);
    // shown is captured by reference and written on each step, so it has to live as long as the
    // widget, for example as one of its members. The widget owns the animation and is the context
    // of the connection, so both end with it.
    QObject::connect(a, &QVariantAnimation::valueChanged, widget, [widget, &shown](const QVariant &v) {
        shown = v.toDouble();
        widget->update();
    });
    // The caller's pointer is a QPointer and becomes null when the animation deletes itself, which
    // keeps the check at the top valid on the next call.
    animation = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

QStringList todoWrappedLines(const QString &text, const QFont &font, int width, int maxLines, const QTextOption &option,
                             bool simplifyTail) {
    // Breaks text into at most maxLines lines of the given width and ends the last with an
    // ellipsis if something is left over. The result always holds at least one entry, an empty one
    // for empty text, so callers can derive a height from its count.
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        lines << text.mid(line.textStart(), line.textLength());
    }
    // One line beyond the limit is laid out just to learn whether text remains. If the text ended
    // earlier, createLine gives an invalid line and nothing is shortened.
    QTextLine extra = layout.createLine();
    bool more = false;
    if (extra.isValid()) {
        extra.setLineWidth(width);
        more = extra.textLength() > 0;
    }
    layout.endLayout();
    if (more && !lines.isEmpty()) {
        const QString tail = simplifyTail ? text.mid(lastStart).simplified() : text.mid(lastStart);
        lines.last() = QFontMetrics(font).elidedText(tail, Qt::ElideRight, width);
    }
    // The layout counts the space at a break as part of the line; trimming keeps it from shifting
    // text that is aligned to the right or centred.
    for (QString &l : lines) l = l.trimmed();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

}  // namespace quillory

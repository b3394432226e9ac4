/*
 * Builds the planner's settings sheet: a body with the calendar choices, a section for the user's
 * own feed and one for subscribed outside calendars. All three talk to one provider and work
 * alike: a click starts a coroutine or a save, the answer goes into member state, and a rebuild
 * makes the visible widgets anew from that state. Whatever must outlast a rebuild therefore
 * belongs in the sections, not in their buttons. Since the sheet can close while a request runs,
 * coroutines that use members after an await first test a QPointer to their widget.
 */
#include "features/planner/ui/planner_settings_sheet.h"

#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus_label.model.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_calendar_client.h"
#include "features/planner/planner_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "services/preferences.h"
#include "ui/focus_ring.h"
#include "ui/haptics.h"
#include "ui/layout_retire.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"

namespace quillory {

using planner::addressForLog;

// Wraps the desktop call in a function object so that the seams can carry a different opener. The
// bool goes back to PlannerFeedSection::open, which logs a false.
PlannerOpener systemPlannerOpener() {
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// Narrows any code to a closed set. An unlisted one, the empty string included, becomes "generic".
// "ok" is unlisted too, so a caller has to sort out success first, as _rebuildRows does.
QString plannerErrorCode(const QString &code) {
    static const QStringList known = {
        QStringLiteral("invalid_url"),  QStringLiteral("blocked_address"), QStringLiteral("unreachable"),
        QStringLiteral("timeout"),      QStringLiteral("bad_status"),      QStringLiteral("too_large"),
        QStringLiteral("not_calendar"), QStringLiteral("parse_timeout"),   QStringLiteral("limit")};
    return known.contains(code) ? code : QStringLiteral("generic");
}

// Runs the code through plannerErrorCode first, so an unknown one ends at the last return. max is
// read for "limit" alone: with 20, that text gets "20".
QString plannerErrorText(const TodoTexts &l, const QString &code, int max) {
    const QString c = plannerErrorCode(code);
    if (c == QLatin1String("invalid_url")) return l.plannerErrorInvalidUrl();
    if (c == QLatin1String("blocked_address")) return l.plannerErrorBlockedAddress();
    if (c == QLatin1String("unreachable")) return l.plannerErrorUnreachable();
    if (c == QLatin1String("timeout")) return l.plannerErrorTimeout();
    if (c == QLatin1String("bad_status")) return l.plannerErrorBadStatus();
    if (c == QLatin1String("too_large") || c == QLatin1String("parse_timeout")) return l.plannerErrorTooLarge();
    if (c == QLatin1String("not_calendar")) return l.plannerErrorNotCalendar();
    if (c == QLatin1String("limit")) return l.plannerErrorLimit(QString::number(max));
    return l.plannerErrorGeneric();
}

namespace {

// Wrapping is off unless asked for. Hints, warnings and error lines turn it on to fit the sheet's
// width; names and addresses stay on one line.
QLabel *plain(const QString &text, const QFont &font, const QColor &color, QWidget *parent, bool wrap = false) {
    QLabel *label = todoPlainLabel(text, font, color, parent);
    label->setWordWrap(wrap);
    return label;
}

// Returns the container and hands its layout back through line, which must be a valid pointer. The
// layout belongs to the container and goes with it.
QWidget *row(QWidget *parent, QHBoxLayout **line, int spacing = 8) {
    auto *w = new QWidget(parent);
    *line = new QHBoxLayout(w);
    (*line)->setContentsMargins(0, 0, 0, 0);
    (*line)->setSpacing(spacing);
    return w;
}

// Small line glyphs the kit has no icon for.
enum class Glyph { refresh, eye, eyeOff, copy, check };

// Draws its icon by hand in a fixed 32 by 32 box. Glyph and colour are set once in the
// constructor, so a change such as copy to check needs a new button from a rebuild.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(Glyph glyph, QColor color, const QString &tooltip, QWidget *parent)
        : QAbstractButton(parent), _glyph(glyph), _color(color) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
    }
    Glyph glyph() const { return _glyph; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Pressed, hovered and keyboard-focused share one sign: a disc in the glyph's own colour
        // at alpha 30 of 255, about 12 percent.
        if (isDown() || underMouse() || FocusRing::keyboardFocused(this)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(_color.red(), _color.green(), _color.blue(), 30));
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        p.setPen(QPen(_color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The shapes below are offsets from this centre, (16, 16) in the fixed box. QRectF
        // matters: QRect::center() works in integers and would give (15, 15).
        const QPointF c = QRectF(rect()).center();
        switch (_glyph) {
            case Glyph::refresh: {
                const QRectF r(c.x() - 6, c.y() - 6, 12, 12);
                // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock.
                // The arc runs from 60 to 340 degrees and leaves a gap of 80 at the right; the
                // arrow head sits at the 60-degree end, about (+3, -5.2) from the centre.
                p.drawArc(r, 60 * 16, 280 * 16);
                QPainterPath head;
                head.moveTo(c.x() + 3, c.y() - 8.5);
                head.lineTo(c.x() + 6.5, c.y() - 5.5);
                head.lineTo(c.x() + 2, c.y() - 3.5);
                p.drawPath(head);
                break;
            }
            case Glyph::eye:
            case Glyph::eyeOff: {
                QPainterPath eye;
                eye.moveTo(c.x() - 8, c.y());
                // A quadratic curve rises to half the height of its control point, so a control 8
                // above gives a lid 4 high. The pupil's radius of 2.3 fits inside; a control
                // nearer than 4.6 would make the two cross.
                eye.quadTo(c.x(), c.y() - 8, c.x() + 8, c.y());
                eye.quadTo(c.x(), c.y() + 8, c.x() - 8, c.y());
                p.drawPath(eye);
                p.drawEllipse(c, 2.3, 2.3);
                if (_glyph == Glyph::eyeOff) p.drawLine(QPointF(c.x() - 7, c.y() + 7), QPointF(c.x() + 7, c.y() - 7));
                break;
            }
            case Glyph::copy:
                p.drawRoundedRect(QRectF(c.x() - 3, c.y() - 3, 9, 10), 2, 2);
                p.drawLine(QPointF(c.x() - 6, c.y() + 4), QPointF(c.x() - 6, c.y() - 6));
                p.drawLine(QPointF(c.x() - 6, c.y() - 6), QPointF(c.x() + 2, c.y() - 6));
                break;
            case Glyph::check:
                p.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() - 2, c.y() + 4));
                p.drawLine(QPointF(c.x() - 2, c.y() + 4), QPointF(c.x() + 6, c.y() - 5));
                break;
        }
    }

private:
    Glyph _glyph;
    QColor _color;
};

// The colour square of a subscription.
class ColorSquare : public QAbstractButton {
public:
    // The button measures 26 by 26 while paintEvent fills 18 by 18 at offset 4, so the margin of 4
    // on each side still takes clicks.
    ColorSquare(QColor color, const QString &tooltip, QWidget *parent) : QAbstractButton(parent), _color(color) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(26, 26);
    }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(QRectF(4, 4, 18, 18), 5, 5);
    }

private:
    QColor _color;
};

// The box of the feed's address: one line, left to right, selectable.
class AddressBox : public QWidget {
public:
    AddressBox(const TodoPalette &palette, QWidget *parent) : QWidget(parent), _fill(palette.field()) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor _fill;
};

// Accepts only the # notation. QColor also understands names, so "red" would be valid, but the
// prefix test sends it to the default; "#12g" has the prefix, fails isValid() and ends there too.
QColor subscriptionColor(const QString &text) {
    const QColor c(text);
    return c.isValid() && text.startsWith(QLatin1Char('#'))
               ? c
               : QColor(QString::fromLatin1(OutsideCalendar::kDefaultColor));
}

}  // namespace

// ---- Choice -----------------------------------------------------------------

namespace {

// The drop-down's face: the chosen text and a chevron on the field colour.
class DropButton : public QAbstractButton {
public:
    DropButton(const TodoPalette &palette, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _font(palette.font(14)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumWidth(150);
        setMaximumWidth(240);
        setFixedHeight(34);
    }
    // Text width plus 44, held between the bounds the constructor sets: a text of 90 gives 134 and
    // so 150, one of 130 gives 174, one of 300 gives 240. paintEvent keeps 42 pixels clear of
    // text, so the 44 leaves 2 to spare; change the two together.
    QSize sizeHint() const override {
        return {std::clamp(QFontMetrics(_font).horizontalAdvance(text()) + 44, 150, 240), 34};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline appears with focus only. Its pen of 1.2 is centred on the path, so the
        // rectangle below is drawn in by half of that, 0.6, to keep the line from being cut at the
        // edge.
        p.setPen(hasFocus() ? QPen(_palette.brand(), 1.2) : Qt::NoPen);
        p.setBrush(_palette.field());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 10, 10);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The wider margin of 30 is for the chevron and changes sides in right-to-left. A button
        // 150 wide leaves 108 for the text, and longer text is elided.
        const QRect textBox = rect().adjusted(rtl ? 30 : 12, 0, rtl ? -12 : -30, 0);
        p.setFont(_font);
        p.setPen(_palette.text());
        // AlignAbsolute stops Qt from mirroring the alignment once more in right-to-left, as the
        // side has already been chosen here.
        p.drawText(textBox, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute),
                   QFontMetrics(_font).elidedText(text(), Qt::ElideRight, textBox.width()));
        const QPointF c(rtl ? 16 : width() - 16, height() / 2.0);
        p.setPen(QPen(_palette.dim(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QList<QPointF>{{c.x() - 4, c.y() - 2}, {c.x(), c.y() + 2}, {c.x() + 4, c.y() - 2}});
    }

private:
    TodoPalette _palette;
    QFont _font;
};

}  // namespace

// Pairs a caption, which takes the spare width, with a drop-down. Each pair holds a value for the
// callback and a text for display. The shown choice is fixed at construction, so showing another
// one takes a new PlannerChoice.
PlannerChoice::PlannerChoice(const TodoPalette &palette, const QString &label, const QString &current,
                             QList<Pair> pairs, std::function<void(const QString &)> onChange, QWidget *parent)
    : QWidget(parent), _pairs(std::move(pairs)), _palette(palette), _onChange(std::move(onChange)) {
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    QLabel *caption = plain(label, palette.font(14, QFont::Medium), palette.dim(), this);
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(caption, 1);
    // Searches _pairs because the pairs argument has been moved from. With a repeated value the
    // last one wins. Without a match _current is not set here, and a negative index gives an empty
    // face instead of a read outside the list.
    for (int i = 0; i < _pairs.size(); ++i)
        if (_pairs[i].value == current) _current = i;
    _button = new DropButton(palette, this);
    _button->setObjectName(QStringLiteral("plannerChoiceButton"));
    _button->setAccessibleName(label);
    _button->setText(_current >= 0 ? _pairs[_current].text : QString());
    line->addWidget(_button);
    connect(_button, &QAbstractButton::clicked, this, [this] { _open(); });
}

// Makes a fresh menu for each opening, so the check mark comes from _current as it stands, and
// lets it delete itself on close, so that closed menus do not pile up under this widget.
void PlannerChoice::_open() {
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = menu->palette();
    pal.setColor(QPalette::Window, _palette.sheet());
    pal.setColor(QPalette::Base, _palette.sheet());
    pal.setColor(QPalette::WindowText, _palette.text());
    pal.setColor(QPalette::Text, _palette.text());
    pal.setColor(QPalette::Highlight, _palette.brand());
    menu->setPalette(pal);
    menu->setFont(_palette.font(14));
    for (int i = 0; i < _pairs.size(); ++i) {
        QAction *action = menu->addAction(_pairs[i].text);
        action->setCheckable(true);
        action->setChecked(i == _current);
        // The value is copied into the lambda, so the action depends on neither the loop index nor
        // _pairs when it fires.
        connect(action, &QAction::triggered, this, [this, value = _pairs[i].value] { choose(value); });
    }
    menu->setMinimumWidth(_button->width());
    // popup returns at once, where exec would run a nested event loop in which this widget could
    // be replaced. The menu opens at the button's lower left corner.
    menu->popup(_button->mapToGlobal(QPoint(0, _button->height())));
}

QStringList PlannerChoice::texts() const {
    QStringList out;
    for (const Pair &p : _pairs) out << p.text;
    return out;
}

QStringList PlannerChoice::values() const {
    QStringList out;
    for (const Pair &p : _pairs) out << p.value;
    return out;
}

// An empty optional means that no pair matched. That differs from an empty string, which is a real
// value: the entry for no second calendar carries it.
std::optional<QString> PlannerChoice::selected() const {
    if (_current < 0) return std::nullopt;
    return _pairs[_current].value;
}

// Passes the value on without touching _current or the button's text; the body makes new choices
// when the provider reports a change. The value is not checked against _pairs. The callback comes
// last because it may lead to such a rebuild, so no member should be used after it.
void PlannerChoice::choose(const QString &value) {
    Haptics::selectionClick();
    if (_onChange) _onChange(value);
}

// ---- Feed -------------------------------------------------------------------

PlannerFeedSection::PlannerFeedSection(PlannerSettingsSeams seams, QWidget *parent)
    : QWidget(parent), _seams(std::move(seams)), _planner(&_seams.planner) {
    setObjectName(QStringLiteral("plannerFeedSection"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &palette = _seams.palette;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(plain(l.plannerFeedTitle(), palette.font(15, QFont::Bold), palette.text(), this));
    column->addWidget(plain(l.plannerFeedHint(), palette.font(12), palette.dim(), this, true));
    _body = new QWidget(this);
    auto *inner = new QVBoxLayout(_body);
    inner->setContentsMargins(0, 4, 0, 0);
    inner->setSpacing(8);
    column->addWidget(_body);
    // No feed is set yet, so this first pass shows neither the create button nor an address. _body
    // and its layout must already exist, as _rebuild uses the layout without a test.
    _rebuild();
    detach(_loadFeed(), this, "[Planner] feed");
}

PlannerFeedSection::~PlannerFeedSection() {
    // The callback holds a QPointer and would do nothing after this point, but cancelling keeps no
    // pending entry in the clock for a widget that is gone.
    if (_copiedTimer) _seams.clock.cancel(*_copiedTimer);
}

// Replaces _feed whatever the answer is: a failure clears it and leaves the error line alone in
// the body.
QCoro::Task<void> PlannerFeedSection::_loadFeed() {
    QPointer<PlannerFeedSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner) co_return;
    const std::optional<CalendarFeed> feed = co_await planner->loadFeed();
    // Closing the sheet during the await can destroy this object while the coroutine's frame lives
    // on. self is kept in that frame and turns null, so it has to be tested before any member is
    // used.
    if (!self) co_return;
    _feed = feed;
    _error = !feed;
    _rebuild();
}

// Sends "enable", "disable" or "reset", the actions the buttons pass. The action is taken by value
// so that it lives in the coroutine's frame and not with the caller.
QCoro::Task<void> PlannerFeedSection::_run(QString action) {
    QPointer<PlannerFeedSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    // A call made while another action runs ends here without a request. The rebuild below also
    // disables the buttons that start actions.
    if (!planner || _busy) co_return;
    _busy = true;
    _error = false;
    _rebuild();
    const std::optional<CalendarFeed> feed = co_await planner->feedAction(action);
    if (!self) co_return;
    _busy = false;
    // The question closes on success and failure alike, so a failed reset has to be asked for
    // again. Unlike _loadFeed, a failure keeps the earlier feed, and its address stays visible
    // above the error.
    _confirm = false;
    if (feed) _feed = feed;
    _error = !feed;
    _rebuild();
}

// Does nothing without an enabled feed that has an address. Otherwise the copy button shows its
// copied state until the timer ends it with another rebuild.
void PlannerFeedSection::_copy() {
    if (!_feed || !_feed->enabled || !_feed->url) return;
    QGuiApplication::clipboard()->setText(*_feed->url);
    Haptics::selectionClick();
    _copied = true;
    // A second tap restarts the period. Were it 1000 long and the second tap came at 800, the
    // first timer, left running, would end the copied state after only 200.
    if (_copiedTimer) _seams.clock.cancel(*_copiedTimer);
    QPointer<PlannerFeedSection> self(this);
    _copiedTimer = _seams.clock.callLater(kCopiedMs, [self] {
        if (!self) return;
        // This timer has fired, so its id is dropped; otherwise the destructor or the next _copy
        // would cancel one that is no longer pending.
        self->_copiedTimer.reset();
        self->_copied = false;
        self->_rebuild();
    });
    _rebuild();
}

// Turns the feed into a link for the service and hands it to the opener. Google and Outlook links
// also take a host from the seams, the Apple one only the feed. A missing link shows the error
// line, which stays until the next _run; a link the system cannot open is only logged.
void PlannerFeedSection::open(Service service) {
    if (!_feed || !_feed->enabled) return;
    std::optional<QUrl> url;
    switch (service) {
        case Service::google:
            url = planner::googleCalendarLink(*_feed, _seams.hosts.google);
            break;
        case Service::apple:
            url = planner::appleCalendarLink(*_feed);
            break;
        case Service::outlook:
            url = planner::outlookLink(*_feed, _seams.hosts.outlook);
            break;
    }
    if (!url) {
        // The server's address is not one to hand to another program.
        qDebug().noquote() << "[Planner] open refused: an address the opener does not take";
        _error = true;
        _rebuild();
        return;
    }
    // An empty opener counts as a failed opening, since calling an empty std::function throws. The
    // log gets what addressForLog returns, not the link itself.
    if (!_seams.opener || !_seams.opener(*url))
        qDebug().noquote() << "[Planner] open " + addressForLog(*url) + ": the system could not open it";
}

// Only swaps the row of actions for the question; the request is sent by the confirming button
// that _rebuild then makes.
void PlannerFeedSection::askReset() {
    _confirm = true;
    _rebuild();
}

void PlannerFeedSection::cancelReset() {
    _confirm = false;
    _rebuild();
}

// Draws the body from _feed, _busy, _confirm, _copied and _error. An unknown feed gives at most an
// error line, a disabled one the create button, an enabled one the address, services and actions.
// The widgets do not follow the state by themselves, so code that changes one of these fields must
// call this afterwards.
void PlannerFeedSection::_rebuild() {
    const TodoTexts &l = todoTexts();
    const TodoPalette &palette = _seams.palette;
    auto *inner = qobject_cast<QVBoxLayout *>(_body->layout());
    // Comes before anything is added, since the whole list is built anew. _copy and others arrive
    // here from the clicked signal of a button in this very layout, so a plain delete of the old
    // widgets would destroy the sender in mid-signal.
    retireLayout(inner);
    const auto add = [&](QWidget *w) {
        w->setParent(_body);
        inner->addWidget(w);
    };
    const auto button = [&](const QString &name, const QString &text, QColor color, bool outlined,
                            std::function<void()> onTap) {
        auto *b = new TodoTextButton(std::nullopt, text, color, palette.font(13, QFont::DemiBold), _body);
        b->setObjectName(name);
        b->setOutlined(outlined);
        connect(b, &QAbstractButton::clicked, this, std::move(onTap));
        return b;
    };
    if (_feed && !_feed->enabled) {
        auto *create = new TodoFilledButton(palette, l.plannerFeedCreate(), _body);
        create->setObjectName(QStringLiteral("plannerFeedCreate"));
        create->setEnabled(!_busy);
        connect(create, &QAbstractButton::clicked, this,
                [this] { detach(_run(QStringLiteral("enable")), this, "[Planner] link"); });
        QHBoxLayout *line;
        QWidget *r = row(_body, &line);
        line->addWidget(create);
        line->addStretch(1);
        add(r);
    } else if (_feed && _feed->enabled) {
        // An enabled feed without an address shows an empty box, and _copy then leaves the
        // clipboard alone.
        const QString url = _feed->url.value_or(QString());
        auto *box = new AddressBox(palette, _body);
        box->setObjectName(QStringLiteral("plannerFeedBox"));
        // Keeps the address reading from the left, with the copy button to its right, in a
        // right-to-left interface too.
        box->setLayoutDirection(Qt::LeftToRight);
        auto *boxLine = new QHBoxLayout(box);
        boxLine->setContentsMargins(10, 4, 4, 4);
        QLabel *address = plain(url, palette.font(12), palette.text(), box);
        address->setObjectName(QStringLiteral("plannerFeedUrl"));
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
        address->setLayoutDirection(Qt::LeftToRight);
        address->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Ignored lets the label shrink below the width of its text. With the usual policy a long
        // address would set the box's minimum width and could widen the sheet.
        address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        boxLine->addWidget(address, 1);
        auto *copy = new QWidget(box);
        auto *copyLine = new QHBoxLayout(copy);
        copyLine->setContentsMargins(0, 0, 0, 0);
        copyLine->setSpacing(2);
        auto *glyph = new GlyphButton(_copied ? Glyph::check : Glyph::copy, palette.brand(),
                                      _copied ? l.plannerFeedCopied() : l.plannerFeedCopy(), copy);
        auto *copyText =
            button(QStringLiteral("plannerFeedCopy"), _copied ? l.plannerFeedCopied() : l.plannerFeedCopy(),
                   palette.brand(), false, [this] { _copy(); });
        copyText->setParent(copy);
        connect(glyph, &QAbstractButton::clicked, this, [this] { _copy(); });
        copyLine->addWidget(glyph);
        copyLine->addWidget(copyText);
        boxLine->addWidget(copy);
        add(box);

        QHBoxLayout *services;
        QWidget *servicesRow = row(_body, &services);
        const struct {
            const char *name;
            const char *text;
            Service service;
        } list[] = {{"plannerFeedGoogle", "Google Calendar", Service::google},
                    {"plannerFeedApple", "Apple Calendar", Service::apple},
                    {"plannerFeedOutlook", "Outlook", Service::outlook}};
        for (const auto &s : list) {
            // The service is copied into the lambda because list and s are gone by the time of the
            // click.
            QAbstractButton *b = button(QString::fromLatin1(s.name), QString::fromLatin1(s.text), palette.text(), true,
                                        [this, service = s.service] { open(service); });
            b->setParent(servicesRow);
            services->addWidget(b);
        }
        services->addStretch(1);
        add(servicesRow);
        add(plain(l.plannerFeedDelay(), palette.font(12), palette.faint(), _body, true));

        QHBoxLayout *actions;
        QWidget *actionsRow = row(_body, &actions);
        // Resetting takes two clicks: the button in this row only sets _confirm, the one in the
        // other row sends the request. Turning the feed off is sent at once, without a question.
        if (!_confirm) {
            QAbstractButton *reset = button(QStringLiteral("plannerFeedReset"), l.plannerFeedReset(), palette.text(),
                                            false, [this] { askReset(); });
            QAbstractButton *off =
                button(QStringLiteral("plannerFeedOff"), l.plannerFeedOff(), TodoPalette::deleteRed(), false,
                       [this] { detach(_run(QStringLiteral("disable")), this, "[Planner] link"); });
            off->setEnabled(!_busy);
            reset->setParent(actionsRow);
            off->setParent(actionsRow);
            actions->addWidget(reset);
            actions->addWidget(off);
            actions->addStretch(1);
            add(actionsRow);
        } else {
            QLabel *warning =
                plain(l.plannerFeedResetConfirm(), palette.font(12, QFont::DemiBold), palette.overdue(), _body, true);
            warning->setObjectName(QStringLiteral("plannerFeedResetConfirm"));
            add(warning);
            QAbstractButton *reset =
                button(QStringLiteral("plannerFeedResetConfirmed"), l.plannerFeedReset(), palette.overdue(), true,
                       [this] { detach(_run(QStringLiteral("reset")), this, "[Planner] link"); });
            reset->setEnabled(!_busy);
            QAbstractButton *cancel = button(QStringLiteral("plannerFeedResetCancel"), l.commonCancel(), palette.dim(),
                                             false, [this] { cancelReset(); });
            reset->setParent(actionsRow);
            cancel->setParent(actionsRow);
            actions->addWidget(reset);
            actions->addWidget(cancel);
            actions->addStretch(1);
            add(actionsRow);
        }
    }
    // The provider reports a failed load or action as an empty optional without a code, so there
    // is nothing to choose a more exact text by.
    if (_error) {
        QLabel *error =
            plain(l.plannerErrorGeneric(), palette.font(12, QFont::Medium), TodoPalette::deleteRed(), _body, true);
        error->setObjectName(QStringLiteral("plannerFeedError"));
        add(error);
    }
    // A visible but empty body would still cost the column's spacing of 6 and its own top margin
    // of 4.
    _body->setVisible(inner->count() > 0);
    updateGeometry();
}

// ---- Subscriptions ----------------------------------------------------------

PlannerSubscriptionsSection::PlannerSubscriptionsSection(PlannerSettingsSeams seams, QWidget *parent)
    : QWidget(parent), _seams(std::move(seams)), _planner(&_seams.planner) {
    setObjectName(QStringLiteral("plannerSubscriptionsSection"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &palette = _seams.palette;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(plain(l.plannerSubsTitle(), palette.font(15, QFont::Bold), palette.text(), this));
    column->addWidget(plain(l.plannerSubsHint(), palette.font(12), palette.dim(), this, true));

    QHBoxLayout *line;
    QWidget *addRow = row(this, &line);
    TodoTextField::Settings s;
    s.hint = QStringLiteral("https://… .ics");
    // 1 << 20 is 1048576, so a long address with a query string is not cut off.
    s.maxLength = 1 << 20;
    s.fontSize = 14;
    s.keyboard = Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase;
    // Submitting from the field does not pass through the button, so its disabled state is no
    // protection; _add tests for an empty text and a running request itself.
    s.onSubmit = [this] { detach(_add(), this, "[Planner] add calendar"); };
    _address = new TodoTextField(palette, s, addRow);
    _address->setObjectName(QStringLiteral("plannerSubsAddress"));
    line->addWidget(_address, 1);
    _addButton = new TodoFilledButton(palette, l.plannerSubsAdd(), addRow);
    _addButton->setObjectName(QStringLiteral("plannerSubsAdd"));
    line->addWidget(_addButton);
    column->addWidget(addRow);
    connect(_address, &TodoTextField::textChanged, this, [this] { _syncAdd(); });
    connect(_addButton, &QAbstractButton::clicked, this, [this] { detach(_add(), this, "[Planner] add calendar"); });

    _error = plain(QString(), palette.font(12, QFont::Medium), TodoPalette::deleteRed(), this, true);
    _error->setObjectName(QStringLiteral("plannerSubsError"));
    column->addWidget(_error);
    _rows = new QWidget(this);
    auto *rows = new QVBoxLayout(_rows);
    rows->setContentsMargins(0, 2, 0, 0);
    rows->setSpacing(4);
    column->addWidget(_rows);
    // Both calls need the widgets above: _syncAdd the field, the button and the error label,
    // _rebuildRows the layout of _rows. There are no rows until _load has answered.
    _syncAdd();
    _rebuildRows();
    detach(_load(), this, "[Planner] calendars");
}

QWidget *PlannerSubscriptionsSection::addButton() const {
    return _addButton;
}

// Steps through the palette and wraps: with five colours, index 4 gives (4 + 1) % 5 = 0. Case is
// ignored, so "#AABBCC" matches "#aabbcc". A colour from outside the palette leads to the first
// entry. The palette must not be empty.
QString PlannerSubscriptionsSection::_nextColor(const QString &color) {
    const QStringList &palette = focusLabelPalette();
    for (int i = 0; i < palette.size(); ++i)
        if (palette[i].compare(color, Qt::CaseInsensitive) == 0) return palette[(i + 1) % palette.size()];
    return palette.first();
}

// Derives the button and the error line from the field's text, _adding and _errorCode. Blanks
// alone do not enable the button, in line with the trimmed test in _add. It must also run after
// _max changes, because the limit text quotes that number.
void PlannerSubscriptionsSection::_syncAdd() {
    _addButton->setEnabled(!_address->text().trimmed().isEmpty() && !_adding);
    _addButton->setText(_adding ? QStringLiteral("…") : todoTexts().plannerSubsAdd());
    _error->setText(_errorCode ? plannerErrorText(todoTexts(), *_errorCode, _max) : QString());
    _error->setVisible(_errorCode.has_value());
}

QCoro::Task<void> PlannerSubscriptionsSection::_add() {
    const QString url = _address->text().trimmed();
    if (url.isEmpty() || _adding) co_return;
    QPointer<PlannerSubscriptionsSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner) co_return;
    // Set after the early returns, so none of them can leave the button stuck in its waiting
    // state. Dropping the old code hides the previous message while the new request runs.
    _adding = true;
    _errorCode.reset();
    _syncAdd();
    const QStringList &palette = focusLabelPalette();
    // Picks the colour by count: with eight colours and ten calendars, 10 % 8 = 2 gives the third.
    // A list not yet loaded counts as zero and gives the first.
    const int listed = _calendars ? int(_calendars->size()) : 0;
    const QString color = palette[listed % palette.size()];
    const std::optional<QString> code = co_await planner->addSubscription(url, color);
    if (!self) co_return;
    // An empty optional means success here. Only then is the field cleared; after a failure the
    // address stays for correction.
    if (!code) _address->setText(QString());
    _adding = false;
    _errorCode = code ? std::optional<QString>(plannerErrorCode(*code)) : std::nullopt;
    _syncAdd();
    // addSubscription returns only an error code and not the new entry, so the list is read again
    // to get its row.
    if (!code) co_await _load();
}

// Fetches the list and the limit together. A failure keeps a list that is already there, so its
// rows do not vanish. _update, refresh and remove come here when their own request fails.
QCoro::Task<void> PlannerSubscriptionsSection::_load() {
    QPointer<PlannerSubscriptionsSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner) co_return;
    const std::optional<PlannerSubscriptions> result = co_await planner->loadSubscriptions();
    if (!self) co_return;
    if (result) {
        _calendars = result->calendars;
        _max = result->max;
    } else if (!_calendars) {
        // The first load failed. An empty list takes the place of the unset one, so the other
        // methods treat the section as loaded with nothing in it.
        _calendars = QList<OutsideCalendar>{};
    }
    _syncAdd();
    _rebuildRows();
}

// Changes the local copy and redraws before the provider answers, so the click takes effect at
// once; on a refusal _load fetches the list again to replace the guess. recolor and flip each fill
// one of the two optionals and leave the other empty.
QCoro::Task<void> PlannerSubscriptionsSection::_update(QString subUgid, std::optional<QString> color,
                                                       std::optional<bool> enabled) {
    QPointer<PlannerSubscriptionsSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner || !_calendars) co_return;
    for (OutsideCalendar &c : *_calendars)
        if (c.subUgid == subUgid) c = c.copyWith(color, enabled);
    _rebuildRows();
    const bool ok = co_await planner->updateSubscription(subUgid, color, enabled);
    if (!self || ok) co_return;
    co_await _load();
}

QCoro::Task<void> PlannerSubscriptionsSection::recolor(QString subUgid) {
    if (!_calendars) co_return;
    for (const OutsideCalendar &c : *_calendars)
        if (c.subUgid == subUgid) {
            // The arguments are computed before _update suspends, while c is still valid.
            // Afterwards the list may have been replaced and the section closed, so the coroutine
            // has to return at once and must not go on with the loop.
            co_await _update(subUgid, _nextColor(c.color), std::nullopt);
            co_return;
        }
}

// Inverts the flag in the list, not the state the button was drawn with. _update changes the list
// before it waits, so two quick clicks hide a calendar and show it again. An unknown id does
// nothing.
QCoro::Task<void> PlannerSubscriptionsSection::flip(QString subUgid) {
    if (!_calendars) co_return;
    for (const OutsideCalendar &c : *_calendars)
        if (c.subUgid == subUgid) {
            co_await _update(subUgid, std::nullopt, !c.isEnabled);
            co_return;
        }
}

// Shows no change until the answer is there, because the new entry is known only from the reply. A
// failure falls back to reading the whole list.
QCoro::Task<void> PlannerSubscriptionsSection::refresh(QString subUgid) {
    QPointer<PlannerSubscriptionsSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner) co_return;
    const std::optional<OutsideCalendar> fresh = co_await planner->refreshSubscription(subUgid);
    if (!self) co_return;
    if (!fresh) {
        co_await _load();
        co_return;
    }
    // The list may have changed during the wait. If the entry has been removed meanwhile, nothing
    // matches and the reply is dropped.
    if (_calendars)
        for (OutsideCalendar &c : *_calendars)
            if (c.subUgid == subUgid) c = *fresh;
    _rebuildRows();
}

// Takes the row away before the provider confirms and relies on _load to bring it back after a
// failure. subUgid is the coroutine's own copy, so it does not depend on the row that was clicked.
QCoro::Task<void> PlannerSubscriptionsSection::remove(QString subUgid) {
    QPointer<PlannerSubscriptionsSection> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner) co_return;
    if (_calendars) _calendars->removeIf([&](const OutsideCalendar &c) { return c.subUgid == subUgid; });
    _rebuildRows();
    const bool ok = co_await planner->removeSubscription(subUgid);
    if (!self || ok) co_return;
    co_await _load();
}

// Makes one row for each calendar, and none while the list is unset. The buttons capture the id
// and not an index or reference, because the list can change between a rebuild and a click.
void PlannerSubscriptionsSection::_rebuildRows() {
    const TodoTexts &l = todoTexts();
    const TodoPalette &palette = _seams.palette;
    auto *rows = qobject_cast<QVBoxLayout *>(_rows->layout());
    retireLayout(rows);
    if (!_calendars) return;
    for (const OutsideCalendar &c : *_calendars) {
        QHBoxLayout *line;
        QWidget *r = row(_rows, &line, 4);
        r->setObjectName(QStringLiteral("plannerSub:") + c.subUgid);
        auto *square = new ColorSquare(subscriptionColor(c.color), l.focusColorLabel(), r);
        square->setObjectName(QStringLiteral("plannerSubColor"));
        connect(square, &QAbstractButton::clicked, this,
                [this, id = c.subUgid] { detach(recolor(id), this, "[Planner] calendar colour"); });
        line->addWidget(square);
        auto *texts = new QWidget(r);
        auto *textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(4, 0, 4, 0);
        textColumn->setSpacing(0);
        // A disabled calendar is drawn at half the alpha its colours already have, so 0.8 becomes
        // 0.4.
        const qreal fade = c.isEnabled ? 1.0 : 0.5;
        QColor ink = palette.text(), dim = palette.dim();
        ink.setAlphaF(ink.alphaF() * fade);
        dim.setAlphaF(dim.alphaF() * fade);
        QLabel *name = plain(c.name, palette.font(14, QFont::DemiBold), ink, texts);
        name->setObjectName(QStringLiteral("plannerSubName"));
        // As with the status below, Ignored cuts a long text at the column's width instead of
        // letting it push the buttons out of the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QString under = c.urlHost;
        // plannerErrorText would turn "ok" into the generic error, so it is kept out here. With
        // "timeout" the line reads host, dot, timeout text.
        if (c.lastStatus && *c.lastStatus != QLatin1String("ok"))
            under += QStringLiteral(" · ") + plannerErrorText(l, *c.lastStatus, _max);
        QLabel *host = plain(under, palette.font(12), dim, texts);
        host->setObjectName(QStringLiteral("plannerSubStatus"));
        host->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        textColumn->addWidget(name);
        textColumn->addWidget(host);
        line->addWidget(texts, 1);
        auto *refreshButton = new GlyphButton(Glyph::refresh, palette.dim(), l.plannerSubsRefresh(), r);
        refreshButton->setObjectName(QStringLiteral("plannerSubRefresh"));
        connect(refreshButton, &QAbstractButton::clicked, this,
                [this, id = c.subUgid] { detach(refresh(id), this, "[Planner] calendar refresh"); });
        line->addWidget(refreshButton);
        auto *eye = new GlyphButton(c.isEnabled ? Glyph::eye : Glyph::eyeOff, palette.dim(),
                                    c.isEnabled ? l.plannerSubsHide() : l.plannerSubsShow(), r);
        eye->setObjectName(QStringLiteral("plannerSubShown"));
        connect(eye, &QAbstractButton::clicked, this,
                [this, id = c.subUgid] { detach(flip(id), this, "[Planner] calendar shown"); });
        line->addWidget(eye);
        auto *bin = new TodoIconButton(TodoIcon::trash, palette.dim(), l.plannerSubsRemove(), r);
        bin->setObjectName(QStringLiteral("plannerSubRemove"));
        bin->setFixedSize(32, 32);
        connect(bin, &QAbstractButton::clicked, this,
                [this, id = c.subUgid] { detach(remove(id), this, "[Planner] calendar remove"); });
        line->addWidget(bin);
        rows->addWidget(r);
    }
    updateGeometry();
}

// ---- Body -------------------------------------------------------------------

PlannerSettingsBody::PlannerSettingsBody(PlannerSettingsSeams seams, QWidget *parent)
    : QWidget(parent), _seams(std::move(seams)), _planner(&_seams.planner) {
    setObjectName(QStringLiteral("plannerSettings"));
    const TodoTexts &l = todoTexts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 18);
    column->setSpacing(8);
    column->addWidget(todoSheetHeader(_seams.palette, l.plannerSettings(), this));
    _choices = new QWidget(this);
    _choicesBox = new QVBoxLayout(_choices);
    _choicesBox->setContentsMargins(0, 0, 0, 0);
    _choicesBox->setSpacing(6);
    column->addWidget(_choices);
    column->addSpacing(14);
    // Both sections stay while the sheet is open. A changed signal rebuilds the choices only, so a
    // half-typed address or an open reset question survives a saved setting.
    _feed = new PlannerFeedSection(_seams, this);
    column->addWidget(_feed);
    column->addSpacing(14);
    _subs = new PlannerSubscriptionsSection(_seams, this);
    column->addWidget(_subs);
    connect(&_seams.planner, &PlannerProvider::changed, this, [this] { _rebuild(); });
    installTodoSheetKeys(this, {});
    // Needs _choicesBox from above. This pass shows ids in place of names, and _loadNames rebuilds
    // once it has them.
    _rebuild();
    detach(_loadNames(), this, "[Planner] calendar names");
}

// Asks the provider afresh at each call and gives it the locale's first weekday as well. Without a
// provider the result is a default-constructed value.
PlannerSettings PlannerSettingsBody::settings() const {
    if (!_planner) return {};
    return _planner->settingsFor(_seams.language, days::localeFirstDay(_seams.language));
}

// Finds a choice by the object name _rebuild gave it, or returns null, as for
// "plannerIslamicShift" when no Islamic calendar is shown. The pointer should not be kept over a
// rebuild, which makes new choices.
PlannerChoice *PlannerSettingsBody::choice(const char *name) const {
    return _choices->findChild<PlannerChoice *>(QString::fromLatin1(name));
}

QCoro::Task<void> PlannerSettingsBody::_loadNames() {
    QPointer<PlannerSettingsBody> self(this);
    QPointer<PlannerProvider> planner = _planner;
    if (!planner) co_return;
    const QMap<QString, QString> names =
        co_await planner->calendar().names(_seams.language, planner->supportedCalendars());
    if (!self) co_return;
    _names = names;
    _rebuild();
}

// Falls back to the id, which covers the time before _loadNames finishes as well as ids that came
// back without a name.
QString PlannerSettingsBody::_nameOf(const QString &id) const {
    return _names.value(id, id);
}

void PlannerSettingsBody::_save(const PlannerSettings &settings) {
    if (_planner) _planner->saveSettings(_seams.language, settings);
}

void PlannerSettingsBody::_rebuild() {
    if (!_planner) return;
    const TodoTexts &l = todoTexts();
    const TodoPalette &palette = _seams.palette;
    // This snapshot serves to mark the current entries. The callbacks call settings() again when
    // they run, so a choice does not write back old values of the other fields.
    const PlannerSettings now = settings();
    const QStringList supported = _planner->supportedCalendars();
    retireLayout(_choicesBox);
    const auto add = [&](const char *name, PlannerChoice *c) {
        c->setObjectName(QString::fromLatin1(name));
        _choicesBox->addWidget(c);
    };

    QList<PlannerChoice::Pair> calendars;
    for (const QString &id : supported) calendars.append({id, _nameOf(id)});
    add("plannerMainCalendar", new PlannerChoice(
                                   palette, l.plannerMainCalendar(), now.calendar, calendars,
                                   [this](const QString &id) {
                                       PlannerSettings next = settings();
                                       next.calendar = id;
                                       // Taking the present second calendar as the main one clears
                                       // the second: with A and B, picking B leaves B alone. The
                                       // list below keeps the same rule from the other side by
                                       // leaving out the main calendar.
                                       if (next.second == id) next.second.reset();
                                       _save(next);
                                   },
                                   _choices));

    // The first entry has an empty value. value_or gives the same when no second calendar is
    // shown, so the face then carries this entry's text.
    QList<PlannerChoice::Pair> seconds{{QString(), l.plannerNone()}};
    for (const QString &id : supported)
        if (id != now.calendar) seconds.append({id, _nameOf(id)});
    add("plannerSecondCalendar", new PlannerChoice(
                                     palette, l.plannerSecondCalendar(), now.shownSecond().value_or(QString()), seconds,
                                     [this](const QString &id) {
                                         const PlannerSettings s = settings();
                                         // An empty optional in copyWith stands for a field not
                                         // given, so it cannot express clearing the second
                                         // calendar; the fourth argument does that.
                                         _save(id.isEmpty() ? s.copyWith(std::nullopt, std::nullopt, std::nullopt, true)
                                                            : s.copyWith(std::nullopt, std::nullopt, id));
                                     },
                                     _choices));

    QList<PlannerChoice::Pair> weekdays;
    // The value of each entry is its index as text, "0" to "6", which toInt turns back on saving.
    // Asking for the week with a fixed 0 keeps these indexes from moving with the user's own week
    // start.
    const QStringList week = days::weekDays(_seams.today, 0);
    for (int i = 0; i < 7 && i < week.size(); ++i)
        weekdays.append({QString::number(i), days::weekdayName(week[i], _seams.language, QStringLiteral("EEEE"))});
    add("plannerWeekStart", new PlannerChoice(
                                palette, l.plannerWeekStart(), QString::number(now.weekStart), weekdays,
                                [this](const QString &v) { _save(settings().copyWith(v.toInt())); }, _choices));

    // One Islamic calendar, main or second, is enough for this row, so a change to either choice
    // can add or remove it at the next rebuild.
    if (days::isIslamicCalendar(now.calendar) || days::isIslamicCalendar(now.shownSecond())) {
        // The values keep the ASCII hyphen because they must equal QString::number(-1) and be
        // readable by toInt; only the displayed text uses the true minus sign. A stored shift
        // outside -1 to 1 would match no entry and leave the face empty.
        const QList<PlannerChoice::Pair> shifts = {
            {QStringLiteral("-1"), QStringLiteral("\u2212") + QStringLiteral("1")},
            {QStringLiteral("0"), QStringLiteral("0")},
            {QStringLiteral("1"), QStringLiteral("+1")}};
        add("plannerIslamicShift",
            new PlannerChoice(
                palette, l.plannerIslamicShift(), QString::number(now.islamicShift), shifts,
                [this](const QString &v) { _save(settings().copyWith(std::nullopt, v.toInt())); }, _choices));
        QLabel *hint = plain(l.plannerIslamicShiftHint(), palette.font(11), palette.faint(), _choices, true);
        hint->setObjectName(QStringLiteral("plannerIslamicShiftHint"));
        _choicesBox->addWidget(hint);
    }
    updateGeometry();
}

// ---- Opening ----------------------------------------------------------------

QCoro::Task<void> showPlannerSettings(QWidget *context, PlannerSettingsSeams seams) {
    // Copied before the move below, after which seams must not be read; the modal and its frame
    // need the palette as well.
    const TodoPalette palette = seams.palette;
    auto *body = new PlannerSettingsBody(std::move(seams));
    co_await showTodoModal(context, palette, new TodoSheetFrame(palette, body, DeviceHelper::isTablet(context)));
}

// Gathers what the sheet needs from the app and passes it to the overload above. The seams refer
// to the app's provider and do not copy it, which is why the widgets test their pointer to it
// before use.
QCoro::Task<void> showPlannerSettings(QWidget *context, PlannerModule &app, QString language, QString today) {
    Preferences &prefs = app.core().preferences();
    planner::FeedHosts hosts;
    // Each host starts with the value FeedHosts gives it. That value goes to checkedHost beside
    // the stored preference, so the preference's text passes that check before a link is built
    // with it.
    hosts.google =
        planner::checkedHost(prefs.getString(QLatin1String(planner::kGoogleCalendarHostPreference)), hosts.google);
    hosts.outlook =
        planner::checkedHost(prefs.getString(QLatin1String(planner::kOutlookHostPreference)), hosts.outlook);
    PlannerSettingsSeams seams{app.plannerProvider(),
                               app.core().clock(),
                               TodoPalette::of(app.core().themeProvider(), app.core().localeProvider()),
                               std::move(language),
                               std::move(today),
                               systemPlannerOpener(),
                               hosts};
    co_await showPlannerSettings(context, std::move(seams));
}

}  // namespace quillory

/*
 * Lets the user pick a minimal view from small picture cards and stores the pick as the default. A
 * click on a card updates the picker's value, re-syncs the cards and then runs a callback, through
 * which the settings row writes the store. The store's change signal returns through setValue,
 * which stops when the value is already held, so the round trip ends there. One layout routine
 * both measures and places the cards, so the height reported to a parent layout matches the rows
 * later laid out. On a card, one select value from 0 to 1 drives the fill, the border and the
 * check badge together.
 */
#include "features/focus/ui/minimal/minimal_view_setting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/minimal/minimal_view_preview.h"
#include "l10n/texts/focus_texts.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"

namespace quillory {

namespace {

constexpr qreal kPad = 6;
constexpr qreal kRadius = 12;
constexpr qreal kPreviewRadius = 8;
constexpr qreal kAspect = 1.45;
constexpr qreal kLabelGap = 6;
constexpr qreal kBottom = 8;
constexpr qreal kLabelPx = 12;
constexpr qreal kBadge = 18;

// Blends the four channels linearly, alpha included: t 0 gives `a`, t 1 gives `b`. t is not
// clamped here, so it has to be within 0..1 already.
QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Lays `text` out in lines of `width`, at most `maxLines`, the last one cut
// with an ellipsis when more would follow.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QStringList out;
    // No room gives no lines; labelLines still counts one then, so the card keeps space for its
    // name.
    if (width <= 0) return out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> spans;
    // A line has no usable start and length until its width is set, and createLine turns invalid
    // once the text is used up. Spans are gathered past `maxLines` on purpose: their count tells
    // the loop below whether text is left over.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetricsF m(font);
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        // The last allowed line takes the whole rest of the text, not just its own span, so that
        // elidedText has something to cut. With three spans and `maxLines` 2, i = 1 elides
        // everything from the second span on.
        if (i == maxLines - 1 && spans.size() > maxLines) {
            out << m.elidedText(text.mid(spans[i].first), Qt::ElideRight, width);
            break;
        }
        // A span can end with the space it was broken at, which would push centred text off its
        // middle.
        out << text.mid(spans[i].first, spans[i].second).trimmed();
    }
    return out;
}

// A tick in a filled circle.
void paintCheck(QPainter &p, const QRectF &box, const QColor &fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    QPainterPath tick;
    // Both axes are scaled by the width, so the box has to be square. At a badge size of 18 the
    // pen is max(1.4, 1.98) = 1.98 wide.
    const qreal s = box.width();
    tick.moveTo(box.left() + s * 0.28, box.top() + s * 0.52);
    tick.lineTo(box.left() + s * 0.44, box.top() + s * 0.68);
    tick.lineTo(box.left() + s * 0.73, box.top() + s * 0.36);
    p.setPen(QPen(Qt::white, std::max(1.4, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// A small hourglass: two caps and the glass between them.
void paintHourglassIcon(QPainter &p, const QRectF &box, const QColor &color) {
    const qreal w = box.width(), h = box.height();
    const qreal l = box.left() + w * 0.24, r = box.right() - w * 0.24;
    const qreal t = box.top() + h * 0.12, b = box.bottom() - h * 0.12;
    const qreal cx = box.center().x(), cy = box.center().y();
    // Runs clockwise from the top left: down the right side through the neck, along the base and
    // up the left side. The control points next to the neck lie straight above and below it, so
    // the curves meet there without a kink. The neck is a tenth of the width, 2.2 px for a 22 px
    // icon.
    QPainterPath glass;
    glass.moveTo(l, t);
    glass.lineTo(r, t);
    glass.cubicTo(r, t + h * 0.22, cx + w * 0.05, cy - h * 0.06, cx + w * 0.05, cy);
    glass.cubicTo(cx + w * 0.05, cy + h * 0.06, r, b - h * 0.22, r, b);
    glass.lineTo(l, b);
    glass.cubicTo(l, b - h * 0.22, cx - w * 0.05, cy + h * 0.06, cx - w * 0.05, cy);
    glass.cubicTo(cx - w * 0.05, cy - h * 0.06, l, t + h * 0.22, l, t);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, std::max(1.5, w * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glass);
    p.drawLine(QPointF(l - w * 0.08, t), QPointF(r + w * 0.08, t));
    p.drawLine(QPointF(l - w * 0.08, b), QPointF(r + w * 0.08, b));
    // A quadratic curve gets only halfway to its control point, so the mound peaks at b - 0.11h,
    // not at b - 0.2h.
    QPainterPath sand;
    sand.moveTo(cx - w * 0.16, b - h * 0.02);
    sand.quadTo(cx, b - h * 0.2, cx + w * 0.16, b - h * 0.02);
    sand.closeSubpath();
    p.fillPath(sand, color);
}

// The badges over a card's picture; hidden from accessibility.
class CardBadges : public QWidget {
public:
    CardBadges(bool isDefault, QWidget *parent) : QWidget(parent), _isDefault(isDefault) {
        // Keeps the overlay out of mouse handling, so a press over the picture belongs to the
        // card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
    }
    void setLook(bool paper, const QColor &accent, qreal check) {
        _paper = paper;
        _accent = accent;
        _check = check;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal inset = 4;
        // Start and end trade sides in a right-to-left layout. On a picture 138 wide the check
        // sits at x = 138 - 4 - 18 = 116, or at 4 when mirrored.
        const QRectF start(rtl ? width() - inset - kBadge : inset, inset, kBadge, kBadge);
        const QRectF end(rtl ? inset : width() - inset - kBadge, inset, kBadge, kBadge);
        if (_isDefault) {
            p.setPen(Qt::NoPen);
            p.setBrush(_paper ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 110));
            p.drawEllipse(start);
            paintFocusIcon(p, FocusIcon::settings, start.adjusted(3.5, 3.5, -3.5, -3.5),
                           _paper ? Theme::paperOrDark(true).ink : QColor(Qt::white));
        }
        // The opacity is set after the settings badge is painted, so the check fades alone.
        if (_check > 0.01) {
            p.setOpacity(_check);
            paintCheck(p, end, _accent);
        }
    }

private:
    bool _isDefault;
    bool _paper = false;
    QColor _accent;
    qreal _check = 0;
};

}  // namespace

// ---- Card ---------------------------------------------------------------------------

MinimalViewCard::MinimalViewCard(const QString &label, bool isDefault, FocusMinimalView preview,
                                 const MinimalViewPickerLook &look, QWidget *parent)
    : QAbstractButton(parent),
      _label(label),
      _isDefault(isDefault),
      _look(look),
      _preview(new FocusMinimalViewPreview(preview, look.papercraft, this)),
      _badges(new CardBadges(isDefault, this)),
      _select(new AnimationController(200, this)) {
    // Auto-exclusive buttons with the same parent form one group, so the picker needs no button
    // group of its own. As nextCheckState does nothing here, a click leaves the checked state
    // alone until setSelected changes it.
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    _preview->setCornerRadius(kPreviewRadius);
    // The cast holds because the constructor makes `_badges` as a CardBadges, a class local to
    // this source; the header knows it just as a QWidget.
    connect(_select, &AnimationController::valueChanged, this, [this](qreal v) {
        static_cast<CardBadges *>(_badges)->setLook(_look.papercraft, _look.accent, v);
        update();
    });
    // Connected before the picker's own handler and so run before it: `_selected` still tells the
    // state from before the click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Taken already: nothing to change, nothing to feel.
        if (_selected) return;
        Haptics::selectionClick();
    });
    static_cast<CardBadges *>(_badges)->setLook(look.papercraft, look.accent, 0);
}

// A repeated call returns early only when the fade is at rest. During a fade it goes on, so that a
// call without animation can still end the fade at once.
void MinimalViewCard::setSelected(bool selected, bool animate) {
    if (selected == _selected && !_select->isAnimating()) return;
    _selected = selected;
    if (selected) {
        setChecked(true);
    } else if (isChecked()) {
        // An exclusive group keeps its checked button; the picker checks the
        // new one first, so only a picker with none chosen comes here.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
    }
    if (animate && !MotionPrefs::reduceMotion())
        _select->animateTo(selected ? 1 : 0, 200, Curves::easeInOut());
    else
        _select->setValue(selected ? 1 : 0);
    // Hands the badges the present value directly, so they are right even if no valueChanged
    // follows.
    static_cast<CardBadges *>(_badges)->setLook(_look.papercraft, _look.accent, _select->value());
    update();
}

QFont MinimalViewCard::_labelFont(bool bold) const {
    return quillory::font(kLabelPx, bold ? QFont::Bold : QFont::Medium, _look.fontFamily);
}

// Measures in bold, the weight of a selected card, so the room kept for the name doesn't depend on
// which card is selected.
int MinimalViewCard::labelLines(int width) const {
    const qreal inner = width - 2 * kPad;
    return std::max<int>(1, int(wrapLines(_label, _labelFont(true), inner, 2).size()));
}

// Has to add up the same parts as _previewRect and _labelRect, or the name gets clipped. At width
// 150 the picture is 138 by 95.17; with one line of spacing 15 the sum is 6 + 95.17 + 6 + 15 + 8 =
// 130.17, rounded up to 131.
int MinimalViewCard::heightAt(int width, int lines) const {
    const qreal inner = width - 2 * kPad;
    const QFontMetricsF m(_labelFont(true));
    return int(std::ceil(kPad + inner / kAspect + kLabelGap + lines * m.lineSpacing() + kBottom));
}

QRectF MinimalViewCard::_previewRect() const {
    const qreal inner = width() - 2 * kPad;
    return {kPad, kPad, inner, inner / kAspect};
}

// Cards share the height of the longest name, and text is drawn from the top of this area, so a
// one-line name lines up with the first line of a two-line one.
QRectF MinimalViewCard::_labelRect() const {
    const QRectF preview = _previewRect();
    const qreal top = preview.bottom() + kLabelGap;
    return {kPad, top, width() - 2 * kPad, height() - top - kBottom + 2};
}

void MinimalViewCard::resizeEvent(QResizeEvent *) {
    // The fractional picture is widened to whole pixels. The badges take the same rectangle, so
    // their inset counts from the picture's corner, and they lie above it because they were
    // created later.
    const QRect r = _previewRect().toAlignedRect();
    _preview->setGeometry(r);
    _badges->setGeometry(r);
}

// QAbstractButton asks this for mouse presses, so the selected card can't be pressed with the
// mouse. The keyboard doesn't pass through here, which is why the clicked handlers test the
// selection again.
bool MinimalViewCard::hitButton(const QPoint &pos) const {
    return !_selected && rect().contains(pos);
}

void MinimalViewCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = _select->value();
    const QColor idleFill = Theme::alpha(_look.textColor, _look.papercraft ? 0.04 : 0.05);
    const QColor idleBorder = Theme::alpha(_look.textColor, _look.papercraft ? 0.14 : 0.12);
    const QColor onFill = Theme::alpha(_look.accent, _look.papercraft ? 0.12 : 0.16);
    // The border is at most 1.5 wide; an inset of half of that keeps the whole stroke inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(mix(idleFill, onFill, t));
    p.setPen(QPen(mix(idleBorder, _look.accent, t), 1 + 0.5 * t));
    p.drawRoundedRect(box, kRadius, kRadius);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::paperOrDark(_look.papercraft).focusRing, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }

    // Weight and text colour switch at once while the fill and border still fade. The text is
    // wrapped again in the font really drawn, which may need fewer lines than were reserved.
    const QFont f = _labelFont(_selected);
    const QRectF area = _labelRect();
    const QStringList lines = wrapLines(_label, f, area.width(), 2);
    const QFontMetricsF m(f);
    p.setFont(f);
    p.setPen(_selected ? _look.textColor : _look.dimColor);
    qreal y = area.top();
    for (const QString &line : lines) {
        p.drawText(QRectF(area.left(), y, area.width(), m.lineSpacing()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += m.lineSpacing();
    }
}

// ---- Picker -------------------------------------------------------------------------

FocusMinimalViewPicker::FocusMinimalViewPicker(std::optional<FocusMinimalView> value, OnChanged onChanged,
                                               const MinimalViewPickerLook &look, bool showDefault,
                                               FocusMinimalView defaultView, QWidget *parent)
    : QWidget(parent),
      _value(value),
      _onChanged(std::move(onChanged)),
      _look(look),
      _showDefault(showDefault),
      _defaultView(defaultView) {
    setObjectName(QStringLiteral("focusMinimalViewPicker"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Fewer cards fit a row in a narrow picker, so its height depends on the width a layout gives
    // it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const FocusTexts &l = focusTexts();
    // The empty entry stands for the default and comes first. `_entries` and `_cards` run in step,
    // index for index, and _sync and setDefaultView rely on that.
    if (showDefault) _entries << std::nullopt;
    _entries << FocusMinimalView::hourglass << FocusMinimalView::timer;
    for (const auto &entry : _entries) {
        const QString label = !entry                                  ? l.focusSimpleViewDefault()
                              : *entry == FocusMinimalView::hourglass ? l.settingsMinimalHourglass()
                                                                      : l.settingsMinimalTimer();
        auto *card = new MinimalViewCard(label, !entry, entry.value_or(_defaultView), look, this);
        card->setObjectName(entry ? QStringLiteral("minimal-view-") + focusMinimalViewName(*entry)
                                  : QStringLiteral("default"));
        // The value and the cards are settled before the callback runs, so a callback that reads
        // value() sees the new pick, and one that calls setValue with it changes nothing.
        connect(card, &QAbstractButton::clicked, this, [this, card, entry] {
            if (card->selected()) return;
            _value = entry;
            _sync(true);
            if (_onChanged) _onChanged(entry);
        });
        _cards << card;
    }
    // The first selection appears without a fade. An empty value with no default card selects
    // nothing.
    _sync(false);
}

// Doesn't call `_onChanged`, which is left to clicks, so a value that comes from outside isn't
// reported back as a pick.
void FocusMinimalViewPicker::setValue(std::optional<FocusMinimalView> value) {
    if (value == _value) return;
    _value = value;
    _sync(true);
}

// Changes the picture on the default card alone; the value and the selection stay as they are.
void FocusMinimalViewPicker::setDefaultView(FocusMinimalView view) {
    _defaultView = view;
    for (int i = 0; i < _entries.size(); ++i)
        if (!_entries[i]) _cards[i]->preview()->setView(view);
}

void FocusMinimalViewPicker::_sync(bool animate) {
    // The new card first: an exclusive group never lets go of its last one.
    for (int i = 0; i < _entries.size(); ++i)
        if (_entries[i] == _value) _cards[i]->setSelected(true, animate);
    // By now the group has unchecked the old card, so setSelected has no need to lift its
    // exclusivity.
    for (int i = 0; i < _entries.size(); ++i)
        if (_entries[i] != _value) _cards[i]->setSelected(false, animate);
}

// Width 320 with three entries gives (320 - 16) / 3 = 101. Width 200 gives 61, raised to 72, and
// three such cards no longer fit one row, so _layout wraps the third.
int FocusMinimalViewPicker::cardWidth(int width, int entries) {
    const int columns = std::clamp(entries, 1, 3);
    const int w = int(std::floor(double(width - (columns - 1) * kGap) / columns));
    return std::clamp(w, kMinCard, kMaxCard);
}

int FocusMinimalViewPicker::_layout(int width, bool apply) const {
    if (_cards.isEmpty()) return 0;
    const int w = cardWidth(width, int(_cards.size()));
    int lines = 1;
    for (const MinimalViewCard *card : _cards) lines = std::max(lines, card->labelLines(w));
    const int h = _cards.first()->heightAt(w, lines);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0;
    for (MinimalViewCard *card : _cards) {
        // Without the test for x > 0, a card wider than the picker would leave an empty row above
        // itself.
        if (x > 0 && x + w > width) {
            x = 0;
            y += h + kGap;
        }
        // x counts from the start side in both directions and is mirrored just here: in a width of
        // 320 the first card of 101 lands at 219.
        if (apply) card->setGeometry(rtl ? width - x - w : x, y, w, h);
        x += w + kGap;
    }
    return y + h;
}

int FocusMinimalViewPicker::heightForWidth(int width) const {
    // Layouts ask at their own width, which a fixed-width picker never gets.
    return _layout(std::clamp(width, minimumWidth(), maximumWidth()), false);
}

// Asks for one row of cards at full size: three entries give 3 * 150 + 2 * 8 = 466.
QSize FocusMinimalViewPicker::sizeHint() const {
    const int n = int(_cards.size());
    const int w = n * kMaxCard + (n - 1) * kGap;
    return {w, heightForWidth(w)};
}

QSize FocusMinimalViewPicker::minimumSizeHint() const {
    return {kMinCard, heightForWidth(kMinCard)};
}

void FocusMinimalViewPicker::resizeEvent(QResizeEvent *) {
    _layout(width(), true);
}

void FocusMinimalViewPicker::changeEvent(QEvent *event) {
    // A change of direction brings no resize, so the cards have to be placed again here.
    if (event->type() == QEvent::LayoutDirectionChange) _layout(width(), true);
    QWidget::changeEvent(event);
}

// ---- Row ----------------------------------------------------------------------------

namespace {

class HourglassGlyph : public QWidget {
public:
    HourglassGlyph(const QColor &color, int size, QWidget *parent) : QWidget(parent), _color(color) {
        setFixedSize(size, size);
        setAccessibleName(QString());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintHourglassIcon(p, QRectF(rect()), _color);
    }

private:
    QColor _color;
};

}  // namespace

// The store is kept by reference and used by later callbacks, so it has to outlive the row.
FocusMinimalViewRow::FocusMinimalViewRow(FocusMinimalViewStore &store, const MinimalViewRowLook &look, QWidget *parent)
    : QWidget(parent), _store(store), _padding(look.padding) {
    setObjectName(QStringLiteral("focusMinimalViewRow"));
    const FocusTexts &l = focusTexts();
    const ThemeRoles &roles = Theme::paperOrDark(look.papercraft);
    const QColor icon = look.iconColor.value_or(look.papercraft ? roles.ink : Theme::alpha(Qt::white, 0.7));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(int(std::lround(look.gap)));
    row->addWidget(new HourglassGlyph(icon, look.iconSize, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *title = new QLabel(l.settingsMinimalView(), this);
    title->setObjectName(QStringLiteral("focusMinimalViewTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(look.titleSize, look.titleWeight, look.fontFamily));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, look.textColor);
    title->setPalette(tp);
    auto *hint = new QLabel(l.settingsMinimalViewHint(), this);
    hint->setObjectName(QStringLiteral("focusMinimalViewHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(quillory::font(look.hintSize, QFont::Normal, look.fontFamily));
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, look.dimColor);
    hint->setPalette(hp);
    const MinimalViewPickerLook pickerLook{look.papercraft, look.accent.value_or(roles.toggle), look.textColor,
                                           look.dimColor, look.fontFamily};
    // Without a default card the entries are the two views, so `v` holds a value when a card is
    // clicked. The card is already selected when the write starts.
    _picker = new FocusMinimalViewPicker(
        store.view(),
        [this](std::optional<FocusMinimalView> v) {
            if (v) detach(_store.set(*v), this, "Focus: default minimal view");
        },
        pickerLook, false, store.view(), this);
    column->addWidget(title);
    column->addWidget(hint);
    column->addSpacing(6);
    column->addWidget(_picker);
    row->addLayout(column, 1);
    connect(&store, &FocusMinimalViewStore::viewChanged, this, [this](FocusMinimalView v) { _picker->setValue(v); });
    _pad();
}

void FocusMinimalViewRow::_pad() {
    // Layouts mirror their items but not their margins.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // `_padding` itself is never swapped, so repeated direction changes can't mix it up. A start
    // of 20 and an end of 8 become left 8 and right 20 in a right-to-left layout.
    layout()->setContentsMargins(rtl ? _padding.right() : _padding.left(), _padding.top(),
                                 rtl ? _padding.left() : _padding.right(), _padding.bottom());
}

void FocusMinimalViewRow::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) _pad();
    QWidget::changeEvent(event);
}

void FocusMinimalViewRow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_shownOnce) return;
    // Set before the load starts, so hiding and showing the row meanwhile doesn't start another.
    _shownOnce = true;
    detach(_store.load(), this, "Focus: minimal view setting");
}

}  // namespace quillory

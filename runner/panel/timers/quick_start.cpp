/*
 * Starts timers from the panel with one click, through a row of three chips or one large card.
 * Neither widget keeps timer state of its own: a click goes to quickStart on the model's timer
 * tab, and refresh reads quickBusy back to disable the controls. Two of the chips start at once,
 * while the third first asks for a number of minutes in a pop-up menu. Chip widths are computed
 * apart from the widgets in quickChipWidths and applied after a resize, whereas the card paints
 * itself by hand and mirrors its rectangles for right-to-left layouts.
 */
#include "panel/timers/quick_start.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "config/app_fonts.h"
#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_marks.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/panel_model.h"
#include "panel/panel_support.h"

namespace quillory::runner {

using BrandFont::Weight;

// With natural widths 80, 90 and 100 the sum is 270. An available 312 leaves a room of 300, so the
// spare 30 gives 10 to each chip: 90, 100, 110. An available 147 leaves 135, half the sum, so the
// chips get 40, 45, 50. The results are fractional; the caller rounds them.
std::optional<std::array<qreal, 3>> quickChipWidths(std::optional<qreal> available,
                                                    const std::array<std::optional<qreal>, 3> &natural) {
    if (!available || *available <= 0) return std::nullopt;
    qreal sum = 0;
    for (const auto &w : natural) {
        if (!w) return std::nullopt;
        sum += *w;
    }
    // These 12 points are the two gaps of the row's setSpacing(6), so a change to that spacing has
    // to be made here too.
    const qreal room = *available - 12;
    // Narrower than the gaps: shrinking would give negative widths.
    if (room <= 0 || sum <= 0) return std::nullopt;
    std::array<qreal, 3> out{};
    // Room is positive by now, so the shrinking branch, taken when the sum is larger than the
    // room, cannot divide by zero.
    for (size_t i = 0; i < 3; ++i) out[i] = room >= sum ? *natural[i] + (room - sum) / 3 : *natural[i] * room / sum;
    return out;
}

QuickStartSection::QuickStartSection(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("quick-start"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *heading = new BrandLabel(11, Weight::semibold, Brand::dim(), this);
    heading->setObjectName(QStringLiteral("quick-start-heading"));
    heading->setFullText(model.label(QStringLiteral("quickStart")));
    column->addWidget(heading);
    _row = new QWidget(this);
    auto *row = new QHBoxLayout(_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Tints and label keys are parallel: the index picks both, becomes the number in the object
    // name and is the chip's place in _chips, which the icon and click code below relies on.
    const QColor tints[] = {Brand::focus()[0], Brand::blue(), Brand::shortBreak()[0]};
    const char *keys[] = {"pomodoro", "stopwatch", "countdown"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new BrandButton(BrandButton::Style::chip, tints[i], _row);
        chip->setObjectName(QStringLiteral("quick-chip-%1").arg(i));
        chip->setChip(BrandChipLook::tinted(tints[i]), 32, 10, 11.5);
        chip->setMinTextScale(0.6);
        chip->setText(model.label(QString::fromLatin1(keys[i])));
        // The layout may not stretch or squeeze a chip; fitChips alone decides its width, and the
        // stretch added after the chips takes what is left.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        _chips[size_t(i)] = chip;
        row->addWidget(chip);
    }
    const QColor focus = Brand::focus()[0];
    // The colour is captured by value because the painter callback runs long after this
    // constructor has returned.
    _chips[0]->setIcon([focus](QPainter &p, const QRectF &box) { PomodoroClockMark::paint(p, box, focus); }, 15);
    _chips[1]->setSymbol(QStringLiteral("stopwatch"), 11);
    // The hourglass is drawn as text in a rectangle 2 points wider on every side than the icon
    // box, which leaves the glyph more room. The save and restore pair keeps the emoji font from
    // leaking into whatever is painted next with the same painter.
    _chips[2]->setIcon(
        [](QPainter &p, const QRectF &box) {
            p.save();
            p.setFont(emojiFont(11));
            p.drawText(box.adjusted(-2, -2, 2, 2), Qt::AlignCenter, QStringLiteral("\u23F3"));
            p.restore();
        },
        13);
    _chips[2]->setTrailingSymbol(QStringLiteral("chevron.down"), 8, Brand::dim());
    row->addStretch(1);
    column->addWidget(_row);
    connect(_chips[0], &QAbstractButton::clicked, this,
            [this] { _model.timerTab().quickStart(QStringLiteral("pomodoro")); });
    connect(_chips[1], &QAbstractButton::clicked, this,
            [this] { _model.timerTab().quickStart(QStringLiteral("stopwatch")); });
    connect(_chips[2], &QAbstractButton::clicked, this, &QuickStartSection::showCountdownMenu);
    refresh();
}

// Disabling the row disables the chips inside it, since Qt passes the state on to children. While
// a quick start is under way no chip can be clicked.
void QuickStartSection::refresh() {
    _row->setEnabled(!_model.timerTab().quickBusy());
}

void QuickStartSection::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitChips();
}

// Runs on resize only, which is enough because the chip texts are set once, in the constructor.
// The section's own width can stand for the row's because the column has no margins.
void QuickStartSection::fitChips() {
    std::array<std::optional<qreal>, 3> natural;
    for (size_t i = 0; i < 3; ++i) natural[i] = _chips[i]->sizeHint().width();
    const auto widths = quickChipWidths(qreal(width()), natural);
    for (size_t i = 0; i < 3; ++i) {
        // Rounding down keeps the three widths from adding up to more than the room. With a room
        // of 301 and natural widths of 80, 90 and 100, each chip gains 10.33 and ends at 90, 100
        // and 110; the odd point goes to the stretch.
        const int w = widths ? int(std::floor((*widths)[i])) : _chips[i]->sizeHint().width();
        // Setting a fixed width invalidates the layout, so it is skipped when nothing changes. The
        // minimum is compared as well because a chip can already have the right width without
        // being fixed to it.
        if (_chips[i]->width() != w || _chips[i]->minimumWidth() != w) _chips[i]->setFixedWidth(w);
    }
}

std::unique_ptr<QMenu> QuickStartSection::makeCountdownMenu() {
    auto menu = std::make_unique<BrandMenu>(this);
    menu->setObjectName(QStringLiteral("countdown-menu"));
    menu->setLayoutDirection(_model.rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    QPointer<PanelModel> model = &_model;
    // Each length is both written into the item's text and stored as its data, so an item can be
    // identified without parsing a translated label. The handler holds the model through a
    // QPointer and does nothing once the model is gone.
    for (const int minutes : {5, 10, 15, 30, 45, 60}) {
        QAction *item = menu->addAction(panel::filled(_model.label(QStringLiteral("minutes")),
                                                      QStringLiteral("minutes"), QString::number(minutes)));
        item->setData(minutes);
        connect(item, &QAction::triggered, menu.get(), [model, minutes] {
            if (model) model->timerTab().quickStart(QStringLiteral("countdown"), minutes);
        });
    }
    return menu;
}

void QuickStartSection::showCountdownMenu() {
    std::unique_ptr<QMenu> menu = makeCountdownMenu();
    if (!showMenus) return;
    // Raised only after the showMenus check, so the early return leaves no tracking flag behind.
    // exec then blocks in its own event loop until the menu closes, which keeps the flag up for as
    // long as the menu is open.
    _model.setMenuTracking(true);
    QPointer<QuickStartSection> self = this;
    menu->exec(QCursor::pos());
    if (self) _model.setMenuTracking(false);
}

// ---------------------------------------------------------------- start card

StartPomodoroCard::StartPomodoroCard(PanelModel &model, QWidget *parent) : QAbstractButton(parent), _model(model) {
    setObjectName(QStringLiteral("start-pomodoro"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this,
            [this] { _model.timerTab().quickStart(QStringLiteral("pomodoro")); });
    refresh();
}

// The button has no text of its own, so the accessible name is what a screen reader gets. The
// visible words are looked up in paintEvent, hence the update call: without it a changed label
// would not be redrawn.
void StartPomodoroCard::refresh() {
    setAccessibleName(_model.label(QStringLiteral("startPomodoro")));
    setEnabled(!_model.timerTab().quickBusy());
    update();
}

QSize StartPomodoroCard::sizeHint() const {
    // The height is the 36 point badge with 12 points above and below, the same numbers paintEvent
    // uses.
    return {300, 12 + 36 + 12};
}

void StartPomodoroCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(brandPressOpacity(isEnabled(), isDown()));
    const QRectF box(rect());
    const Brand::Pair focus = Brand::focus();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, Brand::alpha(focus[0], 0.22));
    fill.setColorAt(1, Brand::alpha(focus[1], 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 14, 14);
    // A 1 point pen is centred on its path, so the outline is inset by half a point to stay inside
    // the widget, and its radius shrinks by the same half to follow the fill's corner.
    p.setPen(QPen(Brand::alpha(focus[0], 0.35), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Rectangles below are written for left-to-right and flipped here. In a card 300 wide the
    // badge spans 252 to 288; mirrored, it starts at 300 - 288 = 12.
    const auto mirrored = [&](const QRectF &r) {
        return rtl ? QRectF(box.width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const qreal midY = box.center().y();
    PomodoroClockMark::paint(p, mirrored(QRectF(12, midY - 15, 30, 30)), focus[0]);
    const QRectF badge = mirrored(QRectF(box.width() - 12 - 36, midY - 18, 36, 36));
    QLinearGradient disc(badge.topLeft(), badge.bottomLeft());
    disc.setColorAt(0, focus[0]);
    disc.setColorAt(1, focus[1]);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(badge);
    paintPanelSymbol(p, QRectF(badge.center() - QPointF(7.5, 7.5), QSizeF(15, 15)), QStringLiteral("play.fill"),
                     Qt::white);
    // The text takes what lies between mark and badge, with 12 points beside each: in a card 300
    // wide that is 54 to 240, a width of 186.
    const QRectF texts =
        mirrored(QRectF(12 + 30 + 12, 12, box.width() - 12 - 30 - 12 - 12 - 36 - 12, box.height() - 24));
    const QFont title = brandFont(this, 14, Weight::bold);
    const QFont sub = brandFont(this, 11.5, Weight::regular);
    const qreal th = QFontMetricsF(title).height();
    const qreal sh = QFontMetricsF(sub).height();
    // Title, a gap of 2 and the second line are centred as one block. With line heights of 18 and
    // 14 in a card 60 high, the block is 34 tall and starts at 30 - 17 = 13.
    const qreal top = texts.center().y() - (th + 2 + sh) / 2;
    const int side = int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter) | Qt::TextSingleLine;
    p.setFont(title);
    p.setPen(Brand::text());
    const QString heading = _model.label(QStringLiteral("startPomodoro"));
    p.drawText(QRectF(texts.left(), top, texts.width(), th), side,
               QFontMetricsF(title).elidedText(heading, Qt::ElideRight, texts.width()));
    p.setFont(sub);
    p.setPen(Brand::dim());
    p.drawText(QRectF(texts.left(), top + th + 2, texts.width(), sh), side,
               panel::filled(_model.label(QStringLiteral("minutes")), QStringLiteral("minutes"), QStringLiteral("25")));
}

}  // namespace quillory::runner

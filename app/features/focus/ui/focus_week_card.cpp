/*
 * Draws this week's focus total as a button and keeps its figures current. _load works out the
 * week, asks the provider for its stats and stores them, and _refreshTexts turns them into the
 * accessible name, the button text and a repaint. Loads start after construction, when the
 * provider's history or removal revision moves, and a short while after a session is filed. The
 * card can be destroyed while a load is suspended, so the coroutines and the delayed callback hold
 * a QPointer and check it before they touch the card again.
 */
#include "features/focus/ui/focus_week_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <limits>
#include <memory>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/common/reports_nav.h"
#include "features/common/sync_clock.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet.h"
#include "l10n/texts/focus_texts.h"
#include "providers/locale.provider.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace week_card {

constexpr int kBadge = 40;
constexpr int kPadX = 14;
constexpr int kChevron = 16;

}  // namespace week_card

QCoro::Task<int> focusWeekStart(FocusModule &context) {
    const QString language = context.core().localeProvider().languageCode();
    const auto &source = context.focusScreenHooks().weekStart;
    if (source) co_return co_await source(context);
    co_return days::defaultWeekStart(language, days::localeFirstDay(language));
}

qint64 focusViewNow(FocusProvider &focus) {
    const qint64 v = focus.clock().value();
    return v != 0 ? v : focus.nowMs();
}

// The module and its provider are kept as references, and the destructor still uses the module, so
// it has to outlive the card. The revisions are read here so that _onProvider reacts only to later
// changes.
FocusWeekCard::FocusWeekCard(FocusModule &context, FocusPalette palette, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent),
      _context(context),
      _focus(context.focusProvider()),
      _palette(std::move(palette)),
      _onTap(std::move(onTap)),
      _historyRevision(_focus.historyRevision()),
      _removalRevision(_focus.removalRevision()) {
    setObjectName(QStringLiteral("focus-week-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMaximumWidth(720);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        Haptics::selectionClick();
        if (_onTap)
            _onTap();
        else
            ReportsNav::open(this);
    });
    connect(&_focus, &FocusProvider::changed, this, [this] { _onProvider(); });
    connect(&_focus, &FocusProvider::sessionFiled, this, [this] { _onSession(); });
    connect(&_context.core().localeProvider(), &LocaleProvider::changed, this, [this] { _refreshTexts(); });
    _refreshTexts();
    // The card is the timer's context object, so the call is dropped if the card is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { _firstFrame(); });
}

FocusWeekCard::~FocusWeekCard() {
    _context.core().clock().cancel(_reload);
}

// Colours and fonts are read from the palette at paint time and the size hints are fixed, so a
// repaint is enough.
void FocusWeekCard::setPalette(const FocusPalette &palette) {
    _palette = palette;
    update();
}

void FocusWeekCard::_firstFrame() {
    // The card is passed as a parameter because the coroutine frame keeps its own copy of it. A
    // capture would live in the lambda object, which is gone once _firstFrame returns while the
    // coroutine may still be suspended. The first load's figures are shown while the refreshing
    // one runs.
    auto run = [](QPointer<FocusWeekCard> card) -> QCoro::Task<void> {
        co_await card->_load(false);
        if (card) co_await card->_load(true);
    };
    detach(run(QPointer<FocusWeekCard>(this)), this, "Focus: week card load");
}

void FocusWeekCard::_onProvider() {
    // The provider's signal also comes when neither revision has moved, and then the stored
    // figures are kept.
    if (_focus.historyRevision() == _historyRevision && _focus.removalRevision() == _removalRevision) return;
    _historyRevision = _focus.historyRevision();
    _removalRevision = _focus.removalRevision();
    detach(_load(true), this, "Focus: week card reload");
}

void FocusWeekCard::_onSession() {
    // A burst of finished sessions makes one load.
    _context.core().clock().cancel(_reload);
    QPointer<FocusWeekCard> self(this);
    // Each session restarts the wait: sessions at 0, 400 and 800 ms lead to a single load at 1800
    // ms.
    _reload = _context.core().clock().callLater(kReloadMs, [self] {
        if (!self) return;
        // The timer has fired, so its id is cleared and a later cancel does not name it.
        self->_reload = 0;
        detach(self->_load(false), self, "Focus: week card reload");
    });
}

QCoro::Task<void> FocusWeekCard::_load(bool refresh) {
    QPointer<FocusWeekCard> self(this);
    QPointer<FocusProvider> focus(&_focus);
    const int weekStart = co_await focusWeekStart(_context);
    // Both the card and the provider may have gone during the wait. The provider needs a pointer
    // of its own, because the _focus reference cannot show that.
    if (!self || !focus) co_return;
    const QString today = localDateOfMs(focusViewNow(*focus));
    const QString from = days::startOfWeek(today, weekStart);
    FocusStatsQuery query;
    query.refresh = refresh;
    // The range runs from the first day to the sixth after it, seven days in all. With a Monday
    // start, a Wednesday gives the Monday two days before and the Sunday that follows.
    const FocusStats stats = co_await focus->loadStats(from, days::addDays(from, 6), query);
    if (!self) co_return;
    // Nothing is stored before the last wait is over, so until then the card shows the previous
    // week total together with its own _from.
    _seconds = stats.focusSeconds;
    _pomodoros = stats.completedPomodoros;
    _from = from;
    _loaded = true;
    ++_loadsFinished;
    _refreshTexts();
}

// Empty until the first load is done, so that an unknown total is not shown as no focus time.
// Without any seconds the pomodoro count is not mentioned.
QString FocusWeekCard::summary() const {
    if (!_loaded) return {};
    const FocusTexts &l = focusTexts();
    if (_seconds <= 0) return l.focusWeekNone();
    const QString language = _context.core().localeProvider().languageCode();
    QString text = days::localDigits(formatFocusDuration(l, _seconds), language);
    if (_pomodoros > 0) {
        // The count picks the plural form; it is then written in the locale's own number format.
        const int count = int(std::min<qint64>(_pomodoros, std::numeric_limits<int>::max()));
        // The number is searched for in the finished phrase, so 1234 may become 1,234. A count
        // above the int range is capped for the plural form, but the capped digits are then
        // replaced by the real count.
        text += QStringLiteral(" · ") +
                l.focusWeekPomodoros(count).replace(QString::number(count), focusLocalNumber(_pomodoros, language));
    }
    return text;
}

void FocusWeekCard::_refreshTexts() {
    const FocusTexts &l = focusTexts();
    const QString summaryText = summary();
    QStringList parts{l.plannerThisWeek()};
    // Left out before the first load, which would otherwise put an empty part into the spoken
    // name.
    if (!summaryText.isEmpty()) parts << summaryText;
    parts << l.reportsTitle();
    setAccessibleName(parts.join(QStringLiteral(". ")));
    setText(summaryText);
    updateGeometry();
    update();
}

QSize FocusWeekCard::sizeHint() const {
    return {560, 68};
}

QSize FocusWeekCard::minimumSizeHint() const {
    return {200, 68};
}

void FocusWeekCard::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FocusWeekCard::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FocusWeekCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool rtl = isRightToLeft();
    const qreal w = width(), h = height();
    // Rectangles are laid out left to right and mirrored for right-to-left.
    const auto place = [&](const QRectF &r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };

    p.setPen(QPen(_palette.tileBorder(), 1));
    p.setBrush(_hovered ? focusAlpha(_palette.brand(), 0.08) : _palette.tile());
    // The half-pixel inset centres the one-pixel border on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    const QRectF badge =
        place(QRectF(week_card::kPadX, (h - week_card::kBadge) / 2, week_card::kBadge, week_card::kBadge));
    p.setPen(Qt::NoPen);
    p.setBrush(focusAlpha(_palette.brand(), 0.16));
    p.drawEllipse(badge);
    paintFocusIcon(p, FocusIcon::insights, badge.adjusted(9, 9, -9, -9), _palette.brand());

    // The end: the reports title, at most a third of the window, and the chevron.
    const FocusTexts &l = focusTexts();
    const QFont endFont = quillory::font(13, QFont::Medium, _palette.font);
    const QFontMetricsF endMetrics(endFont);
    const qreal screenThird = (window() ? window()->width() : w) / 3.0;
    const QString reports = endMetrics.elidedText(l.reportsTitle(), Qt::ElideRight, screenThird);
    // The extra unit leaves room for rounding in the measured width, and the cap still holds for a
    // long title.
    const qreal reportsW = std::min(endMetrics.horizontalAdvance(reports) + 1, screenThird);
    const qreal chevronX = w - week_card::kPadX - week_card::kChevron;
    const QRectF chevron =
        place(QRectF(chevronX, (h - week_card::kChevron) / 2, week_card::kChevron, week_card::kChevron));
    const QRectF reportsBox = place(QRectF(chevronX - 4 - reportsW, 0, reportsW, h));
    p.setFont(endFont);
    p.setPen(_palette.brand());
    // The box is already mirrored and the side already chosen. AlignAbsolute stops Qt from
    // swapping left and right a second time in a right-to-left layout.
    p.drawText(reportsBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, reports);
    p.setPen(QPen(_palette.dim(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = chevron.center();
    // The sign turns the chevron's tip: to the right normally, to the left in right-to-left.
    const qreal dx = rtl ? 3 : -3;
    p.drawPolyline(QList<QPointF>{{c.x() + dx, c.y() - 6}, {c.x() - dx, c.y()}, {c.x() + dx, c.y() + 6}});

    // The caption above the summary, between the badge and the end.
    const qreal textX = week_card::kPadX + week_card::kBadge + 12;
    // At a card width of 560 with a title 60 wide this is 530 - 4 - 60 - 12 - 66 = 388. A very
    // narrow card gives 0, not a negative width.
    const qreal textW = std::max<qreal>(0, chevronX - 4 - reportsW - 12 - textX);
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const QFont captionFont = quillory::font(12, QFont::Medium, _palette.font);
    const QFont summaryFont = quillory::font(15, QFont::DemiBold, _palette.font);
    const qreal captionH = QFontMetricsF(captionFont).height();
    const qreal summaryH = QFontMetricsF(summaryFont).height();
    const qreal top = (h - captionH - 2 - summaryH) / 2;
    p.setFont(captionFont);
    p.setPen(_palette.dim());
    p.drawText(place(QRectF(textX, top, textW, captionH)), start | Qt::AlignVCenter,
               QFontMetricsF(captionFont).elidedText(l.plannerThisWeek(), Qt::ElideRight, textW));
    p.setFont(summaryFont);
    p.setPen(_palette.text());
    p.drawText(place(QRectF(textX, top + captionH + 2, textW, summaryH)), start | Qt::AlignVCenter,
               QFontMetricsF(summaryFont).elidedText(summary(), Qt::ElideRight, textW));
}

QWidget *focusWeekCardRow(FocusModule &context, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("focusWeekCardRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addStretch(0);
    // Only the card has a stretch factor, so it takes the width first. Once it reaches its
    // maximum, the two spacers share the rest: a row of 1000 leaves 968 inside the margins, 720
    // for the card and 124 on each side.
    layout->addWidget(new FocusWeekCard(context, FocusPalette::of(context)), 1);
    layout->addStretch(0);
    return row;
}

}  // namespace quillory

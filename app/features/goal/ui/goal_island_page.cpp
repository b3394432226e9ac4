/*
 * Lays out the full island page: a top bar above a scrolling column with the scene, the parts
 * count and cards for mood, today, goals, streak and history. The constructor creates every widget
 * once, and _build() fills them again whenever the goal service, the focus clock or the focus
 * provider reports a change. The first show starts two background refreshes of the service.
 * openGoalIsland() collects the inputs, sets the back and edit actions, and pushes the page.
 */
#include "features/goal/ui/goal_island_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_editor_sheet.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/texts/goal_texts.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/pill_button.h"

namespace quillory {

namespace {

// Sets both text roles, so the colour holds for widgets that draw with either one.
void pageInk(QWidget *w, const QColor &color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

// Upper limits only: on a narrower page both the cards and the scene shrink with the column.
constexpr int kCardWidth = 720;
constexpr int kSceneWidth = 1100;

}  // namespace

// ---- GoalCard ---------------------------------------------------------------------

GoalCard::GoalCard(bool paper, const QString &title, const QString &fontFamily, QWidget *parent)
    : QWidget(parent), _paper(paper) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    // Without a title no label is made and _title is not set here, so code that changes the title
    // later must pass a non-empty one to the constructor.
    if (!title.isEmpty()) {
        _title = new QLabel(title, this);
        _title->setTextFormat(Qt::PlainText);
        _title->setFont(quillory::font(12.5, QFont::Bold, fontFamily));
        pageInk(_title, Theme::paperOrDark(paper).dim);
        column->addWidget(_title);
    }
    _content = new QVBoxLayout;
    _content->setSpacing(8);
    column->addLayout(_content);
    setMaximumWidth(kCardWidth);
}

void GoalCard::paintEvent(QPaintEvent *) {
    const ThemeRoles &roles = Theme::paperOrDark(_paper);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(roles.tileBorder, 1));
    p.setBrush(roles.tile);
    // Half a pixel of inset puts the 1 px border on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- GoalHistoryStrip --------------------------------------------------------------

GoalHistoryStrip::GoalHistoryStrip(bool paper, const QString &fontFamily, QWidget *parent)
    : QWidget(parent), _paper(paper), _font(fontFamily) {
    setObjectName(QStringLiteral("goal-history"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and a narrow strip would lose its
    // lower rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Aims at ten cells a row: 45 is nine gaps of 5. A width of 245 gives cells of 20. From 305 up the
// size stays at 26 and more cells fit; below 145 it stays at 10 and fewer fit.
double GoalHistoryStrip::cellSize(double width) {
    return std::clamp((width - 45) / 10, 10.0, 26.0);
}

void GoalHistoryStrip::setDays(QList<DailyGoalDay> days, const QString &today, const QString &languageCode) {
    _days = std::move(days);
    _today = today;
    _lang = languageCode;
    // summary() reads _days and _lang, so the name is set after both. A new number of days can
    // change the row count, so the layout is told as well as the painter.
    setAccessibleName(summary());
    updateGeometry();
    update();
}

QString GoalHistoryStrip::summary() const {
    // Counts the reached days in the list as it was given; the same sentence serves as the
    // accessible name and as the text under the cells.
    const int reached = int(std::count_if(_days.begin(), _days.end(), [](const DailyGoalDay &d) { return d.reached; }));
    return days::localDigits(GoalTexts::texts().goalHistorySummary(reached, int(_days.size())), _lang);
}

int GoalHistoryStrip::heightForWidth(int width) const {
    const double size = cellSize(width);
    // The last cell in a row needs no gap after it, so 5 is added to the width before dividing. At
    // width 400 with cells of 26 that is 405 / 31, so 13 per row, and 30 days take 3 rows. At
    // least one per row keeps the division below valid.
    const int perRow = std::max(1, int((width + 5) / (size + 5)));
    const int rows = (int(_days.size()) + perRow - 1) / perRow;
    return int(std::ceil(rows * (size + 5))) + 6 + QFontMetrics(quillory::font(12.5, QFont::Normal, _font)).height();
}

QSize GoalHistoryStrip::sizeHint() const {
    // 400 is only a starting width; the real height follows from the width the layout gives.
    return {400, heightForWidth(400)};
}

void GoalHistoryStrip::paintEvent(QPaintEvent *) {
    const ThemeRoles &roles = Theme::paperOrDark(_paper);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double size = cell();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0, y = 0;
    for (const DailyGoalDay &day : _days) {
        // Wraps when the next cell would cross the edge. The 0.01 absorbs rounding in the running
        // sum: at width 246 ten cells of 20.1 and their gaps end exactly at 246, and the tenth
        // must stay in the row. Wrapping must agree with heightForWidth(), or the text below loses
        // its room.
        if (x + size > width() + 0.01) {
            x = 0;
            y += size + 5;
        }
        // x runs from the reading side, and right-to-left flips only the box. At width 400 with
        // cells of 26, the second cell has x = 31 and is drawn at 343.
        const QRectF box(rtl ? width() - x - size : x, y, size, size);
        // Today is marked by an outline, apart from the fill, so it can be seen whether reached or
        // not.
        p.setPen(day.date == _today ? QPen(roles.goalOpen, 1.5) : Qt::NoPen);
        p.setBrush(day.reached ? roles.goalOpen : roles.track);
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), size * 0.3, size * 0.3);
        if (day.reached) {
            const double s = size * 0.7;
            paintGoalGlyph(p, GoalGlyph::star, QRectF(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s)),
                           roles.onGoalOpen);
        }
        x += size + 5;
    }
    p.setPen(roles.dim);
    p.setFont(quillory::font(12.5, QFont::Normal, _font));
    const QRectF text(0, y + size + 6, width(), height() - y - size - 6);
    // The side is already chosen from the layout direction, so AlignAbsolute stops Qt from
    // swapping it a second time.
    p.drawText(text, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop, summary());
}

// ---- GoalIslandPage ----------------------------------------------------------------

QLabel *GoalIslandPage::_label(const QString &name, double px, QFont::Weight weight, const QColor &color,
                               QWidget *parent) {
    // Takes the font family from _in, which the constructor's initialiser list fills before the
    // first label is made. Labels wrap by default, and the page title turns that off.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(quillory::font(px, weight, _in.fontFamily));
    pageInk(label, color);
    return label;
}

GoalIslandPage::GoalIslandPage(IslandSceneSeams seams, Inputs inputs, QWidget *parent)
    : QWidget(parent), _in(std::move(inputs)) {
    setObjectName(QStringLiteral("goal-island-page"));
    const ThemeRoles &roles = Theme::paperOrDark(_in.paper);
    const GoalTexts &l = GoalTexts::texts();
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The flat top bar.
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *back = new FocusRoundButton(40, 22, bar);
    back->setObjectName(QStringLiteral("goal-page-back"));
    back->setLook(FocusIcon::back, roles.goalInk, Qt::transparent);
    back->setLabel(l.commonBack());
    // The action is read at click time, because setActions() may run after construction, as
    // openGoalIsland() does. With no action set the click does nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (_in.back) _in.back();
    });
    barRow->addWidget(back);
    auto *title = _label(QStringLiteral("goal-page-title"), 18, QFont::Bold, roles.goalInk, bar);
    title->setText(l.goalIsland());
    title->setWordWrap(false);
    barRow->addWidget(title, 1);
    page->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("goal-page-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts wrap and cards narrow; there is no
    // sideways scrolling to fall back on.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 32);
    column->setSpacing(12);

    // The island, announced as one picture.
    _sceneImage = new QWidget(content);
    _sceneImage->setObjectName(QStringLiteral("goal-page-island"));
    _sceneImage->setMaximumWidth(kSceneWidth);
    auto *sceneBox = new QVBoxLayout(_sceneImage);
    sceneBox->setContentsMargins(0, 0, 0, 0);
    // Only the frame rate is fixed here; _build() and resizeEvent() choose the visible part of the
    // picture.
    IslandScene::Options options;
    options.fps = 60;
    _scene = new IslandScene(std::move(seams), options, _sceneImage);
    _scene->setObjectName(QStringLiteral("goal-page-scene"));
    sceneBox->addWidget(_scene);
    column->addWidget(_sceneImage, 0, Qt::AlignHCenter);

    _parts = _label(QStringLiteral("goal-page-parts"), 16, QFont::Bold, roles.goalInk, content);
    _parts->setAlignment(Qt::AlignCenter);
    column->addWidget(_parts);

    // Cards fill the width up to their maximum, centred.
    const auto addCard = [&](GoalCard *card) {
        auto *row = new QHBoxLayout;
        row->addStretch(0);
        row->addWidget(card, 1);
        row->addStretch(0);
        column->addLayout(row);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    };

    // Mood.
    auto *moodCard = new GoalCard(_in.paper, {}, _in.fontFamily, content);
    moodCard->setObjectName(QStringLiteral("goal-section-mood"));
    auto *moodRow = new QHBoxLayout;
    moodRow->setSpacing(12);
    _mascot = new GoalMascot(GoalMood::happy, 56, moodCard);
    _mascot->setObjectName(QStringLiteral("goal-mascot-page"));
    moodRow->addWidget(_mascot, 0, Qt::AlignVCenter);
    _mood = _label(QStringLiteral("goal-mood-line"), 15, QFont::Medium, roles.goalInk, moodCard);
    moodRow->addWidget(_mood, 1);
    moodCard->content()->addLayout(moodRow);
    addCard(moodCard);

    // Today.
    _todayCard = new GoalCard(_in.paper, l.todoToday(), _in.fontFamily, content);
    _todayCard->setObjectName(QStringLiteral("goal-section-today"));
    // Keeps the check mark and its text in one widget, so that _build() can show or hide them
    // together.
    _reachedRow = new QWidget(_todayCard);
    auto *reachedBox = new QHBoxLayout(_reachedRow);
    reachedBox->setContentsMargins(0, 0, 0, 0);
    reachedBox->setSpacing(8);
    reachedBox->addWidget(new GoalGlyphView(GoalGlyph::check, 20, roles.goalReached, _reachedRow));
    auto *reachedText =
        _label(QStringLiteral("goal-page-reached"), 14, QFont::DemiBold, roles.goalReached, _reachedRow);
    reachedText->setText(l.goalReachedShort());
    reachedBox->addWidget(reachedText, 1);
    _todayCard->content()->addWidget(_reachedRow);
    GoalProgressRows::Look rowsLook;
    rowsLook.paper = _in.paper;
    rowsLook.text = roles.goalInk;
    rowsLook.large = true;
    rowsLook.fontFamily = _in.fontFamily;
    _rows = new GoalProgressRows(rowsLook, _todayCard);
    _todayCard->content()->addWidget(_rows);
    addCard(_todayCard);

    // The goals.
    auto *goalCard = new GoalCard(_in.paper, l.homeWidgetDailyGoal(), _in.fontFamily, content);
    goalCard->setObjectName(QStringLiteral("goal-section-goals"));
    auto *goalRow = new QHBoxLayout;
    auto *goalTexts = new QVBoxLayout;
    _goalLines = _label(QStringLiteral("goal-page-goals"), 14, QFont::Medium, roles.goalInk, goalCard);
    goalTexts->addWidget(_goalLines);
    // The text never changes; _build() shows it only when the goals come from the derived source.
    _derived = _label(QStringLiteral("goal-page-derived"), 12.5, QFont::Normal, roles.dim, goalCard);
    _derived->setText(l.goalDerivedHint());
    goalTexts->addWidget(_derived);
    goalRow->addLayout(goalTexts, 1);
    auto *edit = new PillButton(goalCard);
    edit->setObjectName(QStringLiteral("goal-page-edit"));
    edit->setText(l.goalChange());
    edit->setFill(Theme::alpha(roles.goalOpen, 0.18));
    edit->setInk(roles.goalInk);
    edit->setFont(quillory::font(13.5, QFont::DemiBold, _in.fontFamily));
    edit->setMinimumHeight(36);
    edit->setRadius(18);
    connect(edit, &QPushButton::clicked, this, [this] {
        Haptics::selectionClick();
        if (_in.edit) _in.edit();
    });
    goalRow->addWidget(edit, 0, Qt::AlignVCenter);
    goalCard->content()->addLayout(goalRow);
    addCard(goalCard);

    // The streak.
    auto *streakCard = new GoalCard(_in.paper, {}, _in.fontFamily, content);
    streakCard->setObjectName(QStringLiteral("goal-section-streak"));
    auto *streakRow = new QHBoxLayout;
    streakRow->setSpacing(10);
    _streakIcon = new GoalGlyphView(GoalGlyph::flag, 24, roles.goalOpen, streakCard);
    streakRow->addWidget(_streakIcon, 0, Qt::AlignTop);
    auto *streakTexts = new QVBoxLayout;
    _streak = _label(QStringLiteral("goal-page-streak"), 14.5, QFont::DemiBold, roles.goalInk, streakCard);
    _best = _label(QStringLiteral("goal-page-best"), 12.5, QFont::Normal, roles.dim, streakCard);
    streakTexts->addWidget(_streak);
    streakTexts->addWidget(_best);
    streakRow->addLayout(streakTexts, 1);
    streakCard->content()->addLayout(streakRow);
    addCard(streakCard);

    // The last days.
    _historyCard = new GoalCard(_in.paper, QStringLiteral(" "), _in.fontFamily, content);
    _historyCard->setObjectName(QStringLiteral("goal-section-history"));
    _history = new GoalHistoryStrip(_in.paper, _in.fontFamily, _historyCard);
    _historyCard->content()->addWidget(_history);
    addCard(_historyCard);

    // Takes up spare height on a tall window, so the cards stay at the top instead of spreading
    // out.
    column->addStretch(1);
    // setWidget() turns background filling on for its widget, so switching it off before this call
    // is not enough and it must be repeated after.
    scroll->setWidget(content);
    // The page's sky shows through.
    content->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    page->addWidget(scroll, 1);

    if (_in.service) connect(_in.service, &DailyGoalService::changed, this, [this] { _build(); });
    if (_in.source) connect(_in.source, &FocusGoalSource::clockChanged, this, [this] { _build(); });
    // The goal lines can name a focus timer, so a renamed timer has to refresh the page too.
    if (_in.focus) connect(_in.focus, &FocusProvider::changed, this, [this] { _build(); });
    // Must follow the creation of all the widgets, since _build() uses them without null checks.
    _build();
}

// Reads everything afresh on each call and keeps no partial state, so the order in which the
// signals arrive does not matter. With no service it falls back to 0 parts, an empty streak,
// default goals and a happy mood.
void GoalIslandPage::_build() {
    const GoalTexts &l = GoalTexts::texts();
    const ThemeRoles &roles = Theme::paperOrDark(_in.paper);
    const QString &lang = _in.languageCode;
    DailyGoalService *service = _in.service;
    const auto digits = [&](const QString &text) { return days::localDigits(text, lang); };

    // A missing stored day counts as 0, and values outside 0 to 300 are pulled to the nearest end.
    const int parts = std::clamp(service && service->storedDay() ? service->storedDay()->parts : 0, 0, 300);
    _shownParts = parts;
    const DailyGoalStreak streak = service ? service->streak() : DailyGoalStreak{};
    std::optional<DailyGoalLiveDay> live;
    if (service) live = service->live(_in.source ? _in.source->clock() : std::nullopt);
    const DailyGoals goals = service ? service->goals() : DailyGoals::defaults();
    const GoalMood mood = service ? service->mood() : GoalMood::happy;
    const auto today = service ? service->today() : std::nullopt;
    const bool liveReached = live && live->reached;

    // The scene keeps its picture unless its inputs change.
    IslandScene::Options options = _scene->options();
    options.parts = parts;
    options.dimLights = streak.broken;
    // From 720 wide the whole 1920 by 1080 picture shows; a narrower page cuts 150 off each side,
    // so the island stays larger. A width of 0 counts as wide. The page's own width decides, not
    // the scene's, and resizeEvent() has to keep the same limits.
    options.viewRect = width() >= 720 || width() == 0 ? QRectF(0, 0, 1920, 1080) : QRectF(150, 0, 1620, 1080);
    _scene->setOptions(options);
    _sceneImage->setAccessibleName(digits(l.goalIslandA11y(parts)));

    // parts is already clamped, so this means exactly 300; 299 still shows the count.
    _parts->setText(parts >= 300 ? l.goalIslandComplete() : digits(l.goalPartsOf(parts, 300)));

    _mascot->setMood(mood);
    _mood->setText(goalMoodLine(l, mood, liveReached));

    const bool hasLive = live && !live->rows().isEmpty();
    // The reached row needs progress rows as well, so a live day without any shows neither.
    _reachedRow->setVisible(hasLive && liveReached);
    _rows->setVisible(hasLive);
    if (hasLive) _rows->setDay(l, *live, lang);

    std::optional<QString> timerName;
    // The name is looked up only when the focus goal is on and tied to a timer. If that timer
    // can't be found, timerName stays empty and the summary is built without it.
    if (const auto id = goals.focus.on ? goals.focus.timer() : std::nullopt; id && _in.focus)
        if (const auto timer = _in.focus->timerById(*id)) timerName = timer->name;
    _goalLines->setText(goalSummaries(l, goals, lang, timerName).join(QLatin1Char('\n')));
    _derived->setVisible(service && service->source() == DailyGoalSource::derived);

    // Icon and text share the same limit: a streak of 0 gives the flag and the invitation to
    // start, 1 or more the flame and the length.
    _streakIcon->setLook(streak.current < 1 ? GoalGlyph::flag : GoalGlyph::flame, roles.goalOpen);
    _streak->setText(streak.current < 1 ? l.plannerGoalStreakStart() : digits(l.plannerGoalStreak(streak.current)));
    // A best streak of 0 is hidden rather than shown as a zero.
    _best->setVisible(streak.best > 0);
    _best->setText(digits(l.goalStreakBest(streak.best)));

    // With no record of today or an empty history the whole card goes, title included.
    const bool history = today && !today->history.isEmpty();
    _historyCard->setVisible(history);
    if (history) {
        // Works on a copy, so the service's record stays as it is. The live day can be ahead of
        // the history: if today's entry is not reached but the live day is, the copy gets its star
        // and the summary counts one more. An entry already reached is never taken back.
        QList<DailyGoalDay> days = today->history;
        for (DailyGoalDay &d : days)
            if (d.date == today->date && liveReached) d.reached = true;
        _historyCard->title()->setText(digits(l.goalHistoryTitle(int(days.size()))));
        _history->setDays(days, today->date, lang);
    }
}

void GoalIslandPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Showing the page again must not start the refreshes again.
    if (_opened) return;
    _opened = true;
    // After the first frame: today's record and where the goals come from.
    QTimer::singleShot(0, this, [this] {
        // The service is optional, and without it the page keeps its fallback values. The second
        // refresh starts without waiting for the first.
        if (!_in.service) return;
        detach(_in.service->refresh(true), this, "Goal: island page refresh");
        detach(_in.service->refreshSource(), this, "Goal: island page source");
    });
}

void GoalIslandPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Changes only the crop and keeps the parts and lights that _build() set, so a resize need not
    // read the service again.
    IslandScene::Options options = _scene->options();
    options.viewRect = width() >= 720 ? QRectF(0, 0, 1920, 1080) : QRectF(150, 0, 1620, 1080);
    _scene->setOptions(options);
}

void GoalIslandPage::paintEvent(QPaintEvent *) {
    const ThemeRoles &roles = Theme::paperOrDark(_in.paper);
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, roles.screenTop);
    sky.setColorAt(1, roles.screenBottom);
    // Fills the whole page, so the gradient stays still while the transparent content scrolls over
    // it.
    p.fillRect(rect(), sky);
}

// The page is made without a parent and handed to pushPage(). Its actions are set before that, so
// the buttons work from the first moment it is visible.
void openGoalIsland(QWidget *context, GoalModule &app) {
    const FocusPalette palette = FocusPalette::of(app);
    GoalIslandPage::Inputs in;
    in.service = goalServiceOf(&app);
    in.source = &app.focusGoalSource();
    in.focus = &app.focus().focusProvider();
    in.paper = palette.paper;
    in.languageCode = goalLocale(&app);
    in.fontFamily = palette.font;
    auto *page = new GoalIslandPage(islandSceneSeamsOf(app), std::move(in));
    palette.wrap(page);
    // The page stores both actions, so they hold a guarded pointer to it. The module is captured
    // as a bare pointer and must outlive the page.
    QPointer<GoalIslandPage> guard(page);
    GoalModule *ctx = &app;
    // Back and the editor act on the page where it stands.
    auto back = [guard] {
        // The navigator is looked up at the time of the call, because the page is not yet pushed
        // when this closure is made. Without a page or a navigator nothing happens.
        if (Navigator *nav = guard ? Navigator::of(guard) : nullptr) nav->pop();
    };
    auto edit = [guard, ctx] {
        if (guard) detach(showGoalEditor(guard, *ctx), guard, "Goal: editor from the island page");
    };
    page->setActions(back, edit);
    // Escape runs the same closure as the back button, so both leave the page in the same way.
    installEscapeBack(page, back);
    pushPage(context, page, QStringLiteral("/goal-island"));
}

}  // namespace quillory

/*
 * Shows the focus timers as a list of tiles and, in a wide window, the selected timer's face
 * beside it; in a narrow window the face is a page of its own. The provider's changed signal leads
 * to _rebuild, which compares a key of what is shown and lays the body out again only when that
 * differs or when it is forced. Tiles, face and week card are carried over from one layout to the
 * next. Taps go the other way, from a tile's actions to the screen, the provider or the hooks. The
 * hooks supply editor, delete question, goal bar and week card, and may be empty, so they are
 * tested before use.
 */
#include "features/focus/ui/focus_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "config/app_fonts.h"
#include "config/look.h"
#include "core/core.h"
#include "features/common/reports_nav.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_calm_ring.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_goal_badge.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_keep_screen_on.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_settings_sheet.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_task_line.h"
#include "features/focus/ui/focus_ticker.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "l10n/texts/focus_texts.h"
#include "providers/theme.provider.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/button_keys.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "utils/device_helper.h"

namespace quillory {

namespace {

// A timer's name in its tile: cut with an ellipsis when the tile is narrow,
// the whole name in its tooltip.
class ElidedName : public QLabel {
public:
    using QLabel::QLabel;
    // The whole name is kept apart from text(), which holds only the cut one. Cutting text() again
    // would never bring back letters when the tile gets wider.
    void setFull(const QString &name) {
        _full = name;
        setToolTip(name);
        setAccessibleName(name);
        _elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        _elide();
    }
    void changeEvent(QEvent *event) override {
        QLabel::changeEvent(event);
        // Another font makes the same name wider or narrower without any resize, so it is cut
        // again here.
        if (event->type() == QEvent::FontChange) _elide();
    }

private:
    void _elide() {
        const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, contentsRect().width()));
        // setText makes the layout measure again, which can resize the label and lead back here;
        // leaving an unchanged text alone ends that circle.
        if (shown != text()) setText(shown);
    }
    QString _full;
};

// A tool button that draws one focus icon.
class IconButton : public QToolButton {
public:
    IconButton(FocusIcon icon, int iconSize, QWidget *parent) : QToolButton(parent), _icon(icon), _size(iconSize) {
        setFixedSize(40, 40);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        // Keeps the button out of the tab order and leaves the keyboard focus where it was when it
        // is clicked.
        setFocusPolicy(Qt::NoFocus);
    }
    void setColor(const QColor &c) {
        _color = c;
        update();
    }

protected:
    // The style's own drawing is left out, so the hover sign has to be painted here: a faint disc
    // 2 px inside the edge, 36 across in a button of 40.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(focusAlpha(_color, 0.12));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        // Centred by hand: an icon of 22 in a button of 40 starts at (40 - 22) / 2 = 9.
        paintFocusIcon(p, _icon, QRectF((width() - _size) / 2.0, (height() - _size) / 2.0, _size, _size), _color);
    }

private:
    FocusIcon _icon;
    int _size;
    QColor _color = Qt::white;
};

}  // namespace

// ---- Play button --------------------------------------------------------------

FocusPlayButton::FocusPlayButton(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("focusPlayButton"));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // A tab stop apart from the tile's, so the keyboard can start a timer without opening it.
    setFocusPolicy(Qt::TabFocus);
}

// The label names what a tap will do, not the present state: a running timer offers pause, a
// paused one resume, and one in another state start. The tooltip and the accessible name both get
// it, as the button shows no text.
void FocusPlayButton::setTimer(const FocusTimer &timer, const QColor &color) {
    _running = timer.state == FocusState::running;
    _color = color;
    const FocusTexts &l = focusTexts();
    const QString label = _running                            ? l.menuBarPause()
                          : timer.state == FocusState::paused ? l.menuBarResume()
                                                              : l.focusStart();
    setToolTip(label);
    setAccessibleName(label);
    update();
}

void FocusPlayButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(focusAlpha(_color, _running ? 0.22 : 0.14));
    p.drawEllipse(QRectF(0, 0, 40, 40));
    paintFocusIcon(p, _running ? FocusIcon::pause : FocusIcon::play, QRectF(8, 8, 24, 24), _color);
}

// Taken here: a press passed on to the tile would start its long press,
// whose release then never comes, and the editor would open after the tap.
void FocusPlayButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

// Qt sends the release to the widget that was pressed even when the pointer has left it. The rect
// test lets the user slide off the button to take the press back.
void FocusPlayButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void FocusPlayButton::keyPressEvent(QKeyEvent *event) {
    // Other keys go to QWidget, which ignores them, so they travel on to the parent.
    if (!isActivationKey(event) || !_onTap) return QWidget::keyPressEvent(event);
    _onTap();
}

// ---- Tile -----------------------------------------------------------------------

FocusTimerTile::FocusTimerTile(FocusProvider &provider, Actions actions, QWidget *parent)
    : QWidget(parent), _provider(provider), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("focusTimerTile"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(72);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 4, 10);
    row->setSpacing(8);
    _ring = new FocusCalmRing(46, this);
    _emoji = new QLabel;
    _emoji->setObjectName(QStringLiteral("focusTileEmoji"));
    _emoji->setTextFormat(Qt::PlainText);
    _emoji->setAlignment(Qt::AlignCenter);
    _emoji->setFont(emojiFont(20));
    _emoji->setFixedSize(30, 30);
    // The emoji and this icon share the ring's centre. Both exist from the start, and setTimer
    // shows one of them.
    _tomato = new PomodoroClockIcon(26, false);
    auto *inner = new QWidget(_ring);
    auto *innerLay = new QHBoxLayout(inner);
    innerLay->setContentsMargins(0, 0, 0, 0);
    innerLay->addWidget(_emoji);
    innerLay->addWidget(_tomato);
    // Without this the inner widget could take a press that is meant for the tile.
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _ring->setChild(inner);
    row->addWidget(_ring);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    _name = new ElidedName;
    _name->setObjectName(QStringLiteral("focusTileName"));
    _name->setTextFormat(Qt::PlainText);
    _name->setMinimumWidth(20);
    // The name's length must not set the tile's width, or a long name would push the clock out
    // instead of being cut.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _badge = new FocusGoalBadge(_palette);
    first->addWidget(_name, 1);
    first->addWidget(_badge);
    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    _chip = new QLabel;
    _chip->setObjectName(QStringLiteral("focusTileChip"));
    _chip->setTextFormat(Qt::PlainText);
    _chip->hide();
    _status = new QLabel;
    _status->setObjectName(QStringLiteral("focusTileStatus"));
    _status->setTextFormat(Qt::PlainText);
    second->addWidget(_chip);
    second->addWidget(_status, 1);
    // Kept because setTimer puts the task's line into it later.
    _secondLine = second;
    lines->addLayout(first);
    lines->addLayout(second);
    row->addLayout(lines, 1);

    _clock = new FocusClockText;
    _clock->setObjectName(QStringLiteral("focusTileClock"));
    row->addWidget(_clock);
    // The action is looked up at the tap and may be empty; calling an empty std::function throws.
    _play = new FocusPlayButton([this] {
        if (_actions.onToggle) _actions.onToggle();
    });
    row->addWidget(_play);
    _menu = new IconButton(FocusIcon::more, 20, this);
    _menu->setObjectName(QStringLiteral("focusTileMenu"));
    connect(_menu, &QToolButton::clicked, this, [this] {
        QMenu menu(this);
        _palette.wrap(&menu);
        menu.setStyleSheet(QStringLiteral("QMenu{background:%1;border:1px solid %2;border-radius:12px;padding:6px;}"
                                          "QMenu::item{padding:12px 18px;font-size:14px;color:%3;}"
                                          "QMenu::item:selected{background:%4;border-radius:8px;}")
                               .arg(Theme::css(_palette.dialogBackground()), Theme::css(_palette.sheetBorder()),
                                    Theme::css(_palette.text()), Theme::css(_palette.tile())));
        const FocusTexts &l = focusTexts();
        QAction *edit = menu.addAction(l.focusEditTimer());
        QAction *remove = menu.addAction(l.focusDeleteTimer());
        // exec runs its own event loop until the menu closes. It returns null when nothing was
        // picked, which equals neither action, so nothing happens then.
        QAction *chosen = menu.exec(_menu->mapToGlobal(QPoint(0, _menu->height())));
        if (chosen == edit && _actions.onEdit) _actions.onEdit();
        if (chosen == remove && _actions.onDelete) _actions.onDelete();
    });
    row->addWidget(_menu);

    // Started by the press and stopped by the release, so it fires only when the button is held
    // for 500 ms.
    _longPress = new QTimer(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(500);
    connect(_longPress, &QTimer::timeout, this, [this] {
        // Set before the action runs, so the release that follows does not open the timer too.
        // Letting go after 300 ms is a tap; after 700 ms the long press has already acted and the
        // release does nothing.
        _longPressed = true;
        if (_actions.onLongPress) _actions.onLongPress();
    });
    // The time comes in through this callback and changes the clock alone; the rest of the tile
    // waits for the next setTimer.
    _live = new FocusLive(provider, this, [this](qint64 now) { _onClock(now); });
}

// The round is added for a pomodoro unless it is paused. In round 2 with a long break after 4, the
// state's label is followed by " · 2/4".
QString FocusTimerTile::statusOf(const FocusTimer &t) {
    const FocusTexts &l = focusTexts();
    if (t.kind == FocusKind::pomodoro && t.state != FocusState::paused)
        return focusStateLabel(l, t) + QStringLiteral(" · ") + QString::number(focusCycleRound(t)) + QLatin1Char('/') +
               QString::number(t.roundsBeforeLongBreak);
    return focusStateLabel(l, t);
}

QString FocusTimerTile::statusText() const {
    return _status->text();
}

// Fills the tile from the values _syncTiles has worked out. It runs again on the same tile at each
// rebuild, so it has to set each part both ways, shown or hidden, and can't count on a fresh
// widget.
void FocusTimerTile::setTimer(const FocusTimer &timer, const FocusPalette &palette, bool selected, int streakDays,
                              bool goalMet, const QString &labelName, const QString &taskTitle) {
    _timer = timer;
    _palette = palette;
    _selected = selected;
    setObjectName(QStringLiteral("focus-") + timer.timerUgid);
    const QColor accent = focusAccentOf(palette, timer);
    // An emoji made of spaces alone counts as none, and the clock icon takes its place.
    const QString emoji = timer.emoji ? timer.emoji->trimmed() : QString();
    _emoji->setText(emoji);
    _emoji->setVisible(!emoji.isEmpty());
    _tomato->setVisible(emoji.isEmpty());
    _tomato->setPaper(palette.paper);
    _ring->setRing(timer.state, accent, palette.track());

    _name->setFont(quillory::font(15, QFont::DemiBold, palette.font));
    // The cast holds because the constructor puts an ElidedName here. setFull is needed instead of
    // setText, which the next resize would overwrite with the old name.
    static_cast<ElidedName *>(_name)->setFull(timer.name);
    // The direction comes from the name's own letters and not from the app's language, since users
    // name timers in any script.
    _name->setLayoutDirection(TextService::getTextDirection(timer.name));
    _name->setAlignment(TextService::getTextDirection(timer.name) == Qt::RightToLeft
                            ? Qt::AlignRight | Qt::AlignVCenter
                            : Qt::AlignLeft | Qt::AlignVCenter);
    _name->setFont(quillory::font(15, QFont::DemiBold, palette.font));
    _name->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    _badge->setBadge(streakDays, goalMet, palette);

    const QString status = statusOf(timer);
    _status->setText(status);
    _status->setFont(quillory::font(12, QFont::Medium, palette.font));
    _status->setStyleSheet(
        QStringLiteral("color:%1;").arg(Theme::css(timer.state == FocusState::running ? accent : palette.dim())));
    // A task shows as its line, else the label as a chip.
    const QString chip = taskTitle.isEmpty() ? labelName : QString();
    _chip->setVisible(!chip.isEmpty());
    _chip->setText(chip);
    // The task's line is made anew only when its title or the paper look changes, so most rebuilds
    // leave it in place. With no line and no title the block runs too, and does nothing that
    // shows.
    if (!_task || _task->title() != taskTitle || _taskPaper != palette.paper) {
        delete _task;
        // The pointer is tested at the next call, so it must not go on pointing at the deleted
        // line when there is no new task. Deleting the widget also takes it out of the layout.
        _task = nullptr;
        _taskPaper = palette.paper;
        if (!taskTitle.isEmpty()) {
            const auto label = _provider.labelOf(timer.timerUgid);
            const std::optional<QColor> accent =
                label ? std::optional<QColor>(focusLabelColor(palette, label->color)) : std::nullopt;
            _task = new FocusTaskLine(taskTitle, palette, 12, focusAlpha(palette.text(), 0.85), accent, {}, false);
            _task->setMaximumWidth(160);
            // Taps on the task go to the tile, which opens the timer.
            _task->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Index 0 puts it before the chip and the status, which stay in the row all the time.
            _secondLine->insertWidget(0, _task);
        }
    }
    _chip->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(Theme::css(focusAlpha(palette.text(), 0.85))));

    _play->setTimer(timer, accent);
    static_cast<IconButton *>(_menu)->setColor(palette.dim());
    // Comes last, since _onClock reads _timer and _palette, and both have to be the new ones by
    // the time a tick arrives.
    _live->setTimer(timer);
    update();
}

// Works from the timer and palette that the last setTimer stored. The maximum of 104 px keeps a
// long time from taking the name's room.
void FocusTimerTile::_onClock(qint64 now) {
    _clock->setText(focusClockOf(_timer, now));
    _clock->setStyle(quillory::font(20, QFont::DemiBold, _palette.clockFont()),
                     _timer.state == FocusState::paused ? _palette.dim() : _palette.text());
    _clock->setMaxWidth(104);
}

void FocusTimerTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = focusAccentOf(_palette, _timer);
    p.setPen(QPen(_selected ? focusAlpha(accent, 0.55) : _palette.tileBorder(), 1));
    p.setBrush(_selected ? focusAlpha(accent, 0.12) : _palette.tile());
    // The inset of half a pixel puts the 1 px border on pixel centres; on the edge itself it would
    // be half cut off and blurred.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

void FocusTimerTile::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    // Clears what an earlier long press left behind, or this tap would be swallowed at its
    // release.
    _longPressed = false;
    _longPress->start();
}

void FocusTimerTile::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    // Stopped before anything else, so the long press can't fire after the button is up.
    _longPress->stop();
    if (_longPressed) return;
    if (rect().contains(event->position().toPoint()) && _actions.onOpen) _actions.onOpen();
}

void FocusTimerTile::keyPressEvent(QKeyEvent *event) {
    if (!isActivationKey(event) || !_actions.onOpen) return QWidget::keyPressEvent(event);
    _actions.onOpen();
}

// ---- Screen -----------------------------------------------------------------------

bool FocusScreen::isWideSize(const QSizeF &window) {
    // Both tests must hold: a window 600 wide is narrow whatever isTabletSize says of it.
    return DeviceHelper::isTabletSize(window) && window.width() >= 640;
}

bool FocusScreen::isWide(const QWidget *context) {
    // Measures the window and not the widget. A widget without a parent is its own window, so a
    // screen that is not yet in the navigator is judged by its own size; showEvent and resizeEvent
    // measure again.
    const QWidget *w = context ? context->window() : nullptr;
    return w && isWideSize(QSizeF(w->size()));
}

FocusScreen::FocusScreen(FocusModule &context, std::optional<QString> timerUgid, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _focus(context.focusProvider()),
      _palette(FocusPalette::of(context)),
      _selectedId(std::move(timerUgid)) {
    setObjectName(QStringLiteral("focusScreen"));
    _ticker = new FocusTickerMixin(this, _focus, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _buildAppBar();
    column->addWidget(_appBar);
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("focusBody"));
    new QVBoxLayout(_body);
    _body->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_body, 1);

    // The button is in no layout: it floats over the body, and _placeFab sets its position.
    _fab = new QPushButton(this);
    _fab->setObjectName(QStringLiteral("focusNewTimer"));
    _fab->setCursor(Qt::PointingHandCursor);
    connect(_fab, &QPushButton::clicked, this, [this] { detach(createTimer(), this, "Focus: new timer"); });

    connect(&_focus, &FocusProvider::changed, this, [this] { _onProvider(); });
    // The key holds only whether the palette is a paper one, so a change between two looks that
    // agree in this would go unnoticed without force.
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        _palette = FocusPalette::of(_context);
        _rebuild(true);
    });
    _wide = isWide(this);
    // Has to follow the making of the bar, the body and the floating button, because _rebuild
    // writes to all three.
    _rebuild(true);
    installEscapeBack(this);
    // A delay of zero waits for the event loop, so the first load starts after the constructor is
    // done. With the screen as context, the call is dropped if the screen is deleted first.
    QTimer::singleShot(0, this, [this] { _firstFrame(); });
}

FocusScreen::~FocusScreen() = default;

// Timers that are already loaded are only synced; otherwise they are loaded first. Both run
// detached, and the screen hears of new data by the changed signal it connected to in the
// constructor.
void FocusScreen::_firstFrame() {
    if (_firstFrameDone) return;
    _firstFrameDone = true;
    // Opening the screen always pulls the latest timers.
    if (_focus.loaded())
        detach(_focus.syncNow(true), this, "Focus: sync on open");
    else
        detach(_focus.initialize(), this, "Focus: load");
}

// In the constructor the screen was not yet in its window, so the width is judged again here. The
// body is laid out anew only if the answer differs.
void FocusScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    const bool wide = isWide(this);
    if (wide != _wide) {
        _wide = wide;
        _rebuild(true);
    }
}

void FocusScreen::_buildAppBar() {
    _appBar = new QWidget(this);
    _appBar->setObjectName(QStringLiteral("focusAppBar"));
    _appBar->setFixedHeight(56);
    auto *row = new QHBoxLayout(_appBar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    auto *back = new IconButton(FocusIcon::back, 22, _appBar);
    back->setObjectName(QStringLiteral("focusBack"));
    // canPop keeps the button from taking away a navigator's last page.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this); nav && nav->canPop()) nav->pop();
    });
    row->addWidget(back);
    _title = new QLabel(_appBar);
    _title->setTextFormat(Qt::PlainText);
    row->addWidget(_title, 1);
    _reports = new QToolButton(_appBar);
    _reports->setObjectName(QStringLiteral("focus-reports"));
    _reports->setCursor(Qt::PointingHandCursor);
    _reports->setAutoRaise(true);
    connect(_reports, &QToolButton::clicked, this, [this] {
        Haptics::selectionClick();
        ReportsNav::open(this);
    });
    row->addWidget(_reports);
    _keepScreenOn = new FocusKeepScreenOnButton(_context, _palette, _wide, _appBar);
    row->addWidget(_keepScreenOn);
    _edit = new IconButton(FocusIcon::tune, 22, _appBar);
    _edit->setObjectName(QStringLiteral("focusEditTimer"));
    connect(_edit, &QToolButton::clicked, this, [this] {
        // Looked up at the click, so the button works on the timer selected now. If there is none,
        // nothing opens.
        const auto timer = _focus.timerById(_selectedTimerId());
        if (!timer || !_context.focusScreenHooks().editTimer) return;
        detach(_context.focusScreenHooks().editTimer(this, _context, *timer), this, "Focus: edit timer");
    });
    row->addWidget(_edit);
    _settings = new IconButton(FocusIcon::settings, 22, _appBar);
    _settings->setObjectName(QStringLiteral("focus-settings"));
    connect(_settings, &QToolButton::clicked, this,
            [this] { detach(showFocusSettingsSheet(this, _context), this, "Focus: settings sheet"); });
    row->addWidget(_settings);
    row->addSpacing(4);
}

// Stands for what the layout depends on. The revision numbers take the place of labels, tasks and
// goal, so those need no comparing one by one. Something new that _rebuild shows needs an entry
// here, or a forced rebuild, or it stays out of date on the screen.
FocusListKey FocusScreen::_key() const {
    return {_focus.timers(), QVariantList{_focus.loaded(), _focus.labelsRevision(), _focus.tasksRevision(),
                                          _focus.goalRevision(), _wide, _palette.paper}};
}

// Signals that change nothing on this screen come here as well; the key test in _rebuild drops
// them.
void FocusScreen::_onProvider() {
    _rebuild(false);
}

// Takes the remembered timer if it still exists, then the first one that is not idle, then the
// first of all. With A idle, B paused and C running and nothing remembered, the answer is B. The
// string is empty only when there are no timers.
QString FocusScreen::_selectedTimerId() const {
    const QList<FocusTimer> timers = _focus.timers();
    if (timers.isEmpty()) return {};
    if (_selectedId)
        for (const FocusTimer &t : timers)
            if (t.timerUgid == *_selectedId) return t.timerUgid;
    for (const FocusTimer &t : timers)
        if (t.state != FocusState::idle) return t.timerUgid;
    return timers.constFirst().timerUgid;
}

// The narrow layout marks no tile, so it has no selection to report even when an id is remembered.
std::optional<QString> FocusScreen::selectedId() const {
    if (!_wide) return std::nullopt;
    const QString id = _selectedTimerId();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Follows the provider's order, which is the order on the screen, and not that of the map. A timer
// without a tile yet is left out.
QList<FocusTimerTile *> FocusScreen::tiles() const {
    QList<FocusTimerTile *> out;
    for (const FocusTimer &t : _focus.timers())
        if (FocusTimerTile *tile = _tiles.value(t.timerUgid)) out << tile;
    return out;
}

void FocusScreen::resizeEvent(QResizeEvent *) {
    const bool wide = isWide(this);
    if (wide != _wide) {
        _wide = wide;
        _rebuild(true);
    }
    // The same sum as in _rebuild, and the two must agree or the list would jump at the first
    // resize. At a width of 800 the 36 percent are 288 and rise to 332; at 1000 they are 360; at
    // 1300 they are 468 and are cut to 400.
    if (_wide && _list) _list->setFixedWidth(std::clamp(int(width() * 0.36), 332, 400));
    _placeFab();
}

void FocusScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) _placeFab();
}

void FocusScreen::_placeFab() {
    // Resize and direction events may come before the button has been made.
    if (!_fab) return;
    _fab->adjustSize();
    const QSize s = _fab->sizeHint();
    // At the end corner: the bottom left in a right-to-left language.
    const QRect end(width() - s.width() - 24, height() - s.height() - 24, s.width(), s.height());
    // Mirrors the rectangle when the language runs from right to left. In a screen 800 wide, a
    // button of 120 sits at x = 656, and mirrored at x = 24.
    _fab->setGeometry(QStyle::visualRect(layoutDirection(), rect(), end));
    // The body's area lies under the button, so the button has to be on top to be seen and
    // clicked.
    _fab->raise();
}

// Made afresh at each rebuild that finds no timers, so it reads palette and texts once and needs
// no update of its own. Its two buttons lead to quickStart and createTimer, since the floating
// button is hidden then.
QWidget *FocusScreen::_buildEmpty() {
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("focusEmptyTimers"));
    auto *col = new QVBoxLayout(empty);
    col->setAlignment(Qt::AlignCenter);
    col->setSpacing(14);
    auto *icon = new PomodoroClockIcon(72, _palette.paper);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    const FocusTexts &l = focusTexts();
    auto *text = new QLabel(l.focusEmptyTimers());
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(quillory::font(15, QFont::Normal, _palette.font));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_palette.dim())));
    col->addWidget(text);
    auto *start = new QPushButton(QString::fromUtf8("\u25B6  ") + l.focusStartPomodoro());
    start->setObjectName(QStringLiteral("focusStartPomodoro"));
    start->setCursor(Qt::PointingHandCursor);
    start->setFont(quillory::font(15, QFont::DemiBold, _palette.font));
    start->setStyleSheet(
        QStringLiteral("QPushButton{color:white;background:#FF6B57;border:none;border-radius:22px;"
                       "padding:12px 26px;}QPushButton:hover{background:#FF7F6D;}"));
    connect(start, &QPushButton::clicked, this, [this] { detach(quickStart(), this, "Focus: quick start"); });
    col->addWidget(start, 0, Qt::AlignHCenter);
    auto *create = new QPushButton(QStringLiteral("+  ") + l.focusNewTimer());
    create->setObjectName(QStringLiteral("focusEmptyNewTimer"));
    create->setCursor(Qt::PointingHandCursor);
    create->setFont(quillory::font(14, QFont::DemiBold, _palette.font));
    create->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:8px 16px;}")
                              .arg(Theme::css(_palette.brand())));
    connect(create, &QPushButton::clicked, this, [this] { detach(createTimer(), this, "Focus: new timer"); });
    col->addWidget(create, 0, Qt::AlignHCenter);
    return empty;
}

// Puts one tile for each timer into the layout, in the provider's order, and reuses the tile that
// belongs to an id. The caller must have taken the old tiles out of their former list first, as
// _rebuild does.
void FocusScreen::_syncTiles(QVBoxLayout *into, bool narrow) {
    const QList<FocusTimer> timers = _focus.timers();
    const QString selected = _wide ? _selectedTimerId() : QString();
    const auto progress = _focus.goalProgress();
    // Empty when there is no goal or the goal is not tied to one timer; then no tile shows a
    // streak.
    const QString goalTimer = progress && progress->timerUgid ? *progress->timerUgid : QString();
    const auto &goalStreak = _context.focusScreenHooks().goalStreak;
    const int streak = goalStreak ? goalStreak(_context) : 0;
    // The last test matters for a goal of 0, where 0 >= 0 would count as met. With a goal of 1500
    // seconds, 1500 settled ones are enough.
    const bool goalMet = progress && progress->settledSeconds >= progress->goalSeconds && progress->goalSeconds > 0;
    QSet<QString> keep;
    for (const FocusTimer &t : timers) {
        keep.insert(t.timerUgid);
        FocusTimerTile *tile = _tiles.value(t.timerUgid);
        if (!tile) {
            // The actions outlive this loop, so they capture a copy of the id and not the
            // reference to the timer. They look the timer up when they run and so work with its
            // present values, or do nothing if it has been deleted.
            const QString id = t.timerUgid;
            FocusTimerTile::Actions actions;
            actions.onOpen = [this, id] { openTimer(id); };
            actions.onToggle = [this, id] { toggleTimer(id); };
            const auto edit = [this, id] {
                const auto timer = _focus.timerById(id);
                if (timer && _context.focusScreenHooks().editTimer)
                    detach(_context.focusScreenHooks().editTimer(this, _context, *timer), this, "Focus: edit timer");
            };
            actions.onLongPress = edit;
            actions.onEdit = edit;
            actions.onDelete = [this, id] {
                const auto timer = _focus.timerById(id);
                if (!timer) return;
                // The hook gets the timer and takes over from there; without one the deletion goes
                // straight to the provider.
                if (_context.focusScreenHooks().deleteTimer)
                    detach(_context.focusScreenHooks().deleteTimer(this, _context, *timer), this,
                           "Focus: delete timer");
                else
                    detach(_focus.deleteTimer(id), this, "Focus: delete timer");
            };
            tile = new FocusTimerTile(_focus, actions);
            _tiles.insert(id, tile);
        }
        // Streak and goal belong to the one timer the goal is set for; the other tiles get 0 and
        // false.
        const bool marked = !goalTimer.isEmpty() && goalTimer == t.timerUgid;
        const auto label = _focus.labelOf(t.timerUgid);
        const auto task = _focus.attachedTask(t.timerUgid);
        tile->setTimer(t, _palette, t.timerUgid == selected, marked ? streak : 0, marked && goalMet,
                       label ? label->name : QString(), task ? task->title : QString());
        into->addWidget(tile);
    }
    for (auto it = _tiles.begin(); it != _tiles.end();) {
        if (!keep.contains(it.key())) {
            // Deleted later and not at once, because the rebuild may have been set off from one of
            // this tile's own handlers.
            it.value()->deleteLater();
            // erase returns the next entry. Stepping on from the erased one would be invalid, so
            // the loop advances in only one of the two branches.
            it = _tiles.erase(it);
        } else {
            ++it;
        }
    }
    // In the narrow layout the floating button covers the end of the list, and 96 px let the last
    // tile scroll clear of it.
    into->addSpacing(narrow ? 96 : 24);
    into->addStretch(1);
}

// Works in a fixed order: refresh the bar, pull out the widgets that are to be reused, clear the
// body, lay it out again, then delete what found no place. Callers force it after a change the key
// does not hold, such as a new selection or new colours.
void FocusScreen::_rebuild(bool force) {
    const FocusListKey key = _key();
    if (!force && _shownKey && *_shownKey == key) {
        // Only the selection may have moved (a timer started elsewhere).
        return;
    }
    _shownKey = key;
    const FocusTexts &l = focusTexts();
    _palette.wrap(this);

    // App bar.
    _title->setText(l.focusTitle());
    _title->setFont(quillory::font(18, QFont::DemiBold, _palette.font));
    _title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(focusAlpha(_palette.text(), 0.9))));
    // In a narrow window the button has no text, so the tooltip carries its name.
    _reports->setText(_wide ? l.reportsTitle() : QString());
    _reports->setToolTip(l.reportsTitle());
    _reports->setStyleSheet(QStringLiteral("QToolButton{color:%1;font-size:13px;padding:6px 10px;border:none;}")
                                .arg(Theme::css(focusAlpha(_palette.text(), 0.85))));
    _reports->setIcon({});
    _keepScreenOn->setLook(_palette, _wide);
    // The casts rely on _buildAppBar having made both as IconButton.
    for (QToolButton *b : {static_cast<QToolButton *>(_edit), static_cast<QToolButton *>(_settings)})
        static_cast<IconButton *>(b)->setColor(_palette.dim());
    // The back button has no member of its own and is found by its object name, so a new name has
    // to be given in both places.
    for (QToolButton *b : _appBar->findChildren<QToolButton *>(QStringLiteral("focusBack")))
        static_cast<IconButton *>(b)->setColor(focusAlpha(_palette.text(), 0.85));
    _edit->setToolTip(l.focusEditTimer());
    _settings->setToolTip(l.focusSettingsTitle());

    const QList<FocusTimer> timers = _focus.timers();
    const bool loaded = _focus.loaded();
    const QString selected = _wide ? _selectedTimerId() : QString();
    // The button edits the selected timer, and only the wide layout has one.
    _edit->setVisible(_wide && !selected.isEmpty());

    // Hidden while loading, and also with an empty list, whose placeholder has its own button for
    // a new timer.
    _fab->setVisible(loaded && !timers.isEmpty());
    _fab->setText(QStringLiteral("+  ") + l.focusNewTimer());
    _fab->setFont(quillory::font(14, QFont::DemiBold, _palette.font));
    _fab->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:16px;"
                                       "padding:14px 20px;}")
                            .arg(Theme::css(_palette.brand())));

    // Body: keep the face when its timer stays selected.
    auto *layout = static_cast<QVBoxLayout *>(_body->layout());
    // _builtWide tells how the body was laid out last time, which can differ from _wide during a
    // switch. The face is reused only if both layouts are wide and it still shows the selected
    // timer.
    const bool keepFace = _face && _wide && _builtWide && _faceId == selected && loaded && !timers.isEmpty();
    QWidget *keptFace = keepFace ? _face.data() : nullptr;
    // Taken out of its parent first, since the old row is deleted below and would take its
    // children with it. The card and the tiles are freed for the same reason.
    if (keptFace) keptFace->setParent(nullptr);
    // The week card keeps its figures (and spares a load) across rebuilds.
    QWidget *keptCard = _weekCard.data();
    if (keptCard) keptCard->setParent(nullptr);
    for (FocusTimerTile *t : std::as_const(_tiles)) t->setParent(nullptr);
    // Hidden at once: a deferred delete can wait past the next paint.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // takeAt hands over the layout item but not the widget, so each has to be deleted by
        // itself.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!keptFace && _face) {
        _face->hide();
        _face->deleteLater();
    }
    // Both would otherwise point into the layout that is going away, and resizeEvent uses _list
    // whenever it is not null.
    _face = nullptr;
    _list = nullptr;
    _builtWide = _wide;

    const auto weekCard = [this, &keptCard](QVBoxLayout *into) {
        // Leaves keptCard null once the card is placed. The end of _rebuild reads this to tell
        // whether a card is left over.
        QWidget *card = std::exchange(keptCard, nullptr);
        if (!card && _context.focusScreenHooks().weekCard)
            card = _context.focusScreenHooks().weekCard(_context, nullptr);
        _weekCard = card;
        if (card) into->addWidget(card);
    };
    // The flag leaves the week card out in the wide layout, where it goes above the face instead.
    const auto topCards = [this, &weekCard](QVBoxLayout *into, bool week) {
        auto &hooks = _context.focusScreenHooks();
        if (hooks.goalBar)
            if (QWidget *bar = hooks.goalBar(_context, nullptr)) {
                // Centred as the week card is: a column leaves a narrower
                // widget at its start side.
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("focusGoalBarRow"));
                auto *rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 0, 0, 0);
                rowLayout->addStretch(0);
                rowLayout->addWidget(bar, 1);
                rowLayout->addStretch(0);
                into->addWidget(row);
            }
        if (week) weekCard(into);
    };

    if (!loaded || timers.isEmpty()) {
        // The tiles lost their parent above, so nothing else would delete them.
        for (FocusTimerTile *t : std::as_const(_tiles)) t->deleteLater();
        _tiles.clear();
        topCards(layout, true);
        // The placeholder waits for the data; shown earlier, it would tell a user with timers that
        // there are none.
        if (loaded)
            layout->addWidget(_buildEmpty(), 1);
        else
            layout->addStretch(1);
    } else {
        auto *listContent = new QWidget;
        listContent->setObjectName(QStringLiteral("focusTimerList"));
        auto *listLayout = new QVBoxLayout(listContent);
        listLayout->setContentsMargins(16, 8, 16, 0);
        listLayout->setSpacing(8);
        // In the narrow layout the cards scroll away with the tiles; in the wide one they stay
        // above both columns.
        if (!_wide) topCards(listLayout, true);
        _syncTiles(listLayout, !_wide);
        _list = new QScrollArea;
        _list->setObjectName(QStringLiteral("focusListScroll"));
        _list->setWidgetResizable(true);
        _list->setFrameShape(QFrame::NoFrame);
        _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _list->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:none;}"));
        _list->viewport()->setAutoFillBackground(false);
        listContent->setAttribute(Qt::WA_StyledBackground);
        listContent->setStyleSheet(QStringLiteral("#focusTimerList{background:transparent;}"));
        _list->setWidget(listContent);
        if (_wide) {
            topCards(layout, false);
            auto *row = new QWidget;
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            const int pane = std::clamp(int(width() * 0.36), 332, 400);
            _list->setFixedWidth(pane);
            rowLayout->addWidget(_list);
            auto *divider = new QWidget;
            divider->setFixedWidth(1);
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setStyleSheet(QStringLiteral("background:%1;").arg(Theme::css(_palette.tileBorder())));
            rowLayout->addWidget(divider);
            auto *right = new QWidget;
            right->setObjectName(QStringLiteral("focusDetail"));
            auto *rightLayout = new QVBoxLayout(right);
            rightLayout->setContentsMargins(0, 0, 0, 0);
            weekCard(rightLayout);
            if (keptFace) {
                // The kept widget gets its new parent when it is added to the layout below.
                _face = static_cast<FocusTimerFace *>(keptFace);
            } else {
                const QString id = selected;
                // A face that has been replaced may still call back, and its id then no longer
                // matches. Otherwise the choice is forgotten and the rebuild falls back to another
                // timer. The cleared _faceId matches no selected timer, so the face that called is
                // not kept.
                _face = new FocusTimerFace(_context, id, [this, id] {
                    if (_faceId != id) return;
                    _selectedId.reset();
                    _faceId.clear();
                    _rebuild(true);
                });
                _face->setObjectName(QStringLiteral("face-") + id);
                _faceId = id;
            }
            rightLayout->addWidget(_face, 1);
            rowLayout->addWidget(right, 1);
            layout->addWidget(row, 1);
        } else {
            if (keptFace) keptFace->deleteLater();
            layout->addWidget(_list, 1);
        }
    }
    // Still set only if no branch placed the card; without a parent it would never be deleted.
    if (keptCard) keptCard->deleteLater();
    // The new text and font may have changed the button's size, and the new body must not cover
    // it.
    _placeFab();
}

void FocusScreen::openTimer(const QString &id) {
    Haptics::selectionClick();
    // With the face beside the list, a tap only moves the selection. The rebuild is forced because
    // the key does not hold the selection.
    if (_wide) {
        _selectedId = id;
        _rebuild(true);
        return;
    }
    FocusFaceScreen::route(this, _context, id);
}

void FocusScreen::toggleTimer(const QString &id) {
    Haptics::lightImpact();
    detach(_focus.toggle(id), this, "Focus: toggle");
}

QCoro::Task<void> FocusScreen::createTimer() {
    Haptics::lightImpact();
    QSet<QString> before;
    // The editor reports only whether it saved, so the new timer is found by comparing ids. With A
    // and B before and A, C and B after, C becomes the selected one.
    for (const FocusTimer &t : _focus.timers()) before.insert(t.timerUgid);
    QPointer<FocusScreen> self(this);
    bool saved = false;
    if (_context.focusScreenHooks().editTimer) {
        // Passing no timer is what sets this call apart from editing an existing one.
        saved = co_await _context.focusScreenHooks().editTimer(this, _context, std::nullopt);
    } else {
        // Until the editor exists: a pomodoro with the default lengths.
        QStringList names;
        for (const FocusTimer &t : _focus.timers()) names << t.name;
        // The names in use go in, so that the choice can take them into account.
        const FocusFunName fun = pickFocusFunName(focusTexts(), names);
        FocusNewTimer options;
        options.settings.emoji = fun.emoji;
        saved = (co_await _focus.createTimer(fun.name, options)).has_value();
    }
    // The screen may have been closed during the wait, and an editor closed without saving must
    // leave the selection alone.
    if (!self || !saved) co_return;
    for (const FocusTimer &t : _focus.timers())
        if (!before.contains(t.timerUgid)) {
            _selectedId = t.timerUgid;
            break;
        }
    _rebuild(true);
}

QCoro::Task<void> FocusScreen::quickStart() {
    QPointer<FocusScreen> self(this);
    // Returns the timer itself, so no ids need comparing as they do in createTimer.
    const std::optional<FocusTimer> timer = co_await startFunPomodoro(_focus);
    if (!self || !timer) co_return;
    _selectedId = timer->timerUgid;
    _rebuild(true);
}

void FocusScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ThemeRoles &r = _palette.roles();
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, r.screenTop);
    g.setColorAt(1, r.screenBottom);
    p.fillRect(rect(), g);
}

// ---- Face screen --------------------------------------------------------------------

FocusFaceScreen::FocusFaceScreen(FocusModule &context, QString timerUgid, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _timerUgid(std::move(timerUgid)),
      _palette(FocusPalette::of(context)),
      _minimal(new BoolNotifier(this)) {
    setObjectName(QStringLiteral("focusFaceScreen"));
    _palette.wrap(this);
    // Scene and face both draw from this one controller, so it has to exist before either is made.
    // The face also gets the same minimal flag.
    _view =
        new PomodoroMinimalController(context.focusProvider(), *_minimal, _timerUgid, minimalSeamsOf(context), this);
    // Belongs to no layout: resizeEvent stretches it over the whole page and puts it behind the
    // bar and the face.
    _scene = new PomodoroMinimalScene(_view, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new QWidget(this);
    _appBar->setObjectName(QStringLiteral("focusFaceAppBar"));
    _appBar->setFixedHeight(56);
    auto *row = new QHBoxLayout(_appBar);
    row->setContentsMargins(8, 0, 8, 0);
    auto *back = new IconButton(FocusIcon::back, 22, _appBar);
    back->setColor(focusAlpha(_palette.text(), 0.85));
    connect(back, &QToolButton::clicked, this, [this] { _close(); });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(new FocusKeepScreenOnButton(context, _palette, FocusScreen::isWide(this), _appBar));
    auto *edit = new IconButton(FocusIcon::tune, 22, _appBar);
    edit->setColor(_palette.dim());
    edit->setToolTip(focusTexts().focusEditTimer());
    connect(edit, &QToolButton::clicked, this, [this] {
        const auto timer = _context.focusProvider().timerById(_timerUgid);
        if (timer && _context.focusScreenHooks().editTimer)
            detach(_context.focusScreenHooks().editTimer(this, _context, *timer), this, "Focus: edit timer");
    });
    row->addWidget(edit);
    auto *effect = new QGraphicsOpacityEffect(_appBar);
    // An enabled effect sends each paint of the bar through an extra image, so it is on only while
    // the bar is faded.
    effect->setEnabled(false);
    _appBar->setGraphicsEffect(effect);
    _barFade = new AnimationController(600, this);
    connect(_barFade, &AnimationController::valueChanged, this, [effect](qreal v) {
        // The bar fades against the value: 0.25 gives an opacity of 0.75. From 0.999 on it is
        // exactly 0, so that no trace of the bar stays behind.
        effect->setOpacity(v >= 0.999 ? 0 : 1 - v);
        effect->setEnabled(v > 0.001);
    });
    column->addWidget(_appBar);
    _face = new FocusTimerFace(
        context, _timerUgid, [this] { _close(); }, _minimal, _view, this);
    column->addWidget(_face, 1);
    // Animations as the desktop asks, and tickers only while nothing covers the face.
    const auto environment = [this] {
        _view->setEnvironment(_palette.paper, MotionPrefs::reduceMotion(), _face->ticker()->tickerEnabled());
    };
    // Run once for the starting state; after that it runs again when the face's ticker mode or the
    // motion setting changes.
    environment();
    _face->onTickerModeChanged = environment;
    MotionPrefs::onChange(this, environment);
    connect(_minimal, &BoolNotifier::valueChanged, this, [this] { _onMinimal(); });
    installEscapeBack(this, [this] { _close(); });
}

FocusFaceScreen::~FocusFaceScreen() {
    _setImmersive(false);
    // Done here while scene and face still exist; as children of this page they are deleted only
    // after this body has run.
    _view->dispose();
}

// Takes the nearest navigator, then the root one. Without either it returns null, before any
// screen has been made that nobody would own.
Route *FocusFaceScreen::route(QWidget *context, FocusModule &appContext, const QString &timerUgid) {
    Navigator *nav = Navigator::of(context);
    if (!nav) nav = rootNavigator();
    if (!nav) return nullptr;
    return nav->push(new FocusFaceScreen(appContext, timerUgid), QStringLiteral("/focus/face"));
}

void FocusFaceScreen::_onMinimal() {
    const bool on = _minimal->value();
    _barFade->animateTo(on ? 1 : 0, 600, Curves::easeInOut());
    // The faded bar keeps its place in the layout, and without this its buttons would still take
    // clicks that nobody can aim.
    _appBar->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    // A wide window is never made immersive, but leaving the minimal look always switches it off.
    _setImmersive(on && !FocusScreen::isWide(this));
}

void FocusFaceScreen::_setImmersive(bool on) {
    if (on == _immersive) return;
    _immersive = on;
    // A desktop window keeps its bars; the request is all there is to make.
    qDebug().noquote() << (on ? "[Focus] system UI: immersive sticky" : "[Focus] system UI: manual, both overlays");
}

// Another page may lie on top of this one, and pop would then close that page, so this route is
// removed by itself. Once the route is no longer active a second call does nothing, which matters
// because the back button, Escape and the face all lead here.
void FocusFaceScreen::_close() {
    Route *r = Navigator::routeOf(this);
    if (!r || !r->isActive() || !r->navigator()) return;
    if (r->isCurrent())
        r->navigator()->pop();
    else
        r->navigator()->removeRoute(r);
}

void FocusFaceScreen::resizeEvent(QResizeEvent *) {
    _scene->setGeometry(rect());
    _scene->lower();
}

void FocusFaceScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // A band under the app bar in the top colour, then the gradient.
    const ThemeRoles &r = _palette.roles();
    // 56 is the fixed height of the app bar. The gradient starts below it, so the two numbers have
    // to change together.
    QLinearGradient g(0, 56, 0, height());
    g.setColorAt(0, r.screenTop);
    g.setColorAt(1, r.screenBottom);
    p.fillRect(QRect(0, 0, width(), 56), r.screenTop);
    p.fillRect(rect().adjusted(0, 56, 0, 0), g);
}

QCoro::Task<void> stopFocusTimerAsking(FocusModule &app, QWidget *view, QString timerUgid) {
    FocusProvider &focus = app.focusProvider();
    QPointer<QWidget> shown(view);
    QPointer<FocusProvider> controller(&focus);
    // Read before the stop, as the question below needs the name and the timer may be changed or
    // gone by then.
    const std::optional<FocusTimer> timer = focus.timerById(timerUgid);
    // An empty result means there is nothing to ask about.
    const std::optional<FocusUnfiled> held = co_await focus.stopAndAsk(timerUgid);
    if (!held || !controller) co_return;
    const Route *route = shown ? Navigator::routeOf(shown) : nullptr;
    // Without a page to ask on, the held time is filed with no question instead of being dropped.
    // A widget that sits in no route still counts as shown.
    if (!shown || (route && !route->isActive())) {
        controller->fileUnfiled(*held);
        co_return;
    }
    if (auto &ask = app.focusScreenHooks().askLabel) co_await ask(shown, app, *held, timer ? timer->name : QString());
}

Route *openFocusScreen(QWidget *context, FocusModule &appContext, std::optional<QString> timerUgid) {
    Navigator *nav = Navigator::of(context);
    if (!nav) nav = rootNavigator();
    if (!nav) return nullptr;
    // Judged by the caller's widget, which is already in the window; the new screen is not.
    const bool wide = FocusScreen::isWide(context ? context : nav);
    Route *screen = nav->push(new FocusScreen(appContext, timerUgid), QStringLiteral("/focus"));
    // In a narrow window the face goes on top of the list, so going back from it leads to the
    // list. In a wide one the screen shows the timer in its own right-hand column. The list's
    // route is returned in both cases.
    if (timerUgid && !wide) FocusFaceScreen::route(nav, appContext, *timerUgid);
    return screen;
}

}  // namespace quillory

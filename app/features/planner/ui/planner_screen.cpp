#include "features/planner/ui/planner_screen.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/common/ui/focus_palette.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/label_suggestions.h"
#include "features/focus/ui/focus_week_card.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_header_buttons.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_decision_banner.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_settings_sheet.h"
#include "features/planner/ui/planner_views_day.h"
#include "features/planner/ui/planner_views_month.h"
#include "features/planner/ui/planner_views_panel.h"
#include "features/planner/ui/planner_views_week.h"
#include "features/reports/ui/reports_view.h"
#include "features/review/review_week.h"
#include "features/review/ui/review_pages.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_screen.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/app_localizations.h"
#include "providers/locale.provider.h"
#include "ui/frame_ticker.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/text_width.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"

namespace quillory {

// Scrolls a list while a dragged todo is held near its top or bottom edge.
class PlannerEdgeScroller : public QObject {
public:
    PlannerEdgeScroller(QScrollArea *area, qreal velocity, QObject *parent)
        : QObject(parent), _area(area), _velocity(velocity), _ticker(new FrameTicker(this)) {
        connect(_ticker, &FrameTicker::tick, this, [this](qint64 us) { _tick(us); });
    }
    QScrollArea *area() const { return _area; }
    void startAutoScrollIfNecessary(const QRect &globalRect) {
        _rect = globalRect;
        if (!_ticker->isActive()) {
            _lastUs = -1;
            _ticker->start();
        }
    }
    void stopAutoScroll() { _ticker->stop(); }
    bool isScrolling() const { return _ticker->isActive(); }

private:
    void _tick(qint64 us) {
        if (!_area) return stopAutoScroll();
        const qreal dt = _lastUs < 0 ? 0 : (us - _lastUs) / 1e6;
        _lastUs = us;
        QWidget *viewport = _area->viewport();
        const QRect box(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        qreal overshoot = 0;
        if (_rect.top() < box.top())
            overshoot = _rect.top() - box.top();
        else if (_rect.bottom() > box.bottom())
            overshoot = _rect.bottom() - box.bottom();
        if (overshoot == 0) return;
        // Faster the deeper the rectangle reaches past the edge.
        QScrollBar *bar = _area->verticalScrollBar();
        _carry += overshoot * _velocity * dt / 10;
        const int step = int(_carry);
        _carry -= step;
        bar->setValue(bar->value() + step);
    }

    QPointer<QScrollArea> _area;
    qreal _velocity;
    FrameTicker *_ticker;
    QRect _rect;
    qint64 _lastUs = -1;
    qreal _carry = 0;
};

namespace {

// A one-line bold title that ends in an ellipsis when it does not fit.
class PlannerTitle : public QWidget {
public:
    PlannerTitle(QString text, QFont font, QColor color, QWidget *parent)
        : QWidget(parent), _text(std::move(text)), _color(color) {
        setObjectName(QStringLiteral("plannerTitle"));
        setFont(font);
        setAccessibleName(_text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    const QString &text() const { return _text; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(_text) + 4, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {24, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(_color);
        const QString shown = fontMetrics().elidedText(_text, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
    }

private:
    QString _text;
    QColor _color;
};

// A chevron button of the header, pointing to the start or the end of the line.
class PlannerChevron : public QAbstractButton {
public:
    PlannerChevron(const TodoPalette &palette, bool forward, QString tooltip, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _forward(forward) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(_palette.field());
            p.drawEllipse(rect().adjusted(2, 2, -2, -2));
        }
        // The end of the line is on the left in right-to-left text.
        const bool right = _forward != (layoutDirection() == Qt::RightToLeft);
        const qreal cx = width() / 2.0, cy = height() / 2.0, d = right ? 1 : -1;
        p.setPen(QPen(_palette.text(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{cx - 3 * d, cy - 6}, {cx + 3 * d, cy}, {cx - 3 * d, cy + 6}});
    }

private:
    TodoPalette _palette;
    bool _forward;
};

// One segment of the view switch.
class PlannerSegment : public QAbstractButton {
public:
    PlannerSegment(const TodoPalette &palette, QString label, bool selected, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _selected(selected) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(36);
    }
    QSize sizeHint() const override { return {80, 36}; }
    QSize minimumSizeHint() const override { return {32, 36}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_selected) {
            QColor tint = _palette.brand();
            tint.setAlphaF(_palette.papercraft ? 0.16f : 0.22f);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 9, 9);
        }
        const QFont font = _palette.font(14, _selected ? QFont::Bold : QFont::Medium);
        p.setFont(font);
        p.setPen(_selected ? _palette.text() : _palette.dim());
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 12);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    void nextCheckState() override {}

private:
    TodoPalette _palette;
    bool _selected;
};

// Day, week and month as three equal segments; the current one does nothing.
QWidget *viewSwitch(const TodoPalette &palette, PlannerView current, std::function<void(PlannerView)> onChange,
                    QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("plannerViewSwitch"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    const AppLocalizations &l = todoTexts();
    const std::pair<PlannerView, QString> segments[] = {{PlannerView::day, l.plannerDay()},
                                                        {PlannerView::week, l.plannerWeek()},
                                                        {PlannerView::month, l.plannerMonth()}};
    for (const auto &[view, label] : segments) {
        auto *segment = new PlannerSegment(palette, label, view == current, box);
        segment->setObjectName(QStringLiteral("plannerSegment-") + plannerViewName(view));
        const PlannerView chosen = view;
        QObject::connect(segment, &QAbstractButton::clicked, box, [onChange, chosen, current] {
            if (chosen != current && onChange) onChange(chosen);
        });
        row->addWidget(segment, 1);
    }
    return box;
}

// A clickable line of text in one colour, shown as plain text.
class PlannerTextRow : public QAbstractButton {
public:
    PlannerTextRow(const QString &text, QFont font, QColor color, QWidget *parent)
        : QAbstractButton(parent), _color(color) {
        setText(text);
        setAccessibleName(text);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {textWidth(font(), text()) + 8, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(_color);
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    }

private:
    QColor _color;
};

// Keyboard positions as X11 and Wayland number them (evdev codes + 8).
std::optional<int> keyAtPosition(quint32 scanCode) {
    switch (scanCode) {
        case 40:
            return Qt::Key_D;
        case 25:
            return Qt::Key_W;
        case 58:
            return Qt::Key_M;
        case 46:
            return Qt::Key_L;
        case 28:
            return Qt::Key_T;
        case 57:
            return Qt::Key_N;
        case 113:
            return Qt::Key_Left;
        case 114:
            return Qt::Key_Right;
        default:
            return std::nullopt;
    }
}

bool isTextInput(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
    }
    return false;
}

QString joinKey(std::initializer_list<QString> parts) {
    return QStringList(parts).join(QLatin1Char('|'));
}

}  // namespace

PlannerScreen::PlannerScreen(PlannerModule &app, QWidget *parent)
    : QWidget(parent),
      _app(app),
      _clock(app.core().clock()),
      _todos(app.todo().todoProvider()),
      _planner(app.plannerProvider()),
      _focus(&app.focus().focusProvider()),
      _goals(&app.goal().dailyGoalService()) {
    setObjectName(QStringLiteral("plannerScreen"));
    _palette = TodoPalette::of(app, this, [this] {
        _palette = TodoPalette::of(_app);
        _palette.wrap(this);
        _scheduleBuild();
    });
    _palette.wrap(this);
    _today = days::todayIso(_clock);
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);

    if (_todos.isLoaded())
        detach(_todos.syncNow(true), this, "[Planner] todo sync");
    else
        detach(_todos.ensureLoaded(), this, "[Planner] todos");
    detach(_planner.ensureLoaded(), this, "[Planner] settings");
    if (_focus)
        connect(_focus, &FocusProvider::goalReached, this, [this](const FocusGoalReached &e) { _onGoalReached(e); });
    _loadLabelSuggestions();
    detach(_loadPanel(), this, "[Planner] panel");
    qApp->installEventFilter(this);
    _armDayCheck();

    connect(&_todos, &TodoProvider::changed, this, [this] { _scheduleBuild(); });
    connect(&_planner, &PlannerProvider::changed, this, [this] { _scheduleBuild(); });
    connect(&_app.core().localeProvider(), &LocaleProvider::changed, this, [this] { _scheduleBuild(); });
    if (_goals) connect(_goals, &DailyGoalService::changed, this, [this] { _scheduleBuild(); });
    if (_focus) connect(_focus, &FocusProvider::changed, this, [this] { _scheduleBuild(); });
    _build();
}

PlannerScreen::~PlannerScreen() {
    _disposed = true;
    qApp->removeEventFilter(this);
    _clock.cancel(_dayTimer);
    _clock.cancel(_barTimer);
    if (_scroller) _scroller->stopAutoScroll();
}

QString PlannerScreen::_language() const {
    return _app.core().localeProvider().languageCode();
}

void PlannerScreen::_armDayCheck() {
    _dayTimer = _clock.callLater(kDayCheckMs, [self = QPointer<PlannerScreen>(this)] {
        if (!self) return;
        self->_checkDay();
        self->_armDayCheck();
    });
}

void PlannerScreen::_checkDay() {
    const QString now = days::todayIso(_clock);
    if (now == _today) return;
    // The anchor stays; only what "today" means moves.
    _today = now;
    _scheduleBuild();
}

void PlannerScreen::_scheduleBuild() {
    if (_buildPending || _disposed) return;
    _buildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (_buildPending) _build();
    });
}

void PlannerScreen::buildNow() {
    _build();
}

void PlannerScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_shownOnce && !_visible) _becameVisible();
    _shownOnce = true;
    _visible = true;
}

void PlannerScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _visible = false;
}

void PlannerScreen::_becameVisible() {
    if (_todos.isLoaded()) detach(_todos.syncNow(true), this, "[Planner] todo sync");
    _loadLabelSuggestions();
    _today = days::todayIso(_clock);
    _decisionAskKey.reset();
    _scheduleBuild();
}

void PlannerScreen::_loadLabelSuggestions() {
    // Quick add guesses labels from them; a load within 120 s asks nothing.
    LabelSuggestions &suggestions = _app.focus().labelSuggestions();
    detach(suggestions.load(), &suggestions, "[Planner] label suggestions");
}

void PlannerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _placeBar();
    // Layout, header form and where the banners go follow the size.
    _scheduleBuild();
}

QCoro::Task<void> PlannerScreen::_loadPanel() {
    QPointer<PlannerScreen> self(this);
    const PlannerPanelState state = co_await _panelStore.load();
    if (!self) co_return;
    _sidePanelOpen = state.open;
    _panelList = state.list;
    _scheduleBuild();
}

QSet<QString> PlannerScreen::_goalDays() const {
    QSet<QString> days;
    if (!_goals) return days;
    if (const auto record = _goals->today())
        for (const DailyGoalDay &day : record->history)
            if (day.reached) days.insert(day.date);
    if (_goals->live().reached) days.insert(_today);
    return days;
}

void PlannerScreen::_clearPage() {
    if (_page && _weekCard && _page->isAncestorOf(_weekCard)) {
        _weekCard->hide();
        _weekCard->setParent(this);
    }
    if (_page) {
        _root->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    _page = nullptr;
    _body = nullptr;
}

void PlannerScreen::_build() {
    _buildPending = false;
    if (_disposed) return;
    const QString language = _language();
    if (_planner.takeListsRequest()) {
        _listsWanted = true;
        QTimer::singleShot(0, this, [self = QPointer<PlannerScreen>(this)] {
            if (self && self->_listsWanted) self->_setView(PlannerView::lists, std::nullopt, false);
        });
    }
    const PlannerSettings settings = _planner.settingsFor(language, days::localeFirstDay(language));
    _settings = settings;
    _languageOfBuild = language;
    const bool tablet = DeviceHelper::isTablet(this);
    const PlannerLayout layout =
        !tablet ? PlannerLayout::phone : (width() >= 1100 ? PlannerLayout::desktop : PlannerLayout::tablet);
    _layout = layout;
    const bool phone = layout == PlannerLayout::phone;
    const PlannerView calendarView = settings.calendarView.value_or(phone ? PlannerView::day : PlannerView::week);
    _view = _listsWanted ? PlannerView::lists : settings.view.value_or(calendarView);
    const int bottomRoom = phone ? 110 : 32;

    if (_view == PlannerView::lists) {
        _ctx.reset();
        _clearPage();
        if (_reports) {
            _root->removeWidget(_reports);
            _reports->hide();
            _reports->deleteLater();
            _reports = nullptr;
        }
        if (!_lists) {
            _lists = new TodoScreen(
                _app,
                [self = QPointer<PlannerScreen>(this)] {
                    if (!self || !self->_settings) return;
                    const PlannerSettings s = *self->_settings;
                    const bool onPhone = self->_layout == PlannerLayout::phone;
                    self->_setView(s.calendarView.value_or(onPhone ? PlannerView::day : PlannerView::week),
                                   self->_today);
                },
                this);
            _root->addWidget(_lists);
        }
        _lists->show();
        return;
    }
    if (_lists) {
        _root->removeWidget(_lists);
        _lists->hide();
        _lists->deleteLater();
        _lists = nullptr;
    }
    if (_reportsShown) {
        _ctx.reset();
        _clearPage();
        if (!_reports) {
            _reports = new ReportsView(
                _palette, [this] { _showReports(false); }, bottomRoom, this);
            _root->addWidget(_reports);
        }
        _reports->show();
        return;
    }
    if (_reports) {
        _root->removeWidget(_reports);
        _reports->hide();
        _reports->deleteLater();
        _reports = nullptr;
    }

    // Calendar mode.
    const QString anchorDay = _anchor.value_or(_today);
    const std::optional<PlannerFrame> frame =
        _planner.isLoaded() ? _frameFor(_view, anchorDay, settings, language) : std::nullopt;
    const QList<TodoItem> items = _todos.items();
    const QList<TodoItem> late = leftovers(items, _today);
    _ensureShortDays(late, settings, language);

    std::optional<PlannerCtx> ctx;
    if (frame) {
        PlannerCtx c;
        c.palette = _palette;
        c.l10n = &todoTexts();
        c.language = language;
        c.layout = layout;
        c.settings = settings;
        c.today = _today;
        c.frame = *frame;
        if (_focus)
            for (const FocusLabel &label : _focus->sortedLabels()) c.focusLabels.insert(label.labelUgid, label);
        c.calendars = _events.calendars;
        c.shortDays = _shortDays;
        c.goalDays = _goalDays();
        c.focus = _focus;
        c.calendar = &_planner.calendar();
        c.clock = &_clock;
        QPointer<PlannerScreen> self(this);
        c.onToggle = [self](const TodoItem &t) {
            if (self) self->_toggle(t);
        };
        c.onSkip = [self](const TodoItem &t) {
            if (self) self->_skip(t);
        };
        c.onMove = [self](const TodoItem &t, const QString &day) {
            if (self) self->_move(t, day);
        };
        c.onMoveMany = [self](const QList<TodoItem> &ts, const QString &day) {
            if (self) self->_moveMany(ts, day);
        };
        c.onAdd = [self](const QString &day, const QString &title, const std::optional<QString> &label) {
            if (self) self->_add(day, title, label);
        };
        c.onOpen = [self](const TodoItem &t) {
            if (self) detach(self->_open(t), self, "[Planner] open");
        };
        c.onOpenDay = [self](const QString &day) {
            if (self) self->_setView(PlannerView::day, day);
        };
        c.onAddOnDay = [self](const QString &day) {
            if (self && self->_ctx) self->_openAdd(day);
        };
        c.onDragMoved = [self](const QPoint &pos) {
            if (self) self->_dragMoved(pos);
        };
        c.onDragStopped = [self] {
            if (self) self->_dragStopped();
        };
        ctx = std::move(c);
    }
    _ctx = ctx;

    const bool wide = !phone && width() >= 900;
    const QString weekStart = days::startOfWeek(_today, settings.weekStart);
    if (_planner.isLoaded()) _askDecision(weekStart);
    std::optional<QString> decision;
    if (const auto d = _planner.decisionFor(weekStart)) decision = d->text;
    const bool planTime = isPlanNextWeekTime(_today, settings.weekStart);
    _sidePanelShown = _sidePanelOpen && wide && ctx.has_value();
    _bannersScroll = _sidePanelShown || height() < 560;
    _compactHeader = phone || width() < 1000;

    const int oldScroll = _body ? _body->verticalScrollBar()->value() : 0;
    _clearPage();
    _page = new QWidget(this);
    _page->setObjectName(QStringLiteral("plannerPage"));
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top area: the focus card, and the banners when they do not scroll.
    auto *top = new QScrollArea(_page);
    top->setObjectName(QStringLiteral("plannerTopArea"));
    top->setFrameShape(QFrame::NoFrame);
    top->setWidgetResizable(true);
    top->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top->viewport()->setAutoFillBackground(false);
    auto *topContent = new QWidget(top);
    topContent->setAutoFillBackground(false);
    auto *topColumn = new QVBoxLayout(topContent);
    topColumn->setContentsMargins(16, 12, 16, 0);
    topColumn->setSpacing(10);
    bool topUsed = false;
    if (_focus) {
        if (!_weekCard) {
            _weekCard = new FocusWeekCard(
                _app, FocusPalette::of(_app), [this] { _showReports(true); }, topContent);
            _weekCard->setObjectName(QStringLiteral("planner-reports-bar"));
            _weekCard->setMaximumWidth(1240);
        } else {
            _weekCard->setParent(topContent);
            _weekCard->setPalette(FocusPalette::of(_app));
        }
        topColumn->addWidget(_weekCard, 0, Qt::AlignHCenter);
        _weekCard->show();
        topUsed = true;
    }
    QWidget *banners = _buildBanners(decision, planTime);
    if (banners && !_bannersScroll) {
        topColumn->addWidget(banners);
        topUsed = true;
    }
    top->setWidget(topContent);
    top->setMaximumHeight(int(height() * 0.45));
    top->setVisible(topUsed);
    column->addWidget(top);

    column->addWidget(_buildHeader(frame ? frame->title : QString(), wide, !_focus));

    auto *bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    _body = new QScrollArea(_page);
    _body->setObjectName(QStringLiteral("plannerBody"));
    _body->setFrameShape(QFrame::NoFrame);
    _body->setWidgetResizable(true);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->viewport()->setAutoFillBackground(false);
    auto *bodyContent = new QWidget(_body);
    bodyContent->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(bodyContent);
    bodyColumn->setContentsMargins(16, 8, 16, bottomRoom);
    bodyColumn->setSpacing(10);
    if (banners && _bannersScroll) bodyColumn->addWidget(banners);
    PlannerRangeSummary summary;
    if (ctx && frame && _todos.isLoaded()) {
        _ensureEvents(*frame);
        _ensureFocus(*frame);
        const auto tasks = tasksByDay(items, frame->from, frame->to, _today);
        const auto events = eventsByDay(_events.events, frame->from, frame->to);
        summary = rangeSummary(items, frame->week.first(), frame->week.last(), _today);
        QWidget *view = _buildPlainView(*ctx, tasks, events);
        view->setMaximumWidth(_view == PlannerView::day ? 760 : 1240);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Centred, as wide as it may be.
        auto *centre = new QHBoxLayout;
        centre->addStretch(1);
        centre->addWidget(view, 1000);
        centre->addStretch(1);
        bodyColumn->addLayout(centre);
    }
    bodyColumn->addStretch(1);
    _body->setWidget(bodyContent);
    _body->viewport()->installEventFilter(this);
    bodyRow->addWidget(_body, 1);
    if (_sidePanelShown) bodyRow->addWidget(_buildSidePanel(*ctx, summary));
    column->addLayout(bodyRow, 1);

    _root->addWidget(_page);
    _page->show();
    _body->verticalScrollBar()->setValue(oldScroll);
    if (_bar) _bar->raise();
}

QWidget *PlannerScreen::_buildBanners(const std::optional<QString> &decision, bool planTime) {
    const AppLocalizations &l = todoTexts();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    bool any = false;
    if (_goals && _goals->goalsKnown()) {
        const bool liveReached = _goals->live().reached;
        const int count = _goals->streak().current + (liveReached && !_goals->reachedToday() ? 1 : 0);
        const QString text =
            count > 0 ? days::localDigits(l.plannerGoalStreak(count), _language()) : l.plannerGoalStreakStart();
        auto *streak = new PlannerTextRow(text, _palette.font(14, QFont::DemiBold),
                                          liveReached ? _palette.roles().goalReached : _palette.dim(), box);
        streak->setObjectName(QStringLiteral("planner-goal-streak"));
        connect(streak, &QAbstractButton::clicked, this, [this] { openGoalIsland(this, _app); });
        column->addWidget(streak, 0, Qt::AlignLeading);
        any = true;
    }
    if (decision) {
        auto *banner = new PlannerDecisionBanner(
            _palette, *decision, [this] { detach(_hideDecision(), this, "[Planner] hide decision"); }, box);
        column->addWidget(banner, 0, Qt::AlignHCenter);
        any = true;
    }
    if (planTime) {
        column->addWidget(new PlanNextWeekButton(
            _palette, [this] { detach(_openPlan(), this, "[Planner] plan"); }, true, box));
        any = true;
    }
    if (!any) {
        delete box;
        return nullptr;
    }
    return box;
}

QWidget *PlannerScreen::_buildHeader(const QString &title, bool offerSidePanel, bool hasReports) {
    const AppLocalizations &l = todoTexts();
    const bool phone = _layout == PlannerLayout::phone;
    auto *header = new QWidget(_page);
    header->setObjectName(QStringLiteral("plannerHeader"));
    header->setProperty("compact", _compactHeader);

    auto *nav = new QWidget(header);
    auto *navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(4);
    auto *previous = new PlannerChevron(_palette, false, l.plannerPrevious(), nav);
    previous->setObjectName(QStringLiteral("plannerPrevious"));
    connect(previous, &QAbstractButton::clicked, this, [this] { detach(_step(-1), this, "[Planner] step"); });
    navRow->addWidget(previous);
    navRow->addWidget(new PlannerTitle(title, _palette.font(phone ? 16 : 18, QFont::Bold), _palette.text(), nav));
    auto *next = new PlannerChevron(_palette, true, l.plannerNext(), nav);
    next->setObjectName(QStringLiteral("plannerNext"));
    connect(next, &QAbstractButton::clicked, this, [this] { detach(_step(1), this, "[Planner] step"); });
    navRow->addWidget(next);
    if (_anchor && *_anchor != _today) {
        auto *today =
            new TodoTextButton(std::nullopt, l.todoToday(), _palette.brand(), _palette.font(13, QFont::DemiBold), nav);
        today->setOutlined(true);
        today->setObjectName(QStringLiteral("plannerToday"));
        connect(today, &QAbstractButton::clicked, this, [this] { _toToday(); });
        navRow->addWidget(today);
    }
    navRow->addStretch(1);

    QWidget *views = viewSwitch(
        _palette, _view, [this](PlannerView v) { _setView(v); }, header);
    auto *lists = new PlannerLabelButton(
        _palette, PlannerIcon::checklist, l.plannerSimpleList(), [this] { _setView(PlannerView::lists); }, std::nullopt,
        header);
    lists->setObjectName(QStringLiteral("planner-simple-list"));
    PlannerSquareButton *reports = nullptr;
    if (hasReports) {
        reports = new PlannerSquareButton(
            _palette, PlannerIcon::insights, l.reportsTitle(), [this] { _showReports(true); }, false, header);
        reports->setObjectName(QStringLiteral("planner-reports"));
    }
    PlannerSquareButton *panel = nullptr;
    if (offerSidePanel) {
        panel = new PlannerSquareButton(
            _palette, PlannerIcon::sidebar, l.plannerLists(), [this] { _setSidePanel(!_sidePanelOpen); },
            _sidePanelOpen, header);
        panel->setObjectName(QStringLiteral("planner-side-panel-toggle"));
    }
    auto *settings = new PlannerLabelButton(
        _palette, PlannerIcon::tune, l.plannerSettingsShort(), [this] { _openSettings(); }, l.plannerSettings(),
        header);
    settings->setObjectName(QStringLiteral("planner-settings"));

    const int w = std::max(width(), 1);
    if (_compactHeader) {
        auto *rows = new QVBoxLayout(header);
        rows->setContentsMargins(12, 8, 12, 4);
        rows->setSpacing(6);
        auto *first = new QHBoxLayout;
        first->setSpacing(8);
        first->addWidget(views, 1);
        lists->setMaximumWidth(int(w * 0.42));
        first->addWidget(lists);
        if (reports) first->addWidget(reports);
        if (panel) first->addWidget(panel);
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(nav, 1);
        settings->setMaximumWidth(int(w * 0.42));
        second->addWidget(settings);
        rows->addLayout(first);
        rows->addLayout(second);
    } else {
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(16, 10, 16, 6);
        row->setSpacing(10);
        row->addWidget(nav, 1);
        views->setFixedWidth(300);
        row->addWidget(views);
        if (reports) row->addWidget(reports);
        lists->setMaximumWidth(220);
        row->addWidget(lists);
        if (panel) row->addWidget(panel);
        settings->setMaximumWidth(200);
        row->addWidget(settings);
    }
    return header;
}

QWidget *PlannerScreen::_buildPlainView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                        const QMap<QString, QList<CalendarEvent>> &events) {
    QWidget *view = _view == PlannerView::day     ? _buildDayView(ctx, tasks, events)
                    : _view == PlannerView::month ? _buildMonthView(ctx, tasks, events)
                                                  : _buildWeekView(ctx, tasks, events);
    // The body centres the view; it still takes the width up to its cap.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return view;
}

QWidget *PlannerScreen::_buildDayView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                      const QMap<QString, QList<CalendarEvent>> &events) {
    const QString day = ctx.frame.anchor;
    qint64 seconds = 0;
    if (_stats)
        if (const auto row = _stats->day(day)) seconds = row->focusSeconds;
    return new PlannerDayView(ctx, day, tasks, events, leftovers(_todos.items(), _today), seconds, _quickAddMaker(),
                              _pickDay());
}

PlannerQuickAddMaker PlannerScreen::_quickAddMaker() {
    return [seams = plannerQuickAddSeams(_app)](const QString &day, const QString &hint, bool autofocus, bool compact,
                                                std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new PlannerQuickAdd(seams, day, hint, autofocus, std::move(onClose), compact, parent);
    };
}

PlannerPickDay PlannerScreen::_pickDay() {
    QPointer<PlannerScreen> self(this);
    return [self](const TodoItem &task, std::function<void(const QString &day)> chosen) {
        if (!self) return;
        const auto pick = [](QPointer<PlannerScreen> screen, std::optional<QString> due,
                             std::function<void(const QString &)> done) -> QCoro::Task<void> {
            const auto choice = co_await showPlannerDatePicker(screen, screen->_planner, screen->_palette,
                                                               screen->_language(), screen->_today, std::move(due));
            if (screen && choice) done(choice->day);
        };
        detach(pick(self, task.dueDate, std::move(chosen)), self, "[Planner] another day");
    };
}

QWidget *PlannerScreen::_buildWeekView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                       const QMap<QString, QList<CalendarEvent>> &events) {
    if (!ctx.isPhone()) return new PlannerWeekBoard(ctx, tasks, events, _quickAddMaker());
    const PlannerRangeSummary summary =
        rangeSummary(_todos.items(), ctx.frame.week.first(), ctx.frame.week.last(), _today);
    return new PlannerWeekCards(ctx, tasks, events, summary, _focusByLabel(ctx));
}

QWidget *PlannerScreen::_buildMonthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                        const QMap<QString, QList<CalendarEvent>> &events) {
    QString selected;
    if (_monthDay && ctx.frame.inMonth(*_monthDay))
        selected = *_monthDay;
    else if (ctx.frame.inMonth(_today))
        selected = _today;
    else if (ctx.frame.month)
        selected = ctx.frame.month->first;
    QPointer<PlannerScreen> self(this);
    return new PlannerMonthView(ctx, tasks, events, selected, [self](const QString &day) {
        if (!self) return;
        self->_monthDay = day;
        self->_scheduleBuild();
    });
}

QList<FocusStatsLabel> PlannerScreen::_focusByLabel(const PlannerCtx &ctx) const {
    if (!_stats || _stats->from != ctx.frame.week.first() || _stats->to != ctx.frame.week.last()) return {};
    return _stats->byLabel;
}

QWidget *PlannerScreen::_buildSidePanel(const PlannerCtx &ctx, const PlannerRangeSummary &summary) {
    const bool planTime = _settings && isPlanNextWeekTime(_today, _settings->weekStart);
    std::function<void()> openReview, plan;
    if (planTime) {
        openReview = [this] { detach(_openReview(), this, "[Planner] review"); };
        plan = [this] { detach(_openPlan(), this, "[Planner] plan"); };
    }
    auto *panel = new PlannerSidePanel(
        ctx, _todos, summary, _focusByLabel(ctx), _panelList,
        [this](const std::optional<QString> &list) { _setPanelList(list); }, [this] { _setView(PlannerView::lists); },
        [this] { _setSidePanel(false); }, openReview, plan, _page);
    return panel;
}

// ---- Frames ---------------------------------------------------------------

QString PlannerScreen::_keyOf(PlannerView view, const QString &anchor, const PlannerSettings &settings,
                              const QString &language) const {
    return joinKey({plannerViewName(view), anchor, _today, settings.calendar,
                    settings.shownSecond().value_or(QString()), QString::number(settings.weekStart),
                    QString::number(settings.islamicShift), language});
}

std::optional<PlannerFrame> PlannerScreen::_frameFor(PlannerView view, const QString &anchor,
                                                     const PlannerSettings &settings, const QString &language) {
    const QString key = _keyOf(view, anchor, settings, language);
    if (_frame && key == _frameKey) return _frame;
    if (auto hit = peekPlannerFrame(_planner.calendar(), anchor, language, settings, _today, view)) {
        _frame = hit;
        _frameKey = key;
        _pendingKey.reset();
        ++_buildCounter;
        _prefetch(key, view, anchor, settings, language);
        return _frame;
    }
    if (_pendingKey != key) {
        _pendingKey = key;
        const int counter = ++_buildCounter;
        detach(_buildFrame(key, counter, view, anchor, settings, language, _today), this, "[Planner] frame");
    }
    // A step keeps the old period on screen until the new one is ready.
    if (_frame && _frame->view == view) return _frame;
    return std::nullopt;
}

QCoro::Task<void> PlannerScreen::_buildFrame(QString key, int counter, PlannerView view, QString anchor,
                                             PlannerSettings settings, QString language, QString today) {
    QPointer<PlannerScreen> self(this);
    PlannerFrame built = co_await buildPlannerFrame(_planner.calendar(), anchor, language, settings, today, view);
    if (!self || self->_buildCounter != counter) co_return;
    _frame = std::move(built);
    _frameKey = key;
    _pendingKey.reset();
    _scheduleBuild();
    _prefetch(key, view, anchor, settings, language);
}

void PlannerScreen::_prefetch(const QString &key, PlannerView view, const QString &anchor,
                              const PlannerSettings &settings, const QString &language) {
    if (_prefetched.contains(key)) return;
    _prefetched.insert(key);
    if (_prefetched.size() > kMaxPrefetchKeys) _prefetched.clear();
    for (int direction : {-1, 1})
        detach(_prefetchOne(direction, view, anchor, settings, language, _today), this, "[Planner] prefetch");
}

QCoro::Task<void> PlannerScreen::_prefetchOne(int direction, PlannerView view, QString anchor, PlannerSettings settings,
                                              QString language, QString today) {
    QPointer<PlannerScreen> self(this);
    PlannerCalendar &calendar = _planner.calendar();
    QPointer<PlannerCalendar> alive(&calendar);
    const QString neighbour = co_await plannerStep(calendar, anchor, direction, settings, today, view);
    if (!self || !alive) co_return;
    co_await buildPlannerFrame(calendar, neighbour, language, settings, today, view);
}

// ---- Events, focus, short days, decision -----------------------------------

void PlannerScreen::_ensureEvents(const PlannerFrame &frame) {
    const int generation = _planner.eventsGeneration();
    const QString key = joinKey({frame.from, frame.to, QString::number(generation)});
    if (key == _eventsKey) return;
    _eventsKey = key;
    if (generation != _eventsGeneration) {
        _eventsGeneration = generation;
        _events = PlannerEvents{};
    }
    if (const auto cached = _planner.peekEvents(frame.from, frame.to)) _events = *cached;
    detach(_loadEvents(key, frame.from, frame.to), this, "[Planner] events");
}

QCoro::Task<void> PlannerScreen::_loadEvents(QString key, QString from, QString to) {
    QPointer<PlannerScreen> self(this);
    const auto loaded = co_await _planner.loadEvents(from, to);
    if (!self || !loaded || _eventsKey != key) co_return;
    if (_events == *loaded) co_return;
    _events = *loaded;
    _scheduleBuild();
}

void PlannerScreen::_ensureFocus(const PlannerFrame &frame) {
    if (!_focus || frame.view == PlannerView::month) return;
    const QString key = joinKey({frame.week.first(), frame.week.last(), QString::number(_focus->historyRevision()),
                                 QString::number(_focus->removalRevision())});
    if (key == _focusKey) return;
    _focusKey = key;
    detach(_loadFocus(key, frame.week.first(), frame.week.last()), this, "[Planner] focus");
}

QCoro::Task<void> PlannerScreen::_loadFocus(QString key, QString first, QString last) {
    QPointer<PlannerScreen> self(this);
    FocusProvider *focus = _focus;
    FocusStatsQuery quick;
    quick.refresh = false;
    FocusStats stats = co_await focus->loadStats(first, last, quick);
    if (!self) co_return;
    if (_focusKey == key) _stats = stats;
    const QString range = first + QLatin1Char('|') + last;
    const qint64 now = _clock.nowMs();
    const auto last_ = _focusRefreshedAt.constFind(range);
    if (last_ != _focusRefreshedAt.constEnd() && now - *last_ < kFocusRefreshMs) co_return;
    _focusRefreshedAt.insert(range, now);
    FocusStats fresh = co_await focus->loadStats(first, last);
    if (!self || _focusKey != key) co_return;
    _stats = fresh;
}

void PlannerScreen::_ensureShortDays(const QList<TodoItem> &late, const PlannerSettings &settings,
                                     const QString &language) {
    QStringList days;
    for (const TodoItem &t : late)
        if (t.dueDate && !days.contains(*t.dueDate)) days << *t.dueDate;
    std::sort(days.begin(), days.end());
    CalendarRequest request;
    request.calendar = settings.calendar;
    request.locale = language;
    request.shift = settings.islamicShift;
    request.shortOf = days;
    const QString key = request.key();
    if (key == _shortDaysKey) return;
    _shortDaysKey = key;
    if (const auto cached = _planner.calendar().peek(request)) {
        _shortDays = cached->shortText;
        return;
    }
    detach(_loadShortDays(key, request), this, "[Planner] short days");
}

QCoro::Task<void> PlannerScreen::_loadShortDays(QString key, CalendarRequest request) {
    QPointer<PlannerScreen> self(this);
    const CalendarText text = co_await _planner.calendar().describe(request);
    if (!self || _shortDaysKey != key) co_return;
    _shortDays = text.shortText;
    _scheduleBuild();
}

void PlannerScreen::_askDecision(const QString &weekStart) {
    const QString key = joinKey({weekStart, _today, QString::number(_planner.decisionRevision())});
    if (_decisionAskKey == key) return;
    _decisionAskKey = key;
    const QString today = _today;
    QTimer::singleShot(0, this, [this, weekStart, today] {
        detach(_planner.loadDecision(weekStart, today), this, "[Planner] decision");
    });
}

// ---- Views and steps --------------------------------------------------------

void PlannerScreen::_setView(PlannerView view, std::optional<QString> day, bool haptic) {
    if (!_settings) return;
    if (haptic) Haptics::selectionClick();
    _listsWanted = false;
    _planner.setView(_languageOfBuild, view);
    if (day) _anchor = *day == _today ? std::nullopt : day;
    _monthDay.reset();
    _scheduleBuild();
}

QCoro::Task<void> PlannerScreen::_step(int n) {
    if (!_settings || _view == PlannerView::lists) co_return;
    QPointer<PlannerScreen> self(this);
    const QString next =
        co_await plannerStep(_planner.calendar(), _anchor.value_or(_today), n, *_settings, _today, _view);
    if (!self) co_return;
    _anchor = next == _today ? std::nullopt : std::optional<QString>(next);
    _monthDay.reset();
    _scheduleBuild();
}

void PlannerScreen::_toToday() {
    _anchor.reset();
    _monthDay.reset();
    _scheduleBuild();
}

// ---- Input ------------------------------------------------------------------

bool PlannerScreen::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Each key once, where it is first delivered in this window.
            if (!widget || widget->window() != window()) break;
            if (widget != QApplication::focusWidget() && widget != window()) break;
            if (auto *keyEvent = dynamic_cast<QKeyEvent *>(event); keyEvent && _onKey(keyEvent)) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::TouchCancel:
        case QEvent::TouchEnd:
            if (_dragRect) _dragStopped();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool PlannerScreen::_onKey(QKeyEvent *event) {
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
    if (_disposed || !_visible || !isVisible() || _view == PlannerView::lists || !_settings || _reportsShown)
        return false;
    if (const Navigator *nav = Navigator::of(this); nav && nav->isCovered(this)) return false;
    if (const OverlayHost *overlay = OverlayHost::of(this); overlay && overlay->topModal()) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return false;
    if (isTextInput(QApplication::focusWidget())) return false;
    const int key = keyAtPosition(event->nativeScanCode()).value_or(event->key());
    const bool mirrored = _languageOfBuild == QLatin1String("fa") || _languageOfBuild == QLatin1String("ar");
    switch (key) {
        case Qt::Key_D:
            _setView(PlannerView::day);
            return true;
        case Qt::Key_W:
            _setView(PlannerView::week);
            return true;
        case Qt::Key_M:
            _setView(PlannerView::month);
            return true;
        case Qt::Key_L:
            _setView(PlannerView::lists);
            return true;
        case Qt::Key_T:
            _toToday();
            return true;
        case Qt::Key_N:
            if (_ctx) _openAdd(_view == PlannerView::day ? _ctx->frame.anchor : _today);
            return true;
        case Qt::Key_Left:
            detach(_step(mirrored ? 1 : -1), this, "[Planner] step");
            return true;
        case Qt::Key_Right:
            detach(_step(mirrored ? -1 : 1), this, "[Planner] step");
            return true;
        default:
            return false;
    }
}

void PlannerScreen::_onSwipe(qreal velocityX) {
    if (std::abs(velocityX) < kSwipeVelocity) return;
    Haptics::selectionClick();
    // Towards the start of the reading direction moves on.
    const bool towardsStart = _palette.rtl ? velocityX > 0 : velocityX < 0;
    detach(_step(towardsStart ? 1 : -1), this, "[Planner] swipe");
}

void PlannerScreen::_dragMoved(const QPoint &globalPos) {
    QScrollArea *area = _body;
    if (!area || area->viewport()->size().isEmpty()) return;
    if (!_scroller || _scroller->area() != area) {
        if (_scroller) {
            _scroller->stopAutoScroll();
            _scroller->deleteLater();
        }
        _scroller = new PlannerEdgeScroller(area, kAutoScrollVelocity, this);
    }
    const int h = area->viewport()->height();
    const int above = std::min(h / 4, 56);
    const int below = above + (DeviceHelper::isTablet(this) ? 0 : std::min(h / 4, 90));
    _dragRect = QRect(globalPos.x() - 1, globalPos.y() - above, 2, above + below);
    _scroller->startAutoScrollIfNecessary(*_dragRect);
}

void PlannerScreen::_dragStopped() {
    _dragRect.reset();
    if (_scroller) _scroller->stopAutoScroll();
}

// ---- Todo actions -------------------------------------------------------------

void PlannerScreen::_toggle(const TodoItem &todo) {
    const TodoItem current = _todos.byId(todo.todoUgid).value_or(todo);
    if (current.isCompleted) {
        _todos.setCompleted(current.todoUgid, false);
        return;
    }
    const auto before = _todos.setCompleted(current.todoUgid, true, _today);
    if (!before) return;
    const TodoItem earlier = *before;
    _showUndo(todoTexts().plannerMarkedDone(), [this, earlier] { _todos.undo(earlier); });
}

void PlannerScreen::_skip(const TodoItem &todo) {
    const auto before = _todos.skip(todo.todoUgid);
    if (!before) return;
    Haptics::selectionClick();
    const TodoItem earlier = *before;
    _showUndo(todoTexts().plannerMarkedWontDo(), [this, earlier] { _todos.undo(earlier); });
}

void PlannerScreen::_add(const QString &day, const QString &title, const std::optional<QString> &labelUgid) {
    _todos.add(title, true, day, labelUgid);
}

void PlannerScreen::_move(const TodoItem &todo, const QString &day) {
    _moveMany({todo}, day);
}

void PlannerScreen::_moveMany(const QList<TodoItem> &todos, const QString &day) {
    QList<TodoItem> earlier;
    for (const TodoItem &t : todos)
        if (const auto before = _todos.setDueDate(t.todoUgid, day)) earlier << *before;
    detach(_moved(earlier, day), this, "[Planner] moved");
}

QCoro::Task<void> PlannerScreen::_moved(QList<TodoItem> earlier, QString day) {
    if (earlier.isEmpty()) co_return;
    QPointer<PlannerScreen> self(this);
    QString label = day;
    if (_settings) label = co_await plannerShortDay(_planner.calendar(), day, *_settings, _languageOfBuild);
    if (!self) co_return;
    _showUndo(todoTexts().plannerMovedTo(label), [this, earlier] {
        for (const TodoItem &t : earlier) _todos.undo(t);
    });
}

QCoro::Task<void> PlannerScreen::_open(TodoItem todo) {
    QPointer<PlannerScreen> self(this);
    const auto result = co_await showTodoEditor(this, _app, todo);
    if (!self || !result) co_return;
    const TodoItem current = _todos.byId(todo.todoUgid).value_or(todo);
    const AppLocalizations &l = todoTexts();
    switch (*result) {
        case TodoEditorResult::deleted:
            if (const auto removed = _todos.deleteItem(current.todoUgid)) {
                const TodoItem earlier = *removed;
                _showUndo(l.todoDeleted(), [this, earlier] { _todos.undo(earlier); });
            }
            break;
        case TodoEditorResult::completed:
            if (!current.isCompleted) _toggle(current);
            break;
        case TodoEditorResult::skipped:
            _skip(current);
            break;
        case TodoEditorResult::deletedFollowing: {
            const auto gone = _todos.deleteFollowing(current.todoUgid);
            if (gone.count > 0) {
                const QList<TodoItem> undo = gone.undo;
                _showUndo(l.todoDeletedAll(gone.count), [this, undo] { _todos.restoreMany(undo); });
            }
            break;
        }
        case TodoEditorResult::focus:
            break;
    }
}

void PlannerScreen::_openAdd(const QString &day) {
    qDebug().noquote() << "[Planner] add on " + day;
    _addingOn = day;
    detach(showPlannerAddSheet(this, _app, _language(), _today, day), this, "[Planner] add");
}

// ---- Bars ---------------------------------------------------------------------

void PlannerScreen::_showUndo(const QString &text, std::function<void()> undo) {
    // A new offer replaces the old one, whose undo lapses.
    _hideBar();
    _undo = std::move(undo);
    _bar = new TodoUndoBar(
        _palette, text, todoTexts().pdfEditorUndo(), [this] { undoNow(); }, this);
    _bar->setObjectName(QStringLiteral("plannerUndoBar"));
    _placeBar();
    _bar->show();
    _bar->raise();
    _barTimer = _clock.callLater(kUndoMs, [self = QPointer<PlannerScreen>(this)] {
        if (!self) return;
        self->_barTimer = 0;
        self->_hideBar();
    });
}

void PlannerScreen::undoNow() {
    auto undo = std::move(_undo);
    _hideBar();
    if (undo) undo();
}

QString PlannerScreen::undoMessage() const {
    return _bar && _bar->actionButton() ? _bar->messageLabel()->text() : QString();
}

void PlannerScreen::_hideBar() {
    _clock.cancel(_barTimer);
    _barTimer = 0;
    _undo = nullptr;
    if (_bar) {
        _bar->hide();
        _bar->deleteLater();
    }
    _bar = nullptr;
}

void PlannerScreen::_placeBar() {
    if (!_bar) return;
    const int w = std::min(width() - 32, 560);
    const int h = 48;
    const int bottom = DeviceHelper::isTablet(this) ? 24 : 100;
    _bar->setGeometry((width() - w) / 2, height() - bottom - h, w, h);
}

void PlannerScreen::_onGoalReached(const FocusGoalReached &event) {
    _scheduleBuild();
    if (!_visible || !isVisible() || event.localDate != _today) return;
    _hideBar();
    _bar = new TodoUndoBar(_palette, todoTexts().plannerGoalReachedNow(), QString(), {}, this, true);
    _bar->setObjectName(QStringLiteral("plannerGoalBar"));
    _bar->setLeadingIcon(TodoIcon::checkCircle, TodoPalette::done());
    _placeBar();
    _bar->show();
    _bar->raise();
    _barTimer = _clock.callLater(kGoalBarMs, [self = QPointer<PlannerScreen>(this)] {
        if (!self) return;
        self->_barTimer = 0;
        self->_hideBar();
    });
}

// ---- Entries ------------------------------------------------------------------

void PlannerScreen::_setSidePanel(bool open) {
    _sidePanelOpen = open;
    _scheduleBuild();
    detach(_panelStore.save(_panelList, open), this, "[Planner] panel");
}

void PlannerScreen::_setPanelList(std::optional<QString> list) {
    _panelList = list;
    _scheduleBuild();
    detach(_panelStore.save(list, _sidePanelOpen), this, "[Planner] panel");
}

void PlannerScreen::_showReports(bool shown) {
    Haptics::selectionClick();
    _reportsShown = shown;
    _scheduleBuild();
}

QCoro::Task<void> PlannerScreen::_openReview() {
    if (!_settings) co_return;
    QPointer<PlannerScreen> self(this);
    co_await openReviewScreen(this, _palette, days::startOfWeek(_today, _settings->weekStart));
    if (!self) co_return;
    _decisionAskKey.reset();
    _scheduleBuild();
}

QCoro::Task<void> PlannerScreen::_openPlan() {
    if (!_settings) co_return;
    QPointer<PlannerScreen> self(this);
    const QSet<QString> goalDays = _goalDays();
    int hits = 0;
    for (const QString &day : days::weekDays(_today, _settings->weekStart)) hits += goalDays.contains(day) ? 1 : 0;
    const auto plan =
        co_await showWeekPlan(this, _planner.reviewApi(), days::startOfWeek(_today, _settings->weekStart), hits);
    if (!self || !plan) co_return;
    const WeekPlanUndo undo = *plan;
    _showUndo(todoTexts().planSaved(), [this, undo] { undo.undo(_todos); });
}

void PlannerScreen::_openSettings() {
    if (!_settings) return;
    detach(showPlannerSettings(this, _app, _language(), _today), this, "[Planner] settings");
}

QCoro::Task<void> PlannerScreen::_hideDecision() {
    Haptics::selectionClick();
    QPointer<PlannerScreen> self(this);
    const bool hidden = co_await _planner.hideDecision(_today);
    if (!self || hidden) co_return;
    ToastService::show(this, todoTexts().errorConnectionFailed(), ToastIcon::WifiOff, std::chrono::seconds(3));
}

}  // namespace quillory

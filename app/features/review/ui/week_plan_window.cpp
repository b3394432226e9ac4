#include "features/review/ui/week_plan_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_style.h"
#include "features/review/ui/review_coach_button.h"
#include "features/review/ui/review_screen.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/study_texts.h"
#include "l10n/texts/todo_texts.h"
#include "providers/connection.provider.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "utils/text_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// The title limit counts code points, not QChars. A character outside the basic plane, such as an
// emoji, takes two QChars, so 500 code points can need 1000; that is why the fields are given
// twice this number and keepCodePoints then holds the limit itself.
constexpr int kTitleCodePoints = 500;

QLabel *planPlain(const QString &text, const QFont &font, const QColor &color, QWidget *parent, bool wrap = true) {
    QLabel *l = todoPlainLabel(text, font, color, parent);
    l->setWordWrap(wrap);
    return l;
}

// A ring in a label's colour.
class PlanLabelRing : public QAbstractButton {
public:
    // pad widens the widget, and so the area that takes a click, without changing the ring. With
    // size 15 and the default pad the widget is 27 wide and the ring stays 15; the draft chip
    // passes 0 because its ring is just a picture inside the pill.
    PlanLabelRing(QColor color, int size, QWidget *parent, int pad = 12) : QAbstractButton(parent), _color(color) {
        setFixedSize(size + pad, size + pad);
        _size = size;
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 2));
        p.setBrush(Qt::NoBrush);
        const double s = _size;
        // A pen 2 wide reaches 1 to each side of its path, so the ellipse is inset by 1 to make
        // the outer edge exactly _size. For size 15 in a 27 wide widget the path runs from 7 to 20
        // and the ink from 6 to 21.
        p.drawEllipse(QRectF((width() - s) / 2 + 1, (height() - s) / 2 + 1, s - 2, s - 2));
    }

private:
    QColor _color;
    int _size;
};

// The AI button: the coach's gradient, half opacity while it takes no tap.
class PlanAiButton : public QAbstractButton {
public:
    // busy and enabled are fixed for the button's life; _aiBox makes a new button on each rebuild
    // to show a new state. enabled is kept apart from Qt's own flag because a busy button is also
    // disabled but must not be drawn dimmed.
    PlanAiButton(const TodoPalette &p, bool busy, bool enabled, QWidget *parent)
        : QAbstractButton(parent), _p(p), _busy(busy), _enabled(enabled) {
        setObjectName(QStringLiteral("plan-suggest"));
        setText(busy ? todoTexts().planThinking() : todoTexts().planSuggestAi());
        setAccessibleName(text());
        setMinimumHeight(46);
        setEnabled(enabled && !busy);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {240, 46}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!_enabled && !_busy) p.setOpacity(0.5);
        const ThemeRoles &roles = Theme::paperOrDark(_p.papercraft);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, roles.coachStart);
        g.setColorAt(1, roles.coachEnd);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 23, 23);
        const QFont f = _p.font(15, QFont::Bold);
        const QFontMetrics fm(f);
        // Icon and text are centred as one block: 16 for the icon plus a gap of 8 makes the 24. In
        // a button 240 wide with text 96 wide, w is 120, the icon starts at 60 and the text at 84.
        const int w = 24 + fm.horizontalAdvance(text());
        const int x = (width() - w) / 2;
        const QRectF icon(x, (height() - 16) / 2.0, 16, 16);
        if (_busy) {
            // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. This
            // starts at the top and sweeps 270 degrees, which leaves the upper right quarter open
            // as the sign of work in progress.
            p.setPen(QPen(roles.onCoach, 2));
            p.drawArc(icon.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
        } else {
            paintSparkle(p, icon, roles.onCoach);
        }
        p.setPen(roles.onCoach);
        p.setFont(f);
        p.drawText(QRectF(x + 24, 0, w, height()), Qt::AlignVCenter, text());
    }

private:
    TodoPalette _p;
    bool _busy, _enabled;
};

// The filled "Save plan": the brand colour, dimmed while disabled.
class PlanSaveButton : public QAbstractButton {
public:
    // One instance serves the window for its whole life, outside the rebuilt content. Its look
    // therefore follows isEnabled() at paint time instead of a flag given to the constructor.
    PlanSaveButton(const TodoPalette &p, QWidget *parent) : QAbstractButton(parent), _p(p) {
        setObjectName(QStringLiteral("plan-save"));
        setText(todoTexts().planSave());
        setAccessibleName(text());
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(_p.brand());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        const QFont f = _p.font(16, QFont::Bold);
        const QFontMetrics fm(f);
        // Here the 26 is the 18 wide check icon plus a gap of 8, and x centres both together.
        const int w = 26 + fm.horizontalAdvance(text());
        const int x = (width() - w) / 2;
        const QColor ink = Theme::paperOrDark(_p.papercraft).onCoach;
        paintTodoIcon(p, TodoIcon::check, QRectF(x, (height() - 18) / 2.0, 18, 18), ink);
        p.setPen(ink);
        p.setFont(f);
        p.drawText(QRectF(x + 26, 0, w, height()), Qt::AlignVCenter, text());
    }

private:
    TodoPalette _p;
};

// The rounded tile behind the day cards, the review box and the AI note. It just paints; the
// callers give it a layout and contents.
class PlanFrame : public QWidget {
public:
    PlanFrame(const TodoPalette &p, QWidget *parent) : QWidget(parent), _p(p) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_p.tileBorder(), 1));
        p.setBrush(_p.tile());
        // A pen 1 wide is centred on its path. The inset of half a pixel keeps the whole stroke
        // inside the widget, where the edge would otherwise be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    TodoPalette _p;
};

// The dialog's or page's backdrop.
class PlanBackdrop : public QWidget {
public:
    // rounded picks the dialog look, a bordered sheet with corner radius 24. Without it the
    // backdrop is a page: a top to bottom gradient, no border and square corners. The discard
    // question uses the rounded form as well.
    PlanBackdrop(const TodoPalette &p, bool rounded, QWidget *parent) : QWidget(parent), _p(p), _rounded(rounded) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(_rounded ? QPen(_p.sheetBorder(), 1) : Qt::NoPen);
        if (_rounded) {
            p.setBrush(_p.sheet());
        } else {
            const ThemeRoles &roles = Theme::paperOrDark(_p.papercraft);
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, roles.screenTop);
            g.setColorAt(1, roles.screenBottom);
            p.setBrush(g);
        }
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _rounded ? 24 : 0, _rounded ? 24 : 0);
    }

private:
    TodoPalette _p;
    bool _rounded;
};

}  // namespace

WeekPlanWindow::WeekPlanWindow(WeekPlanArgs args, bool asDialog, QWidget *parent)
    : QWidget(parent), _args(std::move(args)), _asDialog(asDialog) {
    setObjectName(QStringLiteral("weekPlanWindow"));
    _args.palette.wrap(this);
    _today = _args.today;
    // The plan is for the week after the reviewed one. If week is the 1st, _start is the 8th and
    // _days runs from the 8th to the 14th. _args.week itself stays unchanged, because _loadReview
    // and suggest still need the reviewed week.
    _start = days::addDays(_args.week, 7);
    for (int i = 0; i < 7; ++i) _days << days::addDays(_start, i);
    _decision = _args.decision;
    // Absent ideas and an empty list look the same from here on. The difference matters once more
    // below, where absent ideas cause _loadReview to run and an empty list does not.
    _ideas = _args.ideas.value_or(QStringList());
    for (const QString &day : _days) {
        // Each day gets one add field that lasts as long as the window. _build moves it between
        // cards instead of making a new one, so half typed text, cursor and focus outlive a
        // rebuild.
        auto *field = new TodoTextField(_args.palette,
                                        {todoTexts().todoAddTask(),
                                         nullptr,
                                         false,
                                         2 * kTitleCodePoints,
                                         1,
                                         1,
                                         14.5,
                                         std::nullopt,
                                         [this, day] { addTyped(day); },
                                         {},
                                         nullptr,
                                         nullptr},
                                        this);
        field->setObjectName(QStringLiteral("plan-add-") + day);
        keepCodePoints(field, kTitleCodePoints);
        // The filter goes on the inner editor, since that is the widget that gets the keys.
        // eventFilter compares against the same editor to find the field.
        field->editor()->installEventFilter(this);
        // The day card shows its send button just while the field holds more than blanks, so
        // typing has to lead to a rebuild.
        connect(field, &TodoTextField::textChanged, this, [this] { _scheduleBuild(); });
        field->hide();
        _addFields.insert(day, field);
        _addLabels.insert(day, std::nullopt);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *back = new PlanBackdrop(_args.palette, asDialog, this);
    outer->addWidget(back);
    auto *inner = new QVBoxLayout(back);
    inner->setContentsMargins(asDialog ? 20 : 16, 16, asDialog ? 20 : 16, 16);
    inner->setSpacing(12);
    // The header: the page's back button, or the dialog's close.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        planPlain(todoTexts().planNextWeek(), _args.palette.font(20, QFont::Bold), _args.palette.text(), back, false));
    auto *range = planPlain(QString(), _args.palette.font(13), _args.palette.dim(), back, false);
    range->setObjectName(QStringLiteral("plan-range"));
    // The range title arrives later from _loadRange, so the label stays hidden until a rebuild
    // finds a text for it.
    range->hide();
    titles->addWidget(range);
    if (!asDialog) {
        auto *leave =
            new TodoIconButton(TodoIcon::chevronBack, _args.palette.text(), SharedTexts::texts().commonBack(), back);
        leave->setObjectName(QStringLiteral("plan-back"));
        connect(leave, &QAbstractButton::clicked, this, [this] { requestClose(); });
        header->addWidget(leave, 0, Qt::AlignTop);
    }
    header->addLayout(titles, 1);
    if (asDialog) {
        auto *close =
            new TodoIconButton(TodoIcon::close, _args.palette.text(), SharedTexts::texts().commonClose(), back);
        close->setObjectName(QStringLiteral("plan-close"));
        connect(close, &QAbstractButton::clicked, this, [this] { requestClose(); });
        header->addWidget(close, 0, Qt::AlignTop);
    }
    inner->addLayout(header);
    auto *scroll = new QScrollArea(back);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(page);
    holder->setMaximumWidth(720);
    _column = new QVBoxLayout(holder);
    _column->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(holder, 1);
    scroll->setWidget(page);
    // The screen paints the background; the area would fill its own.
    page->setAutoFillBackground(false);
    inner->addWidget(scroll, 1);
    auto *save = new PlanSaveButton(_args.palette, back);
    // The local variable save hides the method of that name, hence the explicit this.
    connect(save, &QAbstractButton::clicked, this, [this] { this->save(); });
    // Kept as a member because addDraft, remove and _build switch it on and off as drafts come and
    // go.
    _saveButton = save;
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(save);
    inner->addLayout(saveRow);
    setFocusPolicy(Qt::StrongFocus);  // Escape reaches keyPressEvent
    // The labels' changes redraw the rings and chips.
    if (_args.todo) {
        FocusProvider &focus = static_cast<FocusModule &>(*_args.todo).focusProvider();
        connect(&focus, &FocusProvider::changed, this, [this] { _scheduleBuild(); });
        // Going on or offline changes aiEnabled(), so the AI button has to be made again.
        connect(&static_cast<Core &>(*_args.todo).connectionProvider(), &ConnectionProvider::changed, this,
                [this] { _scheduleBuild(); });
    }
    // The first build is direct, not scheduled, so the window already has its content when the
    // constructor returns.
    _build();
    QPointer<WeekPlanWindow> self(this);
    // The loads start once control is back in the event loop. Even a load that ends at once
    // reports through _scheduleBuild, which waits for a later timer, so the connection to rebuilt
    // below is in place before that build runs.
    QTimer::singleShot(0, this, [this, range] {
        detach(_loadRange(), this, "[Review] plan range");
        detach(_loadUsage(), this, "[Review] plan usage");
        // Loads the review just when the caller gave no ideas; otherwise the decision and ideas in
        // the arguments stand.
        if (!_args.ideas) detach(_loadReview(), this, "[Review] plan review");
        // The label is the context object, so the connection ends together with it.
        connect(this, &WeekPlanWindow::rebuilt, range, [this, range] {
            range->setText(_rangeTitle);
            range->setVisible(!_rangeTitle.isEmpty());
        });
    });
}

WeekPlanWindow::~WeekPlanWindow() = default;

bool WeekPlanWindow::_online() const {
    if (!_args.todo) return true;
    return static_cast<Core &>(*_args.todo).connectionProvider().isOnline();
}

bool WeekPlanWindow::aiEnabled() const {
    // An unknown quota counts as open, so the button works before _loadUsage has answered and also
    // if that load fails. If the quota turns out to be used up, suggest gets PlanLimited and shows
    // the message then.
    return (!_usage || _usage->left > 0) && _online();
}

QString WeekPlanWindow::_date(const QDateTime &moment) const {
    // Converted to local time first, because a moment late in the UTC day can fall on the next day
    // for the person reading it.
    const QDate d = moment.toLocalTime().date();
    const QString day = d.toString(Qt::ISODate);
    const QString text = reviewShortDay(day, _args.language);
    // Getting the key back unchanged means there was no short form for it, so the fallback is
    // month and day as numbers: the ninth of March becomes 3/9.
    if (text == day) return QString::number(d.month()) + QLatin1Char('/') + QString::number(d.day());
    return text;
}

// Gives an empty string when there is nothing useful to say, and _aiBox then leaves the label out.
// That is the case for an unknown quota and for a used up one with no reset time.
QString WeekPlanWindow::usageLine() const {
    if (!_usage) return {};
    QString line;
    if (_usage->left < 1) {
        if (!_usage->resetsAt) return {};
        line = todoTexts().planAiLimit(_date(*_usage->resetsAt));
    } else {
        line = days::localDigits(todoTexts().planLeft(int(_usage->left), int(_usage->limit)), _args.language);
    }
    // After PlanLimited the error can hold the very same sentence, since suggest builds it from
    // the same text and moment. Dropping the line here keeps it from standing twice under the
    // button.
    return line == _error ? QString() : line;
}

QCoro::Task<void> WeekPlanWindow::_loadRange() {
    QPointer<WeekPlanWindow> self(this);
    try {
        // The title source is optional. Without one, or when it throws, _rangeTitle stays empty
        // and the header label stays hidden.
        if (!_args.calendar.rangeTitle) co_return;
        const QString title = co_await _args.calendar.rangeTitle(_start, _days.last());
        if (!self) co_return;
        _rangeTitle = title;
        _scheduleBuild();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] plan range failed: ") + errorText(std::current_exception());
    }
}

QCoro::Task<void> WeekPlanWindow::_loadUsage() {
    QPointer<WeekPlanWindow> self(this);
    // The copy lives in the coroutine's own frame, so the request does not depend on _args if the
    // window is deleted during the wait.
    const ReviewApi api = _args.api;
    try {
        const PlanUsage usage = co_await api.planUsage();
        // The QPointer turns null when the window is destroyed, so no member may be touched
        // between the wait and this check.
        if (!self) co_return;
        _usage = usage;
        _scheduleBuild();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] plan usage failed: ") + errorText(std::current_exception());
    }
}

// Replaces the decision and the ideas with those of the loaded week. A failure is logged and
// leaves both as they were, and loaded is emitted in either case, so a listener is not left
// waiting while the window exists.
QCoro::Task<void> WeekPlanWindow::_loadReview() {
    QPointer<WeekPlanWindow> self(this);
    ++_reviewLoads;
    const ReviewApi api = _args.api;
    try {
        const WeekBundle bundle = co_await api.week(_args.week, _today);
        if (!self) co_return;
        _decision = bundle.week.decision;
        // A week without feedback gives an empty list, and with no decision either, _build leaves
        // the whole review card out.
        _ideas = bundle.week.feedback ? bundle.week.feedback->suggestions : QStringList();
        _scheduleBuild();
        Q_EMIT loaded();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] plan review failed: ") + errorText(std::current_exception());
        if (self) Q_EMIT loaded();
    }
}

// Typed tasks, review ideas and AI suggestions all come in here. The draft owns a live text field,
// and from now on that field holds the title, so later edits need no copying back.
void WeekPlanWindow::addDraft(const PlanDraft &draft) {
    Haptics::selectionClick();
    Draft d;
    d.day = draft.day;
    d.kind = draft.kind;
    d.labelUgid = draft.labelId;
    d.todoId = draft.todoId;
    // Keeps the title as it arrived. _fromReview matches ideas against it, so an idea still counts
    // as added after the person has reworded the draft.
    d.source = draft.title;
    d.field = new TodoTextField(_args.palette,
                                {todoTexts().todoAddTask(),
                                 nullptr,
                                 false,
                                 2 * kTitleCodePoints,
                                 1,
                                 1,
                                 14.5,
                                 std::nullopt,
                                 {},
                                 {},
                                 nullptr,
                                 nullptr},
                                this);
    keepCodePoints(d.field, kTitleCodePoints);
    d.field->setText(draft.title);
    d.field->setObjectName(QStringLiteral("plan-draft"));
    // The field has no place yet: it stays hidden under the window until the next _build puts it
    // in a row of its day.
    d.field->hide();
    _drafts.append(d);
    // Done at once, so Save does not have to wait for the scheduled build.
    _saveButton->setEnabled(true);
    _scheduleBuild();
}

// Turns the day's add field into a manual draft; text of nothing but blanks is ignored. Afterwards
// the field and the chosen label are reset, and the focus goes back to the editor so the next task
// can follow directly.
void WeekPlanWindow::addTyped(const QString &day) {
    TodoTextField *field = _addFields.value(day);
    if (!field) return;
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return;
    addDraft(PlanDraft{day, text, PlanDraftKind::manual, _addLabels.value(day), std::nullopt});
    field->setText(QString());
    _addLabels[day] = std::nullopt;
    field->editor()->setFocus();
}

void WeekPlanWindow::addIdea(const QString &idea, const QString &day) {
    // Closes the row of day chips. The idea itself shows a check mark after the rebuild, because a
    // review draft with this source now exists.
    _openIdea.reset();
    addDraft(PlanDraft{day, idea, PlanDraftKind::review, std::nullopt, std::nullopt});
}

void WeekPlanWindow::remove(int index) {
    // An index outside the list does nothing.
    if (index < 0 || index >= _drafts.size()) return;
    // The field may still sit in the row on screen, perhaps with events on the way to it, so it is
    // deleted from the event loop. It leaves _drafts right away, so the next _build does not take
    // it back into the window.
    _drafts[index].field->deleteLater();
    _drafts.removeAt(index);
    _saveButton->setEnabled(!_drafts.isEmpty());
    _scheduleBuild();
}

// A new answer takes the place of the previous one: drafts that came from the AI go, including any
// edits made in them, while manual and review drafts stay.
void WeekPlanWindow::_takeAi(const QList<PlanDraft> &fresh) {
    // Runs backwards because remove shifts all later entries down. With manual, suggested,
    // fromList it removes index 2, then 1, and leaves the manual one; a forward loop would step
    // over an entry after each removal.
    for (int i = int(_drafts.size()) - 1; i >= 0; --i)
        if (_drafts[i].kind == PlanDraftKind::suggested || _drafts[i].kind == PlanDraftKind::fromList) remove(i);
    QSet<QString> keys;
    // The key joins the day and the current field text, trimmed and in lower case. If "Read notes"
    // is kept on a day, a new "read notes " for that day is dropped, while the same title on
    // another day is added.
    for (const Draft &d : _drafts) keys.insert(d.day + QLatin1Char('|') + d.field->text().trimmed().toLower());
    for (const PlanDraft &d : fresh) {
        const QString key = d.day + QLatin1Char('|') + d.title.trimmed().toLower();
        if (keys.contains(key)) continue;
        addDraft(d);
    }
}

// Asks for a plan and turns each kind of answer into state: new drafts, a new quota or an error
// text. The suggested signal comes last, after any extra quota request.
QCoro::Task<void> WeekPlanWindow::suggest() {
    if (_busy) co_return;
    QPointer<WeekPlanWindow> self(this);
    if (QWidget *f = focusWidget()) f->clearFocus();
    // Set before the first wait, so a second tap during the request returns at the check above.
    // The rebuild shows the open arc and the waiting text.
    _busy = true;
    _error.reset();
    _scheduleBuild();
    const ReviewApi api = _args.api;
    const PlanSuggestResult result = co_await api.suggestPlan(_start, _args.language, _args.week, _today);
    if (!self) co_return;
    QSet<QString> labelIds;
    if (_args.todo)
        for (const FocusLabel &l : static_cast<FocusModule &>(*_args.todo).focusProvider().sortedLabels())
            labelIds.insert(l.labelUgid);
    _busy = false;
    const TodoTexts &t = todoTexts();
    // Remembers whether the answer brought its own quota. If it did not, the quota is fetched
    // separately at the end, since the request may have changed it.
    bool carried = false;
    if (const auto *s = std::get_if<PlanSuggested>(&result)) {
        Haptics::mediumImpact();
        // The comma ties both assignments to the condition.
        if (s->usage) _usage = s->usage, carried = true;
        // The note belongs to the plan that came with it and replaces the one from an earlier
        // answer.
        _note = s->plan.note;
        const QList<TodoItem> items = _args.todo ? _args.todo->todoProvider().items() : QList<TodoItem>();
        _takeAi(draftsFromAi(s->plan, _days, items, labelIds));
    } else if (const auto *l = std::get_if<PlanLimited>(&result)) {
        _usage = l->usage;
        carried = true;
        // The limit text needs a day to name. Without a reset time the general failure text is
        // used.
        _error = l->usage.resetsAt ? t.planAiLimit(_date(*l->usage.resetsAt)) : t.planAiFailed();
    } else if (std::holds_alternative<PlanBusy>(result)) {
        _error = t.planAiBusy();
    } else if (const auto *u = std::get_if<PlanUnusable>(&result)) {
        if (u->usage) _usage = u->usage, carried = true;
        _error = t.planAiFailed();
    } else if (const auto *f = std::get_if<PlanFailed>(&result)) {
        _error = f->offline ? SharedTexts::texts().errorConnectionFailed() : t.planAiFailed();
    }
    _scheduleBuild();
    // _loadUsage catches its own errors, so a failed quota request does not hold back the
    // suggested signal.
    if (!carried) co_await _loadUsage();
    if (self) Q_EMIT suggested();
}

void WeekPlanWindow::save() {
    if (_drafts.isEmpty() || !_args.todo) return;
    if (QWidget *f = focusWidget()) f->clearFocus();
    QList<PlanDraft> plan;
    for (const Draft &d : _drafts) plan.append(PlanDraft{d.day, d.field->text(), d.kind, d.labelUgid, d.todoId});
    WeekPlanUndo undo = applyWeekPlan(_args.todo->todoProvider(), plan);
    Haptics::mediumImpact();
    // Set before finish, so a requestClose that arrives while the window is going away does not
    // ask about discarding drafts that are already saved.
    _leaving = true;
    if (finish) finish(undo);
}

// The one path for Back, Close and Escape. With no drafts it leaves at once, otherwise it asks
// first; finish gets nullopt either way, which tells the caller that nothing was saved.
void WeekPlanWindow::requestClose() {
    if (_drafts.isEmpty() || _leaving) {
        _leaving = true;
        if (finish) finish(std::nullopt);
        return;
    }
    QPointer<WeekPlanWindow> self(this);
    // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied into
    // the coroutine frame, while captures would live in the lambda object, which is gone after
    // this statement although the coroutine still waits. The other detached lambdas in the cards
    // follow the same rule.
    detach(
        [](QPointer<WeekPlanWindow> w) -> QCoro::Task<void> {
            const bool discard = co_await w->confirmDiscard();
            if (!w || !discard) co_return;
            w->_leaving = true;
            if (w->finish) w->finish(std::nullopt);
        }(self),
        this, "[Review] plan discard");
}

// Answers true just for a tap on Discard while the window still exists.
QCoro::Task<bool> WeekPlanWindow::confirmDiscard() {
    QPointer<WeekPlanWindow> self(this);
    const TodoPalette &p = _args.palette;
    auto *box = new PlanBackdrop(p, true, nullptr);
    box->setObjectName(QStringLiteral("plan-discard-dialog"));
    box->setMaximumWidth(420);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(16);
    column->addWidget(planPlain(todoTexts().planDiscardTitle(), p.font(17, QFont::Bold), p.text(), box));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new TodoTextButton(std::nullopt, SharedTexts::texts().commonCancel(), p.dim(),
                                      p.font(14, QFont::DemiBold), box);
    cancel->setObjectName(QStringLiteral("plan-discard-cancel"));
    auto *discard = new TodoTextButton(std::nullopt, todoTexts().planDiscard(), TodoPalette::deleteRed(),
                                       p.font(14, QFont::Bold), box);
    discard->setObjectName(QStringLiteral("plan-discard"));
    connect(cancel, &QAbstractButton::clicked, box, [box] { closeModal(box, false); });
    connect(discard, &QAbstractButton::clicked, box, [box] { closeModal(box, true); });
    row->addWidget(cancel);
    row->addWidget(discard);
    column->addLayout(row);
    p.wrap(box);
    const QVariant answer = co_await showModalDialog(this, box);
    // A QVariant without a value reads as false, so a dialog that ends with no answer keeps the
    // drafts. self is tested first, which makes the result false if the window was destroyed
    // meanwhile.
    co_return self &&answer.toBool();
}

// Closing the picker without a choice gives back current, so callers can store the result without
// a special case. current is taken by value because it is needed after the wait, when the caller's
// string may no longer exist.
QCoro::Task<std::optional<QString>> WeekPlanWindow::_pickLabel(std::optional<QString> current) {
    if (!_args.todo) co_return current;
    QPointer<WeekPlanWindow> self(this);
    FocusModule &focus = *_args.todo;
    const std::optional<FocusLabelChoice> choice = co_await showFocusLabelPicker(this, focus, current);
    if (!self || !choice) co_return current;
    co_return choice->labelUgid;
}

// Covers the add fields, not those of the drafts, which have no filter installed. Returning true
// ends the key press here; if it went on to keyPressEvent, the window would start to close.
bool WeekPlanWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        for (TodoTextField *field : std::as_const(_addFields))
            if (field->editor() == watched) {
                // Escape in a field clears it; it does not leave.
                field->setText(QString());
                field->editor()->clearFocus();
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void WeekPlanWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Building -------------------------------------------------------------------

void WeekPlanWindow::_scheduleBuild() {
    // Many changes in one turn of the event loop give one build. When _takeAi removes two drafts
    // and adds five, that is seven requests, and the first sets the timer for all of them.
    if (_buildPending) return;
    _buildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the build, so a change made during it can schedule the next one.
        _buildPending = false;
        _build();
    });
}

QWidget *WeekPlanWindow::_aiBox() {
    const TodoPalette &p = _args.palette;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The button gets its state here once and is not updated later; suggest, the quota and the
    // connection all reach it through a rebuild.
    auto *ai = new PlanAiButton(p, _busy, aiEnabled(), box);
    connect(ai, &QAbstractButton::clicked, this, [this] { detach(suggest(), this, "[Review] plan suggest"); });
    column->addWidget(ai);
    const QString line = usageLine();
    if (!line.isEmpty()) {
        QLabel *l = planPlain(line, p.font(12), p.faint(), box);
        l->setObjectName(QStringLiteral("plan-usage"));
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
    }
    if (_error) {
        QLabel *e = planPlain(*_error, p.font(12.5), TodoPalette::paused(), box);
        e->setObjectName(QStringLiteral("plan-error"));
        e->setAlignment(Qt::AlignCenter);
        column->addWidget(e);
    }
    return box;
}

QWidget *WeekPlanWindow::_fromReview() {
    const TodoPalette &p = _args.palette;
    const TodoTexts &t = todoTexts();
    auto *frame = new PlanFrame(p, nullptr);
    frame->setObjectName(QStringLiteral("plan-from-review"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(planPlain(t.planFromReview(), p.font(15, QFont::Bold), p.text(), frame));
    if (_decision) {
        auto *head = new QHBoxLayout;
        head->addWidget(
            new TodoSquareGlyph(TodoIcon::flag, Theme::paperOrDark(p.papercraft).reviewDecision, 16, frame));
        head->addWidget(planPlain(StudyTexts::texts().reviewDecision(), p.font(13, QFont::DemiBold), p.dim(), frame),
                        1);
        column->addLayout(head);
        QLabel *d = planPlain(*_decision, p.font(14), p.text(), frame);
        // The direction follows the text and not the interface language, so a right to left
        // sentence is laid out correctly in a left to right interface and the reverse.
        d->setLayoutDirection(textDirectionOf(*_decision));
        d->setObjectName(QStringLiteral("plan-decision"));
        column->addWidget(d);
    }
    if (!_ideas.isEmpty()) {
        column->addWidget(
            planPlain(StudyTexts::texts().reviewCoachNext(), p.font(13, QFont::DemiBold), p.dim(), frame));
        for (const QString &idea : _ideas) {
            bool added = false;
            // Added is worked out from the drafts on each build and not stored. Removing the draft
            // therefore brings the add button back by itself.
            for (const Draft &d : _drafts) added = added || (d.kind == PlanDraftKind::review && d.source == idea);
            // _openIdea holds a single idea, so opening one closes another, and an idea that has
            // been added does not count as open.
            const bool open = _openIdea == idea && !added;
            auto *row = new QHBoxLayout;
            row->addWidget(planPlain(QStringLiteral("• ") + idea, p.font(14), p.text(), frame), 1);
            if (added) {
                auto *mark = new TodoSquareGlyph(TodoIcon::check, TodoPalette::done(), 20, frame);
                mark->setObjectName(QStringLiteral("plan-idea-added"));
                row->addWidget(mark);
            } else {
                auto *add = new TodoTextButton(open ? TodoIcon::chevron : TodoIcon::add, t.planAddToDay(), p.brand(),
                                               p.font(13, QFont::DemiBold), frame);
                add->setObjectName(QStringLiteral("plan-idea-add"));
                // The idea is captured by value because _loadReview can replace _ideas while this
                // button is still on screen.
                connect(add, &QAbstractButton::clicked, this, [this, idea] {
                    _openIdea = _openIdea == idea ? std::nullopt : std::optional<QString>(idea);
                    _scheduleBuild();
                });
                row->addWidget(add);
            }
            column->addLayout(row);
            if (open) {
                auto *chips = new QHBoxLayout;
                chips->setSpacing(6);
                for (const QString &day : _days) {
                    auto *chip = new TodoPill(
                        p, days::weekdayName(day, _args.language), false, [this, idea, day] { addIdea(idea, day); },
                        frame);
                    chip->setObjectName(QStringLiteral("plan-idea-day-") + day);
                    chips->addWidget(chip);
                }
                chips->addStretch(1);
                column->addLayout(chips);
            }
        }
    }
    return frame;
}

QWidget *WeekPlanWindow::_dayCard(const QString &day) {
    const TodoPalette &p = _args.palette;
    const TodoTexts &t = todoTexts();
    FocusProvider *focus = _args.todo ? &static_cast<FocusModule &>(*_args.todo).focusProvider() : nullptr;
    // Falls back to the faint colour when there is no focus provider, no label, a label that no
    // longer exists or a colour that cannot be parsed. It captures by reference, so it may be
    // called while this method runs but must not be kept in a click handler.
    auto ringColour = [&](const std::optional<QString> &label) {
        const std::optional<FocusLabel> l = focus && label ? focus->labelById(label) : std::nullopt;
        return (l ? parseFocusColor(l->color) : std::nullopt).value_or(p.faint());
    };
    auto *frame = new PlanFrame(p, nullptr);
    frame->setObjectName(QStringLiteral("plan-day-") + day);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    // Shows the plain day key until the calendar has delivered the long form. With no longDay
    // function the key stays.
    QLabel *title = planPlain(day, p.font(14.5, QFont::Bold), p.text(), frame, false);
    title->setObjectName(QStringLiteral("plan-day-title"));
    column->addWidget(title);
    if (_args.calendar.longDay) {
        // A rebuild can delete this card before the text arrives, so the coroutine tests the label
        // before writing to it.
        QPointer<QLabel> shown(title);
        detach(
            [](QPointer<QLabel> label, ReviewCalendar calendar, QString d, QString today) -> QCoro::Task<void> {
                const QString text = co_await calendar.longDay(d, today);
                if (label) label->setText(text);
            }(shown, _args.calendar, day, _today),
            frame, "[Review] plan day");
    }
    bool any = false;
    if (_args.todo)
        for (const TodoItem &item : _args.todo->todoProvider().items()) {
            if (item.isCompleted || item.dueDate != day) continue;
            any = true;
            auto *row = new QHBoxLayout;
            row->addWidget(new PlanLabelRing(ringColour(item.labelUgid), 12, frame));
            QLabel *l = planPlain(item.title, p.font(14), p.dim(), frame);
            l->setLayoutDirection(textDirectionOf(item.title));
            l->setObjectName(QStringLiteral("plan-existing"));
            row->addWidget(l, 1);
            column->addLayout(row);
        }
    for (int i = 0; i < _drafts.size(); ++i) {
        Draft &d = _drafts[i];
        if (d.day != day) continue;
        any = true;
        auto *row = new QWidget(frame);
        row->setObjectName(QStringLiteral("plan-draft-row"));
        auto *rc = new QVBoxLayout(row);
        rc->setContentsMargins(0, 0, 0, 0);
        rc->setSpacing(4);
        auto *top = new QHBoxLayout;
        d.field->setParent(row);
        // QWidget::setParent hides the widget, so it must be shown again after each move.
        d.field->show();
        top->addWidget(d.field, 1);
        auto *remove = new TodoIconButton(TodoIcon::close, p.faint(), t.plannerSubsRemove(), row);
        remove->setObjectName(QStringLiteral("plan-draft-remove"));
        TodoTextField *field = d.field;
        // The draft is looked up by its field and not by its index. Between a removal and the
        // scheduled rebuild the old rows are still on screen, and an index stored in them could by
        // then point to the next draft.
        connect(remove, &QAbstractButton::clicked, this, [this, field] {
            for (int j = 0; j < _drafts.size(); ++j)
                if (_drafts[j].field == field) return this->remove(j);
        });
        top->addWidget(remove);
        rc->addLayout(top);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(8);
        // A label deleted since the draft was made gives no result here, and the chip then shows
        // the general label text.
        const std::optional<FocusLabel> label = focus && d.labelUgid ? focus->labelById(d.labelUgid) : std::nullopt;
        auto *chip = new TodoPill(
            p, label ? label->name : SharedTexts::texts().focusLabel(), bool(label),
            [this, field] {
                for (const Draft &x : _drafts)
                    if (x.field == field) {
                        QPointer<WeekPlanWindow> self(this);
                        detach(
                            [](QPointer<WeekPlanWindow> w, TodoTextField *f,
                               std::optional<QString> current) -> QCoro::Task<void> {
                                const std::optional<QString> picked = co_await w->_pickLabel(current);
                                if (!w) co_return;
                                // The list may have changed while the picker was open, so the
                                // draft is searched again. The field pointer is just compared, not
                                // followed, so a draft removed meanwhile simply matches nothing.
                                for (Draft &y : w->_drafts)
                                    if (y.field == f) y.labelUgid = picked;
                                w->_scheduleBuild();
                            }(self, field, x.labelUgid),
                            this, "[Review] plan label");
                        return;
                    }
            },
            TodoPill::Options{std::nullopt, ringColour(d.labelUgid),
                              new PlanLabelRing(ringColour(d.labelUgid), 10, row, 0),
                              QStringLiteral("plan-draft-label")},
            row);
        chip->setMaximumWidth(160);
        meta->addWidget(chip);
        // Marks the two kinds that come from the AI answer; typed tasks and review ideas carry no
        // tag.
        if (d.kind == PlanDraftKind::suggested || d.kind == PlanDraftKind::fromList) {
            QLabel *tag = planPlain(d.kind == PlanDraftKind::suggested ? QStringLiteral("✦ ") + t.planSuggested()
                                                                       : QStringLiteral("☑ ") + t.planFromYourList(),
                                    p.font(12), p.dim(), row, false);
            tag->setObjectName(QStringLiteral("plan-draft-tag"));
            meta->addWidget(tag);
        }
        meta->addStretch(1);
        rc->addLayout(meta);
        column->addWidget(row);
    }
    if (!any) {
        QLabel *empty = planPlain(t.planEmptyDay(), p.font(13), p.faint(), frame);
        empty->setObjectName(QStringLiteral("plan-empty-day"));
        column->addWidget(empty);
    }
    TodoTextField *add = _addFields.value(day);
    auto *addRow = new QHBoxLayout;
    auto *ring = new PlanLabelRing(ringColour(_addLabels.value(day)), 15, frame);
    ring->setToolTip(SharedTexts::texts().focusLabel());
    connect(ring, &QAbstractButton::clicked, this, [this, day] {
        QPointer<WeekPlanWindow> self(this);
        detach(
            [](QPointer<WeekPlanWindow> w, QString d) -> QCoro::Task<void> {
                // The label is kept per day until addTyped uses it for the next draft. After the
                // choice the focus returns to that day's field so typing can go on.
                const std::optional<QString> picked = co_await w->_pickLabel(w->_addLabels.value(d));
                if (!w) co_return;
                w->_addLabels[d] = picked;
                w->_scheduleBuild();
                if (TodoTextField *f = w->_addFields.value(d)) f->editor()->setFocus();
            }(self, day),
            this, "[Review] plan label");
    });
    addRow->addWidget(ring);
    add->setParent(frame);
    add->show();
    addRow->addWidget(add, 1);
    // Blank text shows no send button, in line with addTyped, which would ignore it.
    if (!add->text().trimmed().isEmpty()) {
        auto *send = new TodoIconButton(TodoIcon::send, p.brand(), t.todoAddTask(), frame);
        send->setObjectName(QStringLiteral("plan-send"));
        connect(send, &QAbstractButton::clicked, this, [this, day] { addTyped(day); });
        addRow->addWidget(send);
    }
    column->addLayout(addRow);
    return frame;
}

// Replaces everything in the scroll area. The order matters: note the focus, rescue the fields,
// drop the old content, build the new, give the focus back.
void WeekPlanWindow::_build() {
    // Read before the fields are moved, since setParent hides them and a hidden widget loses the
    // focus.
    QWidget *focused = QApplication::focusWidget();
    // The fields are children of the old cards, and a widget deletes its children with it. Moving
    // them back to the window first is what keeps them and their text alive.
    for (TodoTextField *f : std::as_const(_addFields)) f->setParent(this), f->hide();
    for (Draft &d : _drafts) d.field->setParent(this), d.field->hide();
    if (_shown) {
        _column->removeWidget(_shown);
        // Hidden at once so that old and new content do not show together; the deletion itself
        // waits for the event loop.
        _shown->hide();
        _shown->deleteLater();
    }
    const TodoPalette &p = _args.palette;
    auto *content = new QWidget(_column->parentWidget());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (_args.goalDays > 0) {
        QLabel *cheer = planPlain(
            QStringLiteral("🎉 ") + days::localDigits(todoTexts().plannerGoalDays(_args.goalDays), _args.language),
            p.font(14), p.text(), content);
        cheer->setObjectName(QStringLiteral("plan-goal-days"));
        column->addWidget(cheer);
    }
    column->addWidget(_aiBox());
    if (_note) {
        auto *note = new PlanFrame(p, content);
        note->setObjectName(QStringLiteral("plan-note"));
        auto *r = new QHBoxLayout(note);
        r->setContentsMargins(14, 12, 14, 12);
        QLabel *text = planPlain(QStringLiteral("✦ ") + *_note, p.font(13.5), p.text(), note);
        text->setLayoutDirection(textDirectionOf(*_note));
        r->addWidget(text, 1);
        column->addWidget(note);
    }
    if (_decision || !_ideas.isEmpty()) column->addWidget(_fromReview());
    for (const QString &day : _days) column->addWidget(_dayCard(day));
    column->addStretch(1);
    _column->addWidget(content);
    _shown = content;
    // Brings Save in line with the drafts, also on the first build, where the list is empty and
    // the button starts disabled.
    _saveButton->setEnabled(!_drafts.isEmpty());
    // An editor that was moved is still the same object, so typing carries on where it was. A
    // widget of the old content is also still valid here, as deleteLater has not run yet. Focus
    // outside this window is left alone.
    if (focused && isAncestorOf(focused)) focused->setFocus();
    // Tells the header to take over the range title, which lies outside the rebuilt content.
    Q_EMIT rebuilt();
}

// Opens the planner as a dialog on a tablet and as a pushed page elsewhere, then waits until it
// has closed. The result holds the undo record after a save and is empty after a plain close.
QCoro::Task<std::optional<WeekPlanUndo>> showWeekPlan(QWidget *from, WeekPlanArgs args) {
    QPointer<QWidget> opener(from);
    const bool dialog = DeviceHelper::isTablet(from);
    auto *window = new WeekPlanWindow(std::move(args), dialog);
    // Shared between this coroutine and the finish callback, which the window keeps, so neither
    // side depends on the other still being there.
    auto result = std::make_shared<std::optional<WeekPlanUndo>>();
    if (dialog) {
        window->setMaximumWidth(860);
        window->setMinimumHeight(360);
        QPointer<WeekPlanWindow> w(window);
        // Stores the result before closing, because closing is what lets the waiting coroutine go
        // on and read it. The value passed to closeModal is not used; what counts is *result.
        window->finish = [w, result](std::optional<WeekPlanUndo> plan) {
            *result = std::move(plan);
            if (w) closeModal(w, true);
        };
        ModalDialogOptions options;
        options.dismissible = false;  // the window guards its own closing
        co_await showModalDialog(from, window, options);
        co_return *result;
    }
    Navigator *nav = Navigator::of(from);
    if (!nav) {
        // No navigator has taken the window, so it is still owned here and has to be deleted.
        delete window;
        co_return std::nullopt;
    }
    Route *route = nav->push(window, QStringLiteral("week-plan"));
    if (!route) co_return std::nullopt;
    // The callback may run when the route or the navigator has already gone, so both are held
    // through QPointers and tested before use.
    QPointer<Route> r(route);
    QPointer<Navigator> n(nav);
    window->finish = [r, n, result](std::optional<WeekPlanUndo> plan) {
        *result = std::move(plan);
        if (r && n) n->removeRoute(r);
    };
    // Waits for the route itself and not for finish. If the route completes without finish having
    // run, *result is still empty and the caller sees a plain close.
    co_await waitForSignal(route, &Route::completed, nullptr, std::chrono::milliseconds(-1));
    co_return *result;
}

}  // namespace quillory

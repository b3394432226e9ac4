#include "features/focus/ui/focus_timer_picker.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_task_line.h"
#include "features/focus/ui/focus_ticker.h"
#include "l10n/texts/focus_texts.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace timer_picker {

constexpr int kBadge = 42;

// Gives the primary sort rank, where lower comes first: running 0, paused 1, idle 2.
int stateGroup(FocusState state) {
    switch (state) {
        case FocusState::running:
            return 0;
        case FocusState::paused:
            return 1;
        case FocusState::idle:
            break;
    }
    return 2;
}

// The new-timer row's plus in a brand-tinted circle.
class PlusBadge : public QWidget {
public:
    PlusBadge(QColor brand, int diameter, QWidget *parent) : QWidget(parent), _brand(brand) {
        setFixedSize(diameter, diameter);
        // Clicks pass through to the row button beneath; otherwise the badge would be a dead spot
        // in the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(focusAlpha(_brand, 0.14));
        p.drawEllipse(QRectF(rect()));
        // The plus takes half the badge: at a diameter of 42 it is 21 wide and starts 10.5 from
        // each edge.
        const qreal icon = width() * 0.5;
        paintFocusIcon(p, FocusIcon::add, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), _brand);
    }

private:
    QColor _brand;
};

// Opens the focus screen on the timer and tells what it focuses on.
void showFocus(QWidget *view, FocusModule &app, const QString &timerUgid, const QString &title) {
    const QString text = focusTexts().focusStartedOn(title);
    openFocusScreen(view, app, timerUgid);
    ToastService::show(view, text, ToastIcon::Timer, std::chrono::seconds(2));
}

}  // namespace timer_picker

QList<FocusTimer> focusPickerOrder(const QList<FocusTimer> &timers) {
    // Remembers the input order by id, because the comparator sees timers and not their indexes.
    QHash<QString, int> position;
    for (int i = 0; i < timers.size(); ++i) position.insert(timers[i].timerUgid, i);
    QList<FocusTimer> out = timers;
    // Sorts by state, then latest update first, then input order. For example, an idle timer
    // updated at 900, a running one at 100 and a paused one at 500 come out as running, paused,
    // idle; the time matters only within one state. Two idle timers updated at 300 and 700 put the
    // 700 one first.
    std::stable_sort(out.begin(), out.end(), [&](const FocusTimer &a, const FocusTimer &b) {
        const int ga = timer_picker::stateGroup(a.state), gb = timer_picker::stateGroup(b.state);
        if (ga != gb) return ga < gb;
        if (a.clientUpdatedAtMs != b.clientUpdatedAtMs) return a.clientUpdatedAtMs > b.clientUpdatedAtMs;
        return position.value(a.timerUgid) < position.value(b.timerUgid);
    });
    return out;
}

// ---- The sheet ----------------------------------------------------------------

FocusTimerPickerSheet::FocusTimerPickerSheet(FocusProvider &focus, const FocusPalette &palette, QWidget *parent)
    : QWidget(parent), _focus(&focus), _palette(palette) {
    _ticker = new FocusTickerMixin(this, focus, false);
    _sheet = std::make_unique<FocusSheetList>(this, focusTexts().focusWhichTimer(), palette,
                                              QStringLiteral("focusTimerPicker"));
    _rows = _sheet->rows();
    _list = _sheet->list();
    connect(&focus, &FocusProvider::changed, this, [this] { _rebuild(); });
    _rebuild();
}

FocusTimerPickerSheet::~FocusTimerPickerSheet() = default;

void FocusTimerPickerSheet::_rebuild() {
    if (!_focus) return;
    // The revision is part of the key because a row can show the title of its attached task, which
    // may change while the timers stay equal. The timers are kept in the provider's order here;
    // sorting happens only for display.
    FocusListKey key{_focus->timers(), _focus->tasksRevision()};
    if (_built == key) return;
    _built = key;
    _sheet->clear();
    _rowIds.clear();
    for (const FocusTimer &timer : focusPickerOrder(key.timers)) {
        _list->addWidget(_row(timer));
        _rowIds << timer.timerUgid;
    }
    // Added on every rebuild, so the sheet offers a choice even without timers. It has no entry in
    // _rowIds.
    _list->addWidget(_newRow());
    _sheet->fit();
}

QWidget *FocusTimerPickerSheet::_row(const FocusTimer &timer) {
    const FocusTexts &l = focusTexts();
    const FocusTimerRow parts = focusTimerRow(QStringLiteral("focus-pick-") + timer.timerUgid, timer,
                                              focusKindSummary(l, timer), _palette, timer_picker::kBadge, 58, _rows);
    QPushButton *row = parts.row;
    QHBoxLayout *line = parts.line;
    QVBoxLayout *texts = parts.texts;
    const QColor color = parts.color;
    // An idle timer gets no task line, even if a task could be found for it.
    if (timer.state != FocusState::idle) {
        if (const auto task = _focus->attachedTask(timer.timerUgid)) {
            auto *taskLine =
                new FocusTaskLine(task->title, _palette, 12, focusAlpha(_palette.text(), 0.85), color, {}, false, row);
            taskLine->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(taskLine);
        }
    }
    if (timer.state == FocusState::running) {
        auto *clock = new FocusClockText(row);
        clock->setObjectName(QStringLiteral("focusPickClock"));
        QFont clockFont = quillory::font(15, QFont::DemiBold, _palette.font);
        // Replaces only the family; the size and weight from the line above remain.
        clockFont.setFamilies({_palette.clockFont()});
        clock->setStyle(clockFont, color);
        clock->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The callback holds its own copy of the timer, since the referenced one belongs to a
        // temporary list in _rebuild. That copy stays current because a changed timer leads to a
        // rebuild and thus a new row.
        auto *live = new FocusLive(*_focus, clock, [clock, timer](qint64 now) {
            clock->setText(focusClockOf(timer, now));
            // The clock's width can change with its text, so the layout is told to measure it
            // again.
            clock->updateGeometry();
        });
        live->setTimer(timer);
        line->addWidget(clock);
    } else if (timer.state == FocusState::paused) {
        auto *paused = new QLabel(l.focusPausedLabel(), row);
        paused->setObjectName(QStringLiteral("focusPickPaused"));
        paused->setTextFormat(Qt::PlainText);
        paused->setFont(quillory::font(13, QFont::DemiBold, _palette.font));
        paused->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(Theme::css(_palette.dim())));
        paused->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(paused);
    }
    const QString id = timer.timerUgid;
    connect(row, &QPushButton::clicked, this, [this, id] {
        Haptics::selectionClick();
        closeModal(this, QVariantMap{{QStringLiteral("timer"), id}});
    });
    return row;
}

QWidget *FocusTimerPickerSheet::_newRow() {
    QPushButton *row = focusSheetRow(QStringLiteral("focus-pick-new"), _palette, 58, _rows);
    row->setAccessibleName(focusTexts().focusNewTimer());
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 10, 6);
    line->setSpacing(12);
    line->addWidget(new timer_picker::PlusBadge(_palette.brand(), timer_picker::kBadge, row));
    auto *text = new QLabel(focusTexts().focusNewTimer(), row);
    text->setTextFormat(Qt::PlainText);
    text->setFont(quillory::font(15, QFont::DemiBold, _palette.font));
    text->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(Theme::css(_palette.brand())));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text, 1);
    connect(row, &QPushButton::clicked, this, [this] {
        Haptics::selectionClick();
        // A null value under the same key means "new timer". It must still be sent in a map, as a
        // result without one is read as a dismissed sheet.
        closeModal(this, QVariantMap{{QStringLiteral("timer"), QVariant()}});
    });
    return row;
}

QCoro::Task<std::optional<FocusTimerPick>> showFocusTimerPicker(QWidget *context, FocusModule &app) {
    const FocusPalette palette = FocusPalette::of(app);
    auto *sheet = new FocusTimerPickerSheet(app.focusProvider(), palette);
    const QVariant result = co_await showFocusSheet(context, sheet, palette);
    // Three outcomes are kept apart: no map gives nullopt (dismissed), a map with a null id gives
    // a pick without timerUgid (new timer), and a map with an id gives that timer.
    if (!result.isValid() || result.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    const QVariant id = result.toMap().value(QStringLiteral("timer"));
    FocusTimerPick pick;
    if (!id.isNull()) pick.timerUgid = id.toString();
    co_return pick;
}

// ---- Focusing on a todo -------------------------------------------------------

QCoro::Task<void> focusOnTask(QWidget *context, FocusModule &app, std::optional<QString> labelUgid, QString title,
                              QString todoUgid) {
    // These guard against either object being destroyed during a co_await; the ids and the title
    // are taken by value so they live in the coroutine's frame.
    QPointer<FocusProvider> focus(&app.focusProvider());
    QPointer<QWidget> view(context);
    co_await focus->initialize();
    if (!view || !focus) co_return;
    const std::optional<FocusTimerPick> pick = co_await showFocusTimerPicker(view, app);
    if (!pick || !view || !focus) co_return;
    const FocusTexts &l = focusTexts();

    if (!pick->timerUgid) {
        // A new timer, named after the todo's label when it has one.
        QString name = l.focusPhaseFocus();
        if (const auto label = focus->labelById(labelUgid)) name = label->name;
        // The slot is shared between this coroutine and the callback given to the editor. It stays
        // empty until the callback runs, which is how the id of the new timer gets back here.
        auto created = std::make_shared<std::optional<QString>>();
        // Named first: a closure built inside the awaited call does not survive g++ 12.
        std::function<void(const FocusTimer &)> remember = [created](const FocusTimer &timer) {
            *created = timer.timerUgid;
        };
        const std::optional<FocusEditorResult> result =
            co_await showFocusEditor(view, app, std::nullopt, name, std::move(remember));
        // Starting needs both a saved result and a remembered id; cancelling the editor ends the
        // flow with nothing started.
        if (result != FocusEditorResult::saved || !*created || !view || !focus) co_return;
        const QString timerUgid = **created;
        Haptics::mediumImpact();
        const std::optional<FocusTimer> started = co_await focus->focusTask(timerUgid, todoUgid, labelUgid);
        if (!started || !view) co_return;
        timer_picker::showFocus(view, app, timerUgid, title);
        co_return;
    }

    // Looked up again by id, since the timer may have changed or gone while the picker was open.
    // The checks below need its present state.
    const std::optional<FocusTimer> timer = focus->timerById(*pick->timerUgid);
    if (!timer) co_return;
    const QString timerUgid = timer->timerUgid;
    // Already on this todo (running or paused): nothing restarts.
    const bool same = timer->state != FocusState::idle && timer->runTodoUgid == todoUgid;
    if (!same) {
        // Only a run on something else is at stake, so an idle timer starts without a question.
        // Declining returns before focusTask and leaves that run as it is.
        if (timer->state != FocusState::idle) {
            const FocusPalette palette = FocusPalette::of(app);
            const bool confirmed =
                co_await showFocusConfirm(view, l.focusStartOver(), l.focusStartOverBody(timer->name, title), palette,
                                          l.focusStartOverTitle(), palette.brand());
            if (!confirmed || !view || !focus) co_return;
        }
        Haptics::mediumImpact();
        const std::optional<FocusTimer> started = co_await focus->focusTask(timerUgid, todoUgid, labelUgid);
        // Without a started timer the focus screen is not opened and no toast claims otherwise.
        if (!started || !view) co_return;
    }
    timer_picker::showFocus(view, app, timerUgid, title);
}

}  // namespace quillory

/*
 * Shows the focus timers in a sheet where each can be edited or deleted, with a placeholder when
 * there are none. The provider's changed signal drives the list: a rebuild compares the current
 * timers with those last drawn and, if they differ, throws away the rows and builds new ones.
 * Click handlers never touch the rows themselves; they start the editor or delete flow with the
 * sheet as context, and the result comes back through that signal.
 */
#include "features/focus/ui/focus_timer_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_task_line.h"
#include "l10n/texts/focus_texts.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"

namespace quillory {

namespace {

constexpr int kBadge = 36;
const QColor kRed(0xEF, 0x44, 0x44);

// A timer struck through: nothing to list.
class TimerOffIcon : public QWidget {
public:
    TimerOffIcon(QColor color, int side, QWidget *parent) : QWidget(parent), _color(color) {
        setObjectName(QStringLiteral("focusTimersEmptyIcon"));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusIcon(p, FocusIcon::timer, QRectF(rect()), _color);
        const qreal s = width();
        p.setPen(QPen(_color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
        // For the 40 px side used by the empty state, the stroke is 3.6 px wide and runs from
        // (5.6, 8) to (34.4, 36.8).
        p.drawLine(QPointF(s * 0.14, s * 0.2), QPointF(s * 0.86, s * 0.92));
    }

private:
    QColor _color;
};

}  // namespace

QString FocusTimerManagerSheet::summaryOf(const FocusTimer &timer) {
    const FocusTexts &l = focusTexts();
    const QString kind = focusKindName(l, timer.kind);
    // A stopwatch returns early, so its focusSeconds is never shown as a length.
    if (timer.kind == FocusKind::stopwatch) return kind;
    return formatFocusDuration(l, timer.focusSeconds) + QStringLiteral(" · ") + kind;
}

FocusTimerManagerSheet::FocusTimerManagerSheet(FocusModule &app, const FocusPalette &palette, QWidget *parent)
    : QWidget(parent), _app(app), _focus(&app.focusProvider()), _palette(palette) {
    FocusProvider &focus = app.focusProvider();
    _sheet = std::make_unique<FocusSheetList>(this, focusTexts().focusTimersManage(), palette,
                                              QStringLiteral("focusTimerManager"));
    // Both pointers must be set before the first rebuild, which parents its widgets to _rows and
    // adds them to _list.
    _rows = _sheet->rows();
    _list = _sheet->list();
    connect(&focus, &FocusProvider::changed, this, [this] { _rebuild(); });
    _rebuild();
}

// Defined here because the header only forward-declares FocusSheetList, and unique_ptr needs the
// complete type to delete it.
FocusTimerManagerSheet::~FocusTimerManagerSheet() = default;

void FocusTimerManagerSheet::_rebuild() {
    if (!_focus) return;
    const QList<FocusTimer> timers = _focus->timers();
    // _built starts without a value, which differs even from an empty list, so the first call
    // always draws something. Later signals that leave the timers equal keep the existing widgets.
    if (_built == timers) return;
    _built = timers;
    _sheet->clear();
    // Cleared together with the rows so that both keep the same order; it stays empty while the
    // placeholder is shown.
    _rowIds.clear();
    if (timers.isEmpty()) {
        _list->addWidget(_empty());
    } else {
        for (const FocusTimer &timer : timers) {
            _list->addWidget(_row(timer));
            _rowIds << timer.timerUgid;
        }
    }
    _sheet->fit();
}

QWidget *FocusTimerManagerSheet::_empty() {
    auto *box = new QWidget(_rows);
    box->setObjectName(QStringLiteral("focusTimersEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(10);
    column->addWidget(new TimerOffIcon(_palette.dim(), 40, box), 0, Qt::AlignHCenter);
    auto *text = new QLabel(focusTexts().focusEmptyTimers(), box);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(quillory::font(14, QFont::Medium, _palette.font));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_palette.dim())));
    column->addWidget(text);
    return box;
}

QWidget *FocusTimerManagerSheet::_row(const FocusTimer &timer) {
    const FocusTexts &l = focusTexts();
    const FocusTimerRow parts = focusTimerRow(QStringLiteral("focus-timers-manage-") + timer.timerUgid, timer,
                                              summaryOf(timer), _palette, kBadge, 54, _rows);
    QPushButton *row = parts.row;
    QHBoxLayout *line = parts.line;
    auto *edit = new FocusRoundButton(36, 18, row);
    edit->setObjectName(QStringLiteral("focus-timers-manage-edit-") + timer.timerUgid);
    edit->setLook(FocusIcon::edit, _palette.dim(), Qt::transparent);
    edit->setLabel(l.focusEditTimer());
    auto *del = new FocusRoundButton(36, 18, row);
    del->setObjectName(QStringLiteral("focus-timers-manage-delete-") + timer.timerUgid);
    del->setLook(FocusIcon::remove, kRed, Qt::transparent);
    del->setLabel(l.focusDeleteTimer());
    line->addWidget(edit);
    line->addWidget(del);
    // The sheet, not the row, carries the flows: a rebuild replaces the rows.
    const auto openEditor = [this, timer] { detach(showFocusEditor(this, _app, timer), this, "Focus: edit timer"); };
    connect(row, &QPushButton::clicked, this, openEditor);
    connect(edit, &QAbstractButton::clicked, this, openEditor);
    connect(del, &QAbstractButton::clicked, this, [this, timer] {
        // The coroutine takes its values as parameters, not captures: parameters are copied into
        // its frame, while captures would die with this temporary closure. The QPointers let it
        // notice a sheet or provider that has been destroyed.
        detach(
            [](QPointer<QWidget> sheet, QPointer<FocusProvider> focus, FocusPalette palette,
               FocusTimer timer) -> QCoro::Task<void> {
                if (sheet && focus) co_await deleteFocusTimerAsking(sheet, *focus, palette, timer);
            }(this, _focus, _palette, timer),
            this, "Focus: delete timer");
    });
    return row;
}

QCoro::Task<void> showFocusTimerManager(QWidget *context, FocusModule &app) {
    const FocusPalette palette = FocusPalette::of(app);
    auto *sheet = new FocusTimerManagerSheet(app, palette);
    // Whatever the sheet returns is dropped, as managing timers yields no choice for the caller.
    co_await showFocusSheet(context, sheet, palette);
}

}  // namespace quillory

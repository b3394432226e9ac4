#include "features/review/ui/review_pages.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_page_header.h"
#include "l10n/texts/study_texts.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory {

void WeekPlanUndo::undo(TodoProvider &todos) const {
    for (const QString &id : created) todos.deleteItem(id);
    todos.restoreMany(moved);
}

QCoro::Task<void> openReviewScreen(QWidget *from, TodoPalette palette, QString weekStart) {
    Navigator *nav = Navigator::of(from);
    if (!nav) co_return;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reviewScreen"));
    page->setProperty("weekStart", weekStart);
    palette.wrap(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The header keeps this callback for the page's lifetime, so the navigator is held weakly and
    // checked at each tap.
    QPointer<Navigator> navigator(nav);
    column->addWidget(productivityPageHeader(
        palette, StudyTexts::texts().reviewTitle(),
        [navigator] {
            if (navigator) navigator->pop();
        },
        page));
    column->addStretch(1);
    Route *route = nav->push(page, QStringLiteral("review"));
    if (!route) co_return;
    co_await waitForSignal(route, &Route::completed, nullptr, std::chrono::milliseconds(-1));
}

QCoro::Task<std::optional<WeekPlanUndo>> showWeekPlan(QWidget *, ReviewApi &, QString, int) {
    // The week plan comes with the weekly review; until then nothing is planned.
    co_return std::nullopt;
}

}  // namespace quillory

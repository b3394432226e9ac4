#include "features/review/ui/review_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/common/day_keys.h"
#include "features/review/review_reminder.h"
#include "features/review/ui/review_history_sheet.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/study_texts.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory {

namespace review_screen {

QString weekRange(const QString &start, const QString &language) {
    ReviewHistoryWeek week;
    week.weekStart = start;
    week.weekEnd = days::isValidPlannerDay(start) ? days::addDays(start, 6) : start;
    return reviewWeekTitle(week, language);
}

}  // namespace review_screen

ReviewScreen::ReviewScreen(ReviewScreenArgs args, QWidget *parent)
    : QWidget(parent), _args(std::move(args)), _api(_args.request) {
    setObjectName(QStringLiteral("reviewScreen"));
    setProperty("weekStart", _args.weekStart);
    setAutoFillBackground(true);
    _args.palette.wrap(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    auto *back = new TodoTextButton(TodoIcon::chevronBack, SharedTexts::texts().commonBack(), _args.palette.brand(),
                                    _args.palette.font(14, QFont::DemiBold), header);
    back->setObjectName(QStringLiteral("pageBack"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this)) nav->pop();
    });
    row->addWidget(back);
    row->addWidget(todoPlainLabel(StudyTexts::texts().reviewTitle(), _args.palette.font(18, QFont::Bold),
                                  _args.palette.text(), header),
                   1);
    column->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 4, 20, 20);
    body->setSpacing(12);
    _weekTitle = todoPlainLabel(review_screen::weekRange(_args.weekStart, _args.language),
                                _args.palette.font(16, QFont::DemiBold), _args.palette.text(), this);
    _weekTitle->setObjectName(QStringLiteral("review-week-title"));
    body->addWidget(_weekTitle);
    auto *weeks = new TodoTextButton(std::nullopt, StudyTexts::texts().reviewHistory(), _args.palette.brand(),
                                     _args.palette.font(14, QFont::DemiBold), this);
    weeks->setOutlined(true);
    weeks->setObjectName(QStringLiteral("review-your-weeks"));
    connect(weeks, &QAbstractButton::clicked, this, [this] { detach(openHistory(), this, "[Review] your weeks"); });
    body->addWidget(weeks, 0, Qt::AlignLeft);
    body->addStretch(1);
    column->addLayout(body, 1);
    detach(_load(), this, "[Review] week");
}

QCoro::Task<void> ReviewScreen::route(QWidget *from, ReviewScreenArgs args) {
    Navigator *nav = Navigator::of(from);
    if (!nav) co_return;
    Route *route = nav->push(new ReviewScreen(std::move(args)), QStringLiteral("review"));
    if (!route) co_return;
    co_await waitForSignal(route, &Route::completed, nullptr, std::chrono::milliseconds(-1));
}

void ReviewScreen::showWeek(const QString &weekStart) {
    _args.weekStart = weekStart;
    setProperty("weekStart", weekStart);
    _weekTitle->setText(review_screen::weekRange(weekStart, _args.language));
    detach(_load(), this, "[Review] week");
}

QCoro::Task<void> ReviewScreen::openHistory() {
    QPointer<ReviewScreen> self(this);
    ReviewHistoryArgs args{_api,           _args.thisWeek, _args.weekStart, _args.today,
                           _args.language, _args.palette,  _args.calendar,  _args.daySeconds};
    const std::optional<QString> picked = co_await ReviewHistorySheet::show(this, std::move(args));
    if (self && picked && *picked != _args.weekStart) showWeek(*picked);
}

QCoro::Task<void> ReviewScreen::_load() {
    QPointer<ReviewScreen> self(this);
    const int generation = ++_generation;
    const QString week = _args.weekStart;
    const ReviewApi api = _api;
    try {
        const WeekBundle bundle = co_await api.week(week, _args.today);
        if (!self || generation != _generation) co_return;
        // A reviewed week needs no reminder.
        if (bundle.week.isDone())
            if (ReviewReminder *reminder = ReviewReminder::current())
                detach(reminder->markReviewed(week), reminder, "[Review] mark reviewed");
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] week failed: ") + errorText(std::current_exception());
        if (!self) co_return;
    }
    Q_EMIT weekLoaded();
}

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "features/review/review.api.h"
#include "features/review/review_history.h"
#include "features/todo/ui/todo_palette.h"

class QLabel;

namespace quillory {

// What every opener of the review hands it: the request function its own
// client is built over, the user's calendar and the focus of past days.
struct ReviewScreenArgs {
    ReviewApi::Request request;
    QString weekStart;
    QString thisWeek;  // first day of the current week
    QString today;
    QString language;
    TodoPalette palette;
    ReviewCalendar calendar;
    ReviewDaySeconds daySeconds;
};

// The review of one week. Until the review's blocks are built it shows the
// week and the way to the earlier weeks.
class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReviewScreen(ReviewScreenArgs args, QWidget *parent = nullptr);
    // Pushes a new screen for the week over `from`; completes when it is closed.
    static QCoro::Task<void> route(QWidget *from, ReviewScreenArgs args);

    const QString &weekStart() const { return _args.weekStart; }
    void showWeek(const QString &weekStart);
    QCoro::Task<void> openHistory();

Q_SIGNALS:
    void weekLoaded();

private:
    QCoro::Task<void> _load();

    ReviewScreenArgs _args;
    ReviewApi _api;
    QLabel *_weekTitle = nullptr;
    int _generation = 0;
};

}  // namespace quillory

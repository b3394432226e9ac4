#pragma once

#include <QObject>
#include <memory>

#include "features/review/review_reminder.h"

class QWidget;

namespace quillory {

class HomeModule;

// The home screen's part of the weekly review: the end-of-week reminder it
// owns from its first frame, and the review a tapped alert opens.
class HomeReview : public QObject {
public:
    static constexpr qint64 kSecondTapMs = 2'000;

    HomeReview(HomeModule &context, QWidget *home);
    ~HomeReview() override;

    ReviewReminder &reminder() { return *_reminder; }
    // Opens the review of a tapped alert's week, once.
    void takeTap();

private:
    HomeModule &_context;
    QWidget *_home;
    std::unique_ptr<ReviewReminder> _reminder;
    ReviewTapOpener _taps;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "features/todo/ui/todo_palette.h"

class QWidget;

namespace quillory {

class Core;

// The user's calendar as the todo editor asks it (the planner answers);
// unset, the editor writes Gregorian dates and opens its own picker.
struct TodoDayPicker {
    // Whether due days are shown in the Persian calendar; may start loading
    // the settings it reads.
    std::function<bool(const QString &languageCode, int weekStart)> jalali;
    // Picks a due day on the month grid; none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, TodoPalette palette, QString languageCode,
                                                      QString today, std::optional<QString> due)>
        pick;
};

// The slots the features above the todos fill in for its views.
struct TodoScreenHooks {
    std::function<TodoDayPicker(Core &app)> dayPicker;
    // The todo page opened: the lists it shows beside the todos are wanted.
    std::function<void(Core &app)> pageOpened;
};

}  // namespace quillory

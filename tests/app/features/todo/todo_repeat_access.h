#pragma once

#include "features/todo/todo_repeat.h"

namespace quillory {

// The day arithmetic under the repeat rules, for its tests.
struct TodoRepeatTestAccess {
    static TodoRepeat::Ymd ymd(const QString &day) { return TodoRepeat::_ymd(day); }
    static TodoRepeat::JalCal jalCal(int jy) { return TodoRepeat::_jalCal(jy); }
    static qint64 g2d(int y, int m, int d) { return TodoRepeat::_g2d(y, m, d); }
    static TodoRepeat::Ymd d2g(qint64 jdn) { return TodoRepeat::_d2g(jdn); }
};

}  // namespace quillory

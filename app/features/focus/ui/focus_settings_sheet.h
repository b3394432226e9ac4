#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace quillory {

class FocusModule;

// The focus settings sheet of the focus screen: the daily goal, the minimal
// view, the reports, the timer and label managers and the alarms page. Each
// item closes the sheet first and then opens from `screen`.
QCoro::Task<void> showFocusSettingsSheet(QWidget *screen, FocusModule &context);

}  // namespace quillory

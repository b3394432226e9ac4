#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace quillory {

class AppContext;

// The focus settings sheet of the focus screen: the daily goal, the minimal
// view, the reports, the timer and label managers and the alarms page. Each
// item closes the sheet first and then opens from `screen`.
QCoro::Task<void> showFocusSettingsSheet(QWidget *screen, AppContext &context);

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace quillory {

// The desktop has no share sheet: the file goes to the desktop portal's
// "open with" chooser, else the file manager shows it, else its folder
// opens. False when none of them answered.
QCoro::Task<bool> shareFileWithDesktop(QString path);

}  // namespace quillory

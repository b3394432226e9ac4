#pragma once

#include <QStringList>

class QApplication;

namespace quillory::runner {

class MainWindow;

// The runner library's entry, called by the launcher on the UI thread with
// its application object. `window` is the main window the launcher has shown
// (it passes to the runner) or null when the launcher showed none; `heldLock`
// the data folder's instance lock the launcher took, or -1 when it took none
// (the runner then asks the folder's running instance first, as a start
// does). Runs the app to its end and gives the exit code.
using RunnerMain = int (*)(QApplication &app, MainWindow *window, int heldLock);
// Whether a start runs a text action that shows only its panel (every
// action but "settings"): then no main window shows at its start.
inline bool startsWithPanelOnly(const QStringList &arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--")) return false;
        QString action;
        if (a.startsWith(QLatin1String("--text-action=")))
            action = a.section(QLatin1Char('='), 1);
        else if (a == QLatin1String("--text-action") && i + 1 < arguments.size())
            action = arguments[i + 1];
        else
            continue;
        return !action.isEmpty() && action != QLatin1String("settings");
    }
    return false;
}

inline constexpr char kRunnerLibrary[] = "libquillory_runner.so";
inline constexpr char kRunnerMain[] = "quilloryRunnerMain";

}  // namespace quillory::runner

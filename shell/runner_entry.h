#pragma once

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
inline constexpr char kRunnerLibrary[] = "libquillory_runner.so";
inline constexpr char kRunnerMain[] = "quilloryRunnerMain";

}  // namespace quillory::runner

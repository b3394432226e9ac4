#include <dlfcn.h>
#include <gmock/gmock.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "app_test.h"
#include "build_info.h"
#include "run_context.h"

namespace {

// Work a test started and did not wait for (a hop to the next turn of the
// loop, a request to a fixture server that is gone by now) runs to its end
// before the next test starts and before the process exits, as it would in
// the running app. Stops once the loop has been idle for a few rounds.
class FinishStartedWork : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { quillory::test::settleStartedWork(); }
};

}  // namespace

int main(int argc, char **argv) {
    // A display brings the software GL driver, which is unloaded before the
    // leak check at exit; its blocks then come from an unknown module that no
    // suppression can name. Kept loaded, they match the driver's line.
    if (quillory::test::sanitizedBuild())
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    // Headless unless a test binary is run under a real display on purpose.
    // A 1920 x 1080 screen, so window sizes are what a desktop would give.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                QByteArray("offscreen:configfile=") + quillory::test::sourceDir() + "/tests/support/offscreen.json");
    // Qt wants a private runtime dir; tests get their own per case as well.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    quillory::test::makeRunContext();
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FinishStartedWork);
    return RUN_ALL_TESTS();
}

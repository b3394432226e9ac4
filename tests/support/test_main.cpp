#include <dlfcn.h>
#include <gmock/gmock.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "animation_frames.h"
#include "app_test.h"
#include "build_info.h"
#include "process_state.h"
#include "run_context.h"

namespace {

// Between two tests. Work a test started and did not wait for (a hop to the
// next turn of the loop, a request to a fixture server that is gone by now)
// runs to its end before the next test starts and before the process exits,
// as it would in the running app; it stops once the loop has been idle for a
// few rounds. Animations a test held on its clock go back to real time first.
// Then what the test changed for the whole process (its language,
// direction, font, palette) is put back: the next test in
// the process (a grouped entry runs several suites) starts from what the one
// before found. QUILLORY_NAME_LEFT_STATE=1 names what was put back, so that
// the fixture that left it can be found.
class BetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { _before = quillory::test::ProcessState::take(); }
    void OnTestEnd(const ::testing::TestInfo &test) override {
        quillory::test::AnimationFrames::instance().release();
        quillory::test::settleStartedWork();
        if (qEnvironmentVariableIsSet("QUILLORY_NAME_LEFT_STATE")) {
            const QString left = _before.differences(quillory::test::ProcessState::take());
            if (!left.isEmpty())
                std::printf("[ RESTORED ] %s.%s left %s\n", test.test_suite_name(), test.name(), qPrintable(left));
        }
        _before.restore();
    }
    quillory::test::ProcessState _before;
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
    // Made only where none is set: a child role has its parent's, and one
    // that ends by _Exit or a kill would leave its own behind.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        QFile::setPermissions(runtime->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime->path().toUtf8());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    quillory::test::makeRunContext();
    // Every animation of the run takes its frames from one driver, which a
    // test can step on its manual clock.
    quillory::test::AnimationFrames::instance();
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new BetweenTests);
    return RUN_ALL_TESTS();
}

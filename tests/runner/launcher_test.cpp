#include <dlfcn.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "instance_lock.h"
#include "support/app_test.h"
#include "support/build_info.h"

using namespace quillory;

namespace {

class LauncherTest : public test::AppTest {};

// A plain C library this process has loaded: a copy of it loads and has no
// entry. (A copy of one of ours would define its globals twice, which the
// sanitizer tree refuses before the entry is looked for.)
QString loadedLibraryWithoutTheEntry() {
    void *symbol = dlsym(RTLD_DEFAULT, "zlibVersion");
    Dl_info info{};
    if (!symbol || !dladdr(symbol, &info) || !info.dli_fname) return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

// The program copied into a folder of its own, beside a runner library that
// does not work: whether it is the primary start or not, it says why and ends.
TEST_F(LauncherTest, WithoutAWorkingRunnerLibraryItSaysWhyAndEnds) {
    const struct Case {
        const char *name;
        std::function<bool(const QString &library)> place;
        const char *loaderSays;
        bool lockHeld;
    } cases[] = {
        {"missing", [](const QString &) { return true; }, "cannot open shared object file", false},
        {"not a library",
         [](const QString &library) {
             QFile file(library);
             return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096;
         },
         "invalid ELF header", false},
        {"without the entry",
         [](const QString &library) {
             const QString plain = loadedLibraryWithoutTheEntry();
             return !plain.isEmpty() && QFile::copy(plain, library);
         },
         "quilloryRunnerMain", false},
        {"missing, while another start runs", [](const QString &) { return true; }, "cannot open shared object file",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("quillory"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(test::appBinary()), program));
        ASSERT_TRUE(c.place(folder.filePath(QStringLiteral("libquillory_runner.so"))));
        int lock = -1;
        if (c.lockHeld)
            ASSERT_EQ(runner::takeInstanceLock(runner::instanceLockPath(dataDir()), lock), runner::InstanceLock::Taken);

        QProcess process;
        process.start(program, {});
        ASSERT_TRUE(process.waitForFinished(60'000)) << "it ends rather than waits";
        if (lock >= 0) ::close(lock);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("Quillory cannot start: its runner library could not be loaded:")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.loaderSays))) << said.toStdString();
    }
}

}  // namespace

#include "app_delegate.h"

#include <QFile>
#include <QSettings>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "quillory_app.h"
#include "support/app_test.h"

using namespace quillory;

namespace {
class RunnerStartTest : public quillory::test::AppTest {};
}  // namespace

TEST_F(RunnerStartTest, AttachesEveryRunnerChannelButOpenWith) {
    runner::AppDelegate delegate(clock());
    delegate.attachChannels();
    auto &m = BinaryMessenger::instance();
    for (const QString &name : {channels::kMenuBar, channels::kFocusAlerts, channels::kReminders,
                                channels::kNotification, channels::kTextActions, channels::kCalendar})
        EXPECT_TRUE(m.hasHandler(name)) << name.toStdString();
    EXPECT_FALSE(m.hasHandler(channels::kOpenWith));
}

TEST_F(RunnerStartTest, MainWindowHostsRootViewAtItsFirstSize) {
    runner::AppDelegate delegate(clock());
    delegate.applicationDidFinishLaunching();
    runner::MainWindow *w = delegate.mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minimumSize(), QSize(900, 680));
    EXPECT_EQ(w->size(), QSize(1100, 780));
    EXPECT_NE(qobject_cast<QuilloryApp *>(w->centralWidget()), nullptr);
}

TEST_F(RunnerStartTest, TheDesktopEntryIsRewrittenOncePerBuild) {
    runner::AppDelegate delegate(clock());
    const QString entry = tempRoot() + QStringLiteral("/applications/quillory.desktop");
    const QString program = QStringLiteral("/opt/Quill ory/quillory");
    EXPECT_TRUE(delegate.registerBuild(QStringLiteral("1.2.0"), entry, program));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Quill ory/quillory\" --text-action makeCards")));
    EXPECT_EQ(delegate.settings().value(runner::AppDelegate::kRegisteredBuildKey).toString(), QStringLiteral("1.2.0"));
    EXPECT_FALSE(delegate.registerBuild(QStringLiteral("1.2.0"), entry, program));
    // An older build is a different text: written again.
    EXPECT_TRUE(delegate.registerBuild(QStringLiteral("1.1.9"), entry, program));
}

TEST_F(RunnerStartTest, ClosingTheWindowHidesItAndTheTimerKeepsTheProcess) {
    runner::AppDelegate delegate(clock());
    delegate.applicationDidFinishLaunching();
    runner::MainWindow *w = delegate.mainWindow();
    delegate.menuBar().setTimers({QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}}, {});
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(delegate.menuBar().keepsAppAlive());
    delegate.menuBar().showMainWindow();
    EXPECT_TRUE(w->isVisible());
}

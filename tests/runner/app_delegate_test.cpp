#include "app_delegate.h"

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "main_window.h"
#include "quillory_app.h"
#include "support/app_test.h"

using namespace quillory;

namespace {
class RunnerStartTest : public quillory::test::AppTest {};
}  // namespace

TEST_F(RunnerStartTest, AttachesEveryRunnerChannelButOpenWith) {
    runner::AppDelegate::attachChannels();
    auto &m = BinaryMessenger::instance();
    for (const QString &name : {channels::kMenuBar, channels::kFocusAlerts, channels::kReminders,
                                channels::kNotification, channels::kTextActions, channels::kCalendar})
        EXPECT_TRUE(m.hasHandler(name)) << name.toStdString();
    EXPECT_FALSE(m.hasHandler(channels::kOpenWith));
}

TEST_F(RunnerStartTest, MainWindowHostsRootViewAtItsFirstSize) {
    runner::AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    runner::MainWindow *w = delegate.mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minimumSize(), QSize(900, 680));
    EXPECT_EQ(w->size(), QSize(1100, 780));
    EXPECT_NE(qobject_cast<QuilloryApp *>(w->centralWidget()), nullptr);
}

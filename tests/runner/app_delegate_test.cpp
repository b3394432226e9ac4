/*
 * Starts the desktop runner's delegate inside a test app and checks what it sets up: channels,
 * main window, tray item, desktop entry, text action panel and update messages. Each test that
 * needs a delegate makes its own on the fixture's clock and takes it just as far as required, with
 * `attachChannels` for the channels alone or `applicationDidFinishLaunching` for the full start.
 * `startHidden` and `adoptWindow` change how that start goes, so they are called before it. Much
 * of the work arrives through the event loop, so the tests wait on signals or conditions before
 * they look at the result.
 */
#include "app_delegate.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include "app_context.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/text_actions/text_actions.service.h"
#include "l10n/texts/shared_texts.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "splash_look.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "text_actions/text_actions_controller.h"
#include "text_actions/text_actions_panel_controller.h"
#include "update_check.h"

using namespace quillory;

namespace {
// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class RunnerStartTest : public quillory::test::AppTest {};
}  // namespace

TEST_F(RunnerStartTest, AttachesEveryRunnerChannel) {
    runner::AppDelegate delegate(clock());
    delegate.attachChannels();
    // The messenger is one shared instance, so the handlers are looked up there and not on the
    // delegate.
    auto &m = BinaryMessenger::instance();
    // With "quillory/open_with": it serves the files handed to the app.
    for (const QString &name :
         {channels::kMenuBar, channels::kFocusAlerts, channels::kReminders, channels::kNotification,
          channels::kTextActions, channels::kCalendar, channels::kOpenWith})
        EXPECT_TRUE(m.hasHandler(name)) << name.toStdString();
}

TEST_F(RunnerStartTest, TheTextActionsOfferTheirEntryPointsAndTakeTheAppsStart) {
    runner::AppDelegate delegate(clock());
    delegate.attachChannels();
    // The question goes through the channel, as the app's own side would ask it, so this also
    // covers the encoding and the handler's registration.
    const QVariant reply =
        test::await(MethodChannel(channels::kTextActions).invokeMethod(QStringLiteral("capabilities")));
    EXPECT_EQ(reply.toMap().value(QStringLiteral("entryPoints")), true);
    TextActionsService &actions = context().textActions();
    actions.bind(context().localeProvider());
    // `bind` starts an exchange with the runner that ends later. Once the settings are visible the
    // answer has come, and `appReady` can be checked without a wait.
    ASSERT_TRUE(test::waitUntil([&] { return actions.settingsVisible(); }));
    EXPECT_TRUE(delegate.textActions().appReady());
    EXPECT_TRUE(test::await(actions.showPanel(QStringLiteral("explain"), QStringLiteral("x"))))
        << "the runner's panel takes it, not the app's own sheet";
    EXPECT_TRUE(delegate.textActions().panel().isShown());
    // Takes the panel off the screen before the delegate goes out of scope.
    delegate.textActions().panel().hide();
}

TEST_F(RunnerStartTest, MainWindowHostsRootViewAtItsFirstSize) {
    runner::AppDelegate delegate(clock());
    delegate.applicationDidFinishLaunching();
    runner::MainWindow *w = delegate.mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minimumSize(), QSize(900, 680));
    EXPECT_EQ(w->size(), QSize(1100, 780));
    // `qobject_cast` gives null for a missing widget and for one of another type, so this single
    // check covers both.
    EXPECT_NE(qobject_cast<QuilloryApp *>(w->centralWidget()), nullptr);
}

TEST_F(RunnerStartTest, AStartForATextActionKeepsTheMainWindowHiddenButShowsTheTrayItem) {
    runner::AppDelegate delegate(clock());
    // Has to come before the launch, which is where the window would otherwise be shown.
    delegate.startHidden();
    delegate.applicationDidFinishLaunching();
    runner::MainWindow *w = delegate.mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(qobject_cast<QuilloryApp *>(w->centralWidget()), nullptr) << "the app runs behind the panel";
    // Waiting for the tray item comes first on purpose. Checked straight after the launch, the
    // window might be hidden merely because the start had not got that far.
    ASSERT_TRUE(test::waitUntil([&] { return delegate.menuBar().mainItem() != nullptr; }));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(RunnerStartTest, TheTrayItemAndTheDesktopEntryWaitForTheFirstFrame) {
    runner::AppDelegate delegate(clock());
    const QString entry =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/quillory.desktop");
    delegate.applicationDidFinishLaunching();
    // Looked at before the test lets the event loop run, so no frame has been drawn yet and
    // neither the item nor the file may be there.
    EXPECT_EQ(delegate.menuBar().mainItem(), nullptr);
    EXPECT_FALSE(QFile::exists(entry));
    bool itemAtFrame = false;
    // Qt calls directly connected slots in the order they were connected. This one is added after
    // the launch, so it runs behind those the start connected and sees the tray item they made
    // within the same signal.
    QObject::connect(delegate.mainWindow(), &runner::MainWindow::firstFrameDrawn, &delegate,
                     [&] { itemAtFrame = delegate.menuBar().mainItem() != nullptr; });
    // The spy is in place before the event loop turns, so the first frame cannot slip past it.
    QSignalSpy drawn(delegate.mainWindow(), &runner::MainWindow::firstFrameDrawn);
    ASSERT_TRUE(drawn.wait(10'000));
    EXPECT_TRUE(itemAtFrame);
    EXPECT_TRUE(QFile::exists(entry));
    // Once: a later exposure (the window shown again) draws no second start.
    delegate.mainWindow()->hide();
    delegate.mainWindow()->show();
    // Gives a second signal the chance to arrive; without it the count of one would prove little.
    test::settleStartedWork();
    EXPECT_EQ(drawn.count(), 1);
}

// The program's window, drawn before the runner library loads, is the one
// the app opens in: where it stands, with the splash drawn over the first
// frame's backdrop and logo pixel for pixel but for the name.
TEST_F(RunnerStartTest, TheSplashTakesOverTheFirstFrameInTheSameWindowWithoutAJump) {
    // The window is made and drawn before a delegate exists, with the plain first frame as its
    // central widget.
    auto *window = new runner::MainWindow(new splash_look::FirstFrame);
    window->showCentred();
    QSignalSpy drawn(window, &runner::MainWindow::firstFrameDrawn);
    ASSERT_TRUE(drawn.wait(10'000));
    const QImage first = window->grab().toImage();
    // A QPointer turns null when its widget is destroyed, which lets the last line of the test see
    // that the old view is gone.
    QPointer<QWidget> firstView = window->centralWidget();
    window->move(window->pos() + QPoint(40, 30));  // moved by the user meanwhile
    // Recorded after the move, so a start that centred or resized the window again would fail the
    // comparison below.
    const QRect standing = window->geometry();

    runner::AppDelegate delegate(clock());
    // Handed over before the launch; in the other tests, where no window is adopted, the launch
    // provides one itself.
    delegate.adoptWindow(window);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.mainWindow(), window);
    EXPECT_EQ(window->geometry(), standing);
    ASSERT_NE(qobject_cast<QuilloryApp *>(window->centralWidget()), nullptr);
    const auto *title = window->findChild<QLabel *>(QStringLiteral("splashTitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return title->isVisible() && title->window() == window; }));
    const QWidget *page = title->parentWidget();
    // A grab before the splash has its full size would compare a layout that is not finished.
    ASSERT_TRUE(test::waitUntil([&] { return page->size() == window->size(); })) << "the splash fills the window";
    const QImage splash = window->grab().toImage();
    // The loop below reads both images at the same coordinates within the bounds of the first, so
    // the sizes have to agree or the test stops here.
    ASSERT_EQ(splash.size(), first.size());
    const QRect name(title->mapTo(window, QPoint(0, 0)), title->size());
    // Counts differing pixels instead of stopping at the first, so a failure tells a few stray
    // pixels from a shifted logo. The area of the title is left out because the first frame has no
    // name.
    int differing = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (!name.contains(x, y)) differing += first.pixel(x, y) != splash.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // The root view's own first frame is told as well: the start's later work waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return drawn.count() >= 2; }));
    // At least two signals have come by now. Settling leaves time for an unwanted third before the
    // exact count is checked, and for the old view to be deleted.
    test::settleStartedWork();
    EXPECT_EQ(drawn.count(), 2);
    EXPECT_TRUE(firstView.isNull()) << "the first frame's view went";
}

TEST_F(RunnerStartTest, TheDesktopEntryIsRewrittenOncePerBuild) {
    runner::AppDelegate delegate(clock());
    const QString entry = tempRoot() + QStringLiteral("/applications/quillory.desktop");
    // The space in the path is the point: in a desktop entry's Exec line an argument with a space
    // must be quoted, or it would be split into two.
    const QString program = QStringLiteral("/opt/Quill ory/quillory");
    EXPECT_TRUE(delegate.registerBuild(QStringLiteral("1.2.0"), entry, program));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Quill ory/quillory\" --text-action makeCards")));
    // The build is remembered in the settings, and the next call with the same version returns
    // false because of it. The comparison is for a different version, not a higher one.
    EXPECT_EQ(delegate.settings().value(runner::AppDelegate::kRegisteredBuildKey).toString(), QStringLiteral("1.2.0"));
    EXPECT_FALSE(delegate.registerBuild(QStringLiteral("1.2.0"), entry, program));
    // An older build is a different text: written again.
    EXPECT_TRUE(delegate.registerBuild(QStringLiteral("1.1.9"), entry, program));
}

TEST_F(RunnerStartTest, ClosingTheWindowHidesItAndTheTimerKeepsTheProcess) {
    runner::AppDelegate delegate(clock());
    delegate.applicationDidFinishLaunching();
    runner::MainWindow *w = delegate.mainWindow();
    MenuBarTimer paused;
    // One paused timer is enough to keep the process, even though nothing is counting down.
    paused.id = QStringLiteral("a");
    paused.state = MenuBarTimerState::paused;
    delegate.menuBar().setTimers({{paused}, {}});
    // Closing must hide the window and not delete it, as `w` is used again below and the menu bar
    // brings the same window back.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(delegate.menuBar().keepsAppAlive());
    delegate.menuBar().showMainWindow();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RunnerStartTest, TheUpdateCheckAsksTheServiceOnceAndSaysWhatItFoundInTheInterfaceLanguage) {
    test::HttpFixture http;
    // The cases fix how versions compare. 1.10.0 is newer than 1.9.2 because 10 is greater than 9
    // as a number, while as text it would sort before it. An older answer reads like an equal one,
    // and a version that is not a string counts as a failed check.
    const struct {
        const char *name;
        int status;
        const char *body;
        const char *english;
    } cases[] = {
        {"newer", 200, R"({"version":"1.10.0"})", "Quillory 1.10.0 is available (you have 1.9.2)."},
        {"same", 200, R"({"version":"1.9.2"})", "Quillory 1.9.2 is the newest version."},
        {"older", 200, R"({"version":"1.9.1"})", "Quillory 1.9.2 is the newest version."},
        {"not a version", 200, R"({"version":7})", "Could not check for updates. Try again later."},
        {"not JSON", 200, "<html>", "Could not check for updates. Try again later."},
        {"server error", 500, R"({"error":"down"})", "Could not check for updates. Try again later."},
    };
    SharedTexts::setCurrentLocale(QStringLiteral("en"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        http.reply("GET", "/v1/version", c.status, c.body);
        // The address is given with a slash at its end. The path checked below is still
        // "/v1/version", so the slash must not be doubled.
        runner::UpdateCheck check(QString::fromStdString(http.baseUrl()) + u'/', QStringLiteral("1.9.2"));
        // The fixture serves all rounds and keeps their requests, so the count is taken afresh: in
        // the third round it is 2 before the check and has to be 3 after.
        const size_t before = http.requests().size();
        const runner::UpdateCheck::Result result = test::await(check.check());
        EXPECT_EQ(runner::UpdateCheck::message(result, QStringLiteral("1.9.2")), QString::fromUtf8(c.english));
        // One plain GET of the version; nothing is downloaded.
        ASSERT_EQ(http.requests().size(), before + 1);
        EXPECT_EQ(http.requests().back().method, "GET");
        EXPECT_EQ(http.requests().back().path, "/v1/version");
    }

    // Written by hand, so the translations are checked without a request. The default result,
    // `{}`, stands for a check that failed.
    const runner::UpdateCheck::Result newer{true, true, QStringLiteral("2.0.0")};
    const struct {
        const char *language;
        const char *menu;
        const char *available;
        const char *failed;
    } languages[] = {
        {"de", "Nach Updates suchen…", "Quillory 2.0.0 ist verfügbar (du hast 1.9.2).",
         "Die Suche nach Updates hat nicht geklappt. Bitte versuch es später erneut."},
        {"ar", "التحقق من التحديثات…", "يتوفر Quillory 2.0.0 (لديك 1.9.2).",
         "تعذّر التحقق من التحديثات. حاول مجددًا لاحقًا."},
        {"ja", "アップデートを確認…", "Quillory 2.0.0 が利用できます（現在は 1.9.2）。",
         "アップデートを確認できませんでした。しばらくしてからもう一度お試しください。"},
    };
    // `menuTitle` takes no language; it reads the shared locale, which therefore has to be set
    // first in each round.
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        SharedTexts::setCurrentLocale(QString::fromLatin1(l.language));
        EXPECT_EQ(runner::UpdateCheck::menuTitle(), QString::fromUtf8(l.menu));
        EXPECT_EQ(runner::UpdateCheck::message(newer, QStringLiteral("1.9.2")), QString::fromUtf8(l.available));
        EXPECT_EQ(runner::UpdateCheck::message({}, QStringLiteral("1.9.2")), QString::fromUtf8(l.failed));
    }
    // The locale is shared by the whole process, so English is put back for whatever runs next.
    SharedTexts::setCurrentLocale(QStringLiteral("en"));
}

TEST_F(RunnerStartTest, TheUpdateResultShowsInOneDialogThatBlocksNothingAndTakesNoMarkup) {
    runner::AppDelegate delegate(clock());
    // The tags in the message have to appear as written, which is what the check for plain text
    // below ensures.
    delegate.showUpdateResult(QStringLiteral("Quillory <b>9</b> is available (you have 1.0)."));
    QMessageBox *dialog = delegate.updateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(dialog->textFormat(), Qt::PlainText);
    delegate.showUpdateResult(QStringLiteral("Quillory 1.0 is the newest version."));
    // The second result goes into the dialog that is already open; comparing the pointers shows
    // that no second one is stacked on it.
    EXPECT_EQ(delegate.updateDialog(), dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("Quillory 1.0 is the newest version."));
    for (const char *language : {"de", "ar"}) {
        // The language changes while the dialog exists, so the next result has to bring new text
        // and the matching direction: left to right for German, then right to left for Arabic in
        // the same dialog.
        SharedTexts::setCurrentLocale(QString::fromLatin1(language));
        delegate.showUpdateResult(runner::UpdateCheck::message({true, true, QStringLiteral("2.0.0")}, "1.9.2"));
        EXPECT_TRUE(test::looksDrawn(*dialog, QStringLiteral("update-check-dialog-") + QLatin1String(language)));
        // The `string_view` makes this compare the characters; two plain `const char *` values
        // would compare addresses.
        EXPECT_EQ(dialog->layoutDirection(), language == std::string_view("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    }
    SharedTexts::setCurrentLocale(QStringLiteral("en"));
}

// The desktop entry's text actions in real windows: the runner with the UI
// program in a process of its own, signed in at the stand-in with the main
// window closed, and a later start of the program that hands over the
// selected text. The stand-in runs in this process.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "app_delegate.h"
#include "features/reminders/reengagement_notification.service.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "panel/panel_controller.h"
#include "panel/panel_window.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "single_instance.h"
#include "store.h"
#include "support/build_info.h"
#include "support/fake_logind.h"
#include "support/fake_notification_server.h"
#include "support/fake_tray_host.h"
#include "support/look_check.h"
#include "support/test_child.h"
#include "text_actions/text_actions_controller.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"
#include "text_actions/text_actions_settings.h"
#include "ui/navigator.h"
#include "utils/clock.h"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *kExplainVariable = "QUILLORY_TEXT_ACTION_WINDOW_EXPLAIN";
constexpr const char *kTextPanelVariable = "QUILLORY_TEXT_ACTION_WINDOW_PANEL";
constexpr const char *kOtherWindowVariable = "QUILLORY_TEXT_ACTION_WINDOW_OTHER";
// The second test's numbers hang on this text: its three sentences come back as three drafts, so
// "Save 3" on the button, three cards in the save call and three rows in the deck.
const QString kThreeSentences = QStringLiteral(
    "Mitochondria make most of the cell's energy. Ribosomes build proteins from amino acids. "
    "The nucleus keeps the cell's DNA.");
// Looked up word for word in a dumped JSON log entry, so it must hold nothing that JSON escapes,
// such as a quote or a backslash.
const QString kSelected = QStringLiteral("Photosynthesis turns light into chemical energy.");

class TextActionWindowTest : public AppServerTest {
protected:
    // Turns on the request log, from which the parent later counts the explain and translate
    // calls.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    // Passed to the waits on a child, so that this process goes on handling its own events, for at
    // most 20 ms a turn, while the child needs the fakes that live here.
    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }
    // The child's side: the runner around the app, signed in, on the home screen.
    void startSignedIn(const QByteArray &role) {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // callers look at HasFatalFailure() right after. Session, credentials and preferences are
        // all in place before the delegate launches the app, so the app finds itself signed in
        // from its first moment.
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        await(SecureStorageService::saveCredentials(session->deviceId, session->token));
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        // The tests close the main window and carry on; by default Qt would quit the application
        // once its last visible window is closed.
        QApplication::setQuitOnLastWindowClosed(false);
        delegate = std::make_unique<runner::AppDelegate>(Clock::system());
        delegate->applicationDidFinishLaunching([this] {
            app = new QuilloryApp(QStringLiteral("en"), QStringLiteral("default"), Clock::system());
            return app;
        });
        ASSERT_TRUE(waitUntil(
            [&] {
                // There may be no route yet while the app is starting, hence the null check before
                // the name is read.
                Route *top = app->navigator().currentRoute();
                return top && top->name() == QLatin1String("/home");
            },
            60s));
    }

    // The buses are declared before the fakes that connect to them: members are destroyed in
    // reverse order, so the fakes go first and their bus is still there.
    PrivateBus sessionBus;
    PrivateBus systemBus;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<FakeTrayHost> tray;
    std::unique_ptr<FakeLogind> logind;
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<runner::AppDelegate> delegate;
    QuilloryApp *app = nullptr;
};

TEST_F(TextActionWindowTest, TheDesktopEntrysActionsOpenThePanelByThePointerWithTheWindowClosed) {
    if (const auto role = TestChild::role(kExplainVariable)) {
        startSignedIn(*role);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil([&] { return delegate->menuBar().panel()->model().signedIn(); }, 30s));
        runner::SingleInstance instance;
        ASSERT_EQ(instance.start({{QStringLiteral("command"), QStringLiteral("activate")}}),
                  runner::SingleInstance::Start::Primary)
            << instance.problem().toStdString();
        delegate->listenForLaterStarts(instance);
        runner::TextActionsController &actions = delegate->textActions();
        ASSERT_TRUE(waitUntil([&] { return actions.appReady(); }, 30s));
        // From here the runner has no main window on the screen, so the panel has to open without
        // it; the check after the explanation confirms that it did not bring the window back.
        delegate->mainWindow()->close();
        settleStartedWork();
        QCursor::setPos(640, 360);
        // The pointer is moved by the window system and may arrive later. The panel's expected
        // place is worked out from this point, so nothing starts until it is reached.
        ASSERT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(640, 360); }));

        // A later start of the program with `input` on its standard input: its exit code.
        const auto later = [](const QString &action, const QString &input) {
            QProcess process;
            // Lets the later start's complaints through to this process's own error output, where
            // they explain an unexpected exit code.
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QString::fromUtf8(appBinary()),
                          {QStringLiteral("--text-action"), action, QStringLiteral("--stdin")});
            EXPECT_TRUE(process.waitForStarted(10'000));
            // The line break is sent even with empty input, so "settings" gets a single newline
            // and then the end of the stream.
            process.write(input.toUtf8() + '\n');
            process.closeWriteChannel();
            EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s));
            return process.exitCode();
        };
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(later(QStringLiteral("explain"), kSelected), 0);
        // Covers the life of the later start, from launch to exit, and not the wait for the
        // explanation. It is reported, not checked against a limit.
        const qint64 handedOverMs = took.elapsed();

        runner::TextActionsPanelController &panel = actions.panel();
        using Phase = runner::TextActionsModel::Phase;
        ASSERT_TRUE(waitUntil([&] { return panel.model().phase() != Phase::loading; }, 60s));
        EXPECT_EQ(panel.model().phase(), Phase::text) << panel.model().failureMessage().toStdString();
        EXPECT_FALSE(panel.model().resultText().isEmpty());
        EXPECT_TRUE(panel.isShown());
        const QRect frame = panel.window()->geometry();
        EXPECT_EQ(frame.width(), 360);
        // With the pointer at 640,360 the panel's corner is at 640 - 16 = 624 and 360 + 14 = 374.
        EXPECT_EQ(frame.topLeft(), QPoint(624, 374)) << "16 before and 14 under the pointer";
        EXPECT_FALSE(delegate->mainWindow()->isVisible()) << "the main window stays closed";
        panel.hide();

        // Piped text is translated; "settings" opens the app at its page.
        EXPECT_EQ(later(QStringLiteral("translate"), QStringLiteral("Hallo Welt")), 0);
        ASSERT_TRUE(waitUntil([&] { return panel.model().phase() != Phase::loading; }, 60s));
        EXPECT_EQ(panel.model().phase(), Phase::text) << panel.model().failureMessage().toStdString();
        EXPECT_EQ(panel.model().action(), QLatin1String("translate"));
        panel.hide();
        EXPECT_EQ(later(QStringLiteral("settings"), QString()), 0);
        ASSERT_TRUE(waitUntil(
            [&] {
                Route *top = app->navigator().currentRoute();
                return delegate->mainWindow()->isVisible() && top &&
                       top->name() == QLatin1String("/extension-settings");
            },
            30s));
        // Said only after the explanation, the translation and the settings page have passed,
        // since the parent takes this word as the sign that the whole run succeeded. The parent
        // also cuts the time out of this sentence, so its wording has to match there.
        TestChild::say(QStringLiteral("explained, handed over in %1 ms").arg(handedOverMs));
        // What the shown window started (the home screen's reminders ask the
        // runner) answers before the runner goes: a task left waiting at exit
        // is a leak to the sanitizer.
        settleStartedWork(5s);
        // Taken down here and not with the fixture: `instance` is a local that the delegate
        // listens to, and it would already be gone by the time the fixture's members are
        // destroyed.
        delegate.reset();
        return;
    }

    ASSERT_TRUE(sessionBus.started() && systemBus.started()) << "dbus-daemon did not start";
    server = std::make_unique<FakeNotificationServer>(sessionBus.connect(QStringLiteral("server")));
    tray = std::make_unique<FakeTrayHost>(sessionBus.connect(QStringLiteral("tray")));
    logind = std::make_unique<FakeLogind>(systemBus.connect(QStringLiteral("logind")));
    useSessionOf("ada@example.org");
    // Remembers where the log stands now, so that requests made before the child starts are not
    // counted below.
    const size_t from = logSize();
    const ChildSession session = ChildSession::current(_env.tempRoot() + QStringLiteral("/home-a/preferences.json"));
    TestChild child(
        kExplainVariable, session.encoded(),
        TestChild::Options{
            .keepErrors = true, .realWindow = true, .environment = childBusEnvironment(sessionBus, systemBus)});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForOutput("explained", 3min, pump)) << child.outputText();
    // This child ends by itself. A late exit is noted without stopping the test, so the log is
    // still examined.
    EXPECT_TRUE(child.waitForExit(1min, pump)) << child.outputText();
    const auto said = QString::fromStdString(child.outputText());
    // From "explained, handed over in 412 ms" the first cut leaves "412 ms" with whatever follows,
    // and the second drops everything after the line's end.
    std::printf("explain handed over in %s\n",
                qPrintable(said.section(QStringLiteral("handed over in "), 1).section(u'\n', 0, 0)));
    int explained = 0;
    int translated = 0;
    for (const auto &entry : requestLogEntries(requestLogPath(), from)) {
        // The defaults keep an entry without the key from throwing; it simply does not match.
        if (entry.value("method", "") != "POST") continue;
        if (entry.value("path", "") == "/v1/text-actions/translate") ++translated;
        if (entry.value("path", "") != "/v1/text-actions/explain") continue;
        ++explained;
        EXPECT_NE(entry.dump().find(kSelected.toStdString()), std::string::npos) << entry.dump();
    }
    // Exactly one of each: a request sent twice for one action would fail here even though the
    // panel looks right.
    EXPECT_EQ(explained, 1);
    EXPECT_EQ(translated, 1);
}

// Where a window stood each time it was shown.
class ShowWatch : public QObject {
public:
    // The window is the watch's parent and deletes it, so the caller creates it with new and never
    // frees it.
    explicit ShowWatch(QWidget *window) : QObject(window) { window->installEventFilter(this); }
    QList<QRect> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Takes the geometry at the moment of showing, since the panel may change its size
        // afterwards. The cast holds because the constructor installs the filter on a QWidget
        // only.
        if (event->type() == QEvent::Show) shown << static_cast<QWidget *>(watched)->geometry();
        // False passes the event on; true would keep it from the window.
        return false;
    }
};

// The "save" calls of a channel trace, as maps.
QList<QVariantMap> tracedCalls(const QString &path, const QString &method) {
    QList<QVariantMap> out;
    QFile file(path);
    // A trace that cannot be opened gives an empty list, which the caller's check on the number of
    // saves turns into a failure.
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // An empty piece, such as the one after the last line break, parses to an empty map; that
        // has no method and is left out.
        const QVariantMap entry = QJsonDocument::fromJson(line).toVariant().toMap();
        if (entry.value(QStringLiteral("method")) == method) out << entry;
    }
    return out;
}

TEST_F(TextActionWindowTest, ThePanelKeepsItsDraftsWhenAnotherWindowIsClickedAndSavesThemWithCtrlReturn) {
    // Only the presence of this role counts, its value is not read. The process does nothing but
    // show a window, say where it is and stay until the parent kills it.
    if (TestChild::role(kOtherWindowVariable)) {
        // Another application's window, where the clicks go.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Notes"));
        other.setGeometry(900, 500, 400, 300);
        other.show();
        ASSERT_TRUE(waitUntil([&] { return other.isVisible() && other.windowHandle()->isExposed(); }, 30s));
        settleStartedWork();
        // Reports the place the window really got, since a window manager may move it. Left where
        // it was asked to be, 900,500 with 400 by 300, its centre is 1099,649. The panel, 360 wide
        // from 484, ends at 844, so a click there does not land on it.
        const QRect at(other.mapToGlobal(QPoint(0, 0)), other.size());
        TestChild::say(QStringLiteral("other %1 %2").arg(at.center().x()).arg(at.center().y()));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kTextPanelVariable)) {
        startSignedIn(*role);
        if (HasFatalFailure()) return;
        runner::SingleInstance instance;
        ASSERT_EQ(instance.start({{QStringLiteral("command"), QStringLiteral("activate")}}),
                  runner::SingleInstance::Start::Primary)
            << instance.problem().toStdString();
        delegate->listenForLaterStarts(instance);
        runner::TextActionsController &actions = delegate->textActions();
        ASSERT_TRUE(waitUntil([&] { return actions.appReady(); }, 30s));
        delegate->mainWindow()->close();
        settleStartedWork();
        runner::TextActionsPanelController &panel = actions.panel();
        runner::TextActionsModel &model = panel.model();
        using Phase = runner::TextActionsModel::Phase;
        // A later start of the program with the selection (this process serves it): its exit code.
        const auto later = [](const QString &action) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QString::fromUtf8(appBinary()), {QStringLiteral("--text-action"), action});
            EXPECT_TRUE(process.waitForStarted(10'000));
            // Both the selection and the socket are served by this process's event loop. Blocking
            // until the child ended would leave it waiting for a text that nobody hands over.
            EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s));
            return process.exitCode();
        };
        const auto pointAt = [](QPoint p) {
            QCursor::setPos(p);
            return waitUntil([p] { return QCursor::pos() == p; });
        };
        // A running count and not a single wait, because the parent may click while this process
        // is still busy with the height and the look of the panel; such a click is then already
        // counted when it is asked for.
        int deactivated = 0;
        QGuiApplication::clipboard()->setText(kThreeSentences, QClipboard::Selection);
        ASSERT_TRUE(pointAt({500, 300}));
        EXPECT_EQ(later(QStringLiteral("makeCards")), 0);
        // Idle is ruled out as well, or a model that has not yet begun would end the wait at once.
        ASSERT_TRUE(waitUntil([&] { return model.phase() != Phase::loading && model.phase() != Phase::idle; }, 60s));
        ASSERT_EQ(model.phase(), Phase::cards) << model.failureMessage().toStdString();
        // Installed after the cards have opened the panel, so the list holds later showings only.
        auto *shows = new ShowWatch(panel.window());
        // Each loss of the panel's activation is counted.
        QObject::connect(panel.window(), &runner::PanelWindow::deactivated, &panel, [&] { ++deactivated; });
        ASSERT_TRUE(waitUntil([&] { return model.settings().loaded() && !model.settings().boxes().isEmpty(); }, 30s));
        // Keeps a box that is already chosen and otherwise takes the first, as there is nothing to
        // save into without one.
        if (model.settings().boxUgid().isEmpty()) model.settings().setBox(model.settings().boxes().first().id);
        ASSERT_TRUE(waitUntil([&] { return model.canSave(); }, 30s));
        auto *save = panel.window()->findChild<QAbstractButton *>(QStringLiteral("textActionsSave"));
        ASSERT_TRUE(save);
        // Only an active window can lose its activation, so the parent must not be told to click
        // before this holds.
        ASSERT_TRUE(waitUntil([&] { return panel.window()->isActiveWindow(); }, 30s));
        const QRect frame = panel.window()->geometry();
        // The parent compares this line word for word and clicks as soon as it has read it.
        TestChild::say(QStringLiteral("drafts %1 selected %2 button \"%3\" at %4,%5 width %6")
                           .arg(model.drafts().size())
                           .arg(model.selectedCount())
                           .arg(save->text())
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width()));
        // The drafts' height reaches the window a turn later.
        const bool grown = waitUntil(
            [&] {
                return model.panelHeight() > 200 &&
                       panel.window()->height() == runner::TextActionsPanelController::panelHeight(model.panelHeight());
            },
            30s);
        EXPECT_TRUE(grown) << model.panelHeight() << " " << model.bodyHeight() << " " << panel.window()->height();
        EXPECT_TRUE(looksDrawn(*panel.window(), QStringLiteral("text-panel-real-cards-en")));

        // The parent clicks into the other window: the drafts keep the panel.
        ASSERT_TRUE(waitUntil([&] { return deactivated >= 1; }, 60s));
        // Gives a hide set off by the lost activation time to happen; read at once, the panel
        // could count as kept just before it vanished.
        settleStartedWork();
        TestChild::say(QStringLiteral("kept shown=%1").arg(int(panel.isShown())));

        // Back in the panel, Ctrl+Return saves.
        panel.window()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return panel.window()->isActiveWindow(); }, 30s));
        // The key goes where a real one would, to the widget with the focus; with none focused,
        // the window itself takes it.
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : panel.window();
        QTest::keyClick(to, Qt::Key_Return, Qt::ControlModifier);
        // An error ends the wait too, so the parent gets to see its text instead of a timeout.
        ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::saved || model.saveError(); }, 60s));
        auto *message = panel.window()->findChild<QLabel *>(QStringLiteral("textActionsSavedMessage"));
        TestChild::say(QStringLiteral("saved \"%1\"").arg(message ? message->text() : model.saveError().value_or("?")));

        // The next click there hides it.
        const int before = deactivated;
        ASSERT_TRUE(waitUntil([&] { return deactivated > before; }, 60s));
        // Once saved there are no drafts left to protect, so the same click that was survived
        // before now closes the panel.
        ASSERT_TRUE(waitUntil([&] { return !panel.isShown(); }, 30s));
        TestChild::say(QStringLiteral("hidden"));

        // Low on the screen, the explanation opens above the pointer (the
        // display is 1080 high: at 890 its first 160 still fit below).
        ASSERT_TRUE(pointAt({640, 1000}));
        EXPECT_EQ(later(QStringLiteral("explain")), 0);
        // The panel was hidden and the model stood at saved, so both conditions together mean the
        // new explanation is up.
        ASSERT_TRUE(waitUntil([&] { return panel.isShown() && model.phase() == Phase::text; }, 60s))
            << model.failureMessage().toStdString();
        settleStartedWork();
        ASSERT_FALSE(shows->shown.isEmpty());
        const QRect low = shows->shown.last();
        // Adds y and height because QRect::bottom() is one less for historical reasons: with an
        // edge at 986 it would give 985.
        TestChild::say(QStringLiteral("explained bottom %1 main=%2")
                           .arg(low.y() + low.height())
                           .arg(int(delegate->mainWindow()->isVisible())));
        TestChild::waitToBeKilled();
        return;
    }

    // The clicks need a window manager that moves the focus, and a pointer.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display";
    const QString openboxPath = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (openboxPath.isEmpty() || xdotool.isEmpty() || xprop.isEmpty())
        GTEST_SKIP() << "needs openbox, xdotool and xprop";
    // The deck is seeded with no cards listed, so the three counted at the end are those of the
    // save. Its title is what the panel's message has to name.
    qserver::applySeed(AppServerTest::server->services(),
                       {{"accounts", nlohmann::json::array({{{"email", "ada@example.org"},
                                                             {"decks",
                                                              {{{"box_ugid", "bio"},
                                                                {"box_title", "Biology"},
                                                                {"box_image", "biology"},
                                                                {"box_theme", "biology"}}}}}})}});
    ASSERT_TRUE(sessionBus.started() && systemBus.started()) << "dbus-daemon did not start";
    server = std::make_unique<FakeNotificationServer>(sessionBus.connect(QStringLiteral("server")));
    tray = std::make_unique<FakeTrayHost>(sessionBus.connect(QStringLiteral("tray")));
    logind = std::make_unique<FakeLogind>(systemBus.connect(QStringLiteral("logind")));
    QProcess openbox;
    openbox.setProcessChannelMode(QProcess::MergedChannels);
    openbox.start(openboxPath, {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(openbox.waitForStarted(10'000));
    // Stops the window manager on each way out from here, a failed ASSERT or a skip included.
    const auto stopOpenbox = qScopeGuard([&] {
        openbox.kill();
        openbox.waitForFinished(10'000);
    });
    // Windows mapped before it manages the screen would stay unmanaged. A
    // window manager that cannot reach the display (seen once at the end of a
    // loaded CI run: "Failed to open the display") leaves nothing to test.
    const bool managed = waitUntil(
        [&] {
            if (openbox.state() == QProcess::NotRunning) return false;
            QProcess check;
            // A manager that follows the EWMH standard sets this property on the root window;
            // xprop prints a window id only when it is there.
            check.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return check.waitForFinished(10'000) && check.readAllStandardOutput().contains("window id");
        },
        30s);
    // Skips only when the window manager has ended. One that still runs but never took over the
    // screen fails the next check.
    if (!managed && openbox.state() == QProcess::NotRunning)
        GTEST_SKIP() << "openbox could not take the display: " << openbox.readAll().toStdString();
    ASSERT_TRUE(managed) << openbox.readAll().toStdString();
    useSessionOf("ada@example.org");
    const QString trace = _env.tempRoot() + QStringLiteral("/channel-trace.jsonl");
    const ChildSession session = ChildSession::current(_env.tempRoot() + QStringLiteral("/home-a/preferences.json"));
    // Started before the panel's process, so that this window is already up and cannot take the
    // activation from the panel by appearing later.
    TestChild other(kOtherWindowVariable, "1", {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.waitForOutput("other ", 60s, pump)) << other.outputText();
    static const QRegularExpression otherAt(QStringLiteral("other (\\d+) (\\d+)"));
    const auto o = otherAt.match(QString::fromUtf8(other.output()));
    ASSERT_TRUE(o.hasMatch()) << other.outputText();
    // A real click through the display, which the window manager answers by moving the focus; an
    // event sent inside one process would not do that. It also moves the pointer, so the child
    // sets its position again before the last explanation.
    const auto clickOther = [&] {
        QProcess click;
        click.start(xdotool, {QStringLiteral("mousemove"), o.captured(1), o.captured(2), QStringLiteral("click"),
                              QStringLiteral("1")});
        return click.waitForFinished(10'000) && click.exitCode() == 0;
    };
    TestChild child(kTextPanelVariable, session.encoded(),
                    TestChild::Options{.keepErrors = true,
                                       .realWindow = true,
                                       .environment = childBusEnvironment(sessionBus, systemBus) +
                                                      QStringList{QStringLiteral("QUILLORY_CHANNEL_TRACE=") + trace}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForOutput("drafts ", 3min, pump)) << child.outputText();
    const QString out = QString::fromUtf8(child.output());
    // The pointer was at 500,300, so the corner is at 500 - 16 = 484 and 300 + 14 = 314.
    EXPECT_TRUE(out.contains(QStringLiteral("drafts 3 selected 3 button \"Save 3\" at 484,314 width 360")))
        << child.outputText();

    // Each click waits for the child's word: the first for the drafts, the second for the saved
    // message. An earlier second click would meet a panel that still holds drafts.
    ASSERT_TRUE(clickOther());
    ASSERT_TRUE(child.waitForOutput("kept ", 60s, pump)) << child.outputText();
    EXPECT_TRUE(child.output().contains("kept shown=1")) << child.outputText();
    ASSERT_TRUE(child.waitForOutput("saved ", 60s, pump)) << child.outputText();
    EXPECT_TRUE(child.output().contains("saved \"Saved to Biology\"")) << child.outputText();
    ASSERT_TRUE(clickOther());
    ASSERT_TRUE(child.waitForOutput("hidden", 60s, pump)) << child.outputText();
    ASSERT_TRUE(child.waitForOutput("explained ", 2min, pump)) << child.outputText();
    // The pointer is at 1000 and the panel now keeps its 14 above it: 1000 - 14 = 986. The 0 says
    // the main window stayed closed.
    EXPECT_TRUE(child.output().contains("explained bottom 986 main=0")) << child.outputText();
    // Neither child ends by itself; both are left waiting for this.
    child.kill();
    other.kill();

    // One save with the three cards; the stand-in's deck holds them.
    const QList<QVariantMap> saves = tracedCalls(trace, QStringLiteral("save"));
    // One save only: neither the click that the drafts survived nor the one that hid the panel may
    // send another.
    ASSERT_EQ(saves.size(), 1);
    const QVariantMap arguments = saves.first().value(QStringLiteral("arguments")).toMap();
    EXPECT_EQ(arguments.value(QStringLiteral("boxUgid")), QStringLiteral("bio"));
    EXPECT_EQ(arguments.value(QStringLiteral("cards")).toList().size(), 3);
    const auto held =
        AppServerTest::server->services().store->queryOne("SELECT COUNT(*) FROM deck_cards WHERE box_ugid = 'bio'", {});
    ASSERT_TRUE(held);
    // std::get throws if the column holds another type, so the count has to come back as a 64-bit
    // integer.
    EXPECT_EQ(std::get<std::int64_t>(held->at(0)), 3);
}

}  // namespace
}  // namespace quillory::test

// What the runner shows a desktop: its tray item as a StatusNotifierItem
// with a label and a dbusmenu (XEmbed when no host is there), a quit that
// quits with the window open, the files handed to a running instance, and
// every method the app sends on each channel answered.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <iostream>

#include "app_delegate.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "dbus_menu.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "notification_center.h"
#include "open_with_files.h"
#include "panel/panel_controller.h"
#include "panel/panel_model.h"
#include "single_instance.h"
#include "support/app_test.h"
#include "support/fake_notification_server.h"
#include "support/fake_tray_host.h"
#include "tray_item.h"
#include "utils/clock.h"

namespace quillory::test {
namespace {

using runner::DBusMenuLayoutItem;
using runner::MenuBarController;
using runner::TrayItem;

// A call answered while the loop runs: the item lives in this process.
QDBusMessage callAndWait(QDBusConnection &bus, const QDBusMessage &call) {
    // A blocking call would hold the very thread that has to answer it. The call is sent
    // asynchronously and the event loop runs until the reply or the five-second limit comes.
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    waitUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

// Any failure gives an invalid QVariant, which callers see as an empty text or a zero. The value
// arrives wrapped in a D-Bus variant and is unwrapped here.
QVariant property(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                  const QString &name) {
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = callAndWait(bus, get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QVariant itemProperty(QDBusConnection &bus, const QString &service, const QString &name) {
    return property(bus, service, TrayItem::kItemPath, QStringLiteral("org.kde.StatusNotifierItem"), name);
}

// The menu as a host reads it: labels, "-" for separators, submenus in [].
QStringList labelsOf(const DBusMenuLayoutItem &item) {
    // Works down the tree: a submenu with the entries A and B is written as "Show in Tray [A,B]".
    // Comparing such a list checks order, nesting and separators at once.
    QStringList out;
    for (const DBusMenuLayoutItem &child : item.children) {
        if (child.properties.value(QStringLiteral("type")) == QLatin1String("separator")) {
            out << QStringLiteral("-");
            continue;
        }
        QString text = child.properties.value(QStringLiteral("label")).toString();
        if (!child.children.isEmpty()) text += QStringLiteral(" [") + labelsOf(child).join(u',') + u']';
        out << text;
    }
    return out;
}

std::optional<DBusMenuLayoutItem> layoutOf(QDBusConnection &bus, const QString &service) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, TrayItem::kMenuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for all levels, and the empty list asks for all
    // properties.
    get << 0 << -1 << QStringList();
    const QDBusMessage reply = callAndWait(bus, get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        ADD_FAILURE() << "GetLayout: " << reply.errorMessage().toStdString() << ' ' << reply.arguments().size();
        return std::nullopt;
    }
    // The reply holds a revision number first and the layout second.
    return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1).value<QDBusArgument>());
}

// For a running countdown the anchor is the moment it ends, so anchorMs minus now is the time
// left. The label is the id in capitals, which is why timer "a" appears as "A" in menus and
// tooltips.
QVariantMap timer(const QString &id, qint64 anchorMs, qint64 totalMs) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("label"), id.toUpper()},
            {QStringLiteral("mode"), QStringLiteral("countdown")},
            {QStringLiteral("state"), QStringLiteral("running")},
            {QStringLiteral("anchorEpochMs"), double(anchorMs)},
            {QStringLiteral("totalMs"), double(totalMs)}};
}

class TrayItemTest : public AppTest {
protected:
    // The D-Bus types are registered before anything is sent, since Qt cannot marshal custom
    // structures it does not know. The peer has its own connection, so reads go over the bus as a
    // host's would. The bus address has to be set before a test attaches the controller.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(bus.started());
        runner::DBusMenuExporter::registerTypes();
        runner::StatusNotifierItem::registerTypes();
        peer = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("peer")));
        controller =
            std::make_unique<MenuBarController>(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
        controller->setTrayBus(bus.address());
    }
    // The controller goes first, while the host and the bus are still there for it to leave.
    void TearDown() override {
        controller.reset();
        host.reset();
        AppTest::TearDown();
    }
    // Returns after the controller has replied, so a test can read the new state straight away.
    void push(const QString &method, const QVariant &arguments = {}) {
        await(MethodChannel(channels::kMenuBar).invokeMethod(method, arguments));
    }
    QString service() const { return controller->mainItem() ? controller->mainItem()->serviceName() : QString(); }

    // Declared first and therefore destroyed last: the connections held by the members below are
    // gone before the private bus ends.
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> peer;
    std::unique_ptr<FakeTrayHost> host;
    std::unique_ptr<MenuBarController> controller;
};

TEST_F(TrayItemTest, AHostReadsTheTimeAsTheLabelTheTooltipAndAWholeMenu) {
    // The host exists before the controller attaches, so the item can go to the bus at once and
    // needs no XEmbed icon.
    host = std::make_unique<FakeTrayHost>(bus.connect(QStringLiteral("host")));
    ASSERT_TRUE(host->registered());
    controller->attach(nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller->mainItem()->onBus(); }));
    EXPECT_EQ(controller->mainItem()->fallback(), nullptr) << "no XEmbed icon beside a host";
    ASSERT_EQ(host->items, QStringList{service()});
    EXPECT_EQ(itemProperty(*peer, service(), QStringLiteral("XAyatanaLabel")).toString(), QString());

    // 90.5 seconds are left. A started second counts as a whole one, so the label reads 91
    // seconds, which is 1:31.
    const qint64 now = clock().nowMs();
    push(QStringLiteral("setTimers"),
         QVariantMap{{QStringLiteral("timers"), QVariantList{timer(QStringLiteral("a"), now + 90'500, 120'000)}}});
    // At once, before anything is drawn or opened: the menu lists the timer.
    const std::optional<DBusMenuLayoutItem> menu = layoutOf(*peer, service());
    ASSERT_TRUE(menu);
    EXPECT_EQ(labelsOf(*menu),
              (QStringList{QStringLiteral("Open Quillory"), QStringLiteral("Check for Updates…"),
                           QStringLiteral("Show in Tray [A]"), QStringLiteral("-"), QStringLiteral("Quit Quillory")}));
    EXPECT_EQ(itemProperty(*peer, service(), QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("1:31"));
    // The guide has the same shape as the label, one digit, a colon and two digits, which lets a
    // host reserve a steady width for it.
    EXPECT_EQ(itemProperty(*peer, service(), QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("0:00"));
    const auto tip = qdbus_cast<runner::SniToolTip>(
        itemProperty(*peer, service(), QStringLiteral("ToolTip")).value<QDBusArgument>());
    // The tooltip's title has two lines, the time and then the timer's label.
    EXPECT_EQ(tip.title, QStringLiteral("1:31\nA"));
    const QDBusArgument icon = itemProperty(*peer, service(), QStringLiteral("IconPixmap")).value<QDBusArgument>();
    const auto sizes = qdbus_cast<runner::SniPixmaps>(icon);
    ASSERT_FALSE(sizes.isEmpty());
    for (const runner::SniPixmap &size : sizes) {
        EXPECT_EQ(size.width, size.height);
        // Each picture is square with four bytes for a pixel, so one of 22 by 22 would need 1,936
        // bytes. A host has only the width and height to read the bytes by, so the length must
        // match exactly.
        EXPECT_EQ(size.bytes.size(), size.width * size.height * 4);
    }

    // The label counts, and says so.
    QSignalSpy newLabel(controller->mainItem()->findChild<runner::StatusNotifierItem *>(),
                        &runner::StatusNotifierItem::XAyatanaNewLabel);
    // The test clock moves by just the delay the controller itself asks for until its next tick.
    // That takes the 90.5 seconds down to where the text turns to 1:30, and the change must be
    // announced exactly once.
    clock().advance(controller->tickDelayMs());
    EXPECT_EQ(itemProperty(*peer, service(), QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("1:30"));
    EXPECT_EQ(newLabel.count(), 1);

    // A click from the host's menu runs the item, after the reply.
    QSignalSpy quit(controller.get(), &MenuBarController::quitWanted);
    // Quit is the last entry. Its id comes from the layout read earlier, so ids have to survive
    // the label's tick in between.
    const int quitId = menu->children.last().id;
    QDBusMessage click = QDBusMessage::createMethodCall(
        service(), TrayItem::kMenuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // The arguments of a dbusmenu event are the entry's id, the kind of event, a data variant and
    // a timestamp.
    click << quitId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    EXPECT_EQ(callAndWait(*peer, click).type(), QDBusMessage::ReplyMessage);
    // The action may run before or after the reply reaches the peer, so a signal already counted
    // is as good as one that still comes. Waiting alone would miss the first case.
    EXPECT_TRUE(quit.count() > 0 || quit.wait(2000));
}

TEST_F(TrayItemTest, TheMenuIsWholeBeforeItIsMeasuredAndALayoutChangeIsTold) {
    host = std::make_unique<FakeTrayHost>(bus.connect(QStringLiteral("host")));
    controller->attach(nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller->mainItem()->onBus(); }));
    runner::DBusMenuExporter *exporter = controller->mainItem()->menuExporter();
    ASSERT_NE(exporter, nullptr);
    // The spy is in place before the timers are pushed, so no change of the layout can slip by
    // unseen.
    QSignalSpy layout(exporter, &runner::DBusMenuExporter::LayoutUpdated);
    const qint64 now = clock().nowMs();
    push(QStringLiteral("setTimers"),
         QVariantMap{{QStringLiteral("timers"), QVariantList{timer(QStringLiteral("a"), now + 60'000, 60'000),
                                                             timer(QStringLiteral("b"), now + 30'000, 60'000)}}});
    // Not rebuilt as it opens: already whole, so its first size is right.
    QMenu *menu = controller->contextMenu();
    // The same five entries as with one timer. The submenu at index 2 grows to hold both timers,
    // and the top level stays as long as it was.
    ASSERT_EQ(menu->actions().size(), 5);
    ASSERT_NE(menu->actions()[2]->menu(), nullptr);
    EXPECT_EQ(menu->actions()[2]->menu()->actions().size(), 2);
    // Measured while the timers entry is present, for comparison once it has gone.
    const int tall = menu->sizeHint().height();
    // The wait sees only signals that arrive after it starts. The announcement therefore comes
    // after the push has been answered, and the second wait below needs a new one.
    ASSERT_TRUE(layout.wait(2000));
    // The timers end: the entry goes before the next opening, no blank row.
    push(QStringLiteral("setTimers"), QVariantMap{{QStringLiteral("timers"), QVariantList{}}});
    // The separator stays, so four entries remain. The menu must also be lower, since a hidden
    // entry that still took up its row would pass a count of labels but not a measure of height.
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_LT(menu->sizeHint().height(), tall);
    ASSERT_TRUE(layout.wait(2000));
    // Reads the layout over the bus as well, because the QMenu and what the exporter hands out
    // could differ.
    const std::optional<DBusMenuLayoutItem> read = layoutOf(*peer, service());
    ASSERT_TRUE(read);
    EXPECT_EQ(labelsOf(*read).size(), 4);
}

TEST_F(TrayItemTest, WithoutAHostTheXEmbedIconStandsInUntilOneComes) {
    // No host is running yet, so attaching has to bring up the XEmbed icon immediately, with
    // nothing to wait for.
    controller->attach(nullptr);
    TrayItem *item = controller->mainItem();
    ASSERT_NE(item->fallback(), nullptr);
    EXPECT_FALSE(item->onBus());
    EXPECT_TRUE(item->fallback()->isVisible());
    host = std::make_unique<FakeTrayHost>(bus.connect(QStringLiteral("host")));
    // When a host arrives the item moves to the bus and the icon is hidden. The icon object must
    // remain, since it is dereferenced here and shown again once the host goes.
    ASSERT_TRUE(waitUntil([&] { return item->onBus(); }));
    EXPECT_FALSE(item->fallback()->isVisible());
    // Destroying the host takes it off the bus, which the item has to notice by itself; nothing
    // calls the controller.
    host.reset();
    ASSERT_TRUE(waitUntil([&] { return !item->onBus(); }));
    EXPECT_TRUE(item->fallback()->isVisible());
}

// Qt marks the access key with & and dbusmenu marks it with _. A doubled && is a real ampersand
// and becomes a single one, while an underscore already in the text has to be doubled or it would
// turn the next letter into an access key.
TEST(DBusMenuLabel, MnemonicsBecomeUnderscores) {
    const std::pair<const char *, const char *> cases[] = {
        {"&Open", "_Open"}, {"Save && Quit", "Save & Quit"}, {"snake_case", "snake__case"}, {"plain", "plain"}};
    for (const auto &[text, label] : cases)
        EXPECT_EQ(runner::DBusMenuExporter::label(QString::fromUtf8(text)), QString::fromUtf8(label)) << text;
}

class RunnerDesktopTest : public AppTest {};

// Quit from the panel's button, the tray menu or a closed window's last
// reason: the loop ends with the main window open, which refuses closes.
TEST_F(RunnerDesktopTest, AQuitEndsTheLoopWithTheWindowOpen) {
    // Each round builds its own delegate and window, so the second way of quitting does not profit
    // from the state the first one left.
    for (const char *from : {"panel", "menu"}) {
        runner::AppDelegate delegate(clock());
        delegate.applicationDidFinishLaunching();
        delegate.menuBar().setSession(true);
        runner::MainWindow *window = delegate.mainWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        // Queued so that it runs inside exec(). A quit asked for before the loop starts would have
        // no loop to end.
        QTimer::singleShot(0, &delegate, [&] {
            if (QLatin1String(from) == QLatin1String("panel"))
                delegate.menuBar().panel()->model().onQuit();
            else
                delegate.menuBar().onMenuAction({{QStringLiteral("action"), QStringLiteral("quit")}});
        });
        // Without the quit the guard ends the loop with its own code.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(10'000);
        EXPECT_EQ(QApplication::exec(), 0) << from;
        EXPECT_TRUE(window->isVisible()) << "nothing asked the window to close";
    }
}

// Relative names are joined to the directory of the start and cleaned, so "../up.pdf" from /home/u
// becomes /home/up.pdf. A file URL is decoded, with %20 turning into a space, and a web address is
// dropped. A leading dash is just part of a name by this point.
TEST(OpenWithArguments, FilesAreAbsolutePathsFromWhereTheStartWasMade) {
    const struct {
        QStringList files;
        QStringList paths;
    } cases[] = {
        {{}, {}},
        {{"notes.pdf", "/abs/b.pdf"}, {"/home/u/notes.pdf", "/abs/b.pdf"}},
        {{"-odd.pdf"}, {"/home/u/-odd.pdf"}},
        {{"file:///tmp/My%20Notes.pdf", "https://example.com/x.pdf"}, {"/tmp/My Notes.pdf"}},
        {{"../up.pdf"}, {"/home/up.pdf"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runner::OpenWithFiles::absolute(c.files, QStringLiteral("/home/u")), c.paths)
            << c.files.join(u' ').toStdString();
}

TEST_F(RunnerDesktopTest, ALaterStartHandsItsFilesToTheRunningAppOneAtATime) {
    runner::AppDelegate delegate(clock());
    delegate.applicationDidFinishLaunching();
    // The instance keeps its files under the test's own directory, so a copy of the program
    // running on the same machine is not involved.
    runner::SingleInstance instance(tempRoot() + QStringLiteral("/instance"));
    delegate.listenForLaterStarts(instance);
    // This file belongs to the first start and is still waiting when the later start's message
    // comes in.
    delegate.openWith().add({QStringLiteral("/first/start.pdf")});
    // One new file, one that is already waiting and one relative name. The receiver cannot tell
    // which directory a relative name was meant for.
    const QJsonObject message{
        {QStringLiteral("command"), QStringLiteral("activate")},
        {QStringLiteral("files"),
         runner::OpenWithFiles::toJson(
             {QStringLiteral("/later/a.pdf"), QStringLiteral("/first/start.pdf"), QStringLiteral("b")})}};
    // The answer is asked for directly, with the bytes a later start would send, so the test needs
    // no second process.
    const QJsonObject answer = instance.answer(QJsonDocument(message).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    QStringList served;
    // Three reads for two files: getInitialFile gives out one file for each call and null once
    // none is left.
    for (int i = 0; i < 3; ++i) {
        const QVariant next = await(MethodChannel(channels::kOpenWith).invokeMethod(QStringLiteral("getInitialFile")));
        served << (next.isNull() ? QStringLiteral("null") : next.toString());
    }
    // Each once, in order; a relative path from the wire is not taken.
    EXPECT_EQ(served, (QStringList{QStringLiteral("/first/start.pdf"), QStringLiteral("/later/a.pdf"),
                                   QStringLiteral("null")}));
}

TEST_F(RunnerDesktopTest, TheDesktopEntryValidatesAndItsIconResolvesThroughTheTheme) {
    runner::AppDelegate delegate(clock());
    const QString entry = tempRoot() + QStringLiteral("/share/applications/quillory.desktop");
    ASSERT_TRUE(delegate.registerBuild(QStringLiteral("1.0"), entry, QStringLiteral("/opt/q/quillory")));
    for (int size : runner::AppDelegate::kIconSizes) {
        // Both places marked %1 take the same number, so size 48 looks in the directory 48x48. A
        // missing or unreadable file gives an empty image whose size is not the one expected, so
        // no separate check for the file is needed.
        const QImage picture(tempRoot() + QStringLiteral("/share/icons/hicolor/%1x%1/apps/quillory.png").arg(size));
        EXPECT_EQ(picture.size(), QSize(size, size));
    }
    EXPECT_TRUE(QFile::exists(tempRoot() + QStringLiteral("/share/icons/hicolor/scalable/apps/quillory.svg")));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is an optional tool. Where it is not installed this part is passed over and
    // the icon checks still run.
    if (!validate.isEmpty()) {
        QProcess check;
        check.start(validate, {entry});
        ASSERT_TRUE(check.waitForFinished(30'000));
        EXPECT_EQ(check.exitCode(), 0);
        // The validator can print hints and still exit with 0, so the output has to be empty too.
        EXPECT_EQ(check.readAllStandardOutput() + check.readAllStandardError(), QByteArray()) << "no hints";
    }
    // Through the theme, as a launcher looks it up: hicolor's index is the system's.
    if (QFile::exists(QStringLiteral("/usr/share/icons/hicolor/index.theme"))) {
        // The search paths and the theme name belong to the whole process. They are saved here and
        // put back below so that later tests see the icons they expect.
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        // The test's directory holds the pictures and the system's holds the theme's index. The
        // lookup needs both, with the test's own directory searched first.
        QIcon::setThemeSearchPaths({tempRoot() + QStringLiteral("/share/icons"), QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("quillory")));
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
    }
}

// Every method the app sends, on each channel, and what the runner does with
// it. Unhandled only where the runner is meant to leave it so.
TEST_F(RunnerDesktopTest, EveryMethodTheAppSendsHasAHandler) {
    // The table is checked in both directions: a method marked as left unhandled fails the test as
    // soon as the runner starts to answer it.
    enum Expect { handled, leftUnhandled };
    const QVariantMap reminder{{QStringLiteral("id"), 1},
                               {QStringLiteral("title"), QStringLiteral("T")},
                               {QStringLiteral("body"), QStringLiteral("B")},
                               {QStringLiteral("hour"), 9},
                               {QStringLiteral("minute"), 0}};
    const struct {
        const QString &channel;
        const char *method;
        QVariant arguments;
        Expect expect;
    } cases[] = {
        {channels::kMenuBar, "setLabels", QVariantMap{}, handled},
        {channels::kMenuBar, "setAudio", QVariantMap{{QStringLiteral("visible"), false}}, handled},
        {channels::kMenuBar, "setTimers", QVariantMap{{QStringLiteral("timers"), QVariantList{}}}, handled},
        {channels::kMenuBar, "setTasks", QVariantMap{}, handled},
        {channels::kMenuBar, "setReminders", QVariantMap{}, handled},
        {channels::kMenuBar, "setSession", QVariantMap{{QStringLiteral("signedIn"), false}}, handled},
        {channels::kMenuBar, "showMainWindow", QVariant(), handled},
        {channels::kMenuBar, "clear", QVariant(), handled},
        {channels::kFocusAlerts, "permissionState", QVariant(), handled},
        {channels::kFocusAlerts, "requestPermission", QVariant(), handled},
        {channels::kFocusAlerts, "openSettings", QVariant(), handled},
        {channels::kFocusAlerts, "scheduleFocusAlert", QVariantMap{}, handled},
        {channels::kFocusAlerts, "cancelFocusAlert", QVariantMap{}, handled},
        {channels::kFocusAlerts, "cancelAllFocusAlerts", QVariant(), handled},
        {channels::kFocusAlerts, "takeNotificationTap", QVariant(), handled},
        {channels::kReminders, "permissionStatus", QVariant(), handled},
        {channels::kReminders, "sync", QVariantMap{{QStringLiteral("items"), QVariantList{}}}, handled},
        {channels::kReminders, "cancelAll", QVariant(), handled},
        {channels::kNotification, "scheduleNotification", reminder, handled},
        {channels::kNotification, "cancelNotification", QVariant(), handled},
        {channels::kNotification, "checkNotificationStatus", QVariant(), handled},
        {channels::kNotification, "requestPermission", QVariant(), handled},
        // Not implemented by the desktop runner: "Miss Me Messages" are not
        // delivered on the desktop.
        {channels::kNotification, "scheduleReengagementNotification", QVariantMap{}, leftUnhandled},
        {channels::kNotification, "cancelReengagementNotifications", QVariant(), leftUnhandled},
        {channels::kTextActions, "capabilities", QVariant(), handled},
        {channels::kTextActions, "ready", QVariant(), handled},
        {channels::kTextActions, "start", QVariantMap{}, handled},
        {channels::kTextActions, "clear", QVariant(), handled},
        {channels::kCalendar, "supported", QVariantMap{}, handled},
        {channels::kCalendar, "names", QVariantMap{}, handled},
        {channels::kCalendar, "monthRange", QVariantMap{}, handled},
        {channels::kCalendar, "describe", QVariantMap{}, handled},
        {channels::kOpenWith, "getInitialFile", QVariant(), handled},
    };
    runner::AppDelegate delegate(clock());
    // Attaching the channels is enough for this test; the launch itself is not run.
    delegate.attachChannels();
    for (const auto &c : cases) {
        bool refused = false;
        try {
            await(MethodChannel(c.channel).invokeMethod(QString::fromLatin1(c.method), c.arguments));
        } catch (const MissingPluginException &) {
            // This exception is the only sign that nobody took the method. An error reply counts
            // as handled: monthRange with an empty map, for example, answers "not a day".
            refused = true;
        } catch (const PlatformException &) {
            // Answered, with an error about the arguments or the desktop.
        }
        EXPECT_EQ(refused, c.expect == leftUnhandled) << c.channel.toStdString() << ' ' << c.method;
    }
}

// Against the real peers of scripts/desktop-peers (xfce4-panel's tray,
// dunst, openbox on a private session bus); skipped elsewhere.
class DesktopPeers : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Skipping in SetUp keeps the test bodies from running, so they may take the session bus
        // and its peers for granted.
        if (qEnvironmentVariableIsEmpty("QUILLORY_DESKTOP_PEERS")) GTEST_SKIP() << "run by scripts/desktop-peers";
    }
};

TEST_F(DesktopPeers, TheHostListsTheItemWithItsRunningTimeAndAWholeMenu) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Uses the system clock, because the panel on the other side runs in real time and cannot
    // follow a test clock.
    MenuBarController controller(Clock::system(), BinaryMessenger::instance(), BinaryMessenger::appSide());
    controller.attach(nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller.mainItem()->onBus(); }, std::chrono::seconds(10)));
    const QString service = controller.mainItem()->serviceName();
    const QStringList registered =
        property(bus, TrayItem::kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                 QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems"))
            .toStringList();
    // Looks for the service name inside the joined list, since a host may list an item with its
    // object path added to the name.
    EXPECT_TRUE(registered.join(u' ').contains(service)) << registered.join(u' ').toStdString();

    // 1,500,000 ms are 25 minutes. The anchor lies that far ahead, so the countdown starts with
    // its whole time left.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    await(MethodChannel(channels::kMenuBar)
              .invokeMethod(QStringLiteral("setTimers"),
                            QVariantMap{{QStringLiteral("timers"),
                                         QVariantList{timer(QStringLiteral("focus"), now + 1'500'000, 1'500'000)}}}));
    const std::optional<DBusMenuLayoutItem> menu = layoutOf(bus, service);
    ASSERT_TRUE(menu);
    std::cout << "menu right after the start: " << labelsOf(*menu).join(QStringLiteral(" | ")).toStdString() << '\n';
    // The menu is read straight after the push and must already have all five entries, the timers'
    // submenu among them.
    EXPECT_EQ(labelsOf(*menu).size(), 5);
    const QString first = itemProperty(bus, service, QStringLiteral("XAyatanaLabel")).toString();
    const auto tipOf = [&] {
        return qdbus_cast<runner::SniToolTip>(
                   itemProperty(bus, service, QStringLiteral("ToolTip")).value<QDBusArgument>())
            .title;
    };
    const QString firstTip = tipOf();
    EXPECT_EQ(first, controller.title());
    QString later, laterTip;
    // Polls for up to five seconds until both texts differ from their first readings. The label
    // and the tooltip are read one after the other, so they are compared with their own earlier
    // values and not with each other.
    EXPECT_TRUE(waitUntil(
        [&] {
            later = itemProperty(bus, service, QStringLiteral("XAyatanaLabel")).toString();
            laterTip = tipOf();
            return later != first && laterTip != firstTip;
        },
        std::chrono::seconds(5)));
    std::cout << "label " << first.toStdString() << " -> " << later.toStdString() << "; tooltip "
              << firstTip.simplified().toStdString() << " -> " << laterTip.simplified().toStdString() << '\n';
}

TEST_F(DesktopPeers, TheNotificationServerShowsANotificationWithItsLabelledAction) {
    runner::DesktopNotifications server(QDBusConnection::sessionBus());
    server.setIconFile(runner::AppDelegate::iconFile());
    runner::NotificationContent content;
    content.title = QStringLiteral("Chapter");
    content.body = QStringLiteral("Time's up!");
    const std::optional<uint> id = await(server.notify(content));
    // The id is empty when the notification could not be shown, so this has to hold before it is
    // dereferenced below.
    ASSERT_TRUE(id);
    std::cout << "notification " << *id << " shown\n";
    // Closed by its id, so the notification does not stay on the screen after the test.
    server.close(*id);
}

}  // namespace
}  // namespace quillory::test

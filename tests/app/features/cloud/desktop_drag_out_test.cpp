/*
 * Checks two things DesktopDragOut keeps: which paths it counts as its own, with the file id if
 * one was registered, and whether a drag is under way. Paths are registered and then asked for
 * through ownership(), which gives the id and the owned flag as a pair. Drags go through begin()
 * with a fake session that the test completes by hand. Time moves only when the manual clock is
 * advanced, so each delay is tested to the millisecond. Reset and the session wipe have to clear
 * both.
 */
#include "features/cloud/desktop_drag_out.h"

#include <QDir>
#include <QFile>

#include "app_context.h"
#include "features/cloud/cloud_module.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/app_dirs.h"

namespace quillory {
namespace {

// A drag the test ends by hand.
class FakeSession : public DragSession {
public:
    bool hasStarted() const override { return started; }
    // Keeps one callback; a later one replaces it.
    void whenCompleted(std::function<void()> done) override { _done = std::move(done); }
    void complete() {
        // The callback is taken out before it runs, so completing twice calls it once.
        if (_done) std::exchange(_done, nullptr)();
    }
    // Tests that need a drag that never starts set this to false before begin().
    bool started = true;

private:
    std::function<void()> _done;
};

class DesktopDragOutTest : public test::AppTest {
protected:
    // Creates an empty file along with its parent folders. The link checks need a file that
    // exists, as only then can its real path be resolved.
    QString file(const QString &name) {
        const QString path = QDir(tempRoot()).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
};

TEST_F(DesktopDragOutTest, TheRegistryKeepsTheNewest150PathsInEverySpelling) {
    DesktopDragOut registry(clock());
    const QString outside = QDir(tempRoot()).filePath(QStringLiteral("outside"));
    // Registers folder0 to folder150, which is 151 paths and one above the limit, so just folder0
    // falls out.
    for (int i = 0; i < 151; ++i) registry.registerPath(outside + QStringLiteral("/folder") + QString::number(i));
    EXPECT_FALSE(registry.ownership(outside + QStringLiteral("/folder0")).second) << "the oldest went";
    EXPECT_TRUE(registry.ownership(outside + QStringLiteral("/folder1")).second);

    // Registered again, a path moves to the newest place.
    registry.registerPath(outside + QStringLiteral("/folder1"));
    // Adds 149 new paths, folder200 to folder348. With folder1, which was just moved to the newest
    // place, they fill the 150, so folder2 and the rest of the first batch are pushed out.
    for (int i = 200; i < 349; ++i) registry.registerPath(outside + QStringLiteral("/folder") + QString::number(i));
    EXPECT_TRUE(registry.ownership(outside + QStringLiteral("/folder1")).second);
    EXPECT_FALSE(registry.ownership(outside + QStringLiteral("/folder2")).second);

    // A copy registered through a link is known by its real path, and the
    // other way round.
    const QString real = file(QStringLiteral("real/copy.pdf"));
    const QString via = QDir(tempRoot()).filePath(QStringLiteral("via"));
    ASSERT_TRUE(QFile::link(QDir(tempRoot()).filePath(QStringLiteral("real")), via));
    registry.registerPath(via + QStringLiteral("/copy.pdf"), QStringLiteral("f1"));
    EXPECT_EQ(registry.ownership(real), std::make_pair(std::optional<QString>(QStringLiteral("f1")), true));
    const QString other = file(QStringLiteral("real/other.pdf"));
    registry.registerPath(other, QStringLiteral("f2"));
    EXPECT_EQ(registry.ownership(via + QStringLiteral("/./other.pdf")).first, QStringLiteral("f2"));
}

TEST_F(DesktopDragOutTest, TheTempRootsExportsAreOwnedAndNothingElse) {
    DesktopDragOut registry(clock());
    const QString temp = app_dirs::temp();
    // None of these paths is registered, so the location alone decides. The export folder has to
    // lie directly under the temp root and match as a whole name, which rules out "zorvi_dl_not"
    // and "other/zorvi_drag_1". A ".." is resolved first, so "zorvi_dl/../escape.pdf" counts as
    // lying outside. The "/tmp" row is owned only where the temp root is "/tmp" itself.
    const struct {
        QString path;
        bool owned;
    } cases[] = {
        {temp + QStringLiteral("/zorvi_dl"), true},
        {temp + QStringLiteral("/zorvi_dl/never_registered.pdf"), true},
        {temp + QStringLiteral("/zorvi_drag_1700000000000/Trip/a.pdf"), true},
        {temp + QStringLiteral("/zorvi_dl_not/a.pdf"), false},
        {temp + QStringLiteral("/other/zorvi_drag_1/a.pdf"), false},
        {temp + QStringLiteral("/zorvi_dl/../escape.pdf"), false},
        {QStringLiteral("/tmp/zorvi_dl/a.pdf"), temp == QLatin1String("/tmp")},
        {QDir(tempRoot()).filePath(QStringLiteral("desktop/a.pdf")), false},
    };
    for (const auto &c : cases) {
        const auto [ugid, owned] = registry.ownership(c.path);
        EXPECT_EQ(owned, c.owned) << c.path.toStdString();
        // Being owned by location brings no file id; that comes only from registering.
        EXPECT_FALSE(ugid);
    }
}

TEST_F(DesktopDragOutTest, ADragStaysOnBrieflyAfterItsDropAndEndsWhenItNeverStarts) {
    DesktopDragOut registry(clock());
    auto folderDrag = std::make_shared<FakeSession>();
    registry.begin(folderDrag, true);
    EXPECT_TRUE(registry.dragging());
    EXPECT_TRUE(registry.draggingFolder());
    clock().advance(DesktopDragOut::kStartWatchdogMs);
    EXPECT_TRUE(registry.dragging()) << "a started drag outlives the watchdog";
    folderDrag->complete();
    // One millisecond short of the delay the drag still counts as running, and the next step ends
    // it.
    clock().advance(DesktopDragOut::kEndDelayMs - 1);
    EXPECT_TRUE(registry.draggingFolder());
    clock().advance(1);
    EXPECT_FALSE(registry.dragging());
    EXPECT_FALSE(registry.draggingFolder());

    auto neverStarted = std::make_shared<FakeSession>();
    neverStarted->started = false;
    registry.begin(neverStarted);
    EXPECT_FALSE(registry.draggingFolder());
    // The same edge for the watchdog: a session that has not started is given up exactly at
    // kStartWatchdogMs.
    clock().advance(DesktopDragOut::kStartWatchdogMs - 1);
    EXPECT_TRUE(registry.dragging());
    clock().advance(1);
    EXPECT_FALSE(registry.dragging());
    neverStarted->complete();  // too late: nothing listens any more
    clock().advance(DesktopDragOut::kEndDelayMs);
    EXPECT_FALSE(registry.dragging());

    // A reset mid-drag ends it at once; no timer fires later.
    auto running = std::make_shared<FakeSession>();
    registry.registerPath(QStringLiteral("/x/y"), QStringLiteral("f"));
    registry.begin(running);
    // Clears the registered paths as well as the drag and its timers.
    registry.reset();
    EXPECT_FALSE(registry.dragging());
    EXPECT_FALSE(registry.ownership(QStringLiteral("/x/y")).second);
    EXPECT_EQ(clock().pendingTimers(), 0);
    // A completion that arrives after the reset must not start the end delay again.
    running->complete();
    EXPECT_EQ(clock().pendingTimers(), 0);
}

TEST_F(DesktopDragOutTest, TheWipeForgetsTheModulesRegistry) {
    // The registry the app itself uses, taken from the context, because the wipe knows nothing of
    // one built in a test.
    DesktopDragOut &registry = context().cloud().desktopDragOut();
    registry.registerPath(QStringLiteral("/x/y"), QStringLiteral("f"));
    registry.begin(std::make_shared<FakeSession>());
    test::await(SessionCleanupService::wipe());
    EXPECT_FALSE(registry.dragging());
    EXPECT_FALSE(registry.ownership(QStringLiteral("/x/y")).second);
}

}  // namespace
}  // namespace quillory

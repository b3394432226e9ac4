// The reports view over a focus controller whose local store holds the
// seeded timers, labels and unsent sessions, on the manual clock at noon of
// Friday 15 March 2024, in a Monday-week Gregorian calendar.
#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QVBoxLayout>

#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus.repository.h"
#include "features/reports/ui/reports_cards.h"
#include "features/reports/ui/reports_view.h"
#include "features/todo/todo.provider.h"
#include "providers/locale.provider.h"
#include "reports_calendar_fake.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {

// Sets up a reports view under a fake calendar and a manual clock, so a test decides the data, the
// day and the moment. A test first changes timers, labels or sessions, then calls start(), which
// saves them and loads the focus controller, then show(), which builds the page on that
// controller. Later steps read the widgets through find() and follow progress in loads, which
// counts the view's loaded signals. The stub replies in deps() leave their traces in asked and
// reviewsOpened.
class ReportsFixture : public AppTest {
protected:
    static constexpr const char *kToday = "2024-03-15";

    void SetUp() override {
        AppTest::SetUp();
        MotionPrefs::setOverride(true);
        ApiService::setToken(QStringLiteral("token-a"));
        // The same day as kToday, which day() counts from; the two have to change together. jump()
        // takes a distance, so the current clock reading is subtracted.
        const qint64 noon = QDateTime(QDate(2024, 3, 15), QTime(12, 0)).toMSecsSinceEpoch();
        clock().jump(noon - clock().nowMs());
        calendar.shown.weekStart = 1;
    }
    // Modals close while nav still exists, and work already started settles after the widgets are
    // gone. The locale, token and motion override are then put back, because tests change them and
    // the next one expects the defaults.
    void TearDown() override {
        closeModals();
        ToastService::hideCurrentToast();
        nav.reset();
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        ApiService::setToken(std::nullopt);
        MotionPrefs::setOverride(std::nullopt);
        AppTest::TearDown();
    }

    static FocusTimer timer(const char *id, const char *name, std::optional<QString> color = std::nullopt) {
        FocusTimer t;
        t.timerUgid = QString::fromLatin1(id);
        t.name = QString::fromUtf8(name);
        t.color = std::move(color);
        return t;
    }
    static FocusLabel label(const char *id, const char *name, const char *color) {
        FocusLabel l;
        l.labelUgid = QString::fromLatin1(id);
        l.name = QString::fromUtf8(name);
        l.color = QString::fromLatin1(color);
        return l;
    }
    // n gives both the id and the start minute: n = 1 becomes session-00001, starting at 09:01.
    // Sessions of one day therefore need different n to differ in id and start time.
    static FocusSession session(int n, const char *timerUgid, const QString &day, qint64 seconds,
                                std::optional<QString> labelUgid = std::nullopt,
                                std::optional<QString> todoUgid = std::nullopt) {
        FocusSession s;
        s.sessionUgid = QStringLiteral("session-%1").arg(n, 5, 10, QLatin1Char('0'));
        s.timerUgid = QString::fromLatin1(timerUgid);
        s.kind = FocusKind::pomodoro;
        s.phase = FocusPhase::focus;
        s.startedAtMs = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0)).toMSecsSinceEpoch() + n * 60'000;
        s.endedAtMs = s.startedAtMs + seconds * 1000;
        s.elapsedSeconds = seconds;
        s.plannedSeconds = seconds;
        s.completed = true;
        s.localDate = day;
        s.labelUgid = std::move(labelUgid);
        s.todoUgid = std::move(todoUgid);
        return s;
    }
    // For example, day(-4) is Monday 2024-03-11 and day(-7) is Friday of the week before.
    static QString day(int offset) { return days::addDays(QString::fromLatin1(kToday), offset); }

    // What the store holds before the controller loads.
    QList<FocusTimer> timers{timer("timer-0001", "Study", QStringLiteral("#3B82F6")), timer("timer-0002", "Reading")};
    QList<FocusLabel> labels{label("label-0001", "Maths", "#F472B6"), label("label-0002", "Physics", "#34D399")};
    QList<FocusSession> sessions;

    // Changes to the three lists after this call no longer reach the store. A failed assertion
    // here leaves start() only, and the test body goes on.
    void start() {
        FocusRepository store(preferences());
        store.saveCache(FocusCache::empty().copyWith(timers));
        FocusLabelCacheChanges changes;
        changes.labels = labels;
        store.saveLabels(FocusLabelCache::empty().copyWith(changes));
        store.savePendingSessions(sessions);
        focus = &context().focusProvider();
        await(focus->initialize());
        ASSERT_TRUE(focus->loaded());
    }

    ReportsDeps deps() {
        ReportsDeps d;
        d.focus = &context().focus();
        d.todo = &context().todo();
        d.calendar = &calendar;
        // Each path is recorded and the method and body are ignored. historyReply is read at the
        // time of the call, so a test may replace it after show().
        d.request = [this](QString path, QString, std::optional<Json>) -> QCoro::Task<Json> {
            asked.append(path);
            const Json copy = historyReply;  // the compiler would move a member
            co_return copy;
        };
        d.openReview = [this](QWidget *, QString weekStart) -> QCoro::Task<void> {
            reviewsOpened.append(weekStart);
            co_return;
        };
        return d;
    }

    // The view in a window of `size`, after its first two loads.
    ReportsView *show(QSize size = {1100, 900}) {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        new OverlayHost(nav.get());
        auto *page = new ReportsScreen(deps());
        view = page->view();
        // Connected before the page is pushed, so that no load goes uncounted. The view is also
        // the context object, which ends the connection with it.
        QObject::connect(view, &ReportsView::loaded, view, [this] { ++loads; });
        nav->push(page, QStringLiteral("reports"));
        nav->show();
        EXPECT_TRUE(waitUntil([this] { return loads >= 2; }));
        settleStartedWork();
        return view;
    }
    // The count is a total since the fixture was made, not a number of further loads; for one more
    // load, pass loads + 1.
    void waitLoaded(int count) {
        EXPECT_TRUE(waitUntil([&] { return loads >= count; }));
    }

    template <typename W = QWidget>
    W *find(const QString &name) const {
        return view ? view->findChild<W *>(name) : nullptr;
    }
    ReportsGrowthChart *growth() const { return find<ReportsGrowthChart>(QStringLiteral("reports-growth-chart")); }

    void closeModals() {
        // Closes from the top down and settles after each one, so the next pass sees the modal
        // that was underneath. Without a navigator or host there is nothing to do.
        settleStartedWork();
        while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }
    // Answers the open confirmation.
    bool confirm() {
        // Searched from nav rather than view, so a button outside the page is found too. A timeout
        // gives false and leaves the failure to the caller.
        if (!waitUntil([this] { return nav->findChild<QAbstractButton *>(QStringLiteral("focus-confirm-action")); }))
            return false;
        nav->findChild<QAbstractButton *>(QStringLiteral("focus-confirm-action"))->click();
        return true;
    }

    // The view holds a pointer to this; being declared before nav, it is destroyed after it.
    FakeReportsCalendar calendar;
    FocusProvider *focus = nullptr;
    std::unique_ptr<Navigator> nav;
    QPointer<ReportsView> view;
    int loads = 0;
    QStringList asked, reviewsOpened;
    Json historyReply = Json::parse(R"({"data": {"weeks": []}})");
};

}  // namespace quillory::test

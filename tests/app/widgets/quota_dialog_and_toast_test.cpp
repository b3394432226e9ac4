/*
 * Checks the toast and the quota dialog on a shown window: how long a toast stays and where it
 * sits, which title, message and icon a limit gets, and how the dialog closes. The tests share the
 * fixture's window, and its size is the base of the expected positions. Toast times are driven by
 * the manual clock, while the dialog is clicked like a user would. TearDown hides a toast that is
 * still up, since ToastService keeps the current one beyond a single test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <ostream>

#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

class OverlayTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The placement figures below, such as a left edge of 300, follow from this size.
        _window.resize(1000, 800);
        // A window with a style sheet, as the app's screens have.
        _window.setStyleSheet(QStringLiteral("QWidget { background: #e9edf3; }"));
        _window.show();
    }
    void TearDown() override {
        ToastService::hideCurrentToast();
        AppTest::TearDown();
    }
    // Set QUILLORY_SCREENSHOT_DIR to keep a picture of what a test shows.
    void snapshot(const QString &name) {
        if (qEnvironmentVariableIsEmpty("QUILLORY_SCREENSHOT_DIR")) return;  // no events run for nothing
        QCoreApplication::processEvents();
        test::keepPicture(_window.grab().toImage(), name);
    }
    QWidget _window;
};

TEST_F(OverlayTest, ToastReplacesTheCurrentOneAndKeepsItsOwnTime) {
    new OverlayHost(&_window, clock());  // the toast layer on the test's clock
    ToastService::show(&_window, QStringLiteral("first"), ToastIcon::None, 500ms);
    QPointer<QWidget> first = ToastService::currentToast();
    ASSERT_TRUE(first);
    // The second toast starts at 100 ms and lasts 600, so it ends at 700. The steps below stop at
    // 699, well past the first one's end at 500, and then at 700.
    clock().advance(100);
    ToastService::showError(&_window, QStringLiteral("second"), 600ms);
    QPointer<QWidget> second = ToastService::currentToast();
    // The replaced toast may be deleted already or merely hidden; both are fine.
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(ToastService::currentMessage(), "second");
    clock().advance(599);  // past the first one's 500 ms
    EXPECT_EQ(ToastService::currentToast(), second.data());
    clock().advance(1);
    EXPECT_EQ(ToastService::currentToast(), nullptr);
}

TEST_F(OverlayTest, ToastPlacementDirectionAndPlainText) {
    ToastService::show(&_window, QStringLiteral("<b>not bold</b>"), ToastIcon::Success);
    QWidget *wide = ToastService::currentToast();
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->geometry().width(), 400);
    // Centred: (1000 - 400) / 2 = 300.
    EXPECT_EQ(wide->geometry().left(), 300);
    // 800 * 0.18 gives 144. QRect::bottom() is one less than the lower edge, hence the + 1.
    EXPECT_EQ(wide->geometry().bottom() + 1, int(800 * 0.18));
    EXPECT_EQ(wide->layoutDirection(), Qt::LeftToRight);
    auto labels = wide->findChildren<QLabel *>();
    // Stays false when no label holds the literal text, so the test fails if the tags were
    // stripped as well as if the label could render them.
    bool plain = false;
    for (QLabel *l : labels)
        if (l->text() == "<b>not bold</b>") plain = l->textFormat() == Qt::PlainText;
    EXPECT_TRUE(plain);
    snapshot(QStringLiteral("toast-en"));

    // Arabic under an English interface: right to left; a 599-high window: narrow.
    _window.resize(900, 599);
    // Lets the resize settle before the next toast is placed by the window's new size.
    QCoreApplication::processEvents();
    ToastService::showError(&_window, QStringLiteral("تعذر الاتصال بالخادم"));
    QWidget *narrow = ToastService::currentToast();
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->layoutDirection(), Qt::RightToLeft);
    // A margin of 16 on both sides leaves 900 - 32 = 868 for the toast.
    EXPECT_EQ(narrow->geometry().left(), 16);
    EXPECT_EQ(narrow->geometry().width(), 900 - 32);
    snapshot(QStringLiteral("toast-ar-narrow"));
}

TEST_F(OverlayTest, WaitMessage) {
    // No time at all and a text that is no time give the same message, without the "Available
    // again" part.
    EXPECT_EQ(QuotaExhaustedDialog::waitMessage(std::nullopt), "You can check your usage details in Settings.");
    EXPECT_EQ(QuotaExhaustedDialog::waitMessage(Json("soon")), "You can check your usage details in Settings.");
    const QDateTime utc(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc());
    // Built from the local time, so the test holds in any time zone: one hour east of UTC the
    // message reads 15:30.
    const QString expected =
        QStringLiteral("Available again: ") +
        QLocale(QStringLiteral("en")).toString(utc.toLocalTime(), QStringLiteral("ddd d MMM, HH:mm")) +
        QStringLiteral("\n\nYou can check your usage details in Settings.");
    EXPECT_EQ(QuotaExhaustedDialog::waitMessage(Json("2026-03-05T14:30:00Z")), expected);
    EXPECT_EQ(QuotaExhaustedDialog::waitMessage(Json("2026-03-05T14:30:00.000Z")), expected);
}

TEST_F(OverlayTest, ShowForLimitPicksTheDialog) {
    // An unknown period such as "year" falls back on files: monthly for true, daily for false.
    // Missing details with files false also give the daily texts.
    struct Case {
        std::optional<Json> details;
        bool files;
        const char *title;
        QuotaExhaustedDialog::Icon icon;
    } cases[] = {
        {Json{{"period", "day"}}, false, "Daily Limit Reached", QuotaExhaustedDialog::Icon::Clock},
        {Json{{"period", "week"}}, false, "Weekly Limit Reached", QuotaExhaustedDialog::Icon::Calendar},
        {Json{{"period", "month"}}, true, "Monthly Limit Reached", QuotaExhaustedDialog::Icon::Calendar},
        {Json{{"period", "year"}}, true, "Monthly Limit Reached", QuotaExhaustedDialog::Icon::Calendar},
        {Json{{"period", "year"}}, false, "Daily Limit Reached", QuotaExhaustedDialog::Icon::Clock},
        {std::nullopt, false, "Daily Limit Reached", QuotaExhaustedDialog::Icon::Clock},
    };
    for (const Case &c : cases) {
        QString title, message;
        QuotaExhaustedDialog::Icon icon{};
        QuotaExhaustedDialog::textsForLimit(c.details, c.files, title, message, icon);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(icon, c.icon);
    }
    QString title, message;
    QuotaExhaustedDialog::Icon icon{};
    QuotaExhaustedDialog::textsForLimit(Json{{"period", "year"}}, true, title, message, icon);
    // The table compares title and icon only, so the message of the fallback is checked here.
    EXPECT_TRUE(message.startsWith("You've used your monthly AI flashcard generation quota."));
}

TEST_F(OverlayTest, DialogClosesFromItsButtonAndFromOutside) {
    bool finished = false;
    Json details = Json::object();
    details["period"] = "day";
    details["resetsAt"] = "2026-03-05T14:30:00Z";
    // A coroutine lambda reaches its captures through the lambda object, so show has to live until
    // the coroutine ends. The details come by value for the same reason: a reference could dangle
    // once the coroutine is suspended.
    auto show = [&finished, this](Json d) -> QCoro::Task<void> {
        co_await QuotaExhaustedDialog::showForLimit(&_window, std::move(d));
        finished = true;
    };
    // A QCoro task runs at once up to its first real wait, so the dialog is already there on the
    // next line.
    auto waiting = show(details);
    auto *dialog = _window.findChild<QuotaExhaustedDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->button()->text(), "Got it");
    EXPECT_LE(dialog->card()->width(), 400);
    EXPECT_GE(dialog->card()->height(), 200);
    snapshot(QStringLiteral("quota-en"));
    auto *scroll = dialog->card()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // Gives the layout a turn, so the scroll bar has settled before it is judged.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());  // the content fits the card
    QTest::mouseClick(dialog->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished; }, 1s));
    // Carries out a pending deleteLater() now; otherwise the dialog would still be found until
    // control went back to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(_window.findChild<QuotaExhaustedDialog *>(), nullptr);

    QPointer<QuotaExhaustedDialog> second = QuotaExhaustedDialog::open(
        &_window, QStringLiteral("Daily Limit Reached"), QStringLiteral("msg"), QuotaExhaustedDialog::Icon::Clock);
    ASSERT_TRUE(second);
    // The dialog reaches beyond its card, and the point near its corner lies outside the card.
    QTest::mouseClick(second.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
}

TEST_F(OverlayTest, RightToLeftWindowMirrorsTheDialog) {
    // Set on the window before the dialog opens, which takes its direction from there.
    _window.setLayoutDirection(Qt::RightToLeft);
    auto *dialog = QuotaExhaustedDialog::open(&_window, QStringLiteral("Monthly Limit Reached"),
                                              QuotaExhaustedDialog::waitMessage(Json("2026-03-05T14:30:00Z")),
                                              QuotaExhaustedDialog::Icon::Calendar);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    snapshot(QStringLiteral("quota-rtl"));
    ToastService::show(&_window, QStringLiteral("تم حفظ البطاقة"), ToastIcon::Success);
    snapshot(QStringLiteral("toast-rtl"));
    // TearDown hides only the toast, so the dialog is closed here.
    dialog->dismiss();
}

}  // namespace
}  // namespace quillory

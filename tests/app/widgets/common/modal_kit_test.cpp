// The one way sheets and dialogs open: what may dismiss them, how they
// answer, the entry a caller may keep, a sheet that stands still when
// motion is off, and one that slides back out.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <vector>

#include "support/app_test.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// Gives a test a 600 by 500 root with an OverlayHost on it before any modal opens, so topModal()
// and entries() speak of the modals opened on &root.
class ModalKit : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        root.resize(600, 500);
        host = new OverlayHost(&root);
        root.show();
    }
    void TearDown() override {
        // The override is shared by the whole process. It is cleared here because TearDown also
        // runs after a failed ASSERT, so a forced setting does not reach the next test.
        MotionPrefs::setOverride(std::nullopt);
        AppTest::TearDown();
    }
    QWidget root;
    OverlayHost *host = nullptr;
};

TEST_F(ModalKit, EscapeClosesADismissibleDialogOnlyAndCloseModalAnswers) {
    for (const bool dismissible : {true, false}) {
        SCOPED_TRACE(dismissible ? "dismissible" : "not dismissible");
        auto *box = new QWidget;
        box->setFixedSize(200, 100);
        ModalDialogOptions options;
        options.dismissible = dismissible;
        QCoro::Task<QVariant> answer = showModalDialog(&root, box, options);
        OverlayEntry *entry = modalEntryOf(box);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(host->topModal(), entry);
        EXPECT_EQ(entry->isDismissible(), dismissible);
        // The key goes straight to the barrier, so the result does not hang on which widget has
        // the focus.
        QTest::keyClick(entry->barrier(), Qt::Key_Escape);
        EXPECT_EQ(entry->isOpen(), !dismissible);
        // Escape left this one open, so it still owes an answer; without this call the await below
        // would have nothing to wait for.
        if (!dismissible) closeModal(box, 7);
        const QVariant result = await(std::move(answer));
        EXPECT_EQ(result, dismissible ? QVariant() : QVariant(7));
        EXPECT_EQ(host->topModal(), nullptr);
    }
}

TEST_F(ModalKit, TheEntryOfANestedWidgetAndNoneOnceClosed) {
    auto *box = new QWidget;
    // Two levels below box, so the entry has to be found through more than one parent.
    auto *inner = new QWidget(new QWidget(box));
    QPointer<QWidget> alive = box;
    QCoro::Task<QVariant> answer = showModalDialog(&root, box);
    OverlayEntry *entry = modalEntryOf(inner);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->content(), box);
    EXPECT_EQ(modalEntryOf(&root), nullptr);  // not inside a modal
    closeModal(inner, QStringLiteral("done"));
    EXPECT_EQ(await(std::move(answer)), QVariant(QStringLiteral("done")));
    // box may be gone once the answer is in, and inner with it, so inner is only used while box is
    // known to live.
    if (alive) EXPECT_EQ(modalEntryOf(inner), nullptr);
}

TEST_F(ModalKit, WithMotionOffASheetStandsInPlaceAtOnce) {
    // True means motion is reduced.
    MotionPrefs::setOverride(true);
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    auto *row = new QWidget;
    row->setFixedHeight(120);
    column->addWidget(row);
    QCoro::Task<QVariant> answer = showModalSheet(&root, sheet);
    // Read before the event loop turns, so a slide that starts later would show as a difference.
    const QRect placed = sheet->geometry();
    // The slide would start on this turn of the loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->findChild<QPropertyAnimation *>(), nullptr);
    EXPECT_EQ(sheet->geometry(), placed);
    // QRect::bottom() is top + height - 1: a sheet flush with the edge of the 500 high root has
    // 499.
    EXPECT_EQ(placed.bottom(), root.height() - 1);  // on the bottom edge
    closeModal(sheet);
    EXPECT_EQ(await(std::move(answer)), QVariant());
}

// The answer comes as the slide out starts; meanwhile clicks reach the
// screen below, and the sheet goes once its top has reached the bottom edge.
TEST_F(ModalKit, ASheetThatSlidesOutAnswersAtOnceLetsClicksThroughAndGoesAtTheEnd) {
    struct Case {
        const char *name;
        bool reduceMotion;
        bool whileSlidingIn;
    };
    // Fills the root beneath the sheets, so childAt() tells whether a click at a point would meet
    // the barrier or the screen below.
    auto *below = new QWidget(&root);
    below->setGeometry(root.rect());
    below->show();
    for (const Case c :
         {Case{"standing", false, false}, Case{"while sliding in", false, true}, Case{"motion off", true, false}}) {
        SCOPED_TRACE(c.name);
        MotionPrefs::setOverride(c.reduceMotion);
        auto *sheet = new QWidget;
        auto *column = new QVBoxLayout(sheet);
        auto *row = new QWidget;
        row->setFixedHeight(120);
        column->addWidget(row);
        int entered = 0;
        ModalSheetOptions options;
        // 950 ms leaves time to catch the sheet on its way in; with 0 a single turn of the event
        // loop is enough for entered to have run.
        options.slideInMs = c.whileSlidingIn ? 950 : 0;
        options.slideOutMs = 1200;  // room for the checks on a busy machine
        options.entered = [&entered] { ++entered; };
        QCoro::Task<QVariant> answer = showModalSheet(&root, sheet, options);
        OverlayEntry *entry = modalEntryOf(sheet);
        ASSERT_NE(entry, nullptr);
        // Waits until the slide in has run for over 100 ms, so closing interrupts it partway.
        if (c.whileSlidingIn) {
            ASSERT_TRUE(waitUntil([&] {
                auto *in = sheet->findChild<QPropertyAnimation *>();
                return in && in->currentTime() > 100;
            }));
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(entered, 1);
        }
        // Where the slide out begins: the place of rest, or wherever the slide in had got to.
        const int from = sheet->y();
        EXPECT_EQ(root.childAt(10, 10), entry->barrier());
        // These turn null on deletion, which lets the checks below tell a leaving sheet from one
        // that is gone.
        QPointer<QWidget> alive = sheet;
        QPointer<OverlayEntry> leaving = entry;
        closeModal(sheet, 3);
        EXPECT_EQ(host->topModal(), nullptr);
        EXPECT_EQ(modalEntryOf(sheet), nullptr);
        EXPECT_EQ(await(std::move(answer)), QVariant(3));
        std::vector<int> ys;
        if (!c.reduceMotion) {
            // Answered while the sheet is still on its way out.
            ASSERT_TRUE(alive && leaving);
            EXPECT_FALSE(leaving->isOpen());
            EXPECT_TRUE(leaving->isLeaving());
            EXPECT_EQ(root.childAt(10, 10), below) << "clicks pass to the screen below";
            auto *out = sheet->findChild<QVariantAnimation *>(QStringLiteral("modal-slide-out"));
            ASSERT_NE(out, nullptr);
            // The slide in must have ended, or two animations would move the same sheet.
            EXPECT_EQ(sheet->findChild<QPropertyAnimation *>(QStringLiteral("modal-slide-in")), nullptr);
            // Notes the sheet's place at each step; with sheet as the context object the
            // connection ends when the sheet does.
            QObject::connect(out, &QVariantAnimation::valueChanged, sheet, [&] { ys.push_back(sheet->y()); });
        }
        ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
        EXPECT_TRUE(host->entries().isEmpty());
        // A sheet closed partway in never counts as entered.
        EXPECT_EQ(entered, c.whileSlidingIn ? 0 : 1);
        // With motion off no steps were recorded, so front() and back() would have nothing to
        // read.
        if (c.reduceMotion) continue;
        ASSERT_GE(ys.size(), 2u);
        EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end())) << "only down";
        EXPECT_GE(ys.front(), from);
        // The last y is 500, one past the root's lowest row, 499.
        EXPECT_EQ(ys.back(), root.height()) << "its top at the bottom edge";
    }
}

}  // namespace
}  // namespace quillory::test

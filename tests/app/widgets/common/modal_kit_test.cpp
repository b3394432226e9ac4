// The one way sheets and dialogs open: what may dismiss them, how they
// answer, the entry a caller may keep, and a sheet that stands still when
// motion is off.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>

#include "support/app_test.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

class ModalKit : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        root.resize(600, 500);
        host = new OverlayHost(&root);
        root.show();
    }
    void TearDown() override {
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
        QTest::keyClick(entry->barrier(), Qt::Key_Escape);
        EXPECT_EQ(entry->isOpen(), !dismissible);
        if (!dismissible) closeModal(box, 7);
        const QVariant result = await(std::move(answer));
        EXPECT_EQ(result, dismissible ? QVariant() : QVariant(7));
        EXPECT_EQ(host->topModal(), nullptr);
    }
}

TEST_F(ModalKit, TheEntryOfANestedWidgetAndNoneOnceClosed) {
    auto *box = new QWidget;
    auto *inner = new QWidget(new QWidget(box));
    QPointer<QWidget> alive = box;
    QCoro::Task<QVariant> answer = showModalDialog(&root, box);
    OverlayEntry *entry = modalEntryOf(inner);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->content(), box);
    EXPECT_EQ(modalEntryOf(&root), nullptr);  // not inside a modal
    closeModal(inner, QStringLiteral("done"));
    EXPECT_EQ(await(std::move(answer)), QVariant(QStringLiteral("done")));
    if (alive) EXPECT_EQ(modalEntryOf(inner), nullptr);
}

TEST_F(ModalKit, WithMotionOffASheetStandsInPlaceAtOnce) {
    MotionPrefs::setOverride(true);
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    auto *row = new QWidget;
    row->setFixedHeight(120);
    column->addWidget(row);
    QCoro::Task<QVariant> answer = showModalSheet(&root, sheet);
    const QRect placed = sheet->geometry();
    // The slide would start on this turn of the loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->findChild<QPropertyAnimation *>(), nullptr);
    EXPECT_EQ(sheet->geometry(), placed);
    EXPECT_EQ(placed.bottom(), root.height() - 1);  // on the bottom edge
    closeModal(sheet);
    EXPECT_EQ(await(std::move(answer)), QVariant());
}

}  // namespace
}  // namespace quillory::test

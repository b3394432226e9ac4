/*
 * Opens the quota dialog and an error toast on one window in five languages and compares their
 * texts with that language's catalogue. The locale and the application's layout direction are
 * process-wide: the body sets both before it builds anything, and TearDown puts back English and
 * left to right for the tests that follow.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>

#include "l10n/texts/shared_texts.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/toast.service.h"
#include "utils/fixed_text.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {
namespace {

// The service core's overlays in a language of each script and direction:
// they show that language's texts, mirror for right-to-left, and (with
// QUILLORY_SCREENSHOT_DIR set) leave a picture to look at.
class LocalizedOverlaysTest : public test::AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override {
        ToastService::hideCurrentToast();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        test::AppTest::TearDown();
    }
};

TEST_P(LocalizedOverlaysTest, QuotaDialogAndToastUseTheCurrentLanguage) {
    const QString code = QString::fromLatin1(GetParam());
    SharedTexts::setCurrentLocale(code);
    const bool rtl = isRtl(code);
    QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const auto catalogue = SharedTexts::lookup(code);

    QWidget window;
    window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.resize(1000, 700);
    window.setStyleSheet(QStringLiteral("QWidget { background: #e9edf3; }"));
    window.show();

    // The left side finds the text by its key in the current locale, the right side through the
    // code, so both ways must lead to the same language.
    EXPECT_EQ(fixedText("dailyQuotaExhaustedTitle"), catalogue->dailyQuotaExhaustedTitle());
    auto *dialog =
        QuotaExhaustedDialog::open(&window, catalogue->dailyQuotaExhaustedTitle(),
                                   catalogue->dailyQuotaExhaustedMessage(), QuotaExhaustedDialog::Icon::Clock);
    ASSERT_NE(dialog, nullptr);
    ToastService::showError(&window, fixedText("loginNoInternet"));
    EXPECT_EQ(ToastService::currentMessage(), catalogue->loginNoInternet());
    QCoreApplication::processEvents();

    bool titleShown = false;
    // The search goes through all levels below the window, and a match once found is kept whatever
    // labels follow.
    for (const QLabel *label : window.findChildren<QLabel *>())
        titleShown = titleShown || label->text() == catalogue->dailyQuotaExhaustedTitle();
    EXPECT_TRUE(titleShown);

    test::keepPicture(window.grab().toImage(), QStringLiteral("overlays-") + code);
}

// The code becomes part of the test's name, where googletest takes letters, digits and
// underscores; a code with a hyphen, such as pt-BR, would have to be converted first.
INSTANTIATE_TEST_SUITE_P(Languages, LocalizedOverlaysTest, ::testing::Values("en", "de", "ja", "ar", "fa"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
}  // namespace quillory

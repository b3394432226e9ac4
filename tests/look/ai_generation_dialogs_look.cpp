// The AI card job's views over a wizard's page, in English and Arabic: the
// generating view (plain, with its parts line, in the paper look), the
// success card, the long-file dialog and the lost-job toast. Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/ai/ui/ai_generation_page.h"
#include "l10n/app_localizations.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory::test {
namespace {

// Draws the views of an AiGenerationPage inside a 900 by 680 window that carries an overlay host
// and a label as the page underneath. The test runs one pass per language and takes a single page
// object through the generating view, the success card, the long-file dialog and the toast,
// closing each before the next opens. Opening and closing go through settle(), so a picture does
// not catch the view before it. Locale, theme, motion override and toast outlive the window, which
// is why TearDown puts them back.
class AiGenerationDialogsLook : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
        MotionPrefs::setOverride(true);
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("lookWindow"));
        window->resize(900, 680);
        new OverlayHost(window.get());
        auto *column = new QVBoxLayout(window.get());
        page = new QLabel(QStringLiteral("AiFileProcessorModule"), window.get());
        page->setAlignment(Qt::AlignCenter);
        column->addWidget(page);
        window->show();
    }
    void TearDown() override {
        ToastService::hideCurrentToast();
        // Deletes the label and the overlay host too, as the window is their parent; page dangles
        // from here on.
        window.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        // Restored here as well as in the test, because a failed ASSERT leaves the test body
        // early, possibly in Arabic or in the paper theme.
        context().themeProvider().setTheme(QStringLiteral("default"));
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    // The caller holds the raw pointer; the test deletes it at the end of each pass.
    AiGenerationPage *screen() {
        return new AiGenerationPage(context(), page, [] {});
    }
    void settle() { settleStartedWork(std::chrono::milliseconds(300)); }

    std::unique_ptr<QWidget> window;
    QLabel *page = nullptr;
};

TEST_F(AiGenerationDialogsLook, EveryViewInEnglishAndArabic) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        context().localeProvider().setLocale(QLatin1String(code));
        settle();
        const QString suffix = QLatin1Char('-') + QLatin1String(code);
        const std::vector<ShownPart> generatingParts = {
            {"generatingTitle", {120, 20}}, {"generatingMessage", {80, 16}}, {"generatingFooter", {120, 12}}};

        // Declared before the page and fresh in each pass: the page gets its address, so it has to
        // outlive the open view, and the first picture needs it without any parts set.
        AiJobProgressNotifier progress;
        AiGenerationPage *run = screen();
        run->openGenerating(&progress);
        settle();
        ASSERT_TRUE(run->generatingDialog());
        // 900 by 680 less 80 each way gives 820 by 600.
        EXPECT_EQ(run->generatingDialog()->size(), window->size() - QSize(80, 80))
            << "all the overlay's room; its backdrop takes the page's colour";
        EXPECT_TRUE(looksDrawn(*window, "ai-generating" + suffix, generatingParts));

        // The first number counts from zero and the label from one: {0, 2} has to read as
        // aiPartsProgress(1, 2).
        progress.set({0, 2});
        auto withParts = generatingParts;
        withParts.push_back({"generatingParts", {60, 12}});
        withParts.push_back({"generatingPartsHint", {120, 10}});
        EXPECT_TRUE(looksDrawn(*window, "ai-generating-parts" + suffix, withParts));
        const auto *parts = run->generatingDialog()->findChild<QLabel *>(QStringLiteral("generatingParts"));
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->text(), AppLocalizations::current()->aiPartsProgress(1, 2));
        run->pop();
        settle();
        EXPECT_FALSE(run->generatingDialog());

        context().themeProvider().setTheme(QStringLiteral("papercraft"));
        // The notifier still holds {0, 2}, so the reopened view is expected to show the parts line
        // at once and is checked against withParts.
        run->openGenerating(&progress);
        settle();
        EXPECT_TRUE(looksDrawn(*window, "ai-generating-papercraft" + suffix, withParts));
        run->pop();
        // Set back before the next settle(), so that the success card is drawn in the default
        // theme.
        context().themeProvider().setTheme(QStringLiteral("default"));
        settle();

        run->openSuccess([] {});
        settle();
        ASSERT_TRUE(run->successDialog());
        EXPECT_TRUE(looksDrawn(*window, "ai-success" + suffix, {{"successDialog", {300, 300}}}));
        run->pop();
        settle();

        run->showLongFile(2, 1);
        settle();
        EXPECT_TRUE(looksDrawn(*window, "ai-long-file" + suffix));
        auto *dialog = window->findChild<QuotaExhaustedDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->message(), AppLocalizations::current()->fileAiLongFile(2, 1));
        // Closed through the dialog itself, where the earlier views are closed with run->pop().
        dialog->dismiss();
        settle();

        run->toast(AppLocalizations::current()->aiErrJobLost(), false);
        settle();
        EXPECT_TRUE(looksDrawn(*window, "ai-job-lost-toast" + suffix));
        ToastService::hideCurrentToast();
        delete run;
        settle();
    }
}

}  // namespace
}  // namespace quillory::test

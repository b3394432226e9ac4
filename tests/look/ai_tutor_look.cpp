// The tutor's sheet in English and Arabic against the in-process stand-in:
// the welcome, a conversation (a question, a reply with its chips and copy
// button), and a question awaited (the dots, the turning button, 480/500).
// Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/features/ai/ai_view_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "faults.h"
#include "features/ai/tutor/ui/ai_tutor_dialog.h"
#include "features/ai/tutor/ui/ai_tutor_input.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Takes the tutor sheet through three states for each language and checks the drawn parts of each:
// empty chat, answered question, question still waiting. All of it runs in one window, so each
// round has to end with its sheet closed, and the hanging chat request is set up only after the
// first reply has arrived.
class AiTutorLook : public AiViewServerTest {
protected:
    void SetUp() override {
        AiViewServerTest::SetUp();
        registerAppFonts();
        openWindow();
    }
    AiTutorDialog *open(const QString &code) {
        // Both fronts reach the dialog with a single backslash before pi once decoded. The Arabic
        // one is plain text in an ordinary literal, the English one is JSON in a raw literal,
        // whose doubled backslash is a JSON escape.
        const QString front = code == QLatin1String("ar")
                                  ? QStringLiteral("مساحة الدائرة $\\pi r^2$")
                                  : QStringLiteral(R"({"text":"Area of a circle: $\\pi r^2$"})");
        detach(AiTutorDialog::show(_env.context(), window.get(),
                                   {front, QStringLiteral("πr²"), QStringLiteral("math"), code, QStringLiteral("c1")}),
               nullptr, "tutor look");
        // The wait fills this in as it polls. It stays null when no dialog turns up, which is why
        // the caller asserts on the result before using it.
        AiTutorDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = window->findChild<AiTutorDialog *>()) && !dialog->isCreatingThread(); });
        settleStartedWork();
        return dialog;
    }
    void ask(AiTutorDialog *dialog, const QString &text) {
        dialog->input()->setText(text);
        // A bare Return goes straight to the inner field. sendEvent delivers it before returning,
        // so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(dialog->input()->field(), &press);
    }
};

TEST_F(AiTutorLook, EmptyChatAndBusyInEnglishAndArabic) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString lang = QLatin1String(code);
        _env.context().localeProvider().setLocale(lang);
        _env.context().preferences().setString(QStringLiteral("ai_language"), lang);
        const QString suffix = QLatin1Char('-') + lang;
        AiTutorDialog *dialog = open(lang);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(looksDrawn(*window, "tutor-empty" + suffix,
                               {{"tutorTitle", {40, 14}},
                                {"tutorCardPreview", {120, 16}},
                                {"tutorWelcome", {120, 16}},
                                {"tutorWelcomeChips", {120, 24}},
                                {"aiTutorInput", {300, 40}}}));

        // The line break goes in through setText, as the Return key is what sends. The question
        // therefore fills two lines.
        ask(dialog, lang == QLatin1String("ar") ? QStringLiteral("لماذا؟\nاشرح") : QStringLiteral("Why?\nExplain"));
        // Two messages are the question and its reply.
        ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 2; }));
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*window, "tutor-chat" + suffix,
                               {{"tutorUserMessage", {200, 40}},
                                {"tutorReply", {300, 100}},
                                {"tutorCopy", {20, 20}},
                                {"tutorChips", {150, 24}}}));

        fail("POST /v1/aitutor/chat hang");
        ask(dialog, QStringLiteral("Next"));
        // Checked without waiting, as the key press has already been handled when ask returns.
        ASSERT_TRUE(dialog->isLoading());
        // 479 letters and one question mark make 480 characters, hence 480/500 on the counter.
        dialog->input()->setText(QString(479, QLatin1Char('x')) + QStringLiteral("?"));
        settleStartedWork();
        EXPECT_EQ(dialog->input()->counterText(), QStringLiteral("480/500"));
        EXPECT_TRUE(looksDrawn(*window, "tutor-busy" + suffix,
                               {{"tutorLoading", {60, 30}}, {"aiTutorSend", {40, 40}}, {"aiTutorCounter", {40, 10}}}));
        // open() looks the dialog up by type in the same window, so a sheet left over from English
        // could be mistaken for the Arabic one.
        closeModals();
        fail("");
    }
}

}  // namespace
}  // namespace quillory::test

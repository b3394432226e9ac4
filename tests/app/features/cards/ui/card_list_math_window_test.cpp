// The card list of a deck whose cards hold formulas, in the whole app in a
// real window against the stand-in: typeset in English; killed and started
// again in Arabic, the pictures come from the disk cache and the typesetter
// never starts. Arabic sides read right to left, formulas left to right.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/ai/math/math_service.h"
#include "features/cards/ui/manage.module.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/preference_file.h"
#include "support/shown_widget.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory::test {
namespace {

// Its presence makes the process a child, and its value is the encoded session that the child
// decodes. The two variables below hand over the language and the folder of the formula pictures.
constexpr const char *kRoleVariable = "QUILLORY_CARD_MATH_WINDOW";
constexpr const char *kLanguageVariable = "QUILLORY_CARD_MATH_LANGUAGE";
constexpr const char *kCacheVariable = "QUILLORY_CARD_MATH_CACHE";
// Limit for each single wait in the child. It has three of them, so 60 seconds each add up to the
// three minutes the parent allows.
constexpr std::chrono::seconds kLong(60);

// Front and back of each card: fractions, roots, matrices, delimiters,
// aligned rows, cases with an Arabic word and accents. (Broken TeX fails
// in memory only, so a restart would start the typesetter for it again;
// the engine's own tests hold it.)
const std::pair<const char *, const char *> kSides[] = {
    {"ما قيمة $f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{غير ذلك} \\end{cases}$ هنا؟",
     "الجواب $\\sqrt{\\text{مساحة}}$ دائماً"},
    {"Simplify $\\frac{a}{b} + \\sqrt[3]{x+1}$", "$$\\begin{pmatrix}1 & 2\\\\ 3 & 4\\end{pmatrix}$$"},
    {"Expand $\\left(\\frac{1}{2}\\right)^n$ with $\\hat{x} + \\vec{v}$",
     "$$\\begin{aligned} a &= b + c \\\\ d &= e \\end{aligned}$$"},
};
// The formulas that need the typesetter; the simplest read as plain text.
constexpr int kAtLeastAsked = 5;

// The same test runs in two kinds of process: the parent seeds the server and starts children, and
// a child builds the whole app. The members are filled in the child alone.
class CardListMathWindowTest : public AppServerTest {
protected:
    // In the parent there is no app and this goes straight to the base class. In a child that ends
    // by itself, started work settles before the app is destroyed.
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }

    // The child's side: the app in `language`, the deck's card list open,
    // every formula settled; then it says what it showed and waits.
    void showCardList(const QByteArray &role) {
        // A failed assertion leaves this method before the "shown" line is printed, so the
        // parent's wait for that line fails and prints the child's output.
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        // Kept in a member declared before the app, so the preference file outlives the app that
        // uses it.
        childPreferences = session->use();
        MathService &math = MathService::instance();
        // Set before the app exists, so that the first formula is already looked up in the shared
        // folder.
        math.setCacheFolder(qEnvironmentVariable(kCacheVariable));
        const QString language = qEnvironmentVariable(kLanguageVariable);
        app = std::make_unique<QuilloryApp>(language, QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        ASSERT_TRUE(waitUntil([&] { return shownWidget<HomeScreen>(*app) != nullptr; }, kLong));
        QPointer<ManageModule> list = new ManageModule(app->context(), {"d1", "english"});
        app->navigator().push(list, QStringLiteral("manage"));
        ASSERT_TRUE(waitUntil([&] { return list && list->reloadCount() >= 2; }, kLong));
        const auto sides = [&] {
            QList<AiMarkdownText *> out;
            for (auto *side : list->findChildren<AiMarkdownText *>(QStringLiteral("cardListSideText")))
                if (side->isVisible()) out << side;
            return out;
        };
        ASSERT_TRUE(waitUntil(
            [&] {
                const QList<AiMarkdownText *> shown = sides();
                // Three cards have six sides, and three fit in the first page of five. The count
                // is checked first because the loop below would pass at once while no side is
                // shown yet.
                if (shown.size() != 2 * int(std::size(kSides))) return false;
                for (AiMarkdownText *side : shown)
                    if (side->pendingFormulas() > 0) return false;
                return true;
            },
            kLong))
            << sides().size() << " sides shown";
        settleStartedWork();
        int rightToLeft = 0, arabic = 0;
        for (AiMarkdownText *side : sides()) {
            // Finds the two sides of the first card by letters that occur in no other side, so
            // both counts should come to 2.
            const bool isArabic = side->text().contains(QStringLiteral("ما")) || side->text().contains(u'ج');
            arabic += isArabic;
            rightToLeft += isArabic && side->resolvedDirection() == Qt::RightToLeft;
            EXPECT_FALSE(side->showsPlainFallback()) << side->text().toStdString();
        }
        const QString name = QStringLiteral("card-list-math-real-") + language;
        EXPECT_TRUE(looksDrawn(*app, name, {{"cardListSideText", {100, 16}}}));
        // The parent reads this line with a regular expression, so the words, their order and the
        // number of values must change in both places together.
        TestChild::say(QStringLiteral("shown platform=%1 asked=%2 arabic=%3 rtl=%4 disk=%5")
                           .arg(QGuiApplication::platformName())
                           .arg(math.requestsSent())
                           .arg(arabic)
                           .arg(rightToLeft)
                           .arg(math.diskHits()));
        // The child ends by being killed, without an orderly shutdown. What the second run finds
        // on disk must therefore have been written while the first was still running.
        TestChild::waitToBeKilled();
    }

    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(CardListMathWindowTest, FormulasAreTypesetAndAfterAKillDrawnFromTheDiskCache) {
    // The child is started on this same test and must branch off before the seeding below, which
    // is the parent's part.
    if (const auto role = TestChild::role(kRoleVariable)) {
        showCardList(*role);
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    nlohmann::json cards = nlohmann::json::array();
    int n = 0;
    for (const auto &[front, back] : kSides) {
        ++n;
        cards.push_back({{"card_ugid", "c" + std::to_string(n)},
                         {"card_top", nlohmann::json({{"text", front}}).dump()},
                         {"card_bottom", nlohmann::json({{"text", back}}).dump()},
                         {"card_position", 1}});
    }
    qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"},
                                                                                 {"decks",
                                                                                  {{{"box_ugid", "d1"},
                                                                                    {"box_title", "Formulas"},
                                                                                    {"box_image", "math"},
                                                                                    {"box_theme", "english"},
                                                                                    {"cards", cards}}}}}})}});
    useSessionOf("ada@example.com");
    // The folder lies in the parent's temporary root, so it survives the first child and is given
    // to the second.
    const QString cache = _env.tempRoot() + QStringLiteral("/math-cache");
    const QByteArray session =
        ChildSession::current(_env.tempRoot() + QStringLiteral("/home-a/preferences.json")).encoded();
    // Both runs share the session and the cache folder and differ in the language alone, so a
    // difference in their counts comes from what is already on disk.
    const auto start = [&](const char *language) {
        return std::make_unique<TestChild>(
            kRoleVariable, session,
            TestChild::Options{.keepErrors = true,
                               .realWindow = true,
                               .environment = {QString::fromLatin1(kLanguageVariable) + u'=' + QLatin1String(language),
                                               QString::fromLatin1(kCacheVariable) + u'=' + cache}});
    };
    // The groups are, in order, the platform, the formulas asked for, the Arabic sides, those read
    // right to left and the disk hits.
    static const QRegularExpression shown(
        QStringLiteral("shown platform=(\\w+) asked=(\\d+) arabic=(\\d+) rtl=(\\d+) disk=(\\d+)"));

    auto first = start("en");
    ASSERT_TRUE(first->started());
    ASSERT_TRUE(first->waitForOutput("shown ", std::chrono::minutes(3))) << first->outputText();
    first->kill();
    const auto m1 = shown.match(QString::fromUtf8(first->output()));
    ASSERT_TRUE(m1.hasMatch()) << first->outputText();
    EXPECT_EQ(m1.captured(1), QStringLiteral("xcb"));
    // The first run's count is the measure for the rest: the files in the folder, and the requests
    // and disk hits of the second run.
    const int asked = m1.captured(2).toInt();
    EXPECT_GE(asked, kAtLeastAsked) << first->outputText();
    EXPECT_EQ(m1.captured(5).toInt(), 0);
    EXPECT_EQ(first->output().count("[Math] engine started"), 1) << first->outputText();
    // One picture file for each request, so each formula asked for has reached the disk by the
    // time of the kill.
    EXPECT_EQ(QDir(cache).entryList({QStringLiteral("*.svg")}, QDir::Files).size(), asked);

    // Killed and started again, in Arabic: every picture from the disk.
    auto second = start("ar");
    ASSERT_TRUE(second->started());
    ASSERT_TRUE(second->waitForOutput("shown ", std::chrono::minutes(3))) << second->outputText();
    second->kill();
    const auto m2 = shown.match(QString::fromUtf8(second->output()));
    ASSERT_TRUE(m2.hasMatch()) << second->outputText();
    // Requests count even when the disk answers them. If the first run asks for 7, it reports
    // asked=7 disk=0 and the second asked=7 disk=7.
    EXPECT_EQ(m2.captured(2).toInt(), asked) << second->outputText();
    EXPECT_EQ(m2.captured(3).toInt(), 2);
    EXPECT_EQ(m2.captured(4), m2.captured(3)) << "the Arabic sides read right to left";
    EXPECT_EQ(m2.captured(5).toInt(), asked);
    EXPECT_FALSE(second->output().contains("[Math] engine started")) << second->outputText();
}

}  // namespace
}  // namespace quillory::test

/*
 * Checks the figures behind the AI usage panel and then the panel itself. The figure tests call
 * the ai_usage functions directly with small tables and fixed times, covering percentages,
 * remaining units, chart series and counts per day. The widget test seeds usage on the in-process
 * server and follows it through one request to the percentage that a window of the panel
 * announces.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/settings/ui/ai.settings.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "seed.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using ai_usage::Json;

// A limit of 0 counts as reached and full even with nothing used, so no case divides by zero into
// a visible figure. Small shares keep one decimal: 7 of 2000 is 0.35% and shows as 0.3%. The
// language decides the digits and the place of the sign, which Turkish puts in front.
TEST(AiUsageFigures, PercentagesOfAWindow) {
    struct Case {
        double used, limit;
        const char *language;
        const char *text;
        bool reached;
    } cases[] = {
        {1, 1000, "en", "0.1%", false}, {7, 2000, "en", "0.3%", false}, {15, 100, "en", "15%", false},
        {0, 0, "en", "100%", true},     {3, 0, "en", "100%", true},     {10, 10, "en", "100%", true},
        {37, 100, "fa", "۳۷٪", false},  {37, 100, "ar", "٣٧٪", false},  {37, 100, "tr", "%37", false},
        {0, 50, "en", "0%", false},     {1, 1000, "fa", "۰.۱٪", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ai_usage::formatPercent(ai_usage::percentOf(c.used, c.limit), QLatin1String(c.language)),
                  QString::fromUtf8(c.text))
            << c.used << "/" << c.limit << " " << c.language;
        EXPECT_EQ(ai_usage::limitReached(c.used, c.limit), c.reached) << c.used << "/" << c.limit;
    }
}

// Overuse is capped at both ends: 3 of 2 gives 100 percent and 0 left, not 150 and -1. A third
// comes out as 33.
TEST(AiUsageFigures, UsageCardsOfALimitOfZeroAreFullWithNothingLeft) {
    struct Case {
        int used, limit, percent, remaining;
    } cases[] = {{0, 2, 0, 2}, {1, 2, 50, 1}, {3, 2, 100, 0}, {0, 0, 100, 0}, {5, 0, 100, 0}, {1, 3, 33, 2}};
    for (const Case &c : cases) {
        const ai_usage::Usage u{c.used, c.limit, {}};
        EXPECT_EQ(ai_usage::usagePercent(u), c.percent) << c.used << "/" << c.limit;
        EXPECT_EQ(ai_usage::usageRemaining(u), c.remaining) << c.used << "/" << c.limit;
    }
    // An empty object counts as nothing used, and the limit falls back to the 2 passed in.
    const auto u = ai_usage::usageOf(Json::object(), 2);
    EXPECT_EQ(u.used, 0);
    EXPECT_EQ(u.limit, 2);
}

TEST(AiUsageFigures, WindowsTakeTheirShareOfTheDailyCountsAndNeedALimit) {
    const SettingsTexts &l = settingsTexts();
    Json thirty = Json::array(), five = Json::array();
    for (int i = 1; i <= 30; ++i) thirty.push_back(i);
    for (int i = 1; i <= 5; ++i) five.push_back(i);
    const auto windows = [&](const Json &daily) {
        return ai_usage::windowsOf({{"used", 1},
                                    {"limit", 10},
                                    {"hourlyCounts", Json::array({1, "x", 2})},
                                    {"dailyCounts", daily},
                                    {"weekly", {{"used", 2}, {"limit", 20}}},
                                    {"monthly", {{"used", 3}, {"limit", 30}}}},
                                   l);
    };
    const auto w30 = windows(thirty);
    ASSERT_EQ(w30.size(), 3);
    // The entry that is not a number becomes 0 instead of being dropped, so the later hours keep
    // their place.
    EXPECT_EQ(w30[0].series, (QList<double>{1, 0, 2}));
    EXPECT_EQ(w30[1].series.size(), 7);
    // The week takes the last seven of the thirty counts, 24 to 30, so its first value is 24.
    EXPECT_EQ(w30[1].series.first(), 24);
    EXPECT_EQ(w30[2].series.size(), 30);
    const auto w5 = windows(five);
    // With five days of counts both longer windows show those five; nothing is padded.
    EXPECT_EQ(w5[1].series.size(), 5);
    EXPECT_EQ(w5[2].series.size(), 5);
    // A period without a limit is left out.
    const auto some = ai_usage::windowsOf({{"used", 1}, {"limit", 10}, {"weekly", {{"used", 2}}}}, l);
    ASSERT_EQ(some.size(), 1);
    EXPECT_EQ(some[0].period, l.aiUsageLast24Hours());
}

TEST(AiUsageFigures, LogsCountOnTheirDayOfTheLastThirty) {
    // A fixed time keeps the day borders independent of when the test runs.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-16T15:00:00"), Qt::ISODate);
    const QStringList logs = {now.toString(Qt::ISODate), now.addSecs(-3600).toString(Qt::ISODate),
                              now.addDays(-29).toString(Qt::ISODate), now.addDays(-30).toString(Qt::ISODate),
                              QStringLiteral("not a time")};
    const QList<int> days = ai_usage::dailyLogCounts(logs, now);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.last(), 2) << "today's logs are on the last day";
    // The thirty days include today, so the first one is 29 days back. Of the five logs two fall
    // on today and one on that first day; the one 30 days back and the unreadable one are left
    // out, which makes 3.
    EXPECT_EQ(days.first(), 1);
    int total = 0;
    for (int d : days) total += d;
    EXPECT_EQ(total, 3) << "a log 30 days ago is not shown";
}

class AiSettingsWidgetTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        // Sets the daily limit behind the percentage below: the 6 seeded units out of 40 are 15%.
        options.ai.daily = 40;
    }
};

TEST_F(AiSettingsWidgetTest, OneRequestShowsTheUnitsUsed) {
    qserver::applySeed(server->services(),
                       {{"accounts", {{{"email", "ada@example.org"}, {"ai_usage", {{{"at", -60}, {"units", 6}}}}}}}});
    useSessionOf("ada@example.org");
    const size_t before = logSize();
    AISettingsWidget panel(_env.context());
    panel.resize(700, 900);
    panel.show();
    // The panel starts loading by itself, and it must say so before any reply has been handled.
    EXPECT_TRUE(panel.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !panel.isLoading(); }, std::chrono::seconds(20)));
    EXPECT_EQ(requestsSince(before).count(QStringLiteral("GET /v1/analytics/ai-usage")), 1);
    ASSERT_TRUE(panel.usageData());
    EXPECT_EQ((*panel.usageData())["aiGeneration"]["used"], 6);
    // The window cards are looked up only after the started work has settled, as the data can be
    // there before they are.
    settleStartedWork();
    const auto windows = panel.findChildren<QWidget *>(QStringLiteral("aiUsageWindow"));
    ASSERT_FALSE(windows.isEmpty());
    EXPECT_EQ(windows.first()->accessibleName(), settingsTexts().aiUsageLast24Hours() + QStringLiteral(" 15%"));
    // The stand-in reports the files allowance as fileAi: its windows card,
    // and no note card beside it.
    EXPECT_TRUE(panel.findChild<QWidget *>(QStringLiteral("aiUsageFileAi")));
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("aiUsageFileGeneration")));
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("aiUsageNotes")));
}

}  // namespace
}  // namespace quillory::test

// The focus reports: a seeded week wide, the year narrow, the donut by timer
// under a label filter, and an empty week, in English and Arabic. Pictures
// are written when QUILLORY_SCREENSHOT_DIR is set.

#include "app/features/reports/reports_view_fixture.h"
#include "config/app_fonts.h"
#include "support/look_check.h"

namespace quillory::test {
namespace {

// Draws the reports page from fixed data and hands each state to looksDrawn with the names and
// sizes of the parts to look for. SetUp() sets the language first, because seed() picks its names
// by it and shot() puts it in the picture name. The tests then follow one path: fill the fixture's
// lists, start(), show() at a size, change the view if needed, and shot(). The empty week leaves
// out the filling.
class ReportsLook : public ReportsFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        registerAppFonts();
        ReportsFixture::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
    }
    QString tr(const char *en, const char *arabic) const {
        return lang == QLatin1String("ar") ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
    void seed() {
        // tr() returns a temporary, and the bytes behind constData() live only until this whole
        // statement ends, long enough for timer() to read them.
        timers = {timer("timer-0001", tr("Deep work", "عمل عميق").toUtf8().constData(), QStringLiteral("#6366F1")),
                  timer("timer-0002", tr("Reading", "قراءة").toUtf8().constData(), QStringLiteral("#14B8A6")),
                  timer("timer-0003", tr("Flashcards", "بطاقات").toUtf8().constData())};
        labels = {label("label-0001", tr("Maths", "رياضيات").toUtf8().constData(), "#F472B6"),
                  label("label-0002", tr("Physics", "فيزياء").toUtf8().constData(), "#34D399"),
                  label("label-0003", tr("Languages", "لغات").toUtf8().constData(), "#FBBF24")};
        int n = 0;
        // A null labelId becomes nullopt, a session without a label. The counter n gives each of
        // the 18 sessions its own number, from 1.
        const auto add = [&](const char *timerId, int offset, qint64 seconds, const char *labelId) {
            sessions.append(session(++n, timerId, day(offset), seconds,
                                    labelId ? std::optional<QString>(QString::fromLatin1(labelId)) : std::nullopt));
        };
        // This week: Monday to Wednesday.
        add("timer-0001", -4, 3000, "label-0001");
        // With the line above, this week's seven sessions add up to 15000 seconds. label-0001 has
        // 8400 of them, 7200 on timer-0001 and 1200 on timer-0003, so a donut filtered to it has
        // two timers to show.
        add("timer-0002", -4, 1500, "label-0002");
        add("timer-0001", -3, 2400, "label-0001");
        add("timer-0003", -3, 900, nullptr);
        add("timer-0002", -2, 4200, "label-0003");
        add("timer-0001", -2, 1800, "label-0001");
        add("timer-0003", -4, 1200, "label-0001");
        // The week before, and earlier months for the year.
        add("timer-0001", -9, 3600, "label-0002");
        // Ten steps of 30 days back, with lengths that repeat every four: 1800, 2400, 3000, 1200
        // seconds. Odd steps go to timer-0001, even ones to timer-0002.
        for (int m = 1; m < 11; ++m)
            add(m % 2 ? "timer-0001" : "timer-0002", -30 * m, 1200 + 600 * (m % 4), "label-0001");
    }
    void shot(const QString &state, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(500));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("reports-") + state + QLatin1Char('-') + lang, parts))
            << state.toStdString();
    }
    QString lang;
};

TEST_P(ReportsLook, Week) {
    seed();
    start();
    show({1100, 1500});
    shot(QStringLiteral("week"), {{"reports-header", {300, 30}},
                                  {"reports-totals", {600, 60}},
                                  {"reports-growth-chart", {300, 150}},
                                  {"reports-donut-chart", {120, 120}},
                                  {"reports-labels", {300, 80}},
                                  {"reports-review", {300, 80}}});
}

TEST_P(ReportsLook, Year) {
    seed();
    start();
    show({560, 1200});
    // Awaited, so the change of period is done before the picture.
    await(view->setPeriod(ReportsPeriod::year));
    shot(QStringLiteral("year"), {{"reports-growth-chart", {400, 150}}, {"reports-totals", {400, 100}}});
}

TEST_P(ReportsLook, LabelFilter) {
    seed();
    start();
    show({1100, 1100});
    await(view->chooseLabel(QStringLiteral("label-0001")));
    shot(QStringLiteral("label-filter"), {{"reports-donut-chart", {120, 120}}, {"reports-label-chip", {60, 20}}});
}

TEST_P(ReportsLook, Empty) {
    start();
    show({1100, 1100});
    shot(QStringLiteral("empty"), {{"reports-growth-chart", {300, 150}}, {"reports-sessions", {300, 40}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportsLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test

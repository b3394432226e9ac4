// The history sheet's two tabs and its empty state, in English and in
// Arabic (bars from right to left, Arabic-Indic digits). Pictures are written
// when QUILLORY_SCREENSHOT_DIR is set.
#include <QAbstractButton>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QRegularExpression>

#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/review/ui/review_history_sheet.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/charts/bar_labels.h"

namespace quillory::test {
namespace {

// Opens the review history sheet over canned data, checks its week and month views, then opens it
// again with nothing to show. args() gathers what the sheet is given: the answer from history()
// behind a ReviewApi, and small coroutines for the calendar and the seconds per day. The empty
// flag passes from open() through args() to both data sources, so they agree. shot() lets started
// work settle before it calls looksDrawn.
class ReviewHistoryLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        // Sheets stand in place at once.
        MotionPrefs::setOverride(true);
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
    }
    void TearDown() override {
        // Sheets and nav go first, and their work settles while the context still exists. Only
        // then are the locale and the static motion override put back, so that neither carries
        // over into the next test.
        closeModals();
        nav.reset();
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    // Twelve weeks from 2026-05-25 back: focus on most, notes on some, a
    // coach answer on one without focus, and one with nothing at all.
    Json history(bool empty) const {
        Json weeks = Json::array();
        for (int i = 0; i < 12; ++i) {
            const QString start = days::addDays("2026-05-25", -7 * i);
            // Spreads the bar heights by i: i = 1 gives 3600 * 7 + 60 * 7 = 25620 seconds, or 7 h
            // 7 min. Index 3 is 2026-05-04, the week with an answer but no focus; index 7 is
            // 2026-04-06, whose row the test expects to be missing.
            const qint64 focus = empty || i == 3 || i == 7 ? 0 : 3600 * (2 + (i * 5) % 9) + 60 * (i * 7 % 60);
            Json w = {{"week_start", start.toStdString()},
                      {"week_end", days::addDays(start, 6).toStdString()},
                      {"focus_seconds", focus},
                      {"tasks", {{"planned", empty || i == 7 ? 0 : i % 4 + 1}, {"done", empty ? 0 : i % 3}}},
                      {"has_notes", !empty && i % 3 == 0}};
            if (!empty && i == 3) w["feedback_title"] = "<b>Steady</b> week";
            weeks.push_back(w);
        }
        return Json{{"data", {{"weeks", weeks}}}};
    }
    ReviewHistoryArgs args(bool empty) {
        ReviewHistoryArgs a{
            ReviewApi([reply = history(empty)](QString, QString, std::optional<Json>) -> QCoro::Task<Json> {
                const Json answer = reply;
                co_return answer;
            }),
            "2026-05-25",
            QString("2026-05-11"),
            "2026-05-28",
            lang,
            TodoPalette::of(context().themeProvider(), context().localeProvider()),
            {},
            {}};
        const QString language = lang;
        a.calendar.monthOf = [](QString day) -> QCoro::Task<ReviewMonth> {
            const QDate d = QDate::fromString(day, Qt::ISODate);
            const QDate first(d.year(), d.month(), 1);
            // The last day is the first of the next month less one day, which fits every month
            // length: 2026-05-18 gives 2026-05-01 to 2026-05-31.
            ReviewMonth m{first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)};
            co_return m;
        };
        a.calendar.shortLabels = [language](QStringList firsts) -> QCoro::Task<QHash<QString, QString>> {
            QHash<QString, QString> out;
            const QLocale locale(language);
            for (const QString &f : firsts)
                out.insert(f, locale.monthName(QDate::fromString(f, Qt::ISODate).month(), QLocale::ShortFormat));
            co_return out;
        };
        a.calendar.title = [language](QString first) -> QCoro::Task<QString> {
            const QDate d = QDate::fromString(first, Qt::ISODate);
            const QString title =
                QLocale(language).monthName(d.month()) + " " + days::localDigits(QString::number(d.year()), language);
            co_return title;
        };
        a.daySeconds = [empty](QString from, QString to) -> QCoro::Task<QList<ReviewDay>> {
            QList<ReviewDay> out;
            int i = 0;
            // 37 and 5 share no factor, so only every fifth day has focus: day 5 gets 2400 + 5 *
            // 300 = 3900 seconds, day 10 gets 5400. The count starts again with each call, at the
            // first day asked for.
            for (const QString &day : days::daysBetween(from, to))
                out.append({day, empty ? 0 : qint64((++i * 37) % 5 == 0 ? 2400 + (i % 11) * 300 : 0)});
            co_return out;
        };
        return a;
    }
    ReviewHistorySheet *open(bool empty) {
        // The task from show() is not awaited here, so the test can go on and use the sheet.
        // findChild() gives null when there is no sheet, which is why callers assert on the
        // result.
        detach(ReviewHistorySheet::show(nav.get(), args(empty)), nav.get(), "look");
        settleStartedWork(std::chrono::milliseconds(400));
        return nav->findChild<ReviewHistorySheet *>();
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*nav, name, parts)) << name.toStdString();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    QString lang;
};

TEST_P(ReviewHistoryLook, WeeksMonthsAndTheEmptySheet) {
    window({900, 900});
    auto *host = new QWidget;
    nav->push(host);
    ReviewHistorySheet *sheet = open(false);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->weeks());
    shot("review-history-weeks-" + lang, {{"review-history-chart", {300, 100}},
                                          {"review-history-title", {100, 16}},
                                          {"review-week-2026-05-18", {200, 30}},
                                          {"review-week-2026-05-11", {200, 30}}});
    EXPECT_EQ(nav->findChild<QWidget *>("review-week-2026-04-06"), nullptr) << "a week with nothing is left out";
    auto *weeksChart = sheet->findChild<ReviewHistoryChart *>();
    ASSERT_NE(weeksChart, nullptr);
    // Twelve weeks reach from 2026-03-09 to 2026-05-25. The list is expected in left to right
    // order, so in Arabic the newest week comes first.
    EXPECT_EQ(weeksChart->barWeeks().first(), ar() ? "2026-05-25" : "2026-03-09") << "oldest on the reading start";

    sheet->findChild<QAbstractButton *>("review-by-month")->click();
    settleStartedWork(std::chrono::milliseconds(400));
    ASSERT_TRUE(sheet->months());
    shot("review-history-months-" + lang,
         {{"review-months-chart", {300, 140}}, {"review-month-2026-05-01", {200, 30}}});
    auto *months = sheet->findChild<ReviewMonthsChart *>();
    ASSERT_NE(months, nullptr);
    ASSERT_FALSE(months->labels()->shown().isEmpty());
    const QString label = months->labels()->shown().first()->text();
    // Checked both ways, so a label that mixes the two digit sets fails in either language.
    EXPECT_EQ(label.contains(QRegularExpression(QStringLiteral("[\u0660-\u0669]"))), ar()) << label.toStdString();
    EXPECT_EQ(label.contains(QRegularExpression(QStringLiteral("[0-9]"))), !ar()) << label.toStdString();
    sheet->findChild<QAbstractButton *>("review-by-week")->click();
    sheet->findChild<QAbstractButton *>("review-by-month")->click();
    EXPECT_EQ(sheet->monthLoads(), 1) << "loaded once while open";
    // The first sheet has to go before the second opens, since open() takes the first
    // ReviewHistorySheet it finds under nav.
    closeModals();
    settleStartedWork();

    // The reply still holds twelve weeks, all with zeros and no notes, so the empty state has to
    // come from their contents and not from an empty list.
    ReviewHistorySheet *bare = open(true);
    ASSERT_NE(bare, nullptr);
    shot("review-history-empty-" + lang, {{"review-history-empty", {100, 14}}});
    EXPECT_EQ(bare->findChild<QWidget *>("review-week-2026-05-25"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReviewHistoryLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test

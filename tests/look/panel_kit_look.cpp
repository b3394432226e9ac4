// The panel kit's pieces on the panel's background: buttons and segments,
// surfaces and notices, marks, clocks and rings, in English and in Arabic.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_marks.h"
#include "panel/kit/brand_surfaces.h"
#include "support/app_test.h"
#include "support/look_check.h"

namespace quillory::test {
namespace {

using namespace runner;
using W = BrandFont::Weight;

// Draws the kit's widgets on three sheets per language and hands each sheet to looksDrawn with the
// object names and sizes to look for. kitSheet builds a backdrop of the panel's width with a
// vertical layout, kitRow adds horizontal rows to that layout, and kitButton makes the buttons
// that go into them. The test fills a sheet, shows it and checks it inside its own block, so one
// sheet is destroyed before the next is built. The backdrop paints the gradient between the two
// brand background colours, which the pieces are seen against.
class KitBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, Brand::bgTop());
        fill.setColorAt(1, Brand::bgBottom());
        p.fillRect(rect(), fill);
    }
};

// Fixes the width and leaves the height to the content. Direction and locale are set on the sheet
// itself because Qt passes both down to child widgets, so the pieces added later mirror for "ar"
// without being told one by one.
std::unique_ptr<QWidget> kitSheet(const char *locale) {
    auto w = std::make_unique<KitBackdrop>();
    w->setFixedWidth(Brand::kPanelWidth);
    const bool rtl = QLatin1String(locale) == QLatin1String("ar");
    w->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    w->setLocale(QLocale(QString::fromLatin1(locale)));
    // Constructing the layout with the widget installs it as the widget's layout, which is what
    // kitRow and the later w->layout() calls rely on.
    auto *column = new QVBoxLayout(w.get());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    return w;
}

BrandButton *kitButton(BrandButton::Style style, const QColor &tint, const QString &text, QWidget *parent) {
    auto *b = new BrandButton(style, tint, parent);
    b->setText(text);
    return b;
}

// The parent must have a QVBoxLayout, as kitSheet gives it: the cast is unchecked, and another
// layout type or none would be undefined behaviour. addLayout takes ownership of the row, so
// callers don't delete it. Rows appear from top to bottom in the order of the calls.
QHBoxLayout *kitRow(QWidget *parent) {
    auto *h = new QHBoxLayout;
    h->setSpacing(8);
    static_cast<QVBoxLayout *>(parent->layout())->addLayout(h);
    return h;
}

class PanelKitLook : public AppTest {};

TEST_F(PanelKitLook, ButtonsSurfacesAndMarks) {
    // Fonts come before the first widget, so that text is measured and drawn with them from the
    // start.
    BrandFont::registerFonts();
    for (const char *locale : {"en", "ar"}) {
        const bool ar = QLatin1String(locale) == QLatin1String("ar");
        const QString l = QString::fromLatin1(locale);
        {
            auto w = kitSheet(locale);
            QHBoxLayout *r = kitRow(w.get());
            r->addWidget(kitButton(BrandButton::Style::primary, Brand::blue(),
                                   ar ? QStringLiteral("ابدأ") : QStringLiteral("Start"), w.get()));
            r->addWidget(kitButton(BrandButton::Style::secondary, Brand::text(),
                                   ar ? QStringLiteral("حفظ") : QStringLiteral("Save"), w.get()));
            auto *off = kitButton(BrandButton::Style::primary, Brand::danger(),
                                  ar ? QStringLiteral("حذف") : QStringLiteral("Delete"), w.get());
            // Shows the disabled look of a primary button, next to an enabled one of the same
            // style.
            off->setEnabled(false);
            r->addWidget(off);
            // The stretch takes the spare width, so the buttons keep their natural size and gather
            // at the leading edge: left in English, right in Arabic.
            r->addStretch(1);
            QHBoxLayout *chips = kitRow(w.get());
            for (const int m : {15, 25, 45}) {
                auto *chip = kitButton(BrandButton::Style::chip, Brand::blue(), QString::number(m), w.get());
                // The flag is true for 25 alone, so the row shows one chosen chip between two that
                // are not chosen.
                chip->setChip(BrandChipLook::choice(m == 25, Brand::blue()), 26, 8, 12);
                chips->addWidget(chip);
            }
            auto *tinted = kitButton(BrandButton::Style::chip, Brand::focus()[0],
                                     ar ? QStringLiteral("بومودورو") : QStringLiteral("Pomodoro"), w.get());
            tinted->setChip(BrandChipLook::tinted(Brand::focus()[0]), 32, 10, 11.5);
            tinted->setSymbol(QStringLiteral("timer"), 11);
            chips->addWidget(tinted);
            chips->addStretch(1);
            QHBoxLayout *rounds = kitRow(w.get());
            // The three round buttons differ in their fourth argument: nothing here, blue at 0.22
            // alpha for the second and the field colour for the third. Their texts stay English in
            // both languages.
            rounds->addWidget(new BrandRoundButton(QStringLiteral("play.fill"), QStringLiteral("Start"),
                                                   Brand::focus()[0], std::nullopt, 32, 0.42, QStringLiteral("Essay"),
                                                   {}, w.get()));
            rounds->addWidget(new BrandRoundButton(QStringLiteral("pause.fill"), QStringLiteral("Pause"), Brand::blue(),
                                                   Brand::alpha(Brand::blue(), 0.22), 32, 0.42, std::nullopt, {},
                                                   w.get()));
            rounds->addWidget(new BrandRoundButton(QStringLiteral("pin"), QStringLiteral("Pin"), Brand::dim(),
                                                   Brand::field(), 28, 0.42, std::nullopt, {}, w.get()));
            auto *on = new BrandSwitch(ar ? QStringLiteral("تذكير") : QStringLiteral("Study reminder"), w.get());
            on->setChecked(true);
            // The stretch factor of 1 gives the switch the width the round buttons leave over, so
            // this row needs no addStretch.
            rounds->addWidget(on, 1);
            auto *segments = new BrandSegments(26, 12, w.get());
            segments->setObjectName(QStringLiteral("kit-segments"));
            // The three items cover different numbers, 3, 120 and 0, and the middle one has no
            // symbol, so a wide number and a missing symbol are both in the picture. The last
            // argument, "t", matches the id of the first item.
            segments->setItems({{QStringLiteral("t"), ar ? QStringLiteral("المؤقتات") : QStringLiteral("Timers"),
                                 QStringLiteral("timer"), 3, std::nullopt},
                                {QStringLiteral("k"), ar ? QStringLiteral("المهام") : QStringLiteral("Tasks"),
                                 QString(), 120, std::nullopt},
                                {QStringLiteral("r"), ar ? QStringLiteral("التذكيرات") : QStringLiteral("Reminders"),
                                 QStringLiteral("bell"), 0, std::nullopt}},
                               QStringLiteral("t"));
            w->layout()->addWidget(segments);
            w->show();
            // The picture name ends in the language, for example panel-kit-buttons-ar, so the two
            // passes don't share a name.
            EXPECT_TRUE(looksDrawn(*w, QStringLiteral("panel-kit-buttons-") + l, {{"kit-segments", {300, 30}}}));
        }
        {
            auto w = kitSheet(locale);
            auto *tile = new BrandTile(Brand::tile(), Brand::tileBorder(), 12, w.get());
            // The tile has no content to give it a height; the minimum of 40 matches the height
            // asked for in the check below.
            tile->setMinimumHeight(40);
            tile->setObjectName(QStringLiteral("kit-tile"));
            w->layout()->addWidget(tile);
            QHBoxLayout *tags = kitRow(w.get());
            tags->addWidget(new BrandTag(ar ? QStringLiteral("اليوم") : QStringLiteral("Today"),
                                         QStringLiteral("timer"), Brand::amber(), w.get()));
            // An empty symbol name here, against "timer" in the tag before, shows the tag with and
            // without a symbol.
            tags->addWidget(new BrandTag(ar ? QStringLiteral("متأخر") : QStringLiteral("Overdue"), QString(),
                                         Brand::overdue(), w.get()));
            tags->addStretch(1);
            w->layout()->addWidget(new BrandHairline(w.get()));
            auto *add =
                new BrandDashedAddRow(ar ? QStringLiteral("مؤقت جديد") : QStringLiteral("New timer"), {}, w.get());
            add->setObjectName(QStringLiteral("kit-add"));
            w->layout()->addWidget(add);
            auto *toast = new BrandUndoToast(w.get());
            toast->setObjectName(QStringLiteral("kit-toast"));
            // The message is too long for one line in both languages, so the picture shows what
            // the toast does with overflow beside its Undo text.
            toast->set(QStringLiteral("trash"),
                       ar ? QStringLiteral("تم حذف المهمة الطويلة جدا التي لا تتسع في السطر الواحد")
                          : QStringLiteral("Task deleted: a title far too long to fit on the notice"),
                       ar ? QStringLiteral("تراجع") : QStringLiteral("Undo"));
            w->layout()->addWidget(toast);
            w->layout()->addWidget(new BrandEmptyState(
                QStringLiteral("tray"),
                ar ? QStringLiteral("لا توجد مهام هنا بعد. أضف مهمة للبدء.")
                   : QStringLiteral("No tasks here yet. Add one to get going, and it will show up in this list."),
                w.get()));
            w->show();
            EXPECT_TRUE(looksDrawn(*w, QStringLiteral("panel-kit-surfaces-") + l,
                                   {{"kit-tile", {300, 40}}, {"kit-add", {300, 36}}, {"kit-toast", {300, 34}}}));
        }
        {
            auto w = kitSheet(locale);
            auto *word = new BrandWordmark(17, w.get());
            word->setObjectName(QStringLiteral("kit-wordmark"));
            w->layout()->addWidget(word);
            QHBoxLayout *marks = kitRow(w.get());
            marks->addWidget(new PomodoroClockMark(30, Brand::focus()[0], w.get()));
            auto *clock = new BrandClock(22, W::semibold, w.get());
            // The time is a fixed text, not read from a clock, so the picture doesn't depend on
            // when the test runs.
            clock->set(QStringLiteral("12:34"), Brand::text());
            clock->setObjectName(QStringLiteral("kit-clock"));
            marks->addWidget(clock);
            marks->addStretch(1);
            QHBoxLayout *rings = kitRow(w.get());
            for (const char *state : {"running", "paused", "idle"}) {
                // The mark gets no parent of its own and is handed to the ring, and at 24 it is
                // smaller than the ring's 38, which leaves room around it. The loop gives one ring
                // for each of the three states.
                auto *ring = new TimerRing(38, 1.5, new PomodoroClockMark(24, Brand::focus()[0]), w.get());
                ring->set(QString::fromLatin1(state), Brand::focus()[0], Brand::alpha(Brand::focus()[0], 0.16));
                rings->addWidget(ring);
            }
            // Covers the ring's optional parts: no mark inside and no third colour, in the short
            // break's colour instead of the focus one.
            auto *big = new TimerRing(40, 2, nullptr, w.get());
            big->set(QStringLiteral("running"), Brand::shortBreak()[0], std::nullopt);
            rings->addWidget(big);
            rings->addStretch(1);
            w->show();
            EXPECT_TRUE(looksDrawn(*w, QStringLiteral("panel-kit-marks-") + l,
                                   {{"kit-wordmark", {90, 17}}, {"kit-clock", {60, 22}}}));
        }
    }
}

}  // namespace
}  // namespace quillory::test

/*
 * Checks how a settings value row divides its width between a title and a value. For English and
 * Arabic texts it measures both with the app's fonts, works out the width at which both just fit,
 * and then resizes one row through wider and narrower widths. Wide rows must show both texts
 * whole. Narrow ones must shorten at least one without overlap, while a title within 60 % of the
 * room or a value within 40 % stays whole.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "config/app_fonts.h"
#include "config/look.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/settings_texts.h"

using namespace quillory;

namespace {

// Icon, gap and pencil take this much of a value row besides its two texts.
constexpr double kChrome = 48 + 36 + 12;

// Whether `shown` is `full` or a clean cut of it: a non-empty start of it
// followed by the ellipsis (in Arabic after a joiner, so the last letter
// keeps its joined form).
bool wholeOrCleanlyElided(const QString &shown, const QString &full) {
    if (shown == full) return true;
    if (!shown.endsWith(QChar(0x2026))) return false;
    QString kept = shown.chopped(1);
    // The joiner stands between the kept letters and the ellipsis and is not part of the full
    // text, so it has to go before the prefix comparison.
    if (kept.endsWith(QChar(0x200D))) kept.chop(1);
    // Trimmed only for the emptiness check: a cut that leaves nothing but spaces fails, while the
    // comparison still sees the spaces.
    return !kept.trimmed().isEmpty() && full.startsWith(kept);
}

TEST(SettingsValueRowTest, TitleAndValueShareTheRowByNeed) {
    registerAppFonts();
    const auto en = SettingsTexts::lookup(QStringLiteral("en"));
    const auto ar = SettingsTexts::lookup(QStringLiteral("ar"));
    struct Texts {
        QString language;
        QString title;
        QString value;
    };
    const Texts texts[] = {
        {"en", en->appSettingsReminderTime(), "10:30"},
        {"en", en->appSettingsSelectAppLanguage(), "English"},
        {"en", en->aiLanguageTitle(), "Portuguese (Brazil), the language of the cards"},
        {"ar", ar->appSettingsReminderTime(), QString::fromUtf8("١٠:٣٠")},
        {"ar", ar->appSettingsSelectAppLanguage(), QString::fromUtf8("العربية")},
    };
    for (const Texts &t : texts) {
        SettingsValueLook look;
        look.title = t.title;
        look.value = t.value;
        look.fontFamily = settings_look::fontFamily(t.language, false);
        SettingsValueRow row;
        row.setLayoutDirection(t.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        row.setLook(look);
        const QFontMetricsF tm(quillory::font(14, QFont::Normal, look.fontFamily), &row);
        const QFontMetricsF vm(quillory::font(14, QFont::Medium, look.fontFamily), &row);
        const double titleNeed = tm.horizontalAdvance(t.title);
        const double valueNeed = vm.horizontalAdvance(t.value);
        // The exact fit: a fractional advance must not be cut.
        const int fit = int(std::ceil(kChrome + titleNeed + valueNeed));
        // With a fit of 300 the widths are 300, 360, 1000, 288, 260 and 180. A fixed width that
        // happens to reach the fit takes the whole-text branch.
        for (const int width : {fit, fit + 60, 1000, fit - 12, 260, 180}) {
            SCOPED_TRACE(t.title.toStdString() + " at " + std::to_string(width));
            row.resize(width, 52);
            const QString title = row.shownTitle();
            const QString value = row.shownValue();
            if (width >= fit) {
                EXPECT_EQ(title, t.title);
                EXPECT_EQ(value, t.value);
                continue;
            }
            // At 260 the room is 260 - 96 = 164, so a title up to 98.4 and a value up to 65.6 must
            // stay whole.
            const double room = width - kChrome;
            EXPECT_TRUE(title != t.title || value != t.value) << "something gives when both cannot fit";
            EXPECT_TRUE(wholeOrCleanlyElided(title, t.title)) << title.toStdString();
            EXPECT_TRUE(wholeOrCleanlyElided(value, t.value)) << value.toStdString();
            EXPECT_LE(tm.horizontalAdvance(title) + vm.horizontalAdvance(value), room + 0.01) << "no overlap";
            if (titleNeed <= room * 0.6) EXPECT_EQ(title, t.title) << "a title that fits keeps its width";
            if (valueNeed <= room * 0.4) EXPECT_EQ(value, t.value) << "a short value is never cut";
        }
    }
}

}  // namespace

/*
 * Turns dates, times and weekday numbers into text through ICU, in the language last set. Date and
 * time formatters are built on first use and cached by pattern, while weekday names are read from
 * ICU's symbol tables on each call. When ICU reports a failure, simpler output takes its place, so
 * callers get no error to handle.
 */
#include "panel/panel_dates.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace quillory::runner {

namespace {

QString panelText(const icu::UnicodeString &s) {
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::UnicodeString icuText(const QString &s) {
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

// ICU wants underscores and takes its options as keywords: "pt-BR" becomes "pt_BR@numbers=latn".
// Latin digits are forced for every language, while the calendar is forced only on request.
icu::Locale icuLocale(const QString &lang, bool gregorian = false) {
    const QString keys =
        gregorian ? QStringLiteral("@calendar=gregorian;numbers=latn") : QStringLiteral("@numbers=latn");
    return icu::Locale::createFromName((QString(lang).replace(u'-', u'_') + keys).toUtf8());
}

UDate udate(const QDateTime &at) {
    return UDate(at.toMSecsSinceEpoch());
}

}  // namespace

void PanelDates::setLang(const QString &lang) {
    if (lang == _lang) return;
    _lang = lang;
    // The cache keys don't contain the language, so keeping old entries would show dates in the
    // previous one.
    _formatters.clear();
}

QString PanelDates::format(const QString &skeleton, QDate day) {
    icu::UnicodeString out;
    // The day is passed as its local midnight. ICU formats in its own default time zone, which
    // must agree with Qt's or the text could name a neighbouring day.
    templateFormatter(skeleton).format(udate(QDateTime(day, QTime(0, 0))), out);
    return panelText(out);
}

QString PanelDates::gregorian(const QString &skeleton, QDate day) {
    icu::UnicodeString out;
    templateFormatter(skeleton, true).format(udate(QDateTime(day, QTime(0, 0))), out);
    return panelText(out);
}

QString PanelDates::time(const QDateTime &at) {
    icu::UnicodeString out;
    timeFormatter().format(udate(at), out);
    return panelText(out);
}

QString PanelDates::weekdayName(int weekday, bool abbreviated) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(_lang), status);
    if (U_FAILURE(status)) return QString::number(weekday);
    int32_t count = 0;
    const icu::UnicodeString *names =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                            abbreviated ? icu::DateFormatSymbols::ABBREVIATED : icu::DateFormatSymbols::WIDE);
    // ICU's list has an empty first entry, then Sunday … Saturday.
    const int index = ((weekday % 7) + 7) % 7 + 1;
    if (!names || index >= count) return QString::number(weekday);
    return panelText(names[index]);
}

// Falls back to the abbreviated name when ICU has no short form, and through it to the bare
// number.
QString PanelDates::weekdayShortest(int weekday) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(_lang, true), status);
    if (U_FAILURE(status)) return weekdayName(weekday, true);
    int32_t count = 0;
    const icu::UnicodeString *names =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::SHORT);
    const int index = ((weekday % 7) + 7) % 7 + 1;
    if (!names || index >= count || names[index].isEmpty()) return weekdayName(weekday, true);
    return panelText(names[index]);
}

// The returned reference belongs to the cache and is valid only until the language changes.
icu::DateFormat &PanelDates::templateFormatter(const QString &skeleton, bool gregorian) {
    const QString key = (gregorian ? QStringLiteral("g:") : QStringLiteral("t:")) + skeleton;
    if (auto it = _formatters.constFind(key); it != _formatters.cend()) return **it;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(_lang, gregorian);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // The generator is touched only on success, since a failed creation may leave it null. For
    // English, the skeleton "MMMd" becomes the pattern "MMM d".
    icu::UnicodeString pattern =
        U_SUCCESS(status) ? generator->getBestPattern(icuText(skeleton), status) : icuText(skeleton);
    // ICU functions return at once when handed a failed status, so it is cleared before each new
    // attempt. The last resort uses the skeleton itself as a pattern in the root locale.
    status = U_ZERO_ERROR;
    std::shared_ptr<icu::DateFormat> format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        format = std::make_shared<icu::SimpleDateFormat>(icuText(skeleton), icu::Locale::getRoot(), status);
    }
    _formatters.insert(key, format);
    return *format;
}

icu::DateFormat &PanelDates::timeFormatter() {
    // Has no "t:" or "g:" prefix, so it can't collide with a skeleton's key.
    const QString key = QStringLiteral("time");
    if (auto it = _formatters.constFind(key); it != _formatters.cend()) return **it;
    std::shared_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale(_lang)));
    // ICU returns null here when it can't build the formatter; a 24-hour pattern then stands in.
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_shared<icu::SimpleDateFormat>(icu::UnicodeString(u"HH:mm"), icu::Locale::getRoot(), status);
    }
    _formatters.insert(key, format);
    return *format;
}

}  // namespace quillory::runner

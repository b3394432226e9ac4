/*
 * Looks a message up by key and fills in its numbered placeholders. The localized catalogue is
 * asked first and given the arguments itself; if it has no answer, the built-in English pattern is
 * expanded here. The overload without arguments takes the same path with an empty list, so both
 * follow one fallback order.
 */
#include "utils/fixed_text.h"

#include <cstring>

#include "l10n/texts/shared_texts.h"

namespace quillory {

namespace {

struct Entry {
    const char *key;
    const char *text;
};

// English texts (UTF-8).
constexpr Entry kTexts[] = {
    {"errorOccurred", "An error occurred"},
    {"errorUnexpected", "An unexpected error occurred"},
    {"apiTimeout", "Request timed out"},
    {"apiInvalidResponse", "Invalid response format"},
    {"loginNoInternet", "No internet connection"},
    {"noteErrFileTooLarge", "\"{0}\" is larger than the {1} MB limit."},
    {"noteErrMediaTooLong", "\"{0}\" is longer than the {1}-minute limit."},
    {"noteErrPdfTooManyPages", "\"{0}\" has {1} pages \u2014 the maximum is {2}."},
    {"noteErrTextTooLong", "\"{0}\" is too long ({1} words) \u2014 the maximum is {2} words."},
    {"noteErrUnsupportedType", "\"{0}\" has an unsupported file type."},
    {"noteErrQuotaExceeded", "Your cloud storage is full."},
    {"noteErrProcessing", "This note is still processing \u2014 please try again in a moment."},
    {"noteErrNoFiles", "No valid files were found."},
    {"noteErrRateLimit", "You've reached your limit for cards and notes from files. Please try again later."},
    {"noteErrFilesLeft", "That's more files than your limit allows right now. You can add {0} more."},
    {"fileAiLongFile", "This file is long, so it counts as {0}. You have {1} left."},
    {"fileAiLongFiles", "These files are long, so they count as {0}. You have {1} left."},
    {"quotaCheckUsage", "You can check your usage details in Settings."},
    {"quotaAvailableAgain", "Available again: {0}"},
    {"dailyQuotaExhaustedTitle", "Daily Limit Reached"},
    {"dailyQuotaExhaustedMessage",
     "You've used your daily AI quota. Your limit will reset in a few hours.\n\nYou can check your usage details in "
     "Settings."},
    {"weeklyQuotaExhaustedTitle", "Weekly Limit Reached"},
    {"monthlyQuotaExhaustedTitle", "Monthly Limit Reached"},
    {"monthlyQuotaExhaustedMessage",
     "You've used your monthly AI flashcard generation quota. Your limit will reset in a few days.\n\nYou can check "
     "your usage details in Settings."},
    {"quotaExhaustedOk", "Got it"},
    {"quotaExhaustedViewUsage", "View Usage"},
    {"pdfEditsNotSynced", "Some PDF edits couldn't be synced"},
    // The card list's remove dialog names the sides in English only.
    {"cardListFront", "FRONT"},
    {"cardListFrontPaper", "\U0001F4DD FRONT"},
    {"cardListBack", "BACK"},
    {"cardListBackPaper", "\U0001F4C4 BACK"},
};

// Scans the table in order and compares key contents, not pointers. An unknown key comes back as
// its own text and then passes through the placeholder loop like a pattern.
QString englishText(const char *key) {
    for (const Entry &e : kTexts)
        if (std::strcmp(e.key, key) == 0) return QString::fromUtf8(e.text);
    return QString::fromUtf8(key);
}

}  // namespace

QString fixedText(const char *key) {
    return fixedText(key, {});
}

QString fixedText(const char *key, const QStringList &args) {
    // The catalogue of the current language first; this table only covers a
    // catalogue that is not installed yet or lacks the key.
    const SharedTexts *catalogue = SharedTexts::current();
    if (catalogue) {
        const QString text = catalogue->byName(QString::fromUtf8(key), args);
        // Null, not empty, means the catalogue has no such text; an empty but non-null translation
        // is returned as it is.
        if (!text.isNull()) return text;
    }
    const QString pattern = englishText(key);
    // One pass, so an argument that itself contains "{1}" is not expanded again.
    QString out;
    // The 16 extra characters are just a reserve for arguments; longer ones make the string grow.
    out.reserve(pattern.size() + 16);
    // Copies the pattern and swaps each valid placeholder for its argument. For "{0}" has {1}
    // pages with "a.pdf" and "120", the result is "a.pdf" has 120 pages. Whatever does not qualify
    // is copied literally.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('{')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('}'), i + 1);
            // Rejects "{}" and, since indexOf then gives -1, a brace that is never closed.
            if (close > i + 1) {
                bool ok = false;
                const int n = pattern.mid(i + 1, close - i - 1).toInt(&ok);
                // A placeholder without a matching argument stays visible: "{2}" with two
                // arguments is copied unchanged.
                if (ok && n >= 0 && n < args.size()) {
                    out += args[n];
                    // Moves to the closing brace; the loop's increment then steps past it.
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace quillory

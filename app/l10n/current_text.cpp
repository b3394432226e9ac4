#include "l10n/current_text.h"

#include "l10n/app_localizations.h"

namespace quillory {

namespace current_text_detail {

QString filled(const char *fallback, const QStringList &args) {
    QString out = QString::fromUtf8(fallback);
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype open = out.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : out.indexOf(QLatin1Char('}'), open);
        if (close < 0) break;
        out.replace(open, close - open + 1, arg);
        from = open + arg.size();  // an argument's own braces stay as they are
    }
    return out;
}

}  // namespace current_text_detail

const AppLocalizations &currentTexts() {
    // English stands in while no catalogue is installed; installing one stays
    // the locale provider's to do.
    if (const AppLocalizations *l = AppLocalizations::current()) return *l;
    static const std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QStringLiteral("en"));
    return *english;
}

const DecksTexts &deckTexts() {
    return currentTexts();
}

}  // namespace quillory

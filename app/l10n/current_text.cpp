#include "l10n/current_text.h"

#include "l10n/app_localizations.h"

namespace quillory {

QString currentText(QString (AppLocalizations::*getter)() const, const char *fallback) {
    const AppLocalizations *l10n = AppLocalizations::current();
    return l10n ? (l10n->*getter)() : QString::fromUtf8(fallback);
}

const AppLocalizations &deckTexts() {
    if (!AppLocalizations::current()) AppLocalizations::setCurrentLocale(QStringLiteral("en"));
    return *AppLocalizations::current();
}

}  // namespace quillory

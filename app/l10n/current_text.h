#pragma once

#include <QString>
#include <QStringList>
#include <type_traits>
#include <utility>

namespace quillory {

class AppLocalizations;

// A text of the current interface language; `fallback` (UTF-8) while no
// catalogue is installed, as in tests of a lone screen.
QString currentText(QString (AppLocalizations::*getter)() const, const char *fallback);

namespace current_text_detail {
const AppLocalizations *installed();
// `fallback` with its {…} placeholders filled by `args` in order.
QString filled(const char *fallback, const QStringList &args);
inline QString argText(const QString &value) {
    return value;
}
template <typename Number>
requires std::is_arithmetic_v<Number> QString argText(Number value) {
    return QString::number(value);
}
}  // namespace current_text_detail

// The same for a text with arguments, given as the getter takes them.
template <typename... Params, typename... Args>
requires(sizeof...(Params) > 0 && sizeof...(Params) == sizeof...(Args)) QString
    currentText(QString (AppLocalizations::*getter)(Params...) const, const char *fallback, Args &&...args) {
    if (const AppLocalizations *l10n = current_text_detail::installed())
        return (l10n->*getter)(std::forward<Args>(args)...);
    return current_text_detail::filled(fallback, {current_text_detail::argText(args)...});
}

// The installed catalogue; English while none is installed. A lookup only
// reads: it installs no catalogue and leaves the default locale alone.
const AppLocalizations &currentTexts();

// The decks' name for currentTexts().
const AppLocalizations &deckTexts();

}  // namespace quillory

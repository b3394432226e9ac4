#pragma once

#include <QString>
#include <QStringList>
#include <type_traits>
#include <utility>

namespace quillory {

class AppLocalizations;
class DecksTexts;

namespace current_text_detail {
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

// A text of the current interface language; `fallback` (UTF-8) while no
// catalogue is installed, as in tests of a lone screen. The getter is a key of
// an area's texts (&FocusTexts::focusRoundOf).
template <typename Texts>
QString currentText(QString (Texts::*getter)() const, const char *fallback) {
    if (const Texts *texts = Texts::current()) return (texts->*getter)();
    return QString::fromUtf8(fallback);
}

// The same for a text with arguments, given as the getter takes them.
template <typename Texts, typename... Params, typename... Args>
requires(sizeof...(Params) > 0 && sizeof...(Params) == sizeof...(Args)) QString
    currentText(QString (Texts::*getter)(Params...) const, const char *fallback, Args &&...args) {
    if (const Texts *texts = Texts::current()) return (texts->*getter)(std::forward<Args>(args)...);
    return current_text_detail::filled(fallback, {current_text_detail::argText(args)...});
}

// The installed catalogue; English while none is installed. A lookup only
// reads: it installs no catalogue and leaves the default locale alone.
const AppLocalizations &currentTexts();

// The decks' name for currentTexts().
const DecksTexts &deckTexts();

}  // namespace quillory

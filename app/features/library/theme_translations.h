#pragma once

#include <QString>
#include <QStringList>

namespace quillory {

// The display names of the deck subject keys in the sixteen interface
// languages.
namespace ThemeTranslations {

// The language codes of the table's columns, in order.
const QStringList &languageCodes();
// Every key of the table, in its order.
QStringList keys();
// The subject's name in `languageCode`: its English name where the row has
// none for the code; a key outside the table comes back with its first
// letter upper-cased; an empty key gives the empty text.
QString getThemeName(const QString &key, const QString &languageCode);

}  // namespace ThemeTranslations
}  // namespace quillory

#pragma once

#include <QString>
#include <QStringList>

namespace quillory {

// The tutor screens' own texts per language code, and their direction.
// Codes outside the table get the English texts.
namespace AiTutorConstants {

// "fa", "ar", "he" and "ur".
bool isRtl(const QString &languageCode);
QString getTitle(const QString &languageCode);
QString getWelcomeMessage(const QString &languageCode);
QStringList getSuggestions(const QString &languageCode);
QString getPlaceholder(const QString &languageCode);

}  // namespace AiTutorConstants

}  // namespace quillory

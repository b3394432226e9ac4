#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "config/ai_options_service.h"

// The AI card wizard's fixed rules: the card cap of a deck subject and its
// slider, whether a step may be left, the focus options of a subject, the
// card languages and language codes. Pure functions of their arguments.
namespace quillory {

class AiCardLimits {
public:
    // 250 for a language subject, 40 for the exact sciences, else 100.
    static int capFor(const QString &subject);
    static bool isLanguage(const QString &subject);
    // The card-count slider runs from 5 to the cap in steps of 5.
    static int sliderDivisions(const QString &subject);
};

class StepValidationUtils {
public:
    // Whether the step's Next (on the last step, Generate) is enabled.
    static bool canProceedToNext(int currentStep, const QString &contentType, const QString &textContent,
                                 const std::optional<QString> &uploadFile, const QString &cardLanguage, int cardCount,
                                 int cap);
};

class LanguageUtils {
public:
    // A two-letter code for a code or an English language name; "en" else.
    static QString convertLanguageCode(const QString &language);
};

class AIOptionsService {
public:
    // Four focus options of a deck subject, labelled in the language of
    // `languageCode` (German, Persian for "fa" and "ar", else English).
    static QList<FocusOption> getTopicSpecificOptions(const QString &subject, const QString &languageCode);
    // The label table of a language code, by label key (and "lang").
    static const QMap<QString, QString> &translations(const QString &languageCode);
};

class NavigationUtils {
public:
    // The options as "id"/"label" maps, labelled in the card language.
    static QList<QVariantMap> getTopicSpecificOptions(const QString &subject, const QString &cardLanguage);
};

class FocusIconUtils {
public:
    // The icon name of an option's tile by its id ("category" for any other).
    static QString getIconForFocus(const QString &focusId);
    // The project's picture for an icon name, as a resource path.
    static QString assetFor(const QString &iconName);
};

class AiProcessorConstants {
public:
    // The 16 card languages ("value", "label", "code"), the one of the
    // interface language first, the rest in their own order.
    static QList<QVariantMap> getSortedLanguages(const QString &uiLanguageCode);
    static const QList<QVariantMap> &languages();
};

}  // namespace quillory

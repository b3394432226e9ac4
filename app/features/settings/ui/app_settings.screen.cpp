/*
 * Fills the settings scaffold for the app route: the title is a function that reads the current
 * texts, and the sections are whatever the page registry holds under settings_routes::kApp, so no
 * section is built here.
 */
#include "features/settings/ui/app_settings.screen.h"

#include "core/core.h"
#include "features/settings/settings_module.h"
#include "features/settings/ui/settings_kit.h"
#include "features/settings/ui/settings_pages.h"
#include "features/settings/ui/settings_routes.h"
#include "l10n/texts/settings_texts.h"

namespace quillory {

AppSettingsScreen::AppSettingsScreen(SettingsModule &context, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().appSettingsTitle(); },
          context.settingsPages().sections(QLatin1String(settings_routes::kApp), context), parent) {
    setObjectName(QStringLiteral("appSettingsScreen"));
}

}  // namespace quillory

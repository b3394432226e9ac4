#include "features/settings/ui/app_settings.screen.h"

#include "app_context.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/goal/ui/goal_island.settings.h"
#include "features/reminders/ui/app_settings.widget.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/app_localizations.h"

namespace quillory {

namespace {

QList<QWidget *> appSettingsSections(AppContext &context) {
    QList<QWidget *> sections{new AppSettingsWidget(context)};
    if (FocusAlarmSettings::shown(context.focusPermissions())) sections << new FocusAlarmSettings(context);
    sections << new GoalIslandSettings(context);
    return sections;
}

}  // namespace

AppSettingsScreen::AppSettingsScreen(AppContext &context, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().appSettingsTitle(); }, appSettingsSections(context), parent) {
    setObjectName(QStringLiteral("appSettingsScreen"));
}

}  // namespace quillory

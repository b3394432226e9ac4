#include "feature_pages.h"

#include "app_context.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "features/cards/ui/manage.module.h"
#include "features/decks/ui/module_factory.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/goal/ui/goal_island.settings.h"
#include "features/reminders/ui/app_settings.widget.h"
#include "features/settings/ui/settings_pages.h"
#include "features/settings/ui/settings_routes.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/review.option.box.h"
#include "features/text_actions/ui/text_actions.settings.h"

namespace quillory {

void addFeatureSettingsSections(SettingsPages &pages) {
    const QString app = QLatin1String(settings_routes::kApp);
    // The app page: the app-wide settings, the focus alarms and the goal island, in that order.
    pages.add(app, [](AppContext &context, const QVariant &) -> QWidget * { return new AppSettingsWidget(context); });
    pages.add(app, [](AppContext &context, const QVariant &) -> QWidget * {
        return FocusAlarmSettings::shown(context.focusPermissions()) ? new FocusAlarmSettings(context) : nullptr;
    });
    pages.add(app, [](AppContext &context, const QVariant &) -> QWidget * { return new GoalIslandSettings(context); });
    pages.add(QLatin1String(settings_pages::kTabApp),
              [](AppContext &context, const QVariant &) -> QWidget * { return new AppSettingsWidget(context); });
    pages.add(QLatin1String(settings_routes::kExtension), [](AppContext &context, const QVariant &args) -> QWidget * {
        return new TextActionsSettingsWidget(context, context.textActions(),
                                             args.toMap().value(QStringLiteral("reveal")).toBool());
    });
}

void addFeatureDeckModules(DeckModules &modules) {
    modules.add(QStringLiteral("main"), [](AppContext &context, const ModuleInputs &in) -> QWidget * {
        return new MainModule(context, {in.boxUgid, in.boxTheme, in.mainButtonLevel.value_or(QStringLiteral("Study")),
                                        in.onDone, [close = in.close](bool) { close(); }});
    });
    modules.add(QStringLiteral("addedit"), [](AppContext &context, const ModuleInputs &in) -> QWidget * {
        const auto leave = [in] {
            in.onDone();
            in.close();
        };
        return new AddEditCardsModule(context,
                                      {in.boxUgid, in.boxTheme, in.cardTop, in.cardBottom, in.cardUgid, leave});
    });
    modules.add(QStringLiteral("review"), [](AppContext &context, const ModuleInputs &in) -> QWidget * {
        return new ReviewOptionBox(context, {in.boxUgid, in.boxTheme, in.boxTitle, in.onDone, in.close, {}});
    });
    modules.add(QStringLiteral("manage"), [](AppContext &context, const ModuleInputs &in) -> QWidget * {
        auto *module = new ManageModule(context, {in.boxUgid, in.boxTheme});
        module->setProperty("moduleKey", QStringLiteral("manage_") + in.boxUgid);
        return module;
    });
}

}  // namespace quillory

/*
 * Registers widget factories with two hosts: settings sections by page, and deck views by module
 * name. Nothing is built at registration; a widget is created when the host runs its factory. The
 * factories capture the module structs by value, but those hold references, so the feature modules
 * must outlive the hosts' use of these factories.
 */
#include "feature_pages.h"

#include "core/core.h"
#include "features/ai/ai_module.h"
#include "features/ai/ui/ai_file_processor.module.h"
#include "features/cards/cards_module.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "features/cards/ui/manage.module.h"
#include "features/decks/ui/module_factory.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/goal_island.settings.h"
#include "features/media/audio_player.provider.h"
#include "features/media/media_module.h"
#include "features/reminders/reminders_module.h"
#include "features/reminders/ui/app_settings.widget.h"
#include "features/settings/ui/settings_pages.h"
#include "features/settings/ui/settings_routes.h"
#include "features/study/study_module.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/review.option.box.h"
#include "features/text_actions/text_actions_module.h"
#include "features/text_actions/ui/text_actions.settings.h"

namespace quillory {

void addFeatureSettingsSections(SettingsPages &pages, FeaturePageModules app) {
    const QString appPage = QLatin1String(settings_routes::kApp);
    // The app page: the app-wide settings, the focus alarms and the goal island, in that order.
    pages.add(appPage, [app](Core &, const QVariant &) -> QWidget * { return new AppSettingsWidget(app.reminders); });
    // The check runs each time the page is built, not at registration; null stands for no section.
    pages.add(appPage, [app](Core &, const QVariant &) -> QWidget * {
        return FocusAlarmSettings::shown(app.focus.focusPermissions()) ? new FocusAlarmSettings(app.focus) : nullptr;
    });
    pages.add(appPage, [app](Core &, const QVariant &) -> QWidget * { return new GoalIslandSettings(app.goal); });
    // This page gets the app-wide settings alone, without the focus and goal sections.
    pages.add(QLatin1String(settings_pages::kTabApp),
              [app](Core &, const QVariant &) -> QWidget * { return new AppSettingsWidget(app.reminders); });
    // Arguments that are no map, or a map without "reveal", read as false.
    pages.add(QLatin1String(settings_routes::kExtension), [app](Core &, const QVariant &args) -> QWidget * {
        return new TextActionsSettingsWidget(app.textActions.core(), app.textActions.textActions(),
                                             args.toMap().value(QStringLiteral("reveal")).toBool());
    });
}

void addFeatureDeckModules(DeckModules &modules, FeatureDeckViews app) {
    // An absent button level becomes "Study", while one that is present but empty stays empty. The
    // wrapper drops the bool because the host's close takes no argument.
    modules.add(QStringLiteral("main"), [app](Core &, const ModuleInputs &in) -> QWidget * {
        return new MainModule(app.study, {in.boxUgid, in.boxTheme, in.mainButtonLevel.value_or(QStringLiteral("Study")),
                                          in.onDone, [close = in.close](bool) { close(); }});
    });
    modules.add(QStringLiteral("addedit"), [app](Core &, const ModuleInputs &in) -> QWidget * {
        // Captures a copy of the inputs, since the reference need not outlast this call while the
        // view calls back later. onDone runs before close.
        const auto leave = [in] {
            in.onDone();
            in.close();
        };
        return new AddEditCardsModule(app.cards.core(),
                                      {in.boxUgid, in.boxTheme, in.cardTop, in.cardBottom, in.cardUgid, leave});
    });
    modules.add(QStringLiteral("review"), [app](Core &, const ModuleInputs &in) -> QWidget * {
        return new ReviewOptionBox(app.study.core(), {in.boxUgid, in.boxTheme, in.boxTitle, in.onDone, in.close, {}});
    });
    modules.add(QStringLiteral("ai_pdf"), [app](Core &core, const ModuleInputs &in) -> QWidget * {
        AiWizardSetup setup;
        setup.boxUgid = in.boxUgid;
        setup.boxTheme = in.boxTheme;
        setup.boxTitle = in.boxTitle;
        setup.onDone = in.onDone;
        // app.ai is a reference, so its address is that of the module itself and stays valid after
        // this factory returns. close is handed on with the input rather than called here.
        setup.generate = [ai = &app.ai, close = in.close](AiGenerationInput input, QWidget *page) {
            ai->generate(std::move(input), page, close);
        };
        setup.pauseAudio = [media = &app.media] { media->audioPlayerProvider().pause(); };
        return new AiFileProcessorModule(core, std::move(setup));
    });
    modules.add(QStringLiteral("manage"), [app](Core &, const ModuleInputs &in) -> QWidget * {
        auto *module = new ManageModule(app.cards, {in.boxUgid, in.boxTheme});
        // The key differs per deck: deck "abc" gives "manage_abc".
        module->setProperty("moduleKey", QStringLiteral("manage_") + in.boxUgid);
        return module;
    });
}

}  // namespace quillory

/*
 * Shows one settings switch bound to the goal sheet's stored on/off value. Each repaint goes
 * through redraw(), which builds a fresh look from the theme, the language and _isOn. Only load()
 * writes _isOn, so a tap hands the new value to the goal sheet switch, and the row follows when
 * that switch's revision notifier fires.
 */
#include "features/goal/ui/goal_island.settings.h"

#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/goal/goal_module.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/goal_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "widgets/common/app_direction.h"

namespace quillory {

GoalIslandSettings::GoalIslandSettings(GoalModule &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("goalIslandSettings"));
    _section = SettingsSection::filling(this);
    _row = new SettingsSwitchRow;
    _row->setObjectName(QStringLiteral("goal-sheet-switch"));
    _section->addRow(_row);
    AppDirection::apply(this, context.core().localeProvider());
    connect(&context.core().localeProvider(), &LocaleProvider::changed, this, [this] { redraw(); });
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] { redraw(); });
    connect(&context.goalSheetSwitch().revision(), &IntNotifier::valueChanged, this, [this] { load(); });
    // Draws once before the first read, so the row has its texts while _isOn is still empty.
    redraw();
    // Read on the next turn; until then the switch shows on and is still.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

void GoalIslandSettings::load() {
    _isOn = _context.goalSheetSwitch().isOn();
    redraw();
}

void GoalIslandSettings::redraw() {
    const GoalTexts &l = GoalTexts::texts();
    const bool paper = settings_look::isPaper(_context.core().themeProvider().themeName());
    const QString language = _context.core().localeProvider().languageCode();
    _section->setLook(paper, language);
    _section->setHeading(l.goalIsland());
    SettingsSwitchLook look;
    look.icon = SettingsIcon::landscape;
    look.title = l.settingsGoalSheet();
    look.hint = l.settingsGoalSheetHint();
    // An empty _isOn gives on and disabled; a stored false gives off and enabled.
    look.value = _isOn.value_or(true);
    look.enabled = _isOn.has_value();
    look.paper = paper;
    look.fontFamily = settings_look::fontFamily(language, paper);
    // The look carries this callback away, so it holds a guarded pointer and does nothing once the
    // widget is gone.
    QPointer<GoalIslandSettings> self(this);
    look.onChanged = [self](bool on) {
        if (self) self->_context.goalSheetSwitch().set(on);
    };
    _row->setLook(std::move(look));
}

}  // namespace quillory

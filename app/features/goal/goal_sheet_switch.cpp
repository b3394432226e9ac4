#include "features/goal/goal_sheet_switch.h"

#include "services/preferences.h"

namespace quillory {

bool GoalSheetSwitch::isOn() const {
    const QVariant stored = _prefs.value(QLatin1String(kKey));
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

void GoalSheetSwitch::set(bool on) {
    _prefs.setBool(QLatin1String(kKey), on);  // a failed write still shows what is held
    _revision.bump();
}

}  // namespace quillory

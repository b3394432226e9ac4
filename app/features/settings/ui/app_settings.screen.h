#pragma once

#include "features/settings/ui/settings_scaffold.h"

namespace quillory {

class SettingsModule;

// The app settings page: the sections the features add to it (the app-wide
// settings, the focus alarms and the goal island, in that order).
class AppSettingsScreen : public SettingsScaffold {
public:
    explicit AppSettingsScreen(SettingsModule &context, QWidget *parent = nullptr);
};

}  // namespace quillory

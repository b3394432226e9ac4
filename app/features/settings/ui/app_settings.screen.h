#pragma once

#include "features/settings/ui/settings_scaffold.h"

namespace quillory {

class AppContext;

// The app settings page: the sections the features add to it (the app-wide
// settings, the focus alarms and the goal island, in that order).
class AppSettingsScreen : public SettingsScaffold {
public:
    explicit AppSettingsScreen(AppContext &context, QWidget *parent = nullptr);
};

}  // namespace quillory

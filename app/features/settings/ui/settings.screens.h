#pragma once

#include <QList>
#include <QWidget>

#include "features/settings/ui/settings_scaffold.h"

namespace quillory {

class SettingsModule;
class Navigator;

class AISettingsScreen : public SettingsScaffold {
public:
    explicit AISettingsScreen(SettingsModule &context, QWidget *parent = nullptr);
};

// The AI card rows, then the study-and-test switches.
class FlashcardSettingsScreen : public SettingsScaffold {
public:
    explicit FlashcardSettingsScreen(SettingsModule &context, QWidget *parent = nullptr);
};

// One row per interface language; a tap on another language switches the
// whole app, this page included, and changes nothing else.
class LanguageSettingsScreen : public SettingsScaffold {
public:
    explicit LanguageSettingsScreen(SettingsModule &context, QWidget *parent = nullptr);
};

// Titled frames whose sections come with the account and text-action pages.
class AccountSettingsScreen : public SettingsScaffold {
public:
    explicit AccountSettingsScreen(SettingsModule &context, QWidget *parent = nullptr);
};

class ExtensionSettingsScreen : public SettingsScaffold {
public:
    ExtensionSettingsScreen(SettingsModule &context, bool reveal, QWidget *parent = nullptr);
    bool reveal() const { return _reveal; }

private:
    bool _reveal;
};

// The settings pages by their route names.
void registerSettingsRoutes(Navigator &navigator, SettingsModule &context);

}  // namespace quillory

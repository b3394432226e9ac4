#pragma once

#include <QWidget>
#include <optional>

namespace quillory {

class GoalModule;
class SettingsSection;
class SettingsSwitchRow;

// Whether the island opens when the daily goal is reached: one switch, shown
// on until the stored value is read, stored at once.
class GoalIslandSettings : public QWidget {
public:
    explicit GoalIslandSettings(GoalModule &context, QWidget *parent = nullptr);
    bool loaded() const { return _isOn.has_value(); }
    SettingsSwitchRow *row() const { return _row; }

private:
    void load();
    void redraw();

    GoalModule &_context;
    std::optional<bool> _isOn;
    SettingsSection *_section;
    SettingsSwitchRow *_row;
};

}  // namespace quillory

#pragma once

#include <QWidget>
#include <optional>

namespace quillory {

class AppContext;
class SettingsSection;
class SettingsSwitchRow;

// Whether the island opens when the daily goal is reached: one switch, shown
// on until the stored value is read, stored at once.
class GoalIslandSettings : public QWidget {
public:
    explicit GoalIslandSettings(AppContext &context, QWidget *parent = nullptr);
    bool loaded() const { return _isOn.has_value(); }
    SettingsSwitchRow *row() const { return _row; }

private:
    void load();
    void redraw();

    AppContext &_context;
    std::optional<bool> _isOn;
    SettingsSection *_section;
    SettingsSwitchRow *_row;
};

}  // namespace quillory

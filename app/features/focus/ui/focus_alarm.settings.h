#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_permissions.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/settings/ui/settings_kit.h"

class QLabel;
class QVBoxLayout;

namespace quillory {

class FocusModule;

// What one switch row shows; its screen makes it anew on every redraw.
struct FocusSwitchRowLook {
    FocusPermissionIcon icon = FocusPermissionIcon::ringingBellOutlined;
    QString title;
    QString hint;
    bool value = true;
    bool enabled = false;
    bool paper = false;  // its colours are the paper or the dark roles
    QString fontFamily;
    std::function<void(bool)> onChanged;
};

// The focus rows use the settings switch.
using FocusSwitch = SettingsSwitch;

// Icon, title over hint, and the switch at the end; read as one element.
class FocusSwitchRow : public QWidget {
public:
    explicit FocusSwitchRow(QWidget *parent = nullptr);
    void setLook(FocusSwitchRowLook look);
    const FocusSwitchRowLook &look() const { return _look; }
    FocusSwitch *toggle() const { return _switch; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusSwitchRowLook _look;
    QLabel *_title;
    QLabel *_hint;
    FocusSwitch *_switch;
};

// The focus part of the alarm settings: the simple-view choice, one switch
// per permission the desktop has, and the note on do-not-disturb. A switch
// turned on asks for its permission first and stays off when refused; what
// shows is always what was read back from the store.
class FocusAlarmSettings : public QWidget {
public:
    // Null `platform`: the app's gateway.
    explicit FocusAlarmSettings(FocusModule &context, QWidget *parent = nullptr,
                                FocusPermissionsPlatform *platform = nullptr);
    // Whether the section has anything to show on this desktop.
    static bool shown(const FocusPermissionsPlatform &platform);

    bool loaded() const { return _switches.has_value(); }
    bool busy(FocusPermission permission) const { return _busy.contains(permission); }
    FocusSwitchRow *row(FocusPermission permission) const { return _rows.value(permission); }
    // The screen's change of a switch.
    QCoro::Task<void> change(FocusPermission permission, bool on);

private:
    void _load();
    void _redraw();

    FocusModule &_context;
    QPointer<FocusPermissionsPlatform> _platform;
    std::optional<QMap<FocusPermission, bool>> _switches;
    QSet<FocusPermission> _busy;
    QMap<FocusPermission, FocusSwitchRow *> _rows;
    bool _paper = false;
};

// Opens the alarm settings page with the focus section, over `from`.
void openFocusAlarmSettings(QWidget *from, FocusModule &context);

}  // namespace quillory

#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_permissions.h"

class QPainter;

namespace quillory {

class FocusModule;
class FocusTexts;
class FocusSwitches;
struct FocusPalette;

// The glyphs of the permission dialog and the alarm switches.
enum class FocusPermissionIcon { ringingBell, ringingBellOutlined, alarmClock, doNotDisturb, doNotDisturbOutlined };
void paintFocusPermissionIcon(QPainter &painter, FocusPermissionIcon icon, const QRectF &box, const QColor &color);

// One of those glyphs as a square widget.
class FocusPermissionGlyph : public QWidget {
public:
    FocusPermissionGlyph(FocusPermissionIcon icon, const QColor &color, int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusPermissionIcon _icon;
    QColor _color;
};

struct FocusPermissionTexts {
    QString body;
    FocusPermissionIcon icon = FocusPermissionIcon::ringingBell;
    QString title;
};
FocusPermissionTexts focusPermissionTexts(const FocusTexts &catalogue, FocusPermission permission);

// The explanation before the system's own question: true only when the user
// chose "Allow".
QCoro::Task<bool> showPermissionAskDialog(QWidget *context, FocusPalette palette, QString body,
                                          FocusPermissionIcon icon, QString title);

struct FocusAskOptions {
    std::optional<QString> body;
    std::optional<FocusPermissionIcon> icon;
    // Null: the context's gateway.
    FocusPermissionsPlatform *platform = nullptr;
    std::optional<QString> title;
};

// True when the permission is granted (now) or does not exist here; asks
// with the explanation dialog first when it is missing.
QCoro::Task<bool> askFocusPermission(QWidget *context, FocusModule &app, FocusPermission permission,
                                     FocusAskOptions options = {});

// The root navigator's current page, over which the guard's dialogs open.
QWidget *focusDialogContext();

// Asks for what a started timer needs, one dialog at a time: needs that come
// while one is open are dropped.
class FocusPermissionGuard : public QObject {
public:
    // The widget a dialog opens over (the root navigator's current page).
    using ContextGetter = std::function<QWidget *()>;
    using Granted = std::function<void(FocusPermission)>;

    // The dialogs take the look of `app`.
    FocusPermissionGuard(FocusModule &app, ContextGetter context, Granted granted, FocusPermissionsPlatform &platform,
                         FocusSwitches &switches, QObject *parent = nullptr);

    QCoro::Task<void> handle(FocusPermissionNeeds needs);
    bool busy() const { return _busy; }

private:
    QCoro::Task<void> _ask(FocusPermissionNeeds needs);

    FocusModule &_app;
    ContextGetter _context;
    Granted _granted;
    FocusPermissionsPlatform &_platform;
    FocusSwitches &_switches;
    bool _busy = false;
};

}  // namespace quillory

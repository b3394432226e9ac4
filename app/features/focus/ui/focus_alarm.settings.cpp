/*
 * Builds the focus section of the settings: a row for the default simple view, a switch for each
 * supported permission and a note on do not disturb. The rows hold no truth of their own:
 * `_redraw` derives each look from `_switches` and `_busy`. A click travels from the row through
 * `onChanged` to `change`, which asks for the permission if needed and stores the result. The
 * stored values come back through `_load`, which runs whenever the switches' revision changes.
 */
#include "features/focus/ui/focus_alarm.settings.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/minimal/minimal_view_setting.h"
#include "features/settings/ui/settings_kit.h"
#include "features/settings/ui/settings_routes.h"
#include "l10n/texts/focus_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "utils/value_notifier.h"

namespace quillory {

namespace {

// The order here is the order of the rows on screen.
constexpr FocusPermission kAll[] = {FocusPermission::notifications, FocusPermission::exactAlarms,
                                    FocusPermission::doNotDisturb};

// Title, hint and icon of a row.
QColor titleColor(bool paper) {
    return paper ? Theme::paperOrDark(true).onSurface : Theme::paperOrDark(false).ink;
}
QColor hintColor(bool paper) {
    return paper ? Theme::paperOrDark(true).titleText : Theme::alpha(Theme::paperOrDark(false).ink, 0.60);
}
QColor iconColor(bool paper) {
    return paper ? Theme::paperOrDark(true).headlineText : Theme::alpha(Theme::paperOrDark(false).ink, 0.70);
}

struct RowText {
    FocusPermissionIcon icon;
    QString title, hint;
};

RowText rowText(const FocusTexts &l, FocusPermission permission) {
    switch (permission) {
        case FocusPermission::exactAlarms:
            return {FocusPermissionIcon::alarmClock, l.settingsExactAlarms(), l.settingsExactAlarmsHint()};
        case FocusPermission::doNotDisturb:
            return {FocusPermissionIcon::doNotDisturbOutlined, l.settingsFocusDnd(), l.settingsFocusDndHint()};
        case FocusPermission::notifications:
            // Leaves the switch for the return below, which also gives the function a result for a
            // value outside the cases.
            break;
    }
    return {FocusPermissionIcon::ringingBellOutlined, l.settingsFocusAlerts(), l.settingsFocusAlertsHint()};
}

}  // namespace

// ---- The row ----------------------------------------------------------------

FocusSwitchRow::FocusSwitchRow(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(60);
    const SettingsSwitchParts parts = layOutSwitchRow(this, QMargins(44, 10, 8, 10));
    _title = parts.title;
    _title->setObjectName(QStringLiteral("focusSwitchTitle"));
    _hint = parts.hint;
    _switch = parts.toggle;
    // The switch's own clicks go through the screen: its position is the
    // screen's value, never flipped here.
    connect(_switch, &QAbstractButton::clicked, this, [this] {
        // A checkable button has already toggled itself when `clicked` arrives, so the old
        // position is put back first. With a value of false, a click leaves the switch off and
        // calls `onChanged(true)`; it moves only when a later `setLook` brings the new value.
        _switch->setChecked(_look.value);
        if (_look.enabled && _look.onChanged) _look.onChanged(!_look.value);
    });
}

// Replaces the whole look, callback included, so the caller must fill in every field it needs each
// time. `paintEvent` and the click handler read the stored copy.
void FocusSwitchRow::setLook(FocusSwitchRowLook look) {
    _look = std::move(look);
    _title->setFont(quillory::font(14, QFont::Normal, _look.fontFamily));
    _title->setText(_look.title);
    _title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(titleColor(_look.paper))));
    _hint->setFont(quillory::font(12, QFont::Normal, _look.fontFamily));
    _hint->setText(_look.hint);
    _hint->setStyleSheet(QStringLiteral("color:%1;line-height:130%;").arg(Theme::css(hintColor(_look.paper))));
    // Room for the painted icon on the start side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The 44 is 12 of edge, 24 of icon and 8 of gap, matching the place where `paintEvent` draws.
    // The sides are swapped by hand because contents margins do not mirror with the layout
    // direction.
    layout()->setContentsMargins(rtl ? 8 : 44, 10, rtl ? 44 : 8, 10);
    _switch->setPaper(_look.paper);
    _switch->setChecked(_look.value);
    _switch->setEnabled(_look.enabled);
    setAccessibleName(_look.title + QStringLiteral(", ") + _look.hint);
    _switch->setAccessibleName(_look.title);
    update();
}

void FocusSwitchRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QColor color = iconColor(_look.paper);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a row 400 wide and 60 high the icon starts at x 12, or at 364 from right to left, which
    // again leaves 12 to the edge; y is 18.
    paintFocusPermissionIcon(p, _look.icon, QRectF(rtl ? width() - 36 : 12, (height() - 24) / 2.0, 24, 24), color);
}

// ---- The section ------------------------------------------------------------

bool FocusAlarmSettings::shown(const FocusPermissionsPlatform &platform) {
    // One supported permission is enough to show the section.
    for (FocusPermission p : kAll)
        if (platform.supports(p)) return true;
    return false;
}

FocusAlarmSettings::FocusAlarmSettings(FocusModule &context, QWidget *parent, FocusPermissionsPlatform *platform)
    : QWidget(parent), _context(context), _platform(platform ? platform : &context.focusPermissions()) {
    setObjectName(QStringLiteral("focusAlarmSettings"));
    const FocusTexts &l = focusTexts();
    const QString language = context.core().localeProvider().languageCode();
    _paper = context.core().themeProvider().themeName() == AppThemes::kPapercraft;
    // Must be set before `_redraw`: the rows inherit the direction, and `setLook` reads it to
    // choose the icon's side.
    setLayoutDirection(context.core().localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const QString font =
        _paper ? AppThemes::getFontFamily(language, QStringLiteral("LucidaGrande")) : QStringLiteral("LexendDeca");
    const QColor text = titleColor(_paper);
    const QColor hint = hintColor(_paper);
    const QColor icon = iconColor(_paper);
    QFont f;
    f.setFamilies({font});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsSection(this);
    section->setLook(_paper, language);
    section->setHeading(l.settingsFocusSection());
    outer->addWidget(section);

    // The simple view the focus face shows by default, first in the section.
    MinimalViewRowLook rowLook;
    rowLook.papercraft = _paper;
    rowLook.textColor = text;
    rowLook.dimColor = hint;
    rowLook.fontFamily = font;
    rowLook.iconColor = icon;
    rowLook.titleSize = 14;
    rowLook.titleWeight = QFont::Normal;
    rowLook.hintSize = 12;
    rowLook.padding = QMargins(12, 10, 8, 10);
    rowLook.iconSize = 24;
    rowLook.gap = 8;
    auto *minimal = new FocusMinimalViewRow(FocusMinimalViewStore::instance(), rowLook, this);
    minimal->setObjectName(QStringLiteral("focusAlarmMinimalRow"));
    section->addRow(minimal);

    for (FocusPermission permission : kAll) {
        // An unsupported permission gets no row and no entry in `_rows`, so `_redraw` never meets
        // it.
        if (!_platform || !_platform->supports(permission)) continue;
        auto *row = new FocusSwitchRow(this);
        row->setObjectName(QStringLiteral("focus-switch-") + focusPermissionName(permission));
        _rows.insert(permission, row);
        section->addRow(row);
    }

    // The note is added whatever the platform supports; it is plain text with an icon and has no
    // switch.
    auto *note = new QWidget(this);
    note->setObjectName(QStringLiteral("focus-dnd-apple"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 12, 8, 8);
    noteRow->setSpacing(8);
    noteRow->addWidget(new FocusPermissionGlyph(FocusPermissionIcon::doNotDisturbOutlined, icon, 24, note), 0,
                       Qt::AlignTop);
    auto *noteText = new QLabel(l.settingsFocusDndLinux(), note);
    noteText->setObjectName(QStringLiteral("focusDndNote"));
    noteText->setTextFormat(Qt::PlainText);
    noteText->setWordWrap(true);
    f.setPixelSize(12);
    noteText->setFont(f);
    noteText->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(hint)));
    noteRow->addWidget(noteText, 1);
    section->addRow(note);

    FocusSwitches &switches = context.focusProvider().switches();
    // Changes made elsewhere reach the rows this way too. With `this` as context, the connection
    // ends with the widget.
    connect(&switches.revision(), &IntNotifier::valueChanged, this, [this] { _load(); });
    _redraw();
    // The first read comes on the next turn; until then every switch shows
    // on and cannot be moved.
    QMetaObject::invokeMethod(
        this, [this] { _load(); }, Qt::QueuedConnection);
}

void FocusAlarmSettings::_load() {
    _switches = _context.focusProvider().switches().load();
    _redraw();
}

void FocusAlarmSettings::_redraw() {
    const FocusTexts &l = focusTexts();
    const QString language = _context.core().localeProvider().languageCode();
    const QString font =
        _paper ? AppThemes::getFontFamily(language, QStringLiteral("LucidaGrande")) : QStringLiteral("LexendDeca");
    for (auto it = _rows.constBegin(); it != _rows.constEnd(); ++it) {
        const FocusPermission permission = it.key();
        const RowText texts = rowText(l, permission);
        FocusSwitchRowLook look;
        look.icon = texts.icon;
        look.title = texts.title;
        look.hint = texts.hint;
        // Two defaults apply: on before the first load, and on for a permission that the loaded
        // values have no entry for.
        look.value = _switches ? _switches->value(permission, true) : true;
        // A row is locked until the values are loaded, and again while its own change is under
        // way; the other rows stay usable.
        look.enabled = _switches.has_value() && !_busy.contains(permission);
        look.paper = _paper;
        look.fontFamily = font;
        // The callback is kept inside the row's look, so it holds a guarded pointer and does
        // nothing once the section is gone.
        QPointer<FocusAlarmSettings> self(this);
        look.onChanged = [self, permission](bool on) {
            if (self) detach(self->change(permission, on), self, "[FocusPermissions] switch");
        };
        it.value()->setLook(std::move(look));
    }
}

// Switching on stores what the permission request answers, so a refusal is stored as off.
// Switching off asks nothing and stores false directly.
QCoro::Task<void> FocusAlarmSettings::change(FocusPermission permission, bool on) {
    // A second change to the same permission is dropped while the first waits for its answer.
    if (_busy.contains(permission)) co_return;
    QPointer<FocusAlarmSettings> self(this);
    // Guarded apart from the section, because the section can be closed during the request while
    // the provider lives on.
    QPointer<FocusProvider> focus(&_context.focusProvider());
    _busy.insert(permission);
    // Locks the row but leaves its old position, since `_switches` has not changed yet.
    _redraw();
    bool store = false;
    try {
        if (on) {
            FocusAskOptions options;
            options.platform = _platform;
            store = co_await askFocusPermission(this, _context, permission, options);
        }
    } catch (...) {
        // On a failure nothing is stored. The row is unlocked before the exception goes on to the
        // caller; otherwise it would stay locked for the life of the section.
        if (self) {
            self->_busy.remove(permission);
            self->_redraw();
        }
        throw;
    }
    // Comes before the check of `self`, so an answer given after the section closed is still
    // stored.
    if (focus) focus->switches().set(permission, store);
    if (!self) co_return;
    _busy.remove(permission);
    // Only unlocks the row: the new value enters `_switches` through `_load` alone.
    _redraw();
}

void openFocusAlarmSettings(QWidget *from, FocusModule &) {
    // Without a navigator above `from`, nothing opens.
    if (Navigator *nav = Navigator::of(from)) nav->pushNamed(QLatin1String(settings_routes::kApp));
}

}  // namespace quillory

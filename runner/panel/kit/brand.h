#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The panel's palette, its pictures and the colours of a timer. Views take
// every colour from here, never a literal.
namespace quillory::runner::Brand {

enum class Role {
    bgTop,
    bgBottom,
    sheet,
    blue,
    done,
    danger,
    overdue,
    amber,
    text,
    tile,
    tileHover,
    tileBorder,
    field,
    track,
    hairline,
    windowStroke,
    dim,
    faint,
};

// One row of the role table: opaque colours have opacity 1, the
// translucent ones are white at their opacity.
struct RoleEntry {
    Role role;
    const char *name;
    quint32 rgb;
    qreal opacity;
};

const std::array<RoleEntry, 18> &roles();
QColor color(Role role);

inline QColor bgTop() {
    return color(Role::bgTop);
}
inline QColor bgBottom() {
    return color(Role::bgBottom);
}
inline QColor sheet() {
    return color(Role::sheet);
}
inline QColor blue() {
    return color(Role::blue);
}
inline QColor done() {
    return color(Role::done);
}
inline QColor danger() {
    return color(Role::danger);
}
inline QColor overdue() {
    return color(Role::overdue);
}
inline QColor amber() {
    return color(Role::amber);
}
inline QColor text() {
    return color(Role::text);
}
inline QColor tile() {
    return color(Role::tile);
}
inline QColor tileHover() {
    return color(Role::tileHover);
}
inline QColor tileBorder() {
    return color(Role::tileBorder);
}
inline QColor field() {
    return color(Role::field);
}
inline QColor track() {
    return color(Role::track);
}
inline QColor hairline() {
    return color(Role::hairline);
}
inline QColor windowStroke() {
    return color(Role::windowStroke);
}
inline QColor dim() {
    return color(Role::dim);
}
inline QColor faint() {
    return color(Role::faint);
}

// The colour at `opacity` (0–1) of its own opacity.
QColor alpha(QColor colour, qreal opacity);
// A colour as a style sheet writes it, alpha included.
QString css(const QColor &colour);

// Two colours, the main one first.
using Pair = std::array<QColor, 2>;
Pair focus();
Pair shortBreak();
Pair longBreak();

// "#RRGGBB" or "RRGGBB" with blanks around it; nothing else.
std::optional<quint32> parseHex(const std::optional<QString> &text);
// Each channel moved towards white by `amount` (0: itself, 1: white).
QColor mixWithWhite(quint32 rgb, qreal amount);
// A timer's main colour and its lighter companion: the break pairs for a
// pomodoro's breaks, else its own colour, else `focus`.
QList<QColor> phaseColors(const QString &kind, const QString &phaseKey, const std::optional<QString> &color);

// A file of the UI program's asset folder ("assets/logos/logo.png"), looked
// up beside the bundled fonts, then among the compiled resources.
std::optional<QString> uiAsset(const QString &relative);

// The panel's fixed width and window corner.
inline constexpr int kPanelWidth = 360;
inline constexpr qreal kPanelRadius = 14;

}  // namespace quillory::runner::Brand

namespace quillory::runner {

// The product logo: the asset's logo.png, else the window icon.
struct BrandLogo {
    static const QImage &image();
};

// The tomato-clock picture, when one ships (none does: the mark draws a symbol).
struct BrandPomodoroClock {
    static const std::optional<QImage> &image();
};

}  // namespace quillory::runner

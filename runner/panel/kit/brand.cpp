/*
 * Supplies the panel's colours and pictures. A fixed table gives each role its colour and opacity,
 * while phaseColors() chooses a timer's pair of colours or derives one from the timer's own
 * colour. uiAsset() finds picture files on disk or in the resources, and the two image() functions
 * load theirs through it once and keep the result.
 */
#include "panel/kit/brand.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

#include "config/app_fonts.h"

namespace quillory::runner::Brand {

// color() uses the role's number as the index, so the rows must stand in the order of the
// enumerators; a row out of place gives other roles the wrong colour without any error.
const std::array<RoleEntry, 18> &roles() {
    static const std::array<RoleEntry, 18> table{{
        {Role::bgTop, "bgTop", 0x00123E, 1},
        {Role::bgBottom, "bgBottom", 0x011A53, 1},
        {Role::sheet, "sheet", 0x1B2838, 1},
        {Role::blue, "blue", 0x60A5FA, 1},
        {Role::done, "done", 0x22C55E, 1},
        {Role::danger, "danger", 0xEF4444, 1},
        {Role::overdue, "overdue", 0xF87171, 1},
        {Role::amber, "amber", 0xFBBF24, 1},
        {Role::text, "text", 0xFFFFFF, 1},
        {Role::tile, "tile", 0xFFFFFF, 0.05},
        {Role::tileHover, "tileHover", 0xFFFFFF, 0.08},
        {Role::tileBorder, "tileBorder", 0xFFFFFF, 0.08},
        {Role::field, "field", 0xFFFFFF, 0.07},
        {Role::track, "track", 0xFFFFFF, 0.09},
        {Role::hairline, "hairline", 0xFFFFFF, 0.08},
        {Role::windowStroke, "windowStroke", 0xFFFFFF, 0.12},
        {Role::dim, "dim", 0xFFFFFF, 0.55},
        {Role::faint, "faint", 0xFFFFFF, 0.35},
    }};
    return table;
}

QColor color(Role role) {
    const RoleEntry &entry = roles()[size_t(role)];
    QColor c = QColor::fromRgb(QRgb(entry.rgb));
    c.setAlphaF(float(entry.opacity));
    return c;
}

QString css(const QColor &colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// Scales the opacity the colour already has instead of setting it: 0.5 applied to 0.08 gives 0.04.
QColor alpha(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

Pair focus() {
    return {QColor::fromRgb(0xFF6B57), QColor::fromRgb(0xFFA24C)};
}
Pair shortBreak() {
    return {QColor::fromRgb(0x34D399), QColor::fromRgb(0x6EE7B7)};
}
Pair longBreak() {
    return {QColor::fromRgb(0x60A5FA), QColor::fromRgb(0x93C5FD)};
}

// Takes six hex digits in either case, with or without one leading "#" and outer spaces. Short
// forms such as "#fff" are refused, and six digits at most fill 24 bits, so the value cannot
// overflow.
std::optional<quint32> parseHex(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    QString s = text->trimmed();
    if (s.startsWith(u'#')) s.remove(0, 1);
    if (s.size() != 6) return std::nullopt;
    quint32 value = 0;
    for (const QChar c : s) {
        const int digit = (c >= u'0' && c <= u'9')   ? c.unicode() - '0'
                          : (c >= u'a' && c <= u'f') ? c.unicode() - 'a' + 10
                          : (c >= u'A' && c <= u'F') ? c.unicode() - 'A' + 10
                                                     : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    return value;
}

// Moves each channel by `amount` of its distance to white: at 0.35 a channel of 0 becomes about 89
// and one of 255 stays.
QColor mixWithWhite(quint32 rgb, qreal amount) {
    const auto mix = [amount](quint32 byte) {
        const qreal c = byte / 255.0;
        return c + (1 - c) * amount;
    };
    return QColor::fromRgbF(float(mix((rgb >> 16) & 0xFF)), float(mix((rgb >> 8) & 0xFF)), float(mix(rgb & 0xFF)));
}

QList<QColor> phaseColors(const QString &kind, const QString &phaseKey, const std::optional<QString> &color) {
    const auto list = [](const Pair &pair) { return QList<QColor>{pair[0], pair[1]}; };
    // The two breaks keep their fixed colours even when the timer has its own; other pomodoro
    // phases go on to the own colour below.
    if (kind == QLatin1String("pomodoro")) {
        if (phaseKey == QLatin1String("shortBreak")) return list(shortBreak());
        if (phaseKey == QLatin1String("longBreak")) return list(longBreak());
    }
    const std::optional<quint32> own = parseHex(color);
    // A missing or unreadable colour falls back to the focus pair.
    if (!own) return list(focus());
    return {QColor::fromRgb(QRgb(*own)), mixWithWhite(*own, 0.35)};
}

std::optional<QString> uiAsset(const QString &relative) {
    // The font folders are "<asset folder>/fonts"; paths are given from
    // "assets/" as the UI program names them.
    QString inside = relative;
    if (inside.startsWith(QLatin1String("assets/"))) inside.remove(0, 7);
    // Checked before "../" is put in front, so that the one step up from the font folder is the
    // only one. A file name that merely contains two dots in a row is refused as well.
    if (inside.isEmpty() || inside.contains(QLatin1String(".."))) return std::nullopt;
    for (const QString &fonts : appFontDirectories()) {
        // "<folder>/fonts/../logos/logo.png" is returned as "<folder>/logos/logo.png". The first
        // folder that has the file wins, and files on disk come before the built-in resources.
        const QString path = QDir(fonts).filePath(QStringLiteral("../") + inside);
        if (QFileInfo::exists(path)) return QDir::cleanPath(path);
    }
    const QString resource = QStringLiteral(":/") + inside;
    if (QFileInfo::exists(resource)) return resource;
    return std::nullopt;
}

}  // namespace quillory::runner::Brand

namespace quillory::runner {

const QImage &BrandLogo::image() {
    // Loaded on the first call and kept until exit. That call needs a running QGuiApplication,
    // because the window icon stands in when the file is missing or cannot be read.
    static const QImage logo = [] {
        QImage image;
        if (const auto path = Brand::uiAsset(QStringLiteral("assets/logos/logo.png"))) image.load(*path);
        if (image.isNull()) image = QGuiApplication::windowIcon().pixmap(128, 128).toImage();
        return image;
    }();
    return logo;
}

const std::optional<QImage> &BrandPomodoroClock::image() {
    static const std::optional<QImage> picture = []() -> std::optional<QImage> {
        QImage image;
        if (const auto path = Brand::uiAsset(QStringLiteral("assets/images/pomodoro_clock.png"))) image.load(*path);
        if (image.isNull()) return std::nullopt;
        return image;
    }();
    return picture;
}

}  // namespace quillory::runner

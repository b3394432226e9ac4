#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace quillory {

// The theme functions without the roles' definition (config/look.h): most of
// the build reaches headers that pass roles on, and a new role recompiles only
// the sources that read one.
struct ThemeRoles;

namespace Theme {

// The roles of a theme name; unknown names get the default theme's.
const ThemeRoles &roles(const QString &themeName);
// The four themes, in the order "default", "papercraft", "anime", "fantasy".
const ThemeRoles *all(int *count);
// A theme's roles of the light paper look or of the dark look.
const ThemeRoles &paperOrDark(bool paper);

// `color` with alpha `opacity` (0..1).
QColor alpha(const QColor &color, double opacity);
// rgba(r,g,b,a) for style sheets.
QString css(const QColor &color);
// WCAG contrast ratio of two opaque colours (1 to 21); a translucent
// foreground is first laid over the background.
double contrast(const QColor &foreground, const QColor &background);

// The scroll bars of every screen of a theme.
QString scrollBarStyleSheet(const ThemeRoles &roles);

}  // namespace Theme

// The one way to a pixel-sized font. An empty family keeps the default one.
QFont font(qreal px, QFont::Weight weight = QFont::Normal, const QString &family = {});

}  // namespace quillory

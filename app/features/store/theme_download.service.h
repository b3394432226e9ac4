#pragma once

#include <QString>

namespace quillory {

class Preferences;

// The downloaded assets of the themes that bring their own pictures: one
// folder per theme under <documents>/themes, and a preference per theme
// ("<name>_theme_downloaded") saying whether it is there.
class ThemeDownloadService {
public:
    static QString themeFolder(const QString &themeName);
    static QString downloadedKey(const QString &themeName) { return themeName + QStringLiteral("_theme_downloaded"); }

    // Deletes the theme's folder (links are removed, never followed) and
    // records the theme as not downloaded. Names other than a theme's plain
    // lower-case name are ignored; every error is swallowed.
    static void deleteTheme(Preferences &prefs, const QString &themeName);
};

}  // namespace quillory

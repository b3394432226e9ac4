/*
 * Removes a theme's downloaded folder and clears its preference; the name is checked first because
 * the path is built straight from it.
 */
#include "features/store/theme_download.service.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

#include "services/preferences.h"
#include "utils/app_dirs.h"

namespace quillory {

namespace {

bool isThemeName(const QString &name) {
    // Slashes and dots fail the match, so a name such as "../x" never gets as far as removeTree.
    static const QRegularExpression plain(QStringLiteral("^[a-z]{1,32}$"));
    return plain.match(name).hasMatch();
}

}  // namespace

QString ThemeDownloadService::themeFolder(const QString &themeName) {
    return QDir(app_dirs::documents()).filePath(QStringLiteral("themes/") + themeName);
}

void ThemeDownloadService::deleteTheme(Preferences &prefs, const QString &themeName) {
    if (!isThemeName(themeName)) return;
    try {
        if (!app_dirs::removeTree(themeFolder(themeName)))
            qDebug().noquote() << "[Theme] could not delete" << themeName;
        // Reached even when removeTree returned false; an exception from it skips this write.
        prefs.setBool(downloadedKey(themeName), false);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Theme] delete" << themeName << "failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[Theme] delete" << themeName << "failed";
    }
}

}  // namespace quillory

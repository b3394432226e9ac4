#include "config/app_fonts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <algorithm>

namespace quillory {

namespace {
const QString kColourEmoji = QStringLiteral("Noto Color Emoji");
}  // namespace

QFont emojiFont(int px) {
    QFont f;
    f.setFamilies({kColourEmoji, QStringLiteral("DejaVu Sans")});
    f.setPixelSize(std::max(1, px));
    return f;
}

QStringList appFontDirectories() {
    QStringList dirs;
    const QString fromEnv = qEnvironmentVariable("QUILLORY_ASSET_DIR");
    if (!fromEnv.isEmpty()) dirs << QDir(fromEnv).filePath(QStringLiteral("fonts"));
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty()) {
        dirs << QDir(appDir).filePath(QStringLiteral("../share/quillory/fonts"));
        dirs << QDir(appDir).filePath(QStringLiteral("assets/fonts"));
    }
    dirs << QStringLiteral(QUILLORY_ASSET_BUILD_DIR "/fonts");
    return dirs;
}

namespace {

// A face's files are named after its family, in any case and with or
// without dashes: "Lexend Deca" (or the looks' "LexendDeca") is
// lexend-deca-*.ttf, "Vazirmatn" Vazirmatn-*.ttf.
QString squeezed(QString name) {
    return name.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
}

bool fileOfFamily(const QString &file, const QStringList &families) {
    const QString stem = squeezed(file);
    for (const QString &family : families)
        if (!family.isEmpty() && stem.startsWith(squeezed(family))) return true;
    return false;
}

}  // namespace

QStringList registerAppFonts(const QStringList &onlyFamilies) {
    static QStringList registered;
    static QStringList loadedFiles;
    static bool mapped = false;

    waitForFontStart();
    for (const QString &path : appFontDirectories()) {
        QDir dir(path);
        // Filtered here: name patterns would be compiled to expressions
        // before the first frame.
        QStringList files = dir.entryList(QDir::Files);
        files.removeIf([](const QString &file) {
            for (const char *suffix : {".ttf", ".otf", ".woff"})
                if (file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return false;
            return true;
        });
        if (files.isEmpty()) continue;
        for (const QString &file : files) {
            if (loadedFiles.contains(file)) continue;
            if (!onlyFamilies.isEmpty() && !fileOfFamily(file, onlyFamilies)) continue;
            loadedFiles << file;
            const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
            if (id < 0) {
                qDebug().noquote() << "[Fonts] could not load" << file;
                continue;
            }
            for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                if (!registered.contains(family)) registered << family;
        }
        break;
    }
    if (mapped) return registered;
    mapped = true;

    // The looks name their families without spaces or by a short name; map
    // them to the bundled faces and let Arabic script fall back to Vazirmatn.
    const QString vazir = QStringLiteral("Vazirmatn");
    // Timer mascots and fun names are emoji: the colour face comes last.
    const QString emoji = kColourEmoji;
    QFont::insertSubstitutions(QStringLiteral("LexendDeca"), {QStringLiteral("Lexend Deca"), vazir, emoji});
    QFont::insertSubstitutions(QStringLiteral("Flower"), {QStringLiteral("Indie Flower"), vazir});
    QFont::insertSubstitutions(QStringLiteral("Cinzel"), {vazir});
    // The card sides: Exo 2 for Latin script, Noto Sans Arabic for Arabic.
    const QString notoArabic = QStringLiteral("Noto Sans Arabic");
    QFont::insertSubstitutions(QStringLiteral("Exo2"), {QStringLiteral("Exo 2"), notoArabic, vazir});
    QFont::insertSubstitutions(QStringLiteral("NotoSansArabic"), {notoArabic, vazir});
    // A macOS system family: Inter where installed, else the system sans.
    QFont::insertSubstitutions(QStringLiteral("LucidaGrande"),
                               {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"), vazir, emoji});
    QFont::insertSubstitutions(vazir, {emoji});
    return registered;
}

}  // namespace quillory

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "support/build_info.h"

namespace {

// Every compiled-in picture the app's sources name must be there: a wrong
// path shows as an empty space on screen, never as an error.
TEST(ResourcePaths, EveryResourceTheSourcesNameIsCompiledIn) {
    const QString root = QString::fromUtf8(quillory::test::sourceDir()) + QStringLiteral("/app");
    const QRegularExpression literal(QStringLiteral(R"re("(:/[^"\s]+)")re"));
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const QString where = QDir(root).relativeFilePath(path);
        for (auto it = literal.globalMatch(text); it.hasNext();) {
            const QString resource = it.next().captured(1);
            ++checked;
            const qsizetype hole = resource.indexOf(QLatin1Char('%'));
            if (hole < 0) {
                EXPECT_TRUE(QFile::exists(resource)) << where.toStdString() << " names " << resource.toStdString();
                continue;
            }
            // A path built from names: its folder exists and holds pictures
            // of the kind the path ends with.
            const QString folder = resource.left(resource.lastIndexOf(QLatin1Char('/'), hole));
            const QString suffix = resource.mid(resource.indexOf(QLatin1Char('.'), hole));
            const QDir dir(folder);
            EXPECT_TRUE(dir.exists()) << where.toStdString() << " builds paths in " << folder.toStdString();
            bool any = false;
            for (const QFileInfo &entry : dir.entryInfoList(QDir::Files))
                any = any || entry.fileName().endsWith(suffix);
            EXPECT_TRUE(any) << where.toStdString() << " finds no *" << suffix.toStdString() << " in "
                             << folder.toStdString();
        }
    }
    EXPECT_GT(checked, 5) << "the sources name their pictures as \":/...\" literals";
}

}  // namespace

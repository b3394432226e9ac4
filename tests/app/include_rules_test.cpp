#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "support/build_info.h"

namespace {

// A room of the app and the headers it must not include: what sits above it.
struct IncludeRule {
    const char *room;
    QStringList above;
};

const QList<IncludeRule> &includeRules() {
    static const QStringList aboveServices = {QStringLiteral("app_context.h"), QStringLiteral("features/"),
                                              QStringLiteral("widgets/"), QStringLiteral("screens/")};
    static const QList<IncludeRule> table = {
        {"services", aboveServices}, {"providers", aboveServices}, {"utils", aboveServices},
        {"config", aboveServices},   {"ui", aboveServices},        {"widgets", {QStringLiteral("screens/")}},
    };
    return table;
}

struct IncludeScan {
    int files = 0;
    QStringList upward;  // "room/file.cpp -> included.h"
};

// Every include of a lower room's sources that names a header above it.
IncludeScan scanUpwardIncludes(const QString &appRoot) {
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    IncludeScan scan;
    for (const IncludeRule &rule : includeRules()) {
        const QString roomDir = QDir(appRoot).filePath(QString::fromLatin1(rule.room));
        QDirIterator it(roomDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            ++scan.files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                QString target = m.next().captured(1);
                while (target.startsWith(QLatin1String("../"))) target.remove(0, 3);
                if (target.startsWith(QLatin1String("app/"))) target.remove(0, 4);
                for (const QString &above : rule.above) {
                    if (target == above || (above.endsWith(QLatin1Char('/')) && target.startsWith(above)))
                        scan.upward << QDir(appRoot).relativeFilePath(path) + QStringLiteral(" -> ") + target;
                }
            }
        }
    }
    return scan;
}

// Services, providers, utilities, config and the ui kit are handed what they
// need from above (an interface, a callback); shared widgets know no screen.
TEST(IncludeRulesTest, LowerRoomsIncludeNothingAboveThem) {
    const IncludeScan scan =
        scanUpwardIncludes(QString::fromUtf8(quillory::test::sourceDir()) + QStringLiteral("/app"));
    EXPECT_GT(scan.files, 100) << "the scan did not find the app's sources";
    EXPECT_TRUE(scan.upward.isEmpty()) << scan.upward.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeRulesTest, TheScanFindsEachKindOfUpwardInclude) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&](const QString &name, const QByteArray &text) {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("services/a.service.cpp"),
          "#include \"services/a.service.h\"\n#include \"app_context.h\"\n  #  include <features/decks/deck.h>\n");
    write(QStringLiteral("utils/deep/b.h"), "#pragma once\n#include \"../widgets/common/button.h\"\n");
    write(QStringLiteral("ui/c.cpp"), "#include \"app/screens/home.screen.h\"\n#include \"ui/navigator.h\"\n");
    write(
        QStringLiteral("widgets/d.cpp"),
        "#include \"widgets/common/e.h\"\n#include \"screens/login.screen.h\"\n#include \"services/api.service.h\"\n");
    // Rooms above may include what they like.
    write(QStringLiteral("screens/f.cpp"), "#include \"app_context.h\"\n#include \"widgets/common/e.h\"\n");
    write(QStringLiteral("features/g.cpp"), "#include \"app_context.h\"\n");

    IncludeScan scan = scanUpwardIncludes(root.path());
    scan.upward.sort();
    EXPECT_EQ(scan.upward, (QStringList{
                               QStringLiteral("services/a.service.cpp -> app_context.h"),
                               QStringLiteral("services/a.service.cpp -> features/decks/deck.h"),
                               QStringLiteral("ui/c.cpp -> screens/home.screen.h"),
                               QStringLiteral("utils/deep/b.h -> widgets/common/button.h"),
                               QStringLiteral("widgets/d.cpp -> screens/login.screen.h"),
                           }));
}

}  // namespace

// The bundled faces as the build leaves them: the WOFF faces unpacked into
// plain font files, and each family registered with all its weights.
#include "config/app_fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace quillory {
namespace {

QString bundledFontDirectory() {
    for (const QString &path : appFontDirectories())
        if (!QDir(path).entryList({QStringLiteral("*.ttf")}, QDir::Files).isEmpty()) return path;
    return {};
}

TEST(AppFonts, TheBundledFacesAreUnpackedAndRegisterWithTheirWeights) {
    const QString dir = bundledFontDirectory();
    if (dir.isEmpty()) GTEST_SKIP() << "no bundled fonts (npm ci --prefix assets)";
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.woff")}, QDir::Files).isEmpty())
        << "WOFF faces left packed in " << dir.toStdString();

    startFontConfiguration();  // as the runner starts; the registration waits for it
    const QStringList registered = registerAppFonts();
    const struct {
        const char *family;
        QList<int> weights;
    } cases[] = {
        {"Lexend Deca", {400, 500, 600, 700}}, {"Vazirmatn", {400, 500, 600, 700}},
        {"Cinzel", {400, 500, 600, 700}},      {"Exo 2", {200, 300, 400}},
        {"Noto Sans Arabic", {200, 300, 400}}, {"Indie Flower", {400}},
    };
    for (const auto &c : cases) {
        const QString family = QString::fromLatin1(c.family);
        SCOPED_TRACE(c.family);
        EXPECT_TRUE(registered.contains(family));
        for (const int weight : c.weights) {
            QFont font(family);
            font.setWeight(QFont::Weight(weight));
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), family) << weight;
            EXPECT_EQ(info.weight(), weight);
        }
    }
    // The unpacked faces draw: Latin text in Lexend Deca, Arabic in Vazirmatn.
    EXPECT_TRUE(QFontMetrics(QFont(QStringLiteral("Lexend Deca"))).inFont(QChar(u'Q')));
    EXPECT_TRUE(QFontMetrics(QFont(QStringLiteral("Vazirmatn"))).inFont(QChar(u'\u0628')));
}

}  // namespace
}  // namespace quillory

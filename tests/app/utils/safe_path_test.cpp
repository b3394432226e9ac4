/*
 * Checks the helpers that keep outside names within one directory and those that replace a file
 * through a temporary one. Names are handled in two ways: sanitizeSegment repairs a bad name,
 * while isSafeId and childOf refuse it.
 */
#include "utils/safe_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quillory {
namespace {

TEST(SafePathTest, NamesFromOutsideBecomeOneSegment) {
    // Separators, colons and control characters each become an underscore. Dots stay unless they
    // are the whole name, so "../../etc/passwd" turns into one harmless-looking segment, and a
    // name with nothing usable becomes "_".
    const struct {
        QString in;
        const char *out;
    } cases[] = {
        {QStringLiteral(".."), "_"},
        {QStringLiteral("."), "_"},
        {QString(), "_"},
        {QStringLiteral("../../etc/passwd"), ".._.._etc_passwd"},
        {QStringLiteral("a\\b:c"), "a_b_c"},
        {QStringLiteral("tab\there") + QChar(0) + QStringLiteral("x"), "tab_here_x"},
        {QStringLiteral("Résumé 2.pdf"), "Résumé 2.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safe_path::sanitizeSegment(c.in), QString::fromUtf8(c.out)) << c.in.toStdString();

    for (const char *id : {"abc", "A-b_9", "0123456789abcdef"})
        EXPECT_TRUE(safe_path::isSafeId(QString::fromLatin1(id))) << id;
    // Ids are stricter than file names: a dot, a space or a non-ASCII letter is enough for
    // refusal.
    for (const QString id : {QString(), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("a.b"),
                             QStringLiteral("a b"), QStringLiteral("é"), QStringLiteral("a") + QChar(0)})
        EXPECT_FALSE(safe_path::isSafeId(id)) << id.toStdString();

    EXPECT_EQ(safe_path::childOf(QStringLiteral("/d"), QStringLiteral("x")), QStringLiteral("/d/x"));
    // Refusal shows as an empty string, so a caller must test for that before using the path.
    for (const QString name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("a") + QChar(0)})
        EXPECT_TRUE(safe_path::childOf(QStringLiteral("/d"), name).isEmpty()) << name.toStdString();
}

TEST(SafePathTest, AReplacingWriteKeepsTheOldFileUntilTheNewOneIsWhole) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.json"));
    const QString part = dir.filePath(QStringLiteral(".a.json.part"));
    ASSERT_TRUE(safe_path::writeReplacing(target, part, "[1]"));
    ASSERT_TRUE(safe_path::writeReplacing(target, part, "[2]")) << "an existing target is replaced";
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[2]");
    // The temporary name is gone after success, which is why the same one can be used again for
    // the next write.
    EXPECT_FALSE(QFileInfo::exists(part));

    // A temporary file that cannot be made leaves the target alone.
    EXPECT_FALSE(safe_path::writeReplacing(target, dir.filePath(QStringLiteral("missing/.part")), "[3]"));
    f.seek(0);
    EXPECT_EQ(f.readAll(), "[2]");

    const QString source = dir.filePath(QStringLiteral("src"));
    ASSERT_TRUE(safe_path::writeReplacing(source, part, "copy me"));
    ASSERT_TRUE(safe_path::copyReplacing(source, target, dir.filePath(QStringLiteral(".a.adopt"))));
    EXPECT_TRUE(QFileInfo::exists(source));
    // "copy me" has 7 bytes where the earlier "[2]" had 3, so the size alone shows that the target
    // was replaced.
    EXPECT_EQ(QFileInfo(target).size(), 7);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".a.adopt"))));
}

}  // namespace
}  // namespace quillory

/*
 * Checks how start arguments become a text action, a stdin flag or a list of files, and how the
 * text sent with an action is trimmed and cut. An action then travels to a running instance as a
 * JSON message, and its name is checked on reading as well as on parsing, so a message made by
 * hand gets no further than a wrong argument. The last test covers the decision, made from the raw
 * arguments, whether a start shows its panel alone.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>

#include "runner_entry.h"

namespace quillory::runner {
namespace {

// Everything after a bare -- is a file, even a name that begins with dashes, so "--b.pdf" ends up
// among the files.
TEST(CommandLine, TakesTheFiveTextActionsStdinAndFiles) {
    const struct Case {
        const char *name;
        QStringList arguments;
        std::optional<QString> action;
        bool fromStdin;
        QStringList files;
        const char *error;  // a part of it; empty for none
    } cases[] = {
        {"nothing", {}, std::nullopt, false, {}, ""},
        {"an action", {"--text-action", "explain"}, "explain", false, {}, ""},
        {"with =", {"--text-action=settings"}, "settings", false, {}, ""},
        {"from stdin", {"--text-action", "translate", "--stdin"}, "translate", true, {}, ""},
        {"files", {"a.pdf", "--", "--b.pdf"}, std::nullopt, false, {"a.pdf", "--b.pdf"}, ""},
        {"an unknown action", {"--text-action", "deleteAll"}, std::nullopt, false, {}, "unknown text action"},
        {"a name's case matters", {"--text-action", "Explain"}, std::nullopt, false, {}, "unknown text action"},
        {"no name", {"--text-action"}, std::nullopt, false, {}, "needs an action name"},
        {"twice", {"--text-action", "explain", "--text-action", "translate"}, "explain", false, {}, "twice"},
        {"stdin alone", {"--stdin"}, std::nullopt, true, {}, "--stdin needs --text-action"},
        {"an unknown option", {"--frobnicate"}, std::nullopt, false, {}, "unknown option"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = CommandLine::parse(c.arguments);
        // Rows that expect an error are judged by the message alone; their other columns are not
        // compared.
        if (QLatin1String(c.error).isEmpty()) {
            EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
            EXPECT_EQ(line.textAction, c.action);
            EXPECT_EQ(line.fromStdin, c.fromStdin);
            EXPECT_EQ(line.files, c.files);
        } else {
            EXPECT_TRUE(line.error.contains(QLatin1String(c.error))) << line.error.toStdString();
        }
    }
}

TEST(CommandLine, TheSentTextIsTrimmedAndCutOneOverTheLimitWithoutSplittingAPair) {
    EXPECT_EQ(textToSend(QStringLiteral("  a b \n")), QStringLiteral("a b"));
    EXPECT_EQ(textToSend(QString(40000, u'a')).size(), kSentTextUnits);
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The first pair takes units 30,000 and 30,001, counted from 0, and the cut would fall between
    // its halves. The low half is taken along and the second pair dropped, which makes 30,002
    // units.
    const QString cut = textToSend(QString(30000, u'a') + pair + pair);
    EXPECT_EQ(cut.size(), 30002) << "the pair over the cut stays whole";
    EXPECT_TRUE(cut.at(cut.size() - 1).isLowSurrogate());
    // 20,000 pairs are 40,000 units. What is left after the cut must still be over 30,000, so that
    // the receiver can tell that the text was too long.
    EXPECT_GT(textToSend(pair.repeated(20000)).size(), 30000) << "still too long for the panel to run";

    QByteArray piped = "  Photosynthesis turns light into chemical energy.\n";
    QBuffer input(&piped);
    input.open(QIODevice::ReadOnly);
    EXPECT_EQ(textToSend(readTextFrom(input)), QStringLiteral("Photosynthesis turns light into chemical energy."));
}

TEST(CommandLine, TheSocketMessageTakesOnlyTheFiveNames) {
    const QJsonObject sent = textActionMessage(QStringLiteral("explain"), QStringLiteral("x"), QPoint(640, 360));
    EXPECT_EQ(sent.value(QStringLiteral("command")).toString(), QLatin1String("textAction"));
    QString error;
    const auto read = readTextActionMessage(sent, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->action, QLatin1String("explain"));
    EXPECT_EQ(read->text, QLatin1String("x"));
    EXPECT_EQ(read->at, QPoint(640, 360));
    // Without a point the message still reads, and the position stays empty instead of becoming
    // (0, 0).
    EXPECT_FALSE(readTextActionMessage(textActionMessage(QStringLiteral("settings"), {}, std::nullopt), &error)->at);
    const struct Case {
        const char *name;
        QJsonObject message;
    } refused[] = {
        {"another action", {{"action", "shell"}, {"text", "x"}}},
        {"no action", {{"text", "x"}}},
        {"a text that is not one", {{"action", "explain"}, {"text", 5}}},
        {"a point that is not one", {{"action", "explain"}, {"text", "x"}, {"at", QJsonArray{1}}}},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each row; otherwise the message from the row before would satisfy the check
        // that an error was given.
        error.clear();
        EXPECT_FALSE(readTextActionMessage(c.message, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
}  // namespace quillory::runner

// Both spellings of the option count, with a space or with an equals sign. After a bare -- the
// option is only a file name, and without an action name there is no panel to show, so both give
// false.
TEST(CommandLine, ATextActionOtherThanSettingsStartsWithItsPanelAlone) {
    const struct Case {
        QStringList arguments;
        bool panelOnly;
    } cases[] = {
        {{"--text-action", "makeCards"}, true},
        {{"--text-action=explain", "--stdin"}, true},
        {{"--text-action", "settings"}, false},
        {{"--text-action=settings"}, false},
        {{}, false},
        {{"notes.pdf"}, false},
        {{"--", "--text-action", "explain"}, false},
        {{"--text-action"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quillory::runner::startsWithPanelOnly(c.arguments), c.panelOnly)
            << c.arguments.join(' ').toStdString();
}

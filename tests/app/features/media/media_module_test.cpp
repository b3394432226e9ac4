// The media module is loaded by the first sound or speech, and the request
// goes through it: each case runs in a process of its own that has not loaded
// it yet (tests/tools/media_first_use).
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "core/media.h"
#include "support/build_info.h"

namespace quillory::test {
namespace {

struct FirstUse {
    bool finished = false;
    int exitCode = -1;
    QStringList lines;
    QString errors;

    QStringList values(const QString &what) const {
        QStringList out;
        for (const QString &line : lines)
            if (line.startsWith(what + u' ')) out << line.mid(what.size() + 1);
        return out;
    }
};

FirstUse runFirstUse(const QString &mode) {
    QProcess child;
    child.start(QString::fromUtf8(quillory::test::mediaFirstUseBinary()), {mode});
    FirstUse out;
    out.finished = child.waitForFinished(60000);
    if (!out.finished) child.kill();
    out.exitCode = child.exitCode();
    out.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    out.errors = QString::fromUtf8(child.readAllStandardError());
    return out;
}

// Recordings are AAC in MPEG-4: the machine's Qt Multimedia must offer an
// encoder for it (a start fails first on that, before any device).
TEST(MediaModule, TheRecorderFindsAnAacEncoderForMpeg4) {
    const MediaFactories *media = Media::factories();
    ASSERT_TRUE(media && media->audioRecorder);
    std::unique_ptr<AudioRecorder> recorder(media->audioRecorder(nullptr));
    QTemporaryDir dir;
    try {
        recorder->start(dir.path() + QStringLiteral("/recording_1.aac"), 16000, 16000);
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()).find("AAC"), std::string::npos) << e.what();
    }
    recorder->close();
}

TEST(MediaModule, AFirstSoundLoadsTheModuleAndPlaysThroughIt) {
    const FirstUse run = runFirstUse(QStringLiteral("sound"));
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.values("BEFORE"), QStringList{"0"});
    EXPECT_EQ(run.values("AFTER"), QStringList{"1"});
    // The tap, then the sound from the module's player (a click stands in
    // for a sound without a player).
    EXPECT_EQ(run.values("TOLD"), QStringList({"impact:light", "sound:sounds/correct.wav"}))
        << run.errors.toStdString();
}

TEST(MediaModule, AFirstSpeechLoadsTheModuleAndSpeaksThroughIt) {
    const FirstUse run = runFirstUse(QStringLiteral("speech"));
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.values("BEFORE"), QStringList{"0"});
    EXPECT_EQ(run.values("AFTER"), QStringList{"1"});
    const QStringList noEngine = run.values("ENGINE");
    if (!noEngine.isEmpty()) GTEST_SKIP() << "no text-to-speech engine: " << noEngine.join(' ').toStdString();
    // Spoken by the module's engine to its end, where there is a sound
    // device to speak through.
    const QStringList states = run.values("SPEECH");
    ASSERT_FALSE(states.isEmpty()) << "the engine was never asked to speak";
    if (states.last().startsWith("error"))
        GTEST_SKIP() << "the engine could not speak here: " << states.last().toStdString();
    EXPECT_EQ(states.first(), "speaking");
    EXPECT_EQ(states.last(), "ready");
}

}  // namespace
}  // namespace quillory::test

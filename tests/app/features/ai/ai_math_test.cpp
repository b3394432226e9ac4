/*
 * Follows formulas through the shared MathService: lookup answers at once, often with pending, and
 * the arrived signal tells when to ask again. A fake engine serves the tests of queueing, disk
 * cache, time limit and logout, while the bundled typesetter runs over real TeX and has its SVG
 * checked. The service outlives each test, so both fixtures put the bundled engine and the default
 * cache folder back.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>

#include "app_context.h"
#include "fake_math_engine.h"
#include "features/ai/math/math_service.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"
#include "utils/app_dirs.h"

namespace quillory {
namespace {

class MathServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        // Each test gets its own temporary folder, so no picture from another test can answer in
        // place of an engine.
        service().setCacheFolder(_dir.filePath(QStringLiteral("math")));
        service().setTimeLimit(4000);
    }
    void TearDown() override {
        service().useBundledEngine();
        // A test may lower the limit and stop at a failed assertion before raising it, so it is
        // put back here as well.
        service().setTimeLimit(4000);
        service().useDefaultCacheFolder();
    }
    static MathService &service() { return MathService::instance(); }
    // Tests that don't call this run on the bundled engine. The factory points at this fixture's
    // counter, which is why TearDown has to replace it.
    void useFake() {
        service().setEngineFactory([this] { return std::make_unique<FakeMathEngine>(&_made); },
                                   QStringLiteral("fake 1"));
    }
    // Waits for the formula's answer.
    MathService::Answer answerOf(const QString &tex, bool display = false) {
        // The spy exists before the lookup, so no signal is missed. A signal may belong to another
        // formula, hence the loop asks again, which sends nothing new while the request is
        // pending. After 30 seconds of silence the pending answer is returned and fails the
        // caller's check of the state.
        QSignalSpy spy(&service(), &MathService::arrived);
        MathService::Answer answer = service().lookup(tex, display);
        while (answer.state == MathService::State::pending) {
            if (!spy.wait(30000)) break;
            answer = service().lookup(tex, display);
        }
        return answer;
    }

    QTemporaryDir _dir;
    std::atomic<int> _made{0};
};

TEST_F(MathServiceTest, QueuesOneRequestPerFormulaAndKeepsGoodAnswersOnDisk) {
    useFake();
    EXPECT_EQ(service().lookup(QStringLiteral("a"), false).state, MathService::State::pending);
    EXPECT_EQ(service().lookup(QStringLiteral("a"), false).state, MathService::State::pending);
    EXPECT_EQ(answerOf(QStringLiteral("a")).state, MathService::State::ready);
    // Several lookups of the same formula, made before and after its answer, led to one request.
    EXPECT_EQ(service().requestsSent(), 1);
    EXPECT_EQ(answerOf(QStringLiteral("\\bad")).state, MathService::State::failed);

    // Named by hash alone; the failure stays in memory only.
    const QDir folder(service().cacheFolder());
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{service().cacheFileName(QStringLiteral("a"), false)});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.svg$")).match(files[0]).hasMatch());
    // The display flag is part of the hashed name, so the inline and display pictures of one
    // formula don't overwrite each other.
    EXPECT_NE(service().cacheFileName(QStringLiteral("a"), true), files[0]);

    // A fresh start reads the disk before any engine is made.
    const int made = _made;
    // reset() forgets the answers in memory and sets the disk hits back to zero, but leaves the
    // files.
    service().reset();
    EXPECT_EQ(answerOf(QStringLiteral("a")).state, MathService::State::ready);
    EXPECT_EQ(service().diskHits(), 1);
    EXPECT_EQ(_made, made);

    // A file that is no picture is made again.
    QFile broken(folder.filePath(service().cacheFileName(QStringLiteral("b"), false)));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an svg");
    // Closing flushes the text, so the service finds the bad file complete.
    broken.close();
    service().reset();
    EXPECT_EQ(answerOf(QStringLiteral("b")).state, MathService::State::ready);
    // The rejected file doesn't count as a hit. Reopening the same path then shows that a usable
    // picture has taken its place.
    EXPECT_EQ(service().diskHits(), 0);
    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    EXPECT_TRUE(isUsableMathSvg(broken.readAll()));

    // Unlike reset(), this empties the folder too.
    service().clearCaches();
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
}

TEST_F(MathServiceTest, AFormulaPastTheTimeLimitFailsAndTheEngineStartsAnew) {
    useFake();
    // The low limit also holds for the formula after the endless one, which has to start a new
    // engine and finish within it.
    service().setTimeLimit(200);
    EXPECT_EQ(answerOf(QStringLiteral("\\spin")).state, MathService::State::failed);
    EXPECT_EQ(answerOf(QStringLiteral("x")).state, MathService::State::ready);
    // One engine was given up on with the first formula, the second typeset x.
    EXPECT_EQ(_made, 2);
}

// The logout of an app context forgets the formulas typeset so far.
class MathLogoutTest : public test::AppTest {
protected:
    void TearDown() override {
        MathService::instance().useBundledEngine();
        MathService::instance().useDefaultCacheFolder();
        test::AppTest::TearDown();
    }
};

TEST_F(MathLogoutTest, TheLogoutForgetsTheFormulasInMemoryAndOnDisk) {
    MathService &math = MathService::instance();
    std::atomic<int> made{0};
    math.setEngineFactory([&made] { return std::make_unique<FakeMathEngine>(&made); }, QStringLiteral("fake 1"));
    math.useDefaultCacheFolder();
    QSignalSpy arrived(&math, &MathService::arrived);
    math.lookup(QStringLiteral("x^2"), false);
    ASSERT_TRUE(arrived.wait(30000));
    ASSERT_EQ(math.lookup(QStringLiteral("x^2"), false).state, MathService::State::ready);
    // Taken before the logout: the counter runs on through it, so sent + 1 means exactly one new
    // request.
    const int sent = math.requestsSent();

    test::await(context().sessionCleanup().clearLocalAccount());
    EXPECT_TRUE(QDir(math.cacheFolder()).entryList(QDir::Files).isEmpty());
    // Pending instead of ready shows that neither memory nor disk still held the picture.
    EXPECT_EQ(math.lookup(QStringLiteral("x^2"), false).state, MathService::State::pending) << "asked anew";
    EXPECT_EQ(math.requestsSent(), sent + 1);
    // Lets the new request be answered while the local counter, whose address the fake engine was
    // given, is still in scope.
    ASSERT_TRUE(arrived.wait(30000));
}

TEST(MathMetrics, ReadsTheSizeInExAndTheBaseline) {
    const auto m = mathMetrics("<svg style=\"vertical-align: -0.566ex;\" width=\"4.2ex\" height=\"2.5ex\">");
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->widthEx, 4.2);
    EXPECT_DOUBLE_EQ(m->heightEx, 2.5);
    // The depth is the vertical-align value with its sign turned: -0.566ex lowers the picture, so
    // 0.566 of it lies below the baseline.
    EXPECT_DOUBLE_EQ(m->depthEx, 0.566);
    // Both sizes have to be in ex; a width in px gives no metrics at all.
    EXPECT_FALSE(mathMetrics("<svg width=\"10px\" height=\"2ex\">"));
    EXPECT_FALSE(isUsableMathSvg("<html>"));
}

// The bundled typesetter over typical card formulas and broken ones.
TEST_F(MathServiceTest, TheBundledEngineTypesetsTheFixtureAndFailsOnBrokenTex) {
    const char *good[] = {
        "\\frac{a}{b}",
        "\\sqrt[3]{x+1}",
        "\\begin{pmatrix}1 & 2\\\\ 3 & 4\\end{pmatrix}",
        "\\left(\\frac{a}{b}\\right)^2",
        "\\begin{aligned} a &= b + c \\\\ d &= e \\end{aligned}",
        "f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}",
        "\\hat{x} + \\vec{v} + \\bar{y} + \\tilde{n}",
        "\\text{مساحة} = \\pi r^2",
        "\\boldsymbol{\\alpha} + \\cancel{x} + \\color{red}{y}",
    };
    for (const char *tex : good) {
        const MathService::Answer answer = answerOf(QString::fromUtf8(tex), true);
        EXPECT_EQ(answer.state, MathService::State::ready) << tex;
        EXPECT_TRUE(isUsableMathSvg(answer.svg)) << tex;
    }
    // In order: an unclosed group, an unknown command, an environment without its end, a stray
    // closing brace, and a macro that expands to itself. Each has to come back as failed, not stay
    // pending.
    const char *broken[] = {"\\frac{1}{", "\\foo", "\\begin{matrix} 1 & 2", "a}", "\\newcommand{\\x}{\\x}\\x"};
    for (const char *tex : broken) EXPECT_EQ(answerOf(QString::fromUtf8(tex)).state, MathService::State::failed) << tex;

    // A runaway array ends by the limit; the next formula typesets.
    service().setTimeLimit(300);
    QString huge = QStringLiteral("\\begin{array}{c}");
    for (int i = 0; i < 40000; ++i) huge += QStringLiteral("x_{%1} \\\\ ").arg(i);
    huge += QStringLiteral("\\end{array}");
    EXPECT_EQ(answerOf(huge).state, MathService::State::failed);
    // Raised again before the next formula, so that it is judged by the normal limit and not by
    // the one meant for the huge array.
    service().setTimeLimit(4000);
    EXPECT_EQ(answerOf(QStringLiteral("\\frac{c}{d}")).state, MathService::State::ready);
}

// A word of a right-to-left script in \text is one run that Qt shapes, as
// wide as Qt draws it; Latin text keeps the TeX fonts' outlines.
TEST_F(MathServiceTest, AnArabicWordInTextIsOneRunAsWideAsItIsDrawn) {
    const QString word = QStringLiteral("مساحة");
    const MathService::Answer arabic = answerOf(QStringLiteral("\\text{%1} = x").arg(word));
    ASSERT_EQ(arabic.state, MathService::State::ready);
    const QString svg = QString::fromUtf8(arabic.svg);
    // A single text element means the word was not split into letters, which would break the
    // joined Arabic shapes.
    EXPECT_EQ(svg.count(QStringLiteral("<text")), 1) << svg.toStdString();
    EXPECT_TRUE(svg.contains(u'>' + word + QStringLiteral("</text>"))) << svg.toStdString();
    // The "=" follows the word after a thick space (5/18 em).
    static const QRegularExpression equals(
        QStringLiteral("data-mml-node=\"mo\" transform=\"translate\\(([0-9.]+),0\\)"));
    // The first operator in the SVG is the equals sign, and its x offset is the width of the word
    // plus the space before it.
    const auto m = equals.match(svg);
    ASSERT_TRUE(m.hasMatch()) << svg.toStdString();
    QFont font(QStringLiteral("Vazirmatn"));
    // At 1000 pixels one em is 1000 units, the scale of the offsets in the SVG.
    font.setPixelSize(1000);
    const double drawn = QFontMetricsF(font).horizontalAdvance(word) * 0.884;
    // 5/18 of 1000 is 277.8, so an offset of 2277.8 would leave 2000 for the word. The result may
    // differ from Qt's scaled width by one percent.
    EXPECT_NEAR(m.captured(1).toDouble() - 277.8, drawn, drawn * 0.01);

    const MathService::Answer latin = answerOf(QStringLiteral("\\text{area} = x"));
    ASSERT_EQ(latin.state, MathService::State::ready);
    EXPECT_FALSE(QString::fromUtf8(latin.svg).contains(QStringLiteral("<text")));
}

}  // namespace
}  // namespace quillory

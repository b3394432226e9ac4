// The desktop entry's text actions: a later start of the program hands its
// action to the running one over the single-instance socket.
#include <gtest/gtest.h>

#include <QProcess>

#include "app_delegate.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "panel/panel_window.h"
#include "runner/text_actions_fakes.h"
#include "single_instance.h"
#include "support/app_test.h"
#include "support/build_info.h"
#include "support/manual_clock.h"
#include "text_actions/text_actions_controller.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

// Starts the built program as a separate process and checks what reaches the running side, which
// this test process plays itself. A request goes from the child over the socket to the delegate,
// from there through the text actions channel to the fake app, and the fake's answer comes back to
// the panel's model. The delegate must have its channels, the instance must be primary and
// listening, and "ready" must have been answered before the first child starts.
class TextActionEntryTest : public AppTest {
protected:
    struct Ended {
        int code = -1;
        QString said;
    };
    // The program started as a later start, with `input` on its standard input.
    static Ended later(const QStringList &arguments, const QByteArray &input = {}) {
        QProcess process;
        process.start(QString::fromUtf8(appBinary()), arguments);
        // EXPECT and not ASSERT, because a fatal assertion returns void and this function returns
        // a value.
        EXPECT_TRUE(process.waitForStarted(10'000));
        if (!input.isEmpty()) process.write(input);
        // Gives the child the end of its input; a reader of standard input would otherwise go on
        // waiting for more.
        process.closeWriteChannel();
        // This process also answers the child's request, so it has to keep handling events here; a
        // blocking waitForFinished would leave the socket unserved.
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }
};

TEST_F(TextActionEntryTest, ALaterStartHandsOverTheFiveActionsAndRefusesTheRest) {
    FakeTextApp app;
    app.answers.insert(QStringLiteral("run"), QVariantMap{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("kind"), QStringLiteral("text")},
                                                          {QStringLiteral("text"), QStringLiteral("Light to sugar.")}});
    runner::AppDelegate delegate(clock());
    delegate.attachChannels();
    runner::SingleInstance instance;
    ASSERT_EQ(instance.start({{QStringLiteral("command"), QStringLiteral("activate")}}),
              runner::SingleInstance::Start::Primary);
    delegate.listenForLaterStarts(instance);
    await(MethodChannel(channels::kTextActions).invokeMethod(QStringLiteral("ready")));

    // The two leading spaces and the line break are there to be trimmed: the text expected below
    // has neither.
    const Ended piped = later({QStringLiteral("--text-action"), QStringLiteral("explain"), QStringLiteral("--stdin")},
                              "  Photosynthesis turns light into chemical energy.\n");
    EXPECT_EQ(piped.code, 0) << piped.said.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !app.callsOf(QStringLiteral("run")).isEmpty(); }));
    const auto run = app.callsOf(QStringLiteral("run")).first();
    EXPECT_EQ(run->arguments.value(QStringLiteral("action")).toString(), QLatin1String("explain"));
    EXPECT_EQ(run->arguments.value(QStringLiteral("text")).toString(),
              QLatin1String("Photosynthesis turns light into chemical energy."));
    runner::TextActionsPanelController &panel = delegate.textActions().panel();
    ASSERT_TRUE(waitUntil([&] { return panel.model().phase() == runner::TextActionsModel::Phase::text; }));
    EXPECT_TRUE(panel.isShown());
    EXPECT_EQ(panel.window()->width(), 360);

    // Forgets the explain call, so that the last check on "run" speaks for the refused names and
    // "settings" alone.
    app.calls.clear();
    // The second name differs from a valid one in case only: names are matched exactly.
    for (const QString &name : {QStringLiteral("deleteEverything"), QStringLiteral("EXPLAIN")}) {
        const Ended refused = later({QStringLiteral("--text-action"), name});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.said.contains(QStringLiteral("unknown text action"))) << refused.said.toStdString();
    }
    // The socket refuses it too, whoever sends it.
    const QJsonObject refusal = instance.answer(R"({"command":"textAction","action":"rm","text":"x"})");
    EXPECT_FALSE(refusal.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(refusal.value(QStringLiteral("error")).toString(), QLatin1String("unknown text action"));

    const Ended settings = later({QStringLiteral("--text-action"), QStringLiteral("settings")});
    EXPECT_EQ(settings.code, 0) << settings.said.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !app.callsOf(QStringLiteral("openApp")).isEmpty(); }));
    EXPECT_EQ(app.callsOf(QStringLiteral("openApp")).first()->arguments.value(QStringLiteral("section")).toString(),
              QLatin1String("settings"));
    EXPECT_TRUE(app.callsOf(QStringLiteral("run")).isEmpty()) << "nothing else ran";
    panel.hide();
}

}  // namespace
}  // namespace quillory::test

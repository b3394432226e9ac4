// A first sound or a first speech in a process of its own, which has not
// loaded the media module: the session's set-up and its first request, as
// the study screens make them. It prints what it saw, one fact a line:
//   BEFORE 0|1         the module was in the process before the request
//   AFTER 0|1          and after it
//   TOLD <feedback>    each feedback the sounds gave
//   SPEECH <state>     the engine's state changes while it spoke (an error
//                      with its message)
//   ENGINE <reason>    why there is no engine, where there is none
//
//   media_first_use sound|speech
#include <link.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <cstring>
#include <iostream>

#include "core/media.h"
#include "features/study/tts_utils.h"
#include "features/study/ui/audio_utils.h"
#include "services/preferences.h"
#include "utils/async.h"

using namespace quillory;

namespace {

bool moduleInProcess() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libquillory_media.so"))
                *static_cast<bool *>(data) = true;
            return 0;
        },
        &found);
    return found;
}

void line(const char *what, const QString &value) {
    std::cout << what << ' ' << value.toStdString() << std::endl;
}

QCoro::Task<void> sound(const Preferences &prefs) {
    const AudioUtils::Listener listener = [](const QString &feedback) { line("TOLD", feedback); };
    detach(AudioUtils::initSoundPlayer(prefs, listener), qApp, "sounds");
    const QString mode = QStringLiteral("Start");
    co_await AudioUtils::playCorrectSound(nullptr, mode, false);
    line("AFTER", QString::number(moduleInProcess()));
    AudioUtils::dispose();
    // The process ends next: not while Qt still reads a sound.
    for (int waited = 0; AudioUtils::loading() && waited < 10000; waited += 20)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

QString stateName(TtsEngine::State state) {
    switch (state) {
        case TtsEngine::State::Ready:
            return QStringLiteral("ready");
        case TtsEngine::State::Speaking:
            return QStringLiteral("speaking");
        case TtsEngine::State::Error:
            return QStringLiteral("error");
    }
    return {};
}

QCoro::Task<void> speech() {
    const std::unique_ptr<TtsEngine> engine = makeSystemTtsEngine(QStringLiteral("flite"));
    TtsEngine *speaker = engine.get();
    QObject::connect(speaker, &TtsEngine::stateChanged, [speaker](TtsEngine::State s) {
        line("SPEECH", s == TtsEngine::State::Error ? stateName(s) + u' ' + speaker->errorString() : stateName(s));
    });
    co_await TtsUtils::initTts(*engine, {});
    line("AFTER", QString::number(moduleInProcess()));
    QString reason;
    if (!engine->isAvailable(&reason)) {
        line("ENGINE", reason);
        co_return;
    }
    co_await TtsUtils::speakText(QStringLiteral(R"({"text":"yes"})"), QStringLiteral("english"), [] {});
    TtsUtils::dispose();
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != QLatin1String("sound") && mode != QLatin1String("speech")) {
        std::cerr << "usage: media_first_use sound|speech" << std::endl;
        return 2;
    }
    // The sounds read their settings as the app's do: from the process's store.
    const PreferencesHold preferences(std::make_shared<Preferences>(Preferences::defaultStoragePath()));
    line("BEFORE", QString::number(moduleInProcess()));
    // The mode is a parameter: a coroutine lambda's captures go with the lambda.
    auto run = [](const Preferences &prefs, bool sounds) -> QCoro::Task<void> {
        if (sounds)
            co_await sound(prefs);
        else
            co_await speech();
        QCoreApplication::quit();
    };
    const bool sounds = mode == QLatin1String("sound");
    QTimer::singleShot(0, [&] { detach(run(preferences.store(), sounds), qApp, "first use"); });
    return app.exec();
}

#include "features/study/ui/audio_utils.h"

#include <QApplication>
#include <QDebug>
#include <QMap>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "services/preferences.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

const QString kCorrect = QStringLiteral("sounds/correct.wav");
const QString kIncorrect = QStringLiteral("sounds/incorrect.wav");
const QString kPaperCorrect = QStringLiteral("sounds/paper_correct.wav");
const QString kPaperIncorrect = QStringLiteral("sounds/paper_incorrect.wav");
const QString kCompletion = QStringLiteral("sounds/completion.wav");

struct AudioState {
    QMap<QString, QSoundEffect *> players;
    bool soundEnabled = true;
    AudioUtils::Listener listener;
};

AudioState &state() {
    static AudioState *s = new AudioState;  // lives as long as the process
    return *s;
}

void tell(const QString &feedback) {
    if (auto listener = state().listener) listener(feedback);
}

void impact(const char *strength) {
    if (qstrcmp(strength, "light") == 0)
        Haptics::lightImpact();
    else if (qstrcmp(strength, "medium") == 0)
        Haptics::mediumImpact();
    else
        Haptics::heavyImpact();
    tell(QStringLiteral("impact:") + QLatin1String(strength));
}

void click() {
    QApplication::beep();
    tell(QStringLiteral("click"));
}

// Starts the asset from its beginning; false when it has no ready player.
bool play(const QString &asset) {
    QSoundEffect *player = state().players.value(asset);
    if (!player || player->status() == QSoundEffect::Error) {
        click();
        return false;
    }
    player->stop();
    player->play();
    tell(QStringLiteral("sound:") + asset);
    return true;
}

bool usePaperSounds(QWidget *context, const QString &mode, bool papercraft) {
    return context && context->isVisible() && papercraft && mode != QLatin1String("Study");
}

}  // namespace

const QStringList &AudioUtils::soundAssets() {
    static const QStringList assets = {kCorrect, kIncorrect, kPaperCorrect, kPaperIncorrect, kCompletion};
    return assets;
}

bool AudioUtils::soundEnabled() {
    return state().soundEnabled;
}

bool AudioUtils::hasPlayer(const QString &asset) {
    return state().players.contains(asset);
}

QCoro::Task<void> AudioUtils::initSoundPlayer(Listener listener) {
    AudioState &s = state();
    s.listener = std::move(listener);
    try {
        s.soundEnabled = Preferences::instance().getBool(QStringLiteral("sound_enabled"), true);
    } catch (...) {
        s.soundEnabled = true;
    }
    for (const QString &asset : soundAssets()) {
        if (s.players.contains(asset)) continue;
        auto *player = new QSoundEffect(qApp);
        s.players.insert(asset, player);
        // QSoundEffect is the low-latency player: every sound is loaded
        // whole and stays loaded after it played.
        player->setSource(QUrl(QStringLiteral("qrc:/") + asset));
        player->setLoopCount(1);
    }
    co_return;
}

QCoro::Task<void> AudioUtils::playCorrectSound(QWidget *context, QString mode, bool papercraft) {
    impact("light");
    if (!soundEnabled()) co_return;
    play(usePaperSounds(context, mode, papercraft) ? kPaperCorrect : kCorrect);
}

QCoro::Task<void> AudioUtils::playIncorrectSound(QWidget *context, QString mode, bool papercraft) {
    impact("medium");
    if (!soundEnabled()) co_return;
    const QString asset = usePaperSounds(context, mode, papercraft) ? kPaperIncorrect : kIncorrect;
    // A wrong answer without its sound stays silent.
    if (QSoundEffect *player = state().players.value(asset); player && player->status() != QSoundEffect::Error) {
        player->stop();
        player->play();
        tell(QStringLiteral("sound:") + asset);
    }
}

QCoro::Task<void> AudioUtils::playCompletionSound(Clock &clock, const QObject *owner) {
    impact("heavy");
    if (soundEnabled()) play(kCompletion);
    const std::pair<int, const char *> steps[] = {{200, "medium"}, {200, "light"}, {300, "heavy"}, {100, "medium"}};
    // The taps end with their screen.
    const QPointer<const QObject> alive(owner);
    for (const auto &[pause, strength] : steps) {
        if (!co_await sleepWhileAlive(alive.data(), std::chrono::milliseconds(pause), clock) || (owner && !alive))
            co_return;
        impact(strength);
    }
}

void AudioUtils::dispose() {
    AudioState &s = state();
    for (QSoundEffect *player : std::as_const(s.players)) {
        player->stop();
        player->deleteLater();
    }
    s.players.clear();
    s.listener = {};
}

}  // namespace quillory

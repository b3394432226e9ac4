#include "features/study/ui/audio_utils.h"

#include <QApplication>
#include <QDebug>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "core/media.h"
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
    QMap<QString, SoundEffect *> players;
    // Disposed players still reading their sound: they go once it is read.
    QList<QPointer<SoundEffect>> leaving;
    // Between a set-up and its dispose: the players are wanted.
    bool prepared = false;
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

// Makes the players that are missing once the media module is in; a
// sound asked for while it loads waits for it here.
QCoro::Task<void> preparePlayers() {
    const MediaFactories *media = co_await Media::load();
    AudioState &s = state();
    if (!media || !s.prepared) co_return;
    for (const QString &asset : AudioUtils::soundAssets()) {
        if (s.players.contains(asset)) continue;
        SoundEffect *player = media->soundEffect(qApp);
        s.players.insert(asset, player);
        // Every sound is loaded whole and stays loaded after it played.
        player->setSource(QUrl(QStringLiteral("qrc:/") + asset));
    }
}

// The asset's player when it can play.
QCoro::Task<SoundEffect *> readyPlayer(QString asset) {
    if (state().prepared && !state().players.contains(asset)) co_await preparePlayers();
    SoundEffect *player = state().players.value(asset);
    co_return player && player->status() != SoundEffect::Status::Error ? player : nullptr;
}

void start(SoundEffect *player, const QString &asset) {
    player->stop();
    player->play();
    tell(QStringLiteral("sound:") + asset);
}

// Starts the asset from its beginning, or clicks when it has no player.
QCoro::Task<void> play(QString asset) {
    if (SoundEffect *player = co_await readyPlayer(asset))
        start(player, asset);
    else
        click();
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

QCoro::Task<void> AudioUtils::initSoundPlayer(const Preferences &prefs, Listener listener) {
    AudioState &s = state();
    s.listener = std::move(listener);
    try {
        s.soundEnabled = prefs.getBool(QStringLiteral("sound_enabled"), true);
    } catch (...) {
        s.soundEnabled = true;
    }
    s.prepared = true;
    co_await preparePlayers();
}

QCoro::Task<void> AudioUtils::playCorrectSound(QWidget *context, QString mode, bool papercraft) {
    impact("light");
    if (!soundEnabled()) co_return;
    co_await play(usePaperSounds(context, mode, papercraft) ? kPaperCorrect : kCorrect);
}

QCoro::Task<void> AudioUtils::playIncorrectSound(QWidget *context, QString mode, bool papercraft) {
    impact("medium");
    if (!soundEnabled()) co_return;
    const QString asset = usePaperSounds(context, mode, papercraft) ? kPaperIncorrect : kIncorrect;
    // A wrong answer without its sound stays silent.
    if (SoundEffect *player = co_await readyPlayer(asset)) start(player, asset);
}

QCoro::Task<void> AudioUtils::playCompletionSound(Clock &clock, const QObject *owner) {
    impact("heavy");
    if (soundEnabled()) co_await play(kCompletion);
    const std::pair<int, const char *> steps[] = {{200, "medium"}, {200, "light"}, {300, "heavy"}, {100, "medium"}};
    // The taps end with their screen.
    const QPointer<const QObject> alive(owner);
    for (const auto &[pause, strength] : steps) {
        if (!co_await sleepWhileAlive(alive.data(), std::chrono::milliseconds(pause), clock) || (owner && !alive))
            co_return;
        impact(strength);
    }
}

bool AudioUtils::loading() {
    AudioState &s = state();
    const auto reading = [](SoundEffect *player) { return player && player->status() == SoundEffect::Status::Loading; };
    return std::any_of(s.players.cbegin(), s.players.cend(), reading) ||
           std::any_of(s.leaving.cbegin(), s.leaving.cend(),
                       [&](const QPointer<SoundEffect> &p) { return reading(p); });
}

void AudioUtils::dispose() {
    AudioState &s = state();
    s.leaving.removeAll(nullptr);
    for (SoundEffect *player : std::as_const(s.players)) {
        player->stop();
        if (player->status() != SoundEffect::Status::Loading) {
            player->deleteLater();
            continue;
        }
        // Qt reads the sound on a thread of its own; the player goes when
        // that read ends rather than in the middle of it.
        s.leaving.append(player);
        QObject::connect(player, &SoundEffect::statusChanged, player, [player] {
            if (player->status() != SoundEffect::Status::Loading) player->deleteLater();
        });
    }
    s.players.clear();
    s.prepared = false;
    s.listener = {};
}

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

namespace quillory {

class Preferences;

class Clock;

// The session's answer and completion sounds with their haptic impacts.
// Class-level: the players are prepared by each session screen and released
// when it closes.
class AudioUtils {
public:
    static const QStringList &soundAssets();

    // Told of each feedback as it is given: "impact:light", "impact:medium",
    // "impact:heavy", "sound:<asset>" or "click" (diagnostics and tests).
    using Listener = std::function<void(const QString &feedback)>;

    // Reads `sound_enabled` (true when unset) and prepares one player per
    // sound that has none yet; `listener` is told of the feedback until the
    // players are disposed.
    static QCoro::Task<void> initSoundPlayer(const Preferences &prefs, Listener listener = {});
    // `context` is the session screen: the paper sounds need it shown, the
    // papercraft theme (`papercraft`) and a test mode.
    static QCoro::Task<void> playCorrectSound(QWidget *context, QString mode, bool papercraft);
    static QCoro::Task<void> playIncorrectSound(QWidget *context, QString mode, bool papercraft);
    // `owner` (when given) ends the haptic taps when it goes.
    static QCoro::Task<void> playCompletionSound(Clock &clock, const QObject *owner = nullptr);
    static void dispose();
    // Whether a player, kept or disposed, is still reading its sound. A
    // process that ends during such a read leaves Qt's reader behind, so
    // short-lived ones wait for this to turn false before they end.
    static bool loading();

    static bool soundEnabled();
    static bool hasPlayer(const QString &asset);
};

}  // namespace quillory

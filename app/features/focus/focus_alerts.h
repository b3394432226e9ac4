#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "channels/focus_alert_messages.h"
#include "features/focus/focus_timer.model.h"

namespace quillory {

class FocusTexts;
class BinaryMessenger;

// One planned notification.
struct FocusAlertSpec {
    QString id;
    qint64 fireAtMs = 0;
    QString title;
    QString body;
    FocusAlertKind kind = FocusAlertKind::alarm;
    bool endsFocus = false;

    QString signature() const;
    // The arguments of the runner's schedule call.
    QVariantMap toMap() const;
    // Same id and signature; `endsFocus` takes no part.
    bool operator==(const FocusAlertSpec &other) const { return id == other.id && signature() == other.signature(); }
};

size_t qHash(const FocusAlertSpec &spec, size_t seed = 0) noexcept;

// The texts alerts and the menu bar need, in the interface language.
struct FocusAlertTexts {
    QString focusDone = QStringLiteral("Nice work! Time for a break.");
    QString breakDone = QStringLiteral("Break is over. Ready to focus?");
    QString timeUp = QStringLiteral("Time's up!");
    QString phaseFocus = QStringLiteral("Focus");
    QString phaseShortBreak = QStringLiteral("Short break");
    QString phaseLongBreak = QStringLiteral("Long break");
    QStringList roundDoneLines;
    QStringList breakDoneLines;

    static FocusAlertTexts fromCatalogue(const FocusTexts &catalogue);
    QString phaseName(FocusPhase phase) const;
};

QStringList focusRoundDoneLines(const FocusTexts &catalogue);
QStringList focusBreakDoneLines(const FocusTexts &catalogue);

// Trimmed emoji, a space and the name; the name alone without an emoji.
QString focusTimerTitle(const FocusTimer &timer);

// The phase ends of the running timers after `nowMs`, earliest first, at
// most 24.
QList<FocusAlertSpec> planFocusAlerts(qint64 nowMs, const FocusAlertTexts &texts, const QList<FocusTimer> &timers,
                                      std::optional<int> perTimer = std::nullopt);

// The runner's alert calls on its alert channel. Failures are logged here and
// read as no answer.
class FocusAlertsMacos {
public:
    explicit FocusAlertsMacos(BinaryMessenger *messenger = nullptr);
    QCoro::Task<bool> schedule(FocusAlertSpec spec) const;
    QCoro::Task<void> cancel(QString id) const;
    QCoro::Task<void> cancelAll() const;
    QCoro::Task<std::optional<QString>> takeTap() const;

private:
    BinaryMessenger *_messenger;
};

// The alert back end.
class FocusAlerts {
public:
    static constexpr qint64 cancelGraceMs = 2000;
    explicit FocusAlerts(BinaryMessenger *messenger = nullptr) : _bridge(messenger) {}
    QCoro::Task<bool> schedule(FocusAlertSpec spec) const { return _bridge.schedule(std::move(spec)); }
    QCoro::Task<void> cancel(QString id) const { return _bridge.cancel(std::move(id)); }
    QCoro::Task<void> cancelAll() const { return _bridge.cancelAll(); }
    QCoro::Task<std::optional<QString>> takeTap() const { return _bridge.takeTap(); }

private:
    FocusAlertsMacos _bridge;
};

}  // namespace quillory

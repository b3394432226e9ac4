#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quillory {

// The full synchronisation of the signed-in account, run once per sign-in
// (per session token) in a run of the app: its registered steps in order,
// each awaited. Screens only show its progress.
class FullSyncService : public QObject {
    Q_OBJECT
public:
    // Tells a progress text ("Syncing folder 2/7").
    using Progress = std::function<void(const QString &)>;
    using Step = std::function<QCoro::Task<void>(Progress)>;

    explicit FullSyncService(QObject *parent = nullptr);

    // Steps run in the order registered; the features register theirs when
    // they are built (the decks first). `name` is for the log.
    void registerStep(QString name, Step step);
    void clearSteps();
    int stepCount() const { return int(_steps.size()); }

    // The token whose full synchronisation last completed.
    const std::optional<QString> &lastFullSyncToken() const { return _lastToken; }
    // Whether the current session token has not been synchronised yet.
    bool isDue() const;
    bool isRunning() const { return _running; }

    // Runs every step for the current token. The run stops after the step in
    // progress when `owner` (the screen that shows it) goes; a step that
    // throws ends it too. Either way the token is not recorded, so the next
    // run does it again. A run while one is going joins nothing and returns.
    QCoro::Task<void> run(const QObject *owner);

    // The local copy was lost (a damaged store replaced by a fresh one):
    // forgets the completed token and runs the whole pass again for the
    // current one, after the pass in flight if one runs. Signed out, the next
    // sign-in's pass does it.
    void runAgain();

Q_SIGNALS:
    void started();
    void progress(const QString &text);
    // After the first step (the decks): the dashboard refreshes.
    void firstStepDone();
    void finished(bool completed);

private:
    struct Entry {
        QString name;
        Step step;
    };
    QList<Entry> _steps;
    std::optional<QString> _lastToken;
    bool _running = false;
    bool _again = false;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace quillory {

class ConnectionProvider;
class ThemeProvider;
class LocaleProvider;
class TodoProvider;
class FocusProvider;
class FocusGoalSource;
class DailyGoalService;
class PlannerProvider;
class NoteProvider;
class CloudFilesProvider;
class AudioPlayerProvider;
class VideoPlayerProvider;

// Owns the twelve app-wide state objects. Each is created on first use and
// lives as long as the context (the root view); creating one binds it to the
// others it serves.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(QObject *parent = nullptr);
    ~AppContext() override;

    ConnectionProvider &connectionProvider();
    ThemeProvider &themeProvider();
    LocaleProvider &localeProvider();
    TodoProvider &todoProvider();
    FocusProvider &focusProvider();
    FocusGoalSource &focusGoalSource();
    DailyGoalService &dailyGoalService();
    PlannerProvider &plannerProvider();
    NoteProvider &noteProvider();
    CloudFilesProvider &cloudFilesProvider();
    AudioPlayerProvider &audioPlayerProvider();
    VideoPlayerProvider &videoPlayerProvider();

    // Creates every state object in registration order.
    void createAll();

    // The language and theme the locale and theme objects start with; read
    // from the preferences when the start-up did not set them.
    void setInitialSettings(QString languageCode, QString themeName);

    // Work run when the connection returns. Exactly three are registered, in
    // this order, by the objects' creation: the connection's own ("connection":
    // test-answer queue, outbox then offline mirror, tab refresh), the todo
    // sync ("todo") and the focus sync ("focus").
    struct OnlineCallback {
        QString owner;
        std::function<void()> run;
    };
    void appendOnOnline(QString owner, std::function<void()> run);
    const QList<OnlineCallback> &onOnlineCallbacks() const { return _onOnline; }
    // Runs every callback in order, each guarded on its own. The connection
    // object calls this on a change from offline to online.
    void runOnOnlineCallbacks();

    // Services the connection's callback drives; each is wired by the service
    // once it exists and skipped while unset.
    struct OnlineServices {
        std::function<void()> drainTestAnswers;          // TestSyncService::drain
        std::function<QCoro::Task<void>()> flushOutbox;  // OutboxService::process(force)
        std::function<void()> syncMirror;                // CloudFileCacheService::syncAll
    };
    OnlineServices &onlineServices() { return _onlineServices; }

private:
    void connectionBackOnline();
    QCoro::Task<void> flushOutboxThenMirror();

    QString _initialLanguage;
    QString _initialTheme;
    bool _initialRead = false;
    QList<OnlineCallback> _onOnline;
    OnlineServices _onlineServices;

    ConnectionProvider *_connectionProvider = nullptr;
    ThemeProvider *_themeProvider = nullptr;
    LocaleProvider *_localeProvider = nullptr;
    TodoProvider *_todoProvider = nullptr;
    FocusProvider *_focusProvider = nullptr;
    FocusGoalSource *_focusGoalSource = nullptr;
    DailyGoalService *_dailyGoalService = nullptr;
    PlannerProvider *_plannerProvider = nullptr;
    NoteProvider *_noteProvider = nullptr;
    CloudFilesProvider *_cloudFilesProvider = nullptr;
    AudioPlayerProvider *_audioPlayerProvider = nullptr;
    VideoPlayerProvider *_videoPlayerProvider = nullptr;
};

}  // namespace quillory

#pragma once

#include <QObject>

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

private:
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

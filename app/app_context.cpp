#include "app_context.h"

#include "providers/connection.provider.h"
#include "providers/theme.provider.h"
#include "providers/locale.provider.h"
#include "features/productivity/todo/todo.provider.h"
#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/goal/focus_goal_source.h"
#include "features/productivity/goal/daily_goal.service.h"
#include "features/productivity/planner/planner.provider.h"
#include "providers/note.provider.h"
#include "providers/cloud_files.provider.h"
#include "providers/audio_player.provider.h"
#include "providers/video_player.provider.h"

namespace quillory {

AppContext::AppContext(QObject *parent) : QObject(parent) {}

AppContext::~AppContext() = default;

ConnectionProvider &AppContext::connectionProvider() {
    if (!_connectionProvider) _connectionProvider = new ConnectionProvider(*this, this);
    return *_connectionProvider;
}

ThemeProvider &AppContext::themeProvider() {
    if (!_themeProvider) _themeProvider = new ThemeProvider(*this, this);
    return *_themeProvider;
}

LocaleProvider &AppContext::localeProvider() {
    if (!_localeProvider) _localeProvider = new LocaleProvider(*this, this);
    return *_localeProvider;
}

TodoProvider &AppContext::todoProvider() {
    if (!_todoProvider) _todoProvider = new TodoProvider(*this, this);
    return *_todoProvider;
}

FocusProvider &AppContext::focusProvider() {
    if (!_focusProvider) _focusProvider = new FocusProvider(*this, this);
    return *_focusProvider;
}

FocusGoalSource &AppContext::focusGoalSource() {
    if (!_focusGoalSource) _focusGoalSource = new FocusGoalSource(*this, this);
    return *_focusGoalSource;
}

DailyGoalService &AppContext::dailyGoalService() {
    if (!_dailyGoalService) _dailyGoalService = new DailyGoalService(*this, this);
    return *_dailyGoalService;
}

PlannerProvider &AppContext::plannerProvider() {
    if (!_plannerProvider) _plannerProvider = new PlannerProvider(*this, this);
    return *_plannerProvider;
}

NoteProvider &AppContext::noteProvider() {
    if (!_noteProvider) _noteProvider = new NoteProvider(*this, this);
    return *_noteProvider;
}

CloudFilesProvider &AppContext::cloudFilesProvider() {
    if (!_cloudFilesProvider) _cloudFilesProvider = new CloudFilesProvider(*this, this);
    return *_cloudFilesProvider;
}

AudioPlayerProvider &AppContext::audioPlayerProvider() {
    if (!_audioPlayerProvider) _audioPlayerProvider = new AudioPlayerProvider(*this, this);
    return *_audioPlayerProvider;
}

VideoPlayerProvider &AppContext::videoPlayerProvider() {
    if (!_videoPlayerProvider) _videoPlayerProvider = new VideoPlayerProvider(*this, this);
    return *_videoPlayerProvider;
}

void AppContext::createAll() {
    connectionProvider();
    themeProvider();
    localeProvider();
    todoProvider();
    focusProvider();
    focusGoalSource();
    dailyGoalService();
    plannerProvider();
    noteProvider();
    cloudFilesProvider();
    audioPlayerProvider();
    videoPlayerProvider();
}

}  // namespace quillory

#include "channels/menu_bar_messages.h"

namespace quillory {

namespace {

const char *timerModeName(MenuBarTimerMode m) {
    return m == MenuBarTimerMode::stopwatch ? "stopwatch" : "countdown";
}
const char *timerKindName(MenuBarTimerKind k) {
    switch (k) {
        case MenuBarTimerKind::pomodoro:
            return "pomodoro";
        case MenuBarTimerKind::stopwatch:
            return "stopwatch";
        case MenuBarTimerKind::countdown:
            return "countdown";
    }
    return "pomodoro";
}
const char *timerStateName(MenuBarTimerState s) {
    switch (s) {
        case MenuBarTimerState::idle:
            return "idle";
        case MenuBarTimerState::running:
            return "running";
        case MenuBarTimerState::paused:
            return "paused";
    }
    return "idle";
}
Json menuText(const QString &s) {
    return Json(s.toStdString());
}
Json menuOptText(const std::optional<QString> &s) {
    return s ? menuText(*s) : Json(nullptr);
}

}  // namespace

Json MenuBarTimer::toMap() const {
    Json m = Json::object();
    m["id"] = menuText(id);
    m["label"] = menuText(label);
    m["mode"] = timerModeName(mode);
    m["running"] = running;
    m["anchorEpochMs"] = anchorEpochMs ? Json(*anchorEpochMs) : Json(nullptr);
    m["frozenMs"] = frozenMs;
    m["name"] = menuText(name);
    m["emoji"] = menuText(emoji);
    m["color"] = menuOptText(color);
    m["kind"] = timerKindName(kind);
    m["state"] = timerStateName(state);
    m["totalMs"] = totalMs;
    m["phase"] = menuText(phase);
    m["round"] = round;
    m["rounds"] = rounds;
    m["focusMinutes"] = focusMinutes;
    m["phaseKey"] = menuText(phaseKey);
    if (!tagName.isEmpty()) {
        m["tagId"] = menuText(tagId);
        m["tagName"] = menuText(tagName);
        m["tagColor"] = menuOptText(tagColor);
    }
    if (!taskTitle.isEmpty()) {
        m["taskId"] = menuText(taskId);
        m["taskTitle"] = menuText(taskTitle);
    }
    if (usedAtMs > 0) m["usedAtMs"] = usedAtMs;
    return m;
}

}  // namespace quillory

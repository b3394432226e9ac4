#pragma once

#include <QMetaObject>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;

namespace quillory {

// The one answer to "should this view animate?". In order: a fixed answer
// (a test, or a command-line choice), QUILLORY_REDUCE_MOTION=1, then the
// desktop's org.gnome.desktop.interface enable-animations, read over the
// portal once and followed while the app runs. Until the desktop answers
// animations play.
namespace MotionPrefs {

bool reduceMotion();
// Fixes the answer; none goes back to the environment and the desktop.
void setOverride(std::optional<bool> reduce);
// The desktop's enable-animations value as the portal hands it (wrapped in
// one or two variants); anything but a boolean leaves the answer as it was.
void takeDesktopSetting(const QVariant &enableAnimations);
// Calls `react` whenever the answer changes, while `context` lives.
QMetaObject::Connection onChange(QObject *context, std::function<void()> react);

}  // namespace MotionPrefs

}  // namespace quillory

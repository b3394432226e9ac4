#pragma once

#include <optional>

namespace quillory {

// Whether the desktop asks for animations to be left out: the portal's
// org.gnome.desktop.interface enable-animations, read over D-Bus once and
// followed while the app runs. Until the answer comes animations play.
namespace MotionPrefs {

bool reduceMotion();
// Fixes the answer (a test, or a command-line choice); none goes back to
// the desktop's.
void setOverride(std::optional<bool> reduce);

}  // namespace MotionPrefs

}  // namespace quillory

#pragma once

#include <QString>
#include <optional>

namespace quillory {

// The minimal views of a running timer, in the order they are offered; the
// hourglass is offered in focus phases only.
enum class FocusMinimalView { hourglass, timer };

// "hourglass" or "timer": the names a timer's own minimal view holds.
QString focusMinimalViewName(FocusMinimalView view);
// The view of a name, or nullopt for anything else (case-sensitive).
std::optional<FocusMinimalView> tryParseFocusMinimalView(const std::optional<QString> &name);

}  // namespace quillory

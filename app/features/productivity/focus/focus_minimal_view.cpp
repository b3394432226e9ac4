/*
 * Converts between minimal views and their names, so that a name written by the first function is
 * read back as the same view by the second.
 */
#include "features/productivity/focus/focus_minimal_view.h"

namespace quillory {

QString focusMinimalViewName(FocusMinimalView view) {
    return view == FocusMinimalView::hourglass ? QStringLiteral("hourglass") : QStringLiteral("timer");
}

std::optional<FocusMinimalView> tryParseFocusMinimalView(const std::optional<QString> &name) {
    if (!name) return std::nullopt;
    if (*name == QLatin1String("hourglass")) return FocusMinimalView::hourglass;
    if (*name == QLatin1String("timer")) return FocusMinimalView::timer;
    return std::nullopt;
}

}  // namespace quillory

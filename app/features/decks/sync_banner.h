#pragma once

#include <QString>
#include <optional>

namespace quillory {

// The one progress banner shown over every screen while a long sync runs.
// Services drive it through this seam; the root view's overlay draws it.
class SyncBanner {
public:
    enum class Icon { Sync, CheckCircle };

    virtual ~SyncBanner() = default;
    // Replaces any banner shown by one with this text and the turning icon.
    virtual void show(const QString &text) = 0;
    // Nothing while no banner is shown.
    virtual void update(const QString &text, std::optional<Icon> icon = std::nullopt) = 0;
    virtual void hide() = 0;
};

}  // namespace quillory

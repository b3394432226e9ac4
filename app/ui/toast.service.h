#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace quillory {

enum class ToastIcon { None, Error, Success, WifiOff, SyncProblem, Lock, Info, Sparkle, Cloud, Timer };

// Short self-dismissing messages over the current window. At most one toast
// is visible; a new one replaces it and keeps its own full display time.
class ToastService {
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{3000};

    // `context` is any widget of the window that asks; the toast goes on its
    // top-level window. A null context skips the toast.
    static void show(QWidget *context, const QString &message, ToastIcon icon = ToastIcon::None,
                     std::chrono::milliseconds duration = kDefaultDuration);
    static void showError(QWidget *context, const QString &message,
                          std::chrono::milliseconds duration = kDefaultDuration);
    static void showSuccess(QWidget *context, const QString &message,
                            std::chrono::milliseconds duration = kDefaultDuration);

    // The toast on screen, or null.
    static QWidget *currentToast();
    static QString currentMessage();
    static void hideCurrentToast();
};

}  // namespace quillory

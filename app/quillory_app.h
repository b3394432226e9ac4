#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>

namespace quillory {

class AppContext;
class Clock;
class FocusRing;
class ScrollBarLook;
class Navigator;
class OverlayHost;

// The root view of the UI program: owns the app context (services and
// app-wide state objects), the root navigator with the screens and the overlay
// above them, shows the context's notices as toasts, and applies the current
// look and language to everything inside. A change of either keeps the open
// screens and redraws them.
class QuilloryApp : public QWidget {
    Q_OBJECT
public:
    // Empty codes are read from the preferences.
    explicit QuilloryApp(const QString &languageCode = {}, const QString &themeName = {}, QWidget *parent = nullptr);
    // On `clock`, which outlives the view.
    QuilloryApp(const QString &languageCode, const QString &themeName, Clock &clock, QWidget *parent = nullptr);
    ~QuilloryApp() override;

    AppContext &context() { return *_context; }
    Navigator &navigator() { return *_navigator; }
    OverlayHost &overlay() { return *_overlay; }
    FocusRing &focusRing() { return *_focusRing; }

    // Language code, an underscore and the theme name of the look in use.
    const QString &identityKey() const { return _identityKey; }

Q_SIGNALS:
    // The look or the language changed; screens restyle or retranslate.
    void lookChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLook();
    void showNotice(bool offline, const QString &message, std::chrono::milliseconds duration, int kind);

    AppContext *_context;
    Navigator *_navigator;
    OverlayHost *_overlay;
    FocusRing *_focusRing = nullptr;
    ScrollBarLook *_scrollBars = nullptr;
    QString _identityKey;
    bool _watchingWindow = false;
    bool _allFontsQueued = false;
    // The toast that says the app works offline, while it shows.
    QPointer<QWidget> _offlineModeToast;
    // The application's font before this view gave it the look's.
    QFont _fontBefore;
};

}  // namespace quillory

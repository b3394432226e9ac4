#include "app_main.h"

#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "quillory_app.h"
#include "services/open_with.service.h"
#include "utils/diagnostics.h"

namespace quillory {

namespace {

// Media keys and the audio session come with the audio player; nothing to
// prepare before it exists.
void initBackgroundAudio() {}

// Desktop windows do not rotate: there is no orientation to lock.
bool applyOrientationPolicy() { return true; }

}  // namespace

QuilloryApp *startApp() {
    // Diagnostic lines stay off the console; toolkit warnings and errors
    // still reach the handler that was in place.
    installDiagnosticsFilter();
    // The idle gate installs itself with the connection poll; its change of
    // `active` drives IdleActivity for the pausable loops.
    initBackgroundAudio();
    OpenWithService::instance().init();
    applyOrientationPolicy();
    const QString language = LocaleProvider::getInitialLocale();
    const QString theme = ThemeProvider::getInitialTheme();
    return new QuilloryApp(language, theme);
}

const char *appVersion() { return QUILLORY_VERSION; }

}  // namespace quillory

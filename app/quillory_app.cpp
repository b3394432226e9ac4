#include "quillory_app.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app_context.h"
#include "config/app_fonts.h"
#include "config/app_themes.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "screens/home.screen.h"
#include "screens/sign_in_routes.h"
#include "ui/app_lifecycle.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "widgets/common/app_direction.h"

namespace quillory {

QuilloryApp::QuilloryApp(const QString &languageCode, const QString &themeName, QWidget *parent)
    : QWidget(parent), _context(new AppContext(this)), _navigator(nullptr), _overlay(nullptr) {
    setObjectName(QStringLiteral("QuilloryApp"));
    setWindowTitle(QStringLiteral("Quillory"));
    registerAppFonts();
    if (!languageCode.isEmpty() || !themeName.isEmpty())
        _context->setInitialSettings(languageCode.isEmpty() ? LocaleProvider::getInitialLocale() : languageCode,
                                     themeName.isEmpty() ? ThemeProvider::getInitialTheme() : themeName);
    _context->createAll();

    // The frame is always left to right; screens mirror themselves.
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(this);
    layout->addWidget(_navigator);
    _overlay = new OverlayHost(this);
    setRootNavigator(_navigator);
    setRootOverlay(_overlay);

    connect(&_context->themeProvider(), &ThemeProvider::changed, this, &QuilloryApp::applyLook);
    connect(&_context->localeProvider(), &LocaleProvider::changed, this, &QuilloryApp::applyLook);
    applyLook();

    _navigator->registerRoute(QStringLiteral("/home"), [this](const QVariant &tab) -> QWidget * {
        return new HomeScreen(*_context, tab.isValid() ? tab.toInt() : HomeScreen::Dashboard);
    });
    registerSignInRoutes(*_navigator, *_context);
    _navigator->pushNamed(QStringLiteral("/splash"));
}

QuilloryApp::~QuilloryApp() = default;

void QuilloryApp::applyLook() {
    const QString code = _context->localeProvider().languageCode();
    const QString themeName = _context->themeProvider().themeName();
    const AppTheme theme = AppThemes::getTheme(themeName, code);
    _identityKey = code + QLatin1Char('_') + themeName;
    // Palette and font reach every open screen, which repaints in place.
    setPalette(theme.palette());
    setFont(theme.baseFont());
    Q_EMIT lookChanged();
}

void QuilloryApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!_watchingWindow) {
        _watchingWindow = true;
        AppLifecycle::instance().watchWindow(window());
    }
}

}  // namespace quillory

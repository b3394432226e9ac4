#include "quillory_app.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app_context.h"
#include "config/app_fonts.h"
#include "config/app_themes.h"
#include "config/look.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/home/ui/home.screen.h"
#include "features/settings/ui/settings.screens.h"
#include "features/sign_in/ui/sign_in_routes.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "ui/button_keys.h"
#include "ui/focus_ring.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/scroll_bar_look.h"
#include "ui/toast.service.h"
#include "utils/app_lifecycle.h"
#include "utils/clock.h"
#include "widgets/common/app_direction.h"

namespace quillory {

QuilloryApp::QuilloryApp(const QString &languageCode, const QString &themeName, QWidget *parent)
    : QuilloryApp(languageCode, themeName, Clock::system(), parent) {}

QuilloryApp::QuilloryApp(const QString &languageCode, const QString &themeName, Clock &clock, QWidget *parent)
    : QWidget(parent), _context(new AppContext(clock, this)), _navigator(nullptr), _overlay(nullptr) {
    setObjectName(QStringLiteral("QuilloryApp"));
    _fontBefore = QApplication::font();
    setWindowTitle(QStringLiteral("Quillory"));
    // The first frame's faces now, the others once it is drawn.
    const QString firstLanguage =
        languageCode.isEmpty() ? LocaleProvider::getInitialLocale(_context->preferences()) : languageCode;
    registerAppFonts({AppThemes::getTheme(themeName, firstLanguage).fontFamily,
                      AppThemes::getFontFamily(firstLanguage, QStringLiteral("LexendDeca"))});
    if (!languageCode.isEmpty() || !themeName.isEmpty())
        _context->setInitialSettings(
            languageCode.isEmpty() ? LocaleProvider::getInitialLocale(_context->preferences()) : languageCode,
            themeName.isEmpty() ? ThemeProvider::getInitialTheme(_context->preferences()) : themeName);
    _context->createAll();

    // The frame is always left to right; screens mirror themselves.
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    _focusRing = new FocusRing(this);
    _scrollBars = new ScrollBarLook(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(this);
    layout->addWidget(_navigator);
    _overlay = new OverlayHost(this, _context->clock());
    qApp->installEventFilter(new ButtonKeys(this));
    setRootNavigator(_navigator);
    setRootOverlay(_overlay);
    _context->goalRouteWatch().attach(_navigator, _overlay);

    Notices &notices = _context->notices();
    connect(&notices, &Notices::error, this, [this](const QString &m, std::chrono::milliseconds d, Notices::Kind k) {
        showNotice(false, m, d, int(k));
    });
    connect(&notices, &Notices::info, this, [this](const QString &m, std::chrono::milliseconds d, Notices::Kind k) {
        showNotice(false, m, d, int(k));
    });
    connect(&notices, &Notices::offline, this,
            [this](const QString &m, std::chrono::milliseconds d, Notices::Kind k) { showNotice(true, m, d, int(k)); });

    connect(&_context->themeProvider(), &ThemeProvider::changed, this, &QuilloryApp::applyLook);
    connect(&_context->localeProvider(), &LocaleProvider::changed, this, &QuilloryApp::applyLook);
    applyLook();

    _navigator->registerRoute(QStringLiteral("/home"), [this](const QVariant &tab) -> QWidget * {
        return new HomeScreen(*_context, tab.isValid() ? tab.toInt() : HomeScreen::Dashboard);
    });
    registerSignInRoutes(*_navigator, *_context);
    registerSettingsRoutes(*_navigator, *_context);
    _navigator->pushNamed(QStringLiteral("/splash"));
}

QuilloryApp::~QuilloryApp() {
    // The screens go first, while the services they hold references to are
    // still there; then the context, which ends what they left running.
    // A child's destructor may take a sibling with it (an open sheet goes
    // with its overlay), so each is looked at again before it is deleted.
    QList<QPointer<QObject>> children;
    for (QObject *child : findChildren<QObject *>(Qt::FindDirectChildrenOnly))
        if (child != _context) children.append(child);
    for (const QPointer<QObject> &child : children) delete child.data();
    delete _context;
    QApplication::setFont(_fontBefore);
}

void QuilloryApp::showNotice(bool offline, const QString &message, std::chrono::milliseconds duration, int kind) {
    const auto k = Notices::Kind(kind);
    // Requests that fail for want of a connection while the toast says the
    // app works offline would only bury it.
    if (offline && k == Notices::Kind::Offline && _offlineModeToast &&
        ToastService::currentToast() == _offlineModeToast)
        return;
    ToastIcon icon = ToastIcon::None;
    switch (k) {
        case Notices::Kind::Plain:
            break;
        case Notices::Kind::Error:
            icon = ToastIcon::Error;
            break;
        case Notices::Kind::Success:
            icon = ToastIcon::Success;
            break;
        case Notices::Kind::Offline:
            icon = ToastIcon::WifiOff;
            break;
        case Notices::Kind::SyncProblem:
            icon = ToastIcon::SyncProblem;
            break;
        case Notices::Kind::Info:
            icon = ToastIcon::Info;
            break;
    }
    ToastService::show(this, message, icon, duration);
    _offlineModeToast = offline && k != Notices::Kind::Offline ? ToastService::currentToast() : nullptr;
}

void QuilloryApp::applyLook() {
    const QString code = _context->localeProvider().languageCode();
    const QString themeName = _context->themeProvider().themeName();
    const AppTheme theme = AppThemes::getTheme(themeName, code);
    _identityKey = code + QLatin1Char('_') + themeName;
    // Palette and font reach every open screen, which repaints in place.
    setPalette(theme.palette());
    setFont(theme.baseFont());
    // Scroll bars and the focus ring of every screen, sheet and dialog.
    const ThemeRoles &roles = Theme::roles(theme.name);
    _scrollBars->setStyleSheet(Theme::scrollBarStyleSheet(roles));
    _focusRing->setColor(roles.focusRing);
    // Top-level windows (menus, tool tips, the menu-bar panel) and whatever
    // asks for a default font take the same face.
    QApplication::setFont(theme.baseFont());
    Q_EMIT lookChanged();
}

void QuilloryApp::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (_allFontsQueued) return;
    _allFontsQueued = true;
    QTimer::singleShot(0, this, [] { registerAppFonts(); });
}

void QuilloryApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!_watchingWindow) {
        _watchingWindow = true;
        AppLifecycle::instance().watchWindow(window());
    }
}

}  // namespace quillory

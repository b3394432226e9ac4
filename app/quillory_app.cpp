#include "quillory_app.h"

#include "app_context.h"
#include "config/app_fonts.h"
#include "config/app_themes.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "screens/home.screen.h"
#include "ui/app_lifecycle.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "widgets/common/app_direction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillory {

namespace {

// Stands in for the splash screen until it is built: the name and the
// interface language, laid out in the language's direction.
class SplashPlaceholder : public QWidget {
public:
    SplashPlaceholder(QuilloryApp &app, QWidget *parent = nullptr) : QWidget(parent), _app(app) {
        setObjectName(QStringLiteral("splash"));
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        _title = new QLabel(QStringLiteral("Quillory"), this);
        _title->setObjectName(QStringLiteral("splashTitle"));
        _title->setTextFormat(Qt::PlainText);
        _title->setAlignment(Qt::AlignCenter);
        column->addWidget(_title);

        auto *row = new QHBoxLayout();
        row->addStretch(1);
        _mark = new QLabel(this);
        _mark->setObjectName(QStringLiteral("splashMark"));
        _mark->setFixedSize(14, 14);
        row->addWidget(_mark);
        _language = new QLabel(this);
        _language->setObjectName(QStringLiteral("splashLanguage"));
        _language->setTextFormat(Qt::PlainText);
        row->addWidget(_language);
        _theme = new QLabel(this);
        _theme->setObjectName(QStringLiteral("splashTheme"));
        _theme->setTextFormat(Qt::PlainText);
        row->addWidget(_theme);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);

        AppDirection::apply(this, app.context().localeProvider());
        connect(&app, &QuilloryApp::lookChanged, this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle() {
        LocaleProvider &locale = _app.context().localeProvider();
        const AppTheme theme = _app.context().themeProvider().theme(locale.languageCode());
        _title->setFont(theme.style(TextLevel::DisplayLarge).font());
        QPalette p = _title->palette();
        p.setColor(QPalette::WindowText, theme.style(TextLevel::DisplayLarge).color);
        _title->setPalette(p);
        _mark->setStyleSheet(QStringLiteral("background:%1;border-radius:7px;").arg(theme.primary.name()));
        _language->setFont(theme.style(TextLevel::BodyLarge).font());
        _language->setText(LocaleProvider::getLanguageName(locale.languageCode()));
        _theme->setFont(theme.style(TextLevel::BodySmall).font());
        _theme->setText(QStringLiteral("· ") + theme.name);
    }

    QuilloryApp &_app;
    QLabel *_title;
    QLabel *_mark;
    QLabel *_language;
    QLabel *_theme;
};

}  // namespace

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
    _navigator->push(new SplashPlaceholder(*this), QStringLiteral("/splash"));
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

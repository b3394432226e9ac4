/*
 * Fills the navigator's route table for the sign-in flow, pairing each name with a function that
 * makes a new page when called. Registering builds no page. The screen and legal-page functions
 * hold `context` by reference, so it has to live as long as the navigator may call them. Of these
 * routes, just the legal page reads its arguments.
 */
#include "features/sign_in/ui/sign_in_routes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/sign_in/sign_in_module.h"
#include "features/sign_in/ui/language_selection.screen.h"
#include "features/sign_in/ui/login.screen.h"
#include "features/sign_in/ui/splash.screen.h"
#include "ui/navigator.h"
#include "widgets/web/web_views.h"

namespace quillory {

namespace {

// The page gets no parent here, like the screens created below, so the caller of the route
// function has to take it over.
QWidget *standIn(const QString &name) {
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("Quillory"), page);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return page;
}

}  // namespace

void registerSignInRoutes(Navigator &navigator, SignInModule &context) {
    navigator.registerRoute(QStringLiteral("/splash"),
                            [&context](const QVariant &) -> QWidget * { return new SplashScreen(context); });
    navigator.registerRoute(QString::fromLatin1(SplashScreen::kLoginRoute),
                            [&context](const QVariant &) -> QWidget * { return new LoginScreen(context); });
    navigator.registerRoute(QString::fromLatin1(SplashScreen::kLanguageRoute),
                            [&context](const QVariant &) -> QWidget * { return new LanguageSelectionScreen(context); });
    // A legal page over the screen that opens it: {"title": …, "url": …}.
    navigator.registerRoute(QString::fromLatin1(LoginScreen::kLegalRoute),
                            [&context](const QVariant &arguments) -> QWidget * {
                                // Missing arguments or keys turn into empty strings here, not into
                                // an error.
                                const QVariantMap map = arguments.toMap();
                                return WebViews::legalView(map.value(QStringLiteral("title")).toString(),
                                                           map.value(QStringLiteral("url")).toString(),
                                                           *context.core().network(), context.core().preferences());
                            });
    // A home page registered before this call is kept, so the order of registration matters.
    if (!navigator.hasRoute(QString::fromLatin1(SplashScreen::kHomeRoute)))
        navigator.registerRoute(QString::fromLatin1(SplashScreen::kHomeRoute),
                                [](const QVariant &) { return standIn(QStringLiteral("home")); });
}

}  // namespace quillory

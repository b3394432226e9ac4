#include "screens/web_sign_in.view.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>

#include "l10n/app_localizations.h"
#include "services/google_sign_in.service.h"
#include "services/web_sign_in.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

int gSettleDelay = 500;

// Keeps the web app's own pages out of the sign-in view.
class SignInPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override {
        return !WebSignInService::isRefusedNavigation(url);
    }
};

QVariantMap failure(const QString &error) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

QVariantMap success(const WebSignInService::Session &s) {
    return {{QStringLiteral("success"), true},
            {QStringLiteral("token"), s.token},
            {QStringLiteral("user"), QJsonDocument::fromJson(QByteArray::fromStdString(s.user.dump())).toVariant()}};
}

}  // namespace

void WebSignInView::setSettleDelay(int ms) {
    gSettleDelay = ms;
}

WebSignInView::WebSignInView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("webSignIn"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("background:black;color:white;"));
    auto *row = new QHBoxLayout(bar);
    auto *back = new QPushButton(QStringLiteral("←"), bar);
    back->setObjectName(QStringLiteral("webSignInBack"));
    back->setFlat(true);
    row->addWidget(back);
    auto *title = new QLabel(bar);
    title->setTextFormat(Qt::PlainText);
    const AppLocalizations *l10n = AppLocalizations::current();
    title->setText(l10n ? l10n->loginSignInWithApple() : QStringLiteral("Sign in with Apple"));
    row->addWidget(title, 1);
    column->addWidget(bar);

    _web = new QWebEngineView(this);
    auto *profile = new QWebEngineProfile(this);  // off the record: nothing kept on disk
    profile->setHttpUserAgent(QStringLiteral("ZorviApp/1.0 WebView"));
    _web->setPage(new SignInPage(profile, _web));
    column->addWidget(_web, 1);
    _loading = new QLabel(QStringLiteral("…"), _web);
    _loading->setAlignment(Qt::AlignCenter);

    connect(back, &QPushButton::clicked, this, [this] {
        if (_closed) return;
        _closed = true;
        Q_EMIT cancelled();
    });
    connect(_web, &QWebEngineView::loadProgress, this, [this](int p) { _loading->setVisible(p < 100); });
    connect(_web, &QWebEngineView::loadFinished, this,
            [this](bool) { detach(readCallback(_web->url()), this, "Web sign-in: callback page"); });
    detach(load(), this, "Web sign-in: page");
}

// The page goes before its profile.
WebSignInView::~WebSignInView() {
    delete _web;
}

void WebSignInView::close(const QVariantMap &result) {
    if (_closed) return;
    _closed = true;
    Q_EMIT finished(result);
}

QCoro::Task<void> WebSignInView::load() {
    QPointer<WebSignInView> self(this);
    try {
        const QUrl link = co_await WebSignInService::generateLink();
        if (self) _web->load(link);
    } catch (const std::exception &e) {
        if (self) close(failure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> WebSignInView::readCallback(QUrl page) {
    QPointer<WebSignInView> self(this);
    if (page.path() != QLatin1String(WebSignInService::kCallbackPath)) co_return;
    // A look-alike page elsewhere gets nothing from us.
    if (!WebSignInService::isTrustedCallback(page)) {
        qWarning().noquote() << "[AppleWebView] callback page on a foreign origin ignored:"
                             << page.adjusted(QUrl::RemoveQuery).toString();
        co_return;
    }
    if (!co_await sleepWhileAlive(this, std::chrono::milliseconds(gSettleDelay)) || _closed) co_return;
    const auto read = [this](const char *id) -> QCoro::Task<QString> {
        auto answer = std::make_shared<QString>(QStringLiteral("null"));
        // The answer never comes once the page is gone: the wait ends with it.
        const QPointer<AsyncEvent> answered = new AsyncEvent(this);
        _web->page()->runJavaScript(
            QStringLiteral("(function(){var e=document.getElementById('%1');return e?e.innerText:null;})()")
                .arg(QString::fromLatin1(id)),
            [answer, answered](const QVariant &v) {
                *answer = v.isNull() ? QStringLiteral("null") : v.toString();
                if (answered) answered->fire();
            });
        if (!answered->isFired())
            co_await waitForSignal(answered.data(), &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
        if (answered) answered->deleteLater();
        co_return *answer;
    };
    try {
        const QString data = co_await read("apple-auth-data");
        if (!self) co_return;
        if (data != QLatin1String("null")) {
            const auto session = co_await WebSignInService::authenticate(WebSignInService::parseCallbackData(data));
            if (self) close(success(session));
            co_return;
        }
        const QString done = co_await read("apple-auth-success");
        if (!self) co_return;
        if (done != QLatin1String("null")) {
            const auto session = co_await WebSignInService::acceptSuccessData(done);
            if (self) close(success(session));
        }
    } catch (const std::exception &e) {
        if (self) close(failure(QString::fromUtf8(e.what())));
    }
}

}  // namespace quillory

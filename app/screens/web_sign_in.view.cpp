#include "screens/web_sign_in.view.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "l10n/app_localizations.h"
#include "l10n/current_text.h"
#include "services/google_sign_in.service.h"
#include "services/web_sign_in.service.h"
#include "widgets/common/bar_button.h"
#include "widgets/common/loading_ring.h"

namespace quillory {

namespace {

int gSettleDelay = 500;
int gRevealLimit = 3000;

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

void WebSignInView::setRevealLimit(int ms) {
    gRevealLimit = ms;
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
    auto *back = new BarButton(BarButton::Back, bar);
    back->setObjectName(QStringLiteral("webSignInBack"));
    back->setToolTip(currentText(&AppLocalizations::commonBack, "Back"));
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
    // Grey: the sign-in pages may be light or dark.
    _loading = new LoadingRing(_web, this, QColor(0x80, 0x80, 0x80));
    _loading->setObjectName(QStringLiteral("webSignInLoading"));

    connect(back, &QToolButton::clicked, this, [this] {
        if (_closed) return;
        _closed = true;
        Q_EMIT cancelled();
    });
    connect(_web, &QWebEngineView::loadProgress, this, [this](int p) { _loading->setVisible(p < 100); });
    connect(_web, &QWebEngineView::loadFinished, this, [this](bool) {
        if (!_ready && !_awaitingFrame) QCoro::connect(awaitFirstFrame(), this, [] {});
        QCoro::connect(readCallback(_web->url()), this, [] {});
    });
    QTimer::singleShot(gRevealLimit, this, &WebSignInView::markReady);
    QCoro::connect(load(), this, [] {});
}

// Two animation frames after the load the page has been drawn once; the
// probe runs in a world of its own and leaves the page's scripts alone.
QCoro::Task<void> WebSignInView::awaitFirstFrame() {
    QPointer<WebSignInView> self(this);
    _awaitingFrame = true;
    _web->page()->runJavaScript(
        QStringLiteral(
            "requestAnimationFrame(function(){requestAnimationFrame(function(){window.__painted=true;});});"),
        QWebEngineScript::ApplicationWorld);
    for (;;) {
        auto painted = std::make_shared<std::optional<bool>>();
        _web->page()->runJavaScript(QStringLiteral("window.__painted===true"), QWebEngineScript::ApplicationWorld,
                                    [painted](const QVariant &v) { *painted = v.toBool(); });
        while (self && !*painted) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (!self || _ready || _closed) co_return;
        if (**painted) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(15));
        if (!self) co_return;
    }
    _awaitingFrame = false;
    markReady();
}

void WebSignInView::markReady() {
    if (_ready || _closed) return;
    _ready = true;
    Q_EMIT ready();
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
    co_await QCoro::sleepFor(std::chrono::milliseconds(gSettleDelay));
    if (!self || _closed) co_return;
    const auto read = [this, self](const char *id) -> QCoro::Task<QString> {
        auto answer = std::make_shared<QString>(QStringLiteral("null"));
        auto done = std::make_shared<bool>(false);
        _web->page()->runJavaScript(
            QStringLiteral("(function(){var e=document.getElementById('%1');return e?e.innerText:null;})()")
                .arg(QString::fromLatin1(id)),
            [answer, done](const QVariant &v) {
                *answer = v.isNull() ? QStringLiteral("null") : v.toString();
                *done = true;
            });
        // The answer never comes once the page is gone.
        while (!*done && self) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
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

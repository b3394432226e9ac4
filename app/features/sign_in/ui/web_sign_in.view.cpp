/*
 * Shows the sign-in page in an embedded browser and turns what its callback page holds into one
 * result for the opener. The constructor builds the widgets and starts load(), which gets the link
 * and opens it. Each finished page load then runs readCallback(), which passes the page's data to
 * WebSignInService, while awaitFirstFrame() takes the cover away once the page has drawn. _closed
 * lets out just one of finished and cancelled, and _ready limits ready in the same way. The
 * coroutines run detached, so they check that the view is still there after a wait.
 */
#include "features/sign_in/ui/web_sign_in.view.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/web_sign_in.service.h"
#include "l10n/current_text.h"
#include "l10n/texts/sign_in_texts.h"
#include "services/preferences.h"
#include "utils/async.h"
#include "widgets/common/bar_button.h"
#include "widgets/common/loading_ring.h"

namespace quillory {

namespace {

// The web's default page colour, which the sign-in pages keep.
const QColor kPageColour(Qt::white);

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

// The user goes through text because QVariant knows nothing of the JSON library's type; a null
// user ends up as an invalid QVariant.
QVariantMap success(const WebSignInService::Session &s) {
    return {{QStringLiteral("success"), true},
            {QStringLiteral("token"), s.token},
            {QStringLiteral("user"), QJsonDocument::fromJson(QByteArray::fromStdString(s.user.dump())).toVariant()}};
}

}  // namespace

WebSignInView::WebSignInView(QNetworkAccessManager &network, Preferences &prefs, WebSignInTiming timing,
                             QWidget *parent)
    : QWidget(parent), _network(network), _prefs(prefs), _timing(timing) {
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
    back->setToolTip(currentText(&SignInTexts::commonBack, "Back"));
    row->addWidget(back);
    auto *title = new QLabel(bar);
    title->setTextFormat(Qt::PlainText);
    const SignInTexts *l10n = SignInTexts::current();
    title->setText(l10n ? l10n->loginSignInWithApple() : QStringLiteral("Sign in with Apple"));
    row->addWidget(title, 1);
    column->addWidget(bar);

    _web = new QWebEngineView(this);
    auto *profile = new QWebEngineProfile(this);  // off the record: nothing kept on disk
    profile->setHttpUserAgent(QStringLiteral("ZorviApp/1.0 WebView"));
    _web->setPage(new SignInPage(profile, _web));
    // Until the page has drawn, its own background colour with the ring over
    // it: the engine's surface is black before its first frame.
    _web->page()->setBackgroundColor(kPageColour);
    auto *body = new QWidget(this);
    auto *stack = new QStackedLayout(body);
    // StackAll keeps the web view shown beneath the cover. Hidden, it would get no animation
    // frames, and awaitFirstFrame() waits for them.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(_web);
    _cover = new QWidget(body);
    _cover->setObjectName(QStringLiteral("webSignInCover"));
    _cover->setAutoFillBackground(true);
    QPalette cover = _cover->palette();
    cover.setColor(QPalette::Window, kPageColour);
    _cover->setPalette(cover);
    stack->addWidget(_cover);
    stack->setCurrentWidget(_cover);
    column->addWidget(body, 1);
    // Grey: the sign-in pages may be light or dark.
    _loading = new LoadingRing(_web, this, QColor(0x80, 0x80, 0x80));
    _loading->setObjectName(QStringLiteral("webSignInLoading"));

    connect(back, &QToolButton::clicked, this, [this] {
        if (_closed) return;
        // Set before the signal, so a link failure or callback answer that comes later cannot add
        // a finished to the cancelled.
        _closed = true;
        Q_EMIT cancelled();
    });
    connect(_web, &QWebEngineView::loadProgress, this, [this](int p) {
        _loadingPage = p < 100;
        // At 100 with the cover still up the ring stays; awaitFirstFrame() settles it once the
        // page has drawn.
        _loading->setVisible(_loadingPage || !_cover->isHidden());
    });
    connect(_web, &QWebEngineView::loadFinished, this, [this](bool) {
        // A load that ends while a probe runs starts no second one, and none starts once the cover
        // is gone. A failed load is handled like a good one.
        if (!_cover->isHidden() && !_awaitingFrame) detach(awaitFirstFrame(), this, "Web sign-in: first frame");
        detach(readCallback(_web->url()), this, "Web sign-in: callback page");
    });
    // Lets the opener go on when the page is slow; the cover stays until the first frame.
    QTimer::singleShot(_timing.revealLimit, this, &WebSignInView::markReady);
    detach(load(), this, "Web sign-in: page");
}

// Two animation frames after the load the page has been drawn once; the
// probe runs in a world of its own and leaves the page's scripts alone.
QCoro::Task<void> WebSignInView::awaitFirstFrame() {
    QPointer<WebSignInView> self(this);
    _awaitingFrame = true;
    for (;;) {
        // Armed again each round: a navigation meanwhile drops the last probe.
        _web->page()->runJavaScript(
            QStringLiteral(
                "requestAnimationFrame(function(){requestAnimationFrame(function(){window.__painted=true;});});"),
            QWebEngineScript::ApplicationWorld);
        // Empty means no answer yet, false not painted, true painted. It is shared because the
        // answer may arrive after this coroutine has ended. A page loaded in between has no
        // __painted, so it answers false and the next round arms it anew.
        auto painted = std::make_shared<std::optional<bool>>();
        _web->page()->runJavaScript(QStringLiteral("window.__painted===true"), QWebEngineScript::ApplicationWorld,
                                    [painted](const QVariant &v) { *painted = v.toBool(); });
        while (!*painted)
            if (!co_await sleepWhileAlive(self, std::chrono::milliseconds(10))) co_return;
        // Leaves _awaitingFrame set, so a closed view starts no further probe.
        if (_closed) co_return;
        if (**painted) break;
        if (!co_await sleepWhileAlive(self, std::chrono::milliseconds(15))) co_return;
    }
    _awaitingFrame = false;
    _cover->hide();
    _loading->setVisible(_loadingPage);
    markReady();
}

void WebSignInView::markReady() {
    if (_ready || _closed) return;
    _ready = true;
    Q_EMIT ready();
}

// The page goes before its profile.
WebSignInView::~WebSignInView() {
    // The stacked layout made _web a child of the body, which comes after the profile among this
    // widget's children. Left to the automatic clean-up, the profile would be deleted while its
    // page still used it.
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
        const QUrl link = co_await WebSignInService::generateLink(_prefs, _network);
        if (self) _web->load(link);
    } catch (const std::exception &e) {
        if (self) close(failure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> WebSignInView::readCallback(QUrl page) {
    QPointer<WebSignInView> self(this);
    if (page.path() != QLatin1String(WebSignInService::kCallbackPath)) co_return;
    // A look-alike page elsewhere gets nothing from us.
    if (!WebSignInService::isTrustedCallback(_prefs, page)) {
        qWarning().noquote() << "[AppleWebView] callback page on a foreign origin ignored:"
                             << page.adjusted(QUrl::RemoveQuery).toString();
        co_return;
    }
    // The pause gives the page time to fill its elements. If the view has gone meanwhile, the
    // sleep's false comes first and _closed is not read.
    if (!co_await sleepWhileAlive(this, _timing.settle) || _closed) co_return;
    // Gives the element's text, or "null" when there is no such element. The lambda has to stay a
    // named local: its coroutine uses the captures across the wait.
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
        // An answer that is already in has fired its event, and waiting for the signal then would
        // never end. After the wait the event may have gone with the view, hence the second check.
        if (!answered->isFired())
            co_await waitForSignal(answered.data(), &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
        if (answered) answered->deleteLater();
        co_return *answer;
    };
    try {
        const QString data = co_await read("apple-auth-data");
        if (!self) co_return;
        // The first element holds data still to be exchanged, the second a session already
        // granted. With neither, the view stays open and the next finished load looks again.
        if (data != QLatin1String("null")) {
            const auto session =
                co_await WebSignInService::authenticate(_prefs, _network, WebSignInService::parseCallbackData(data));
            if (self) close(success(session));
            co_return;
        }
        const QString done = co_await read("apple-auth-success");
        if (!self) co_return;
        if (done != QLatin1String("null")) {
            const auto session = co_await WebSignInService::acceptSuccessData(_prefs, done);
            if (self) close(success(session));
        }
    } catch (const std::exception &e) {
        if (self) close(failure(QString::fromUtf8(e.what())));
    }
}

}  // namespace quillory

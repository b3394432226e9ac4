/*
 * Shows one legal page of the website inside the app and keeps it from wandering off. The
 * constructor builds the title bar and an off-the-record web engine, then starts a coroutine that
 * fetches the page, stores a good result in the preferences and shows either a copy in a wrapper
 * or the live address. The view announces its own load through expectLoad before starting it,
 * because LegalPage turns down navigations it does not expect, apart from web redirects and
 * anchors. After a load that succeeds a clean-up script runs, and the loading ring stays until
 * that script has answered.
 */
#include "widgets/web/legal_web.view.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <memory>

#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "services/preferences.h"
#include "ui/navigator.h"
#include "ui/sign_in_backdrop.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/bar_button.h"
#include "widgets/common/loading_ring.h"
#include "widgets/web/plain_page.h"

namespace quillory {

namespace {

bool isWebUrl(const QUrl &url) {
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty();
}

// Links the user follows leave for the system browser; nothing else leaves.
bool isExternalLink(const QUrl &url) {
    // A mailto address has no host, so it could not pass isWebUrl and is let through by its scheme
    // alone.
    return isWebUrl(url) || url.scheme() == QLatin1String("mailto");
}

// Link clicks, new windows and the title bar's browser button come through here, so one scheme
// check covers them. A refused link is logged by scheme only, without its address.
void openExternally(const QUrl &url) {
    if (!isExternalLink(url)) {
        qDebug().noquote() << "[Legal] link refused:" << url.scheme();
        return;
    }
    QDesktopServices::openUrl(url);
}

// Only the fragment is ignored: "/terms#a" and "/terms#b" are the same document, while "/terms"
// and "/terms?page=2" are not.
bool sameDocument(const QUrl &a, const QUrl &b) {
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

// The page's own requests stay on the web: no files, no app resources.
class WebOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        // The data scheme has to stay in the list because a document set from a string is loaded
        // as a data URL.
        static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("data"),
                                            QStringLiteral("blob"), QStringLiteral("about")};
        // Requests with an allowed scheme are left untouched and go on as usual.
        if (!allowed.contains(info.requestUrl().scheme())) info.block(true);
    }
};

// Receives what a page opens in a new window and hands it to the browser.
class ExternalWindowPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // This page exists just long enough to learn the address of the new window. Returning false
    // keeps it from loading anything itself, and deleteLater puts its end off until the engine has
    // returned from this call.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override {
        openExternally(url);
        deleteLater();
        return false;
    }
};

// Shows only what the view loads itself; followed links go to the browser.
class LegalPage : public QWebEnginePage {
public:
    // Permission, file system and protocol handler requests are answered here with a refusal at
    // once, so the user sees no prompt for them.
    LegalPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    }

    // The next main-frame load the view starts itself: the address, or a
    // document set from a string (which the engine loads as a data URL).
    void expectLoad(const QUrl &url, bool fromString) {
        // Holds for one navigation, so it is called right before load() or setHtml(). A second
        // call replaces an expectation that was not used.
        _expected = url;
        _expectString = fromString;
    }

protected:
    // The order of the checks matters: frames inside the page are judged by scheme alone, then
    // comes the load the view announced, then redirects and anchors. A click on a link to another
    // page passes these and ends in the browser.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame)
            return isWebUrl(url) || url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about");
        // With an address load the URL must match exactly. With a string load the engine asks for
        // a data URL instead of the address, so the scheme is what identifies it. The check for an
        // empty _expected keeps a data URL from passing when nothing was announced.
        if (!_expected.isEmpty() && (url == _expected || (_expectString && url.scheme() == QLatin1String("data")))) {
            // The expectation is used up here, so a later navigation to the same address by the
            // page's own script has to pass the rules below.
            _expected.clear();
            _expectString = false;
            return true;
        }
        // The website's own redirect of the page we asked for.
        if (type == NavigationTypeRedirect) return isWebUrl(url);
        // Anchors within the page.
        if (url.hasFragment() && sameDocument(url, this->url())) return true;
        // Other kinds, such as form posts, reloads and script navigations, are dropped and not
        // sent to the browser, so a page cannot open it without a click on a link.
        if (type == NavigationTypeLinkClicked)
            openExternally(url);
        else
            qDebug().noquote() << "[Legal] navigation refused:" << url.scheme() << url.host();
        return false;
    }

    // The parent is this page, so a new window that never navigates, and so never deletes itself,
    // still goes when this page does.
    QWebEnginePage *createWindow(WebWindowType) override { return new ExternalWindowPage(profile(), this); }

    // An empty list counts as a cancelled file dialog: the page gets no file and no dialog opens.
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }

private:
    // Empty means that no load of the view's own is awaited.
    QUrl _expected;
    bool _expectString = false;
};

// Runs when a stored copy's window has loaded: consent libraries find their
// no-op stand-ins, and after half a second every overlay and banner goes
// (never the document itself).
const char *kWrapperScript = R"JS(
window.addEventListener('load', function () {
  var noop = function () {};
  var stub = { initialise: noop, dismiss: noop, deny: noop, allow: noop };
  window.cookieconsent = stub;
  window.CookieConsent = stub;
  window.CookieControl = stub;
  window.Cookiebot = stub;
  setTimeout(function () {
    var words = ['cookie', 'consent', 'gdpr'];
    document.querySelectorAll('body *').forEach(function (el) {
      var style = window.getComputedStyle(el);
      var name = ((el.id || '') + ' ' + (el.getAttribute('class') || '')).toLowerCase();
      if (style.position === 'fixed' || style.position === 'sticky' ||
          words.some(function (w) { return name.indexOf(w) >= 0; })) el.remove();
    });
  }, 500);
});
)JS";

// The website's own style comes along with its page and would put its dark
// text on our dark background: the colours here always win.
const char *kWrapperStyle = R"CSS(
body {
  font-family: system-ui; padding: 16px !important; color: #FFFFFF !important; background: #2A1862 !important;
  line-height: 1.6;
}
body * { color: inherit !important; background-color: transparent !important; border-color: rgba(255, 255, 255, 0.3); }
body a, body a * { color: #C8B8FF !important; }
body [class*="cookie" i], body [id*="cookie" i], body [class*="consent" i], body [id*="consent" i],
body [class*="gdpr" i], body [id*="gdpr" i], body .fixed, body .sticky {
  display: none !important; opacity: 0 !important; visibility: hidden !important; pointer-events: none !important;
}
)CSS";

// Installed before the live page's own scripts run.
const char *kConsentStub = R"JS(
(function () {
  var noop = function () {};
  window.cookieconsent = { initialise: noop, dismiss: noop, deny: noop, allow: noop };
})();
)JS";

// After every finished page: the website's chrome and banners go, the text
// starts at the top.
const char *kCleanupScript = R"JS(
(function () {
  ['header', 'nav', '.sticky-header', '.fixed-header', '.site-header', 'footer', '.cookie-banner',
   '.cookie-notice', '#cookie-law-info-bar', '.cookie-consent', '.cookies-popup', '.gdpr', '.cc-window']
    .forEach(function (selector) {
      var el = document.querySelector(selector);
      if (el && el !== document.body && el !== document.documentElement) el.remove();
    });
  var style = document.createElement('style');
  style.textContent =
    'body [class*="header"], body [class*="nav"], body [class*="menu"], body [class*="cookie"],' +
    ' body [class*="gdpr"], body [class*="consent"], body [id*="cookie"], body [id*="gdpr"]' +
    ' { display: none !important; }' +
    ' body { margin-top: 0 !important; padding-top: 0 !important; }';
  (document.head || document.documentElement).appendChild(style);
  document.querySelectorAll('body *').forEach(function (el) {
    if (window.getComputedStyle(el).position === 'fixed') el.remove();
  });
  window.scrollTo(0, 30);
  return true;
})();
)JS";

}  // namespace

// The two-argument arg() fills both places in one pass, so a percent sign in the script or style
// is not taken for a marker. The body is joined on afterwards and is not scanned at all. The
// script stands before the body, so its load listener is registered before the stored page's own
// scripts run.
QString LegalWebView::wrapperDocument(const QString &body) {
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"
               "<script>%1</script><style>%2</style></head><body>")
               .arg(QString::fromUtf8(kWrapperScript), QString::fromUtf8(kWrapperStyle)) +
           body + QStringLiteral("</body></html>");
}

// The order counts: initializeWebView creates _web, which the layout, the focus proxy and the ring
// need, and loadContent comes last because it runs at once up to its first wait. For an address
// that is not a web URL it ends inside the constructor, before a caller can connect to
// loadingChanged, so callers should read isLoading() first.
LegalWebView::LegalWebView(const QString &title, const QString &url, QNetworkAccessManager &network, Preferences &prefs,
                           QWidget *parent)
    : QWidget(parent), _network(network), _prefs(prefs), _title(title), _url(url) {
    setObjectName(QStringLiteral("legalWebView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("legalTitleBar"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    auto *back = new BarButton(BarButton::Back, bar);
    back->setObjectName(QStringLiteral("legalBack"));
    back->setToolTip(currentText(&SharedTexts::commonBack, "Back"));
    row->addWidget(back);
    auto *heading = new QLabel(bar);
    heading->setObjectName(QStringLiteral("legalTitle"));
    // Markup characters in the title are shown as they are and not interpreted.
    heading->setTextFormat(Qt::PlainText);
    heading->setText(_title);
    QFont font = heading->font();
    font.setPointSize(17);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(palette);
    // The stretch gives the heading the spare width, which pushes the share and browser buttons to
    // the right edge.
    row->addWidget(heading, 1);
    auto *share = new BarButton(BarButton::Share, bar);
    share->setObjectName(QStringLiteral("legalShare"));
    share->setToolTip(currentText(&SharedTexts::stepShare, "Share"));
    row->addWidget(share);
    auto *browser = new BarButton(BarButton::OpenInBrowser, bar);
    browser->setObjectName(QStringLiteral("legalOpenInBrowser"));
    row->addWidget(browser);
    column->addWidget(bar);

    connect(back, &QToolButton::clicked, this, &LegalWebView::goBack);
    connect(share, &QToolButton::clicked, this, &LegalWebView::shareUrl);
    connect(browser, &QToolButton::clicked, this, &LegalWebView::openInBrowser);

    initializeWebView();
    column->addWidget(_web, 1);
    // Keys scroll the document from the start.
    setFocusProxy(_web);
    _ring = new LoadingRing(_web, this);
    _ring->setObjectName(QStringLiteral("legalLoading"));
    _ring->show();

    detach(loadContent(), this, "Legal page: content");
}

// The page goes before its profile; a pending fetch ends once we are gone.
LegalWebView::~LegalWebView() {
    // QObject deletes children in the order they were added, and the profile was added before the
    // view. Without this line the profile would go while its page still uses it, which Qt
    // WebEngine does not allow. The page is a child of the view and goes with it.
    delete _web;
}

void LegalWebView::initializeWebView() {
    // Off the record: cookies, cache and storage live in memory and go with the page.
    _profile = new QWebEngineProfile(this);
    _profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    _profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Set on the profile, the interceptor also sees what the page asks for later, such as images,
    // frames and script requests. The profile is its parent and deletes it.
    _profile->setUrlRequestInterceptor(new WebOnlyInterceptor(_profile));
    // An address answered with a download instead of a page is cancelled here, so no file is
    // written.
    connect(_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    _web = new QWebEngineView(this);
    _web->setContextMenuPolicy(Qt::CustomContextMenu);
    // The page is created by hand because a view's default page would use the shared default
    // profile, without the interceptor and the download rule above.
    auto *page = new LegalPage(_profile, _web);
    QWebEngineSettings *s = page->settings();
    // Scripts stay on because the wrapper's banner removal runs as a script of the page. The
    // switches below narrow what page scripts can reach.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // The same colour as the body background in kWrapperStyle (#2A1862), so the view does not
    // flash white before the document paints.
    page->setBackgroundColor(QColor(0x2A, 0x18, 0x62));
    _web->setPage(page);

    // Copying is all the menu offers: no saving, no page source, no new windows.
    connect(_web, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The two actions belong to the page and the menu only borrows them, so they outlive it.
        // The position arrives in the view's coordinates and must be mapped to the screen for
        // exec().
        QMenu menu(_web);
        menu.addAction(_web->pageAction(QWebEnginePage::Copy));
        menu.addAction(_web->pageAction(QWebEnginePage::SelectAll));
        menu.exec(_web->mapToGlobal(at));
    });
    connect(_web, &QWebEngineView::loadStarted, this, [this] { setLoading(true); });
    // On success the ring stays until cleanupWebView has its answer, so the page is not uncovered
    // with its banners still in place. After a failure there is nothing to clean and the ring goes
    // at once.
    connect(_web, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            cleanupWebView();
        else
            setLoading(false);
    });
}

QCoro::Task<void> LegalWebView::loadContent() {
    // The view can be destroyed while the fetch is waiting. This pointer then turns null, which is
    // how the code after the wait finds out.
    QPointer<LegalWebView> self(this);
    const QString url = _url;
    const QUrl address(url);
    const QString key = cacheKey(url);
    std::optional<QString> html;
    try {
        // A local reference, so that the code right after the wait reaches the preferences without
        // going through a view that may be gone.
        Preferences &prefs = _prefs;
        // The stored copy is read first but shown only after the fetch has ended, as the fallback
        // when no fresh page comes.
        if (prefs.contains(key)) html = prefs.getString(key);
        if (!isWebUrl(address)) {
            // Only the website's own pages are shown here.
            qWarning().noquote() << "[Legal] not a web address:" << address.scheme();
            setLoading(false);
            co_return;
        }
        const PlainPage fetched = co_await fetchPlainPage(_network, address, this);
        // A usable page replaces the stored copy. A broken transfer or a complete answer with
        // another status, such as 404, leaves the copy as it was, and that older copy is then
        // shown. With no copy the live address is loaded.
        if (fetched.usable()) {
            const QString body = QString::fromUtf8(fetched.body);
            prefs.setString(key, body);
            html = body;
        } else if (fetched.transportFailed()) {
            qDebug().noquote() << "[Legal] page not fetched:" << fetched.error;
        }
        // Members may be touched only below this line. The store above needs no such check, since
        // usable() is false once the owner is gone.
        if (!self) co_return;
        // The cast holds because initializeWebView gives the view a LegalPage and nothing here
        // replaces it.
        auto *page = static_cast<LegalPage *>(_web->page());
        const QString wrapper = html ? wrapperDocument(*html) : QString();
        // The size is that of the whole wrapper in UTF-8 bytes, not characters, so "é" counts as
        // two. Exactly 2,000,000 bytes still go into the wrapper, and one more sends the page
        // live.
        if (html && wrapper.toUtf8().size() <= kMaxWrapperBytes) {
            _content = Content::Wrapper;
            // Must come before setHtml, or the navigation would be refused. The address is also
            // the base URL, so relative links in the copy resolve against the website.
            page->expectLoad(address, true);
            page->setHtml(wrapper, address);
        } else {
            _content = Content::Live;
            QWebEngineScript stub;
            stub.setName(QStringLiteral("consentStub"));
            stub.setSourceCode(QString::fromUtf8(kConsentStub));
            stub.setInjectionPoint(QWebEngineScript::DocumentCreation);
            // In the main world the stub sets the same window object that the page's scripts read;
            // in an isolated world they would not see it.
            stub.setWorldId(QWebEngineScript::MainWorld);
            stub.setRunsOnSubFrames(false);
            // Inserted before the load, as the script takes effect when the document is created.
            page->scripts().insert(stub);
            page->expectLoad(address, false);
            page->load(address);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Legal] loading the page failed:" << e.what();
        // The failure may surface after the view has gone, so the ring is touched only if it still
        // exists.
        if (self) setLoading(false);
    }
}

void LegalWebView::cleanupWebView() {
    QPointer<LegalWebView> self(this);
    // Runs for wrapper and live pages alike. The answer comes later, possibly after the view has
    // been destroyed, hence the guarded pointer. The script's result is not used, only the fact
    // that it ended.
    _web->page()->runJavaScript(QString::fromUtf8(kCleanupScript), [self](const QVariant &) {
        if (!self) return;
        self->setLoading(false);
        Q_EMIT self->pageCleaned();
    });
}

void LegalWebView::setLoading(bool loading) {
    // The ring is set even when the flag does not change, while the signal is sent on changes
    // only. As _loading starts out true, the first loadStarted shows the ring but emits nothing.
    // The null check covers calls before the constructor has made the ring.
    if (_ring) _ring->setVisible(loading);
    if (_loading == loading) return;
    _loading = loading;
    Q_EMIT loadingChanged(loading);
}

void LegalWebView::shareUrl() {
    // No share sheet on the Linux desktop: the address goes to the clipboard.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(_url);
    ToastService::showSuccess(this, currentText(&SharedTexts::legalLinkCopied, "Link copied to the clipboard"));
}

void LegalWebView::openInBrowser() {
    // Opens the address the view was given, not one the page was redirected to, and under the same
    // scheme check as links.
    openExternally(QUrl(_url));
}

void LegalWebView::goBack() {
    // Does nothing when the view is not inside a navigator or there is no page to go back to.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->canPop()) navigator->pop();
}

void LegalWebView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintSignInBackdrop(painter, rect());
}

}  // namespace quillory

// The web module's entry: the factories of its views, and the engine's set-up
// for a load after the application object exists.

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <QQuickWindow>

#include "features/sign_in/ui/web_sign_in.view.h"
#include "widgets/web/legal_web.view.h"
#include "widgets/web/web_views.h"

namespace QtWebEngineCore {
// Creates the shared OpenGL context the engine draws through, when the
// application did not make one at its start. Exported by the engine for a
// late load, though not in its public headers.
void initialize();
}  // namespace QtWebEngineCore

namespace quillory {

namespace {

void prepareEngine() {
    static const bool prepared = [] {
        // Before the first Quick window: the engine's views draw with OpenGL.
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGLRhi)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
        QtWebEngineCore::initialize();
        return true;
    }();
    (void)prepared;
}

QWidget *legalView(const QString &title, const QString &url, QNetworkAccessManager &network, Preferences &prefs) {
    prepareEngine();
    return new LegalWebView(title, url, network, prefs);
}

QWidget *signInView(QNetworkAccessManager &network, Preferences &prefs, WebViews::Finished finished,
                    WebViews::Cancelled cancelled, WebViews::Ready ready, WebSignInTiming timing) {
    prepareEngine();
    auto *view = new WebSignInView(network, prefs, timing);
    QObject::connect(view, &WebSignInView::finished, view, std::move(finished));
    QObject::connect(view, &WebSignInView::cancelled, view, std::move(cancelled));
    QObject::connect(view, &WebSignInView::ready, view, std::move(ready));
    return view;
}

const WebViewFactories kFactories{&legalView, &signInView};

}  // namespace

}  // namespace quillory

extern "C" Q_DECL_EXPORT const quillory::WebViewFactories *quilloryWebViews() {
    return &quillory::kFactories;
}

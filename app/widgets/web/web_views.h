#pragma once

#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QWidget;

namespace quillory {

class Preferences;

// The waits of the web sign-in page.
struct WebSignInTiming {
    // How long the callback page gets to fill its elements.
    std::chrono::milliseconds settle{500};
    // How long the screen below waits for the first page to paint before the
    // page shows anyway, with its loading sign.
    std::chrono::milliseconds revealLimit{3000};
};

// The pages that show web content. They and the web engine live in a module
// of their own (libquillory_web.so beside this library), loaded when the
// first of them opens: a start pays nothing for the engine and its graphics
// stack.
namespace WebViews {

using Finished = std::function<void(const QVariantMap &result)>;
using Cancelled = std::function<void()>;
using Ready = std::function<void()>;

// The legal page view (a title and an address); without the module, a page
// with the title and a back action only.
// Its page comes through `network` and is kept in `prefs`, which outlive it.
QWidget *legalView(const QString &title, const QString &url, QNetworkAccessManager &network, Preferences &prefs);

// The web sign-in page: `finished` gets its result, `cancelled` runs when the
// user leaves it with the back action, `ready` once the page has drawn
// itself (or has taken too long to). Null without the module.
// Its requests go through `network`, the session is kept in `prefs`; both
// outlive it.
QWidget *signInView(QNetworkAccessManager &network, Preferences &prefs, Finished finished, Cancelled cancelled,
                    Ready ready, WebSignInTiming timing = {});

}  // namespace WebViews

// What the web module hands over when it loads (its entry point
// quilloryWebViews, a C function, gives a pointer to one).
struct WebViewFactories {
    QWidget *(*legalView)(const QString &title, const QString &url, QNetworkAccessManager &network, Preferences &prefs);
    QWidget *(*signInView)(QNetworkAccessManager &network, Preferences &prefs, WebViews::Finished finished,
                           WebViews::Cancelled cancelled, WebViews::Ready ready, WebSignInTiming timing);
};

}  // namespace quillory

#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace quillory {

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
QWidget *legalView(const QString &title, const QString &url);

// The web sign-in page: `finished` gets its result, `cancelled` runs when the
// user leaves it with the back action, `ready` once the page has drawn
// itself (or has taken too long to). Null without the module.
QWidget *signInView(Finished finished, Cancelled cancelled, Ready ready);

}  // namespace WebViews

// What the web module hands over when it loads (its entry point
// quilloryWebViews, a C function, gives a pointer to one).
struct WebViewFactories {
    QWidget *(*legalView)(const QString &title, const QString &url);
    QWidget *(*signInView)(WebViews::Finished finished, WebViews::Cancelled cancelled, WebViews::Ready ready);
};

}  // namespace quillory

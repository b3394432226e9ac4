/*
 * Opens the web pages through a separate library that is loaded on first use. Both public
 * functions ask factories() for the module's table of functions and forward their arguments to it.
 * The load is tried once per run and its outcome is kept, so after a failure legalView keeps
 * giving a plain page with a title and a back button, and signInView keeps giving null.
 */
#include "widgets/web/web_views.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "ui/navigator.h"
#include "ui/sign_in_backdrop.h"
#include "widgets/common/bar_button.h"

namespace quillory {

namespace {

// The module's file: beside the library this code is in.
QString modulePath() {
    Dl_info info{};
    // Asking for this function's own address yields the file it was loaded from: from
    // /opt/app/lib/libmain.so the result is /opt/app/lib/libquillory_web.so. If the lookup fails,
    // the bare name leaves the search to the system's loader.
    if (dladdr(reinterpret_cast<const void *>(&modulePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname))
            .absoluteDir()
            .filePath(QStringLiteral("libquillory_web.so"));
    return QStringLiteral("libquillory_web.so");
}

const WebViewFactories *factories() {
    static const WebViewFactories *loaded = []() -> const WebViewFactories * {
        // The engine draws through shared OpenGL contexts; it sets the rest
        // up itself once loaded (the module's entry).
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QLibrary module(modulePath());
        // The table and the functions it points to live inside the module, so it must stay mapped
        // after this local QLibrary object is gone.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        using Entry = const WebViewFactories *(*)();
        // resolve() loads the library itself if needed, so a null entry means either a failed load
        // or an absent symbol.
        const auto entry = reinterpret_cast<Entry>(module.resolve("quilloryWebViews"));
        if (!entry) {
            qCritical().noquote() << "[WebViews] the web module could not be loaded:" << module.errorString();
            return nullptr;
        }
        return entry();
    }();
    return loaded;
}

// The legal page's frame without its page: the title over the backdrop and
// the way back.
class UnavailablePage : public QWidget {
public:
    // Has no parent, so the caller takes ownership. It carries the same object name as the real
    // view, so lookups by that name find either one.
    explicit UnavailablePage(const QString &title) {
        setObjectName(QStringLiteral("legalWebView"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        auto *row = new QHBoxLayout;
        auto *back = new BarButton(BarButton::Back, this);
        back->setToolTip(currentText(&SharedTexts::commonBack, "Back"));
        connect(back, &QToolButton::clicked, this, [this] {
            if (Navigator *navigator = Navigator::of(this); navigator && navigator->canPop()) navigator->pop();
        });
        row->addWidget(back);
        auto *heading = new QLabel(title, this);
        heading->setTextFormat(Qt::PlainText);
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        heading->setPalette(palette);
        row->addWidget(heading, 1);
        column->addLayout(row);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintSignInBackdrop(painter, rect());
    }
};

}  // namespace

namespace WebViews {

QWidget *legalView(const QString &title, const QString &url, QNetworkAccessManager &network, Preferences &prefs) {
    if (const WebViewFactories *module = factories()) return module->legalView(title, url, network, prefs);
    return new UnavailablePage(title);
}

QWidget *signInView(QNetworkAccessManager &network, Preferences &prefs, Finished finished, Cancelled cancelled,
                    Ready ready, WebSignInTiming timing) {
    const WebViewFactories *module = factories();
    // The callbacks are moved on to the module. Without it they are dropped uncalled, so the
    // caller has to check for null.
    return module
               ? module->signInView(network, prefs, std::move(finished), std::move(cancelled), std::move(ready), timing)
               : nullptr;
}

}  // namespace WebViews

}  // namespace quillory

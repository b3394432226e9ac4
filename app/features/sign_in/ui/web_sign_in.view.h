#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "widgets/web/web_views.h"

class QWebEngineView;

namespace quillory {

class LoadingRing;
class Preferences;

// The full-screen page of the web sign-in. Closes with `finished`: a map with
// success, token and user, or success false and error; `cancelled` when the
// user leaves with the back action.
class WebSignInView : public QWidget {
    Q_OBJECT
public:
    // Its requests go through `network`, which outlives it.
    WebSignInView(QNetworkAccessManager &network, Preferences &prefs, WebSignInTiming timing = {},
                  QWidget *parent = nullptr);
    ~WebSignInView() override;

    QWebEngineView *webView() const { return _web; }
    bool isReady() const { return _ready; }

Q_SIGNALS:
    // Once: the first page has painted, or it takes too long. Until then the
    // screen that opened the view stays in front.
    void ready();
    void finished(const QVariantMap &result);
    void cancelled();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> readCallback(QUrl page);
    void close(const QVariantMap &result);
    QCoro::Task<void> awaitFirstFrame();
    void markReady();

    QNetworkAccessManager &_network;
    Preferences &_prefs;
    WebSignInTiming _timing;
    QWebEngineView *_web;
    LoadingRing *_loading;
    QWidget *_cover;  // the page's colour until it has drawn
    bool _loadingPage = true;
    bool _closed = false;
    bool _ready = false;
    bool _awaitingFrame = false;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QWebEngineView;

namespace quillory {

class LoadingRing;

// The full-screen page of the web sign-in. Closes with `finished`: a map with
// success, token and user, or success false and error; `cancelled` when the
// user leaves with the back action.
class WebSignInView : public QWidget {
    Q_OBJECT
public:
    explicit WebSignInView(QWidget *parent = nullptr);
    ~WebSignInView() override;

    QWebEngineView *webView() const { return _web; }
    // How long the callback page gets to fill its elements (500 ms).
    static void setSettleDelay(int ms);

Q_SIGNALS:
    void finished(const QVariantMap &result);
    void cancelled();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> readCallback(QUrl page);
    void close(const QVariantMap &result);

    QWebEngineView *_web;
    LoadingRing *_loading;
    bool _closed = false;
};

}  // namespace quillory

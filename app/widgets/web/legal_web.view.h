#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;

class QLabel;
class QNetworkReply;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;

namespace quillory {

class LoadingRing;
class Preferences;

// A legal document of the website inside the app: the copy kept in the
// preferences ("legal_" + URL), refreshed from the network on every visit, or
// the live page when no copy exists. Pages cannot reach local files, open
// windows or navigate away: followed links go to the system browser.
class LegalWebView : public QWidget {
    Q_OBJECT
public:
    // The page comes through `network`, which outlives the view.
    // The page is kept in `prefs` for the next time without a connection.
    LegalWebView(const QString &title, const QString &url, QNetworkAccessManager &network, Preferences &prefs,
                 QWidget *parent = nullptr);
    ~LegalWebView() override;

    static QString cacheKey(const QString &url) { return QStringLiteral("legal_") + url; }
    // The page that shows a stored copy: `body` inside our own frame with the
    // consent stub and the dark style.
    static QString wrapperDocument(const QString &body);
    // Wrapper pages larger than this go live instead (the engine's limit for
    // documents set from a string).
    static constexpr qsizetype kMaxWrapperBytes = 2 * 1000 * 1000;

    const QString &title() const { return _title; }
    const QString &url() const { return _url; }
    bool isLoading() const { return _loading; }
    // What `_loadContent` chose: a copy in the wrapper, or the live address.
    enum class Content { None, Wrapper, Live };
    Content content() const { return _content; }
    QWebEngineView *webView() const { return _web; }

    void shareUrl();
    void openInBrowser();

Q_SIGNALS:
    void loadingChanged(bool loading);
    // After each clean-up of a finished page.
    void pageCleaned();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initializeWebView();
    QCoro::Task<void> loadContent();
    void cleanupWebView();
    void setLoading(bool loading);
    void goBack();

    QNetworkAccessManager &_network;
    Preferences &_prefs;
    QString _title;
    QString _url;
    bool _loading = true;
    Content _content = Content::None;
    QWebEngineProfile *_profile = nullptr;
    QWebEngineView *_web = nullptr;
    LoadingRing *_ring = nullptr;
};

}  // namespace quillory

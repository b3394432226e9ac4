#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

namespace quillory {

class Core;
class PreferenceReader;

// Links to the maker's website and contact page (in the browser) and the
// three legal documents (inside the app, at the addresses the login screen
// uses, so a copy it stored is found here).
class LegalLinksWidget : public QWidget {
public:
    enum Document { Terms, Privacy, Eula };

    explicit LegalLinksWidget(Core &context, QWidget *parent = nullptr);

    static QUrl websiteUrl(const PreferenceReader &prefs);
    static QUrl contactUrl(const PreferenceReader &prefs);
    static QString documentUrl(const PreferenceReader &prefs, Document document);

private:
    void restyle();
    void openLegalView(const QString &title, const QString &url);

    Core &_context;
    QWidget *_body = nullptr;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace quillory {

// Opens a file the user opened with the app from the desktop. Asks the runner
// (`quillory/open_with`, `getInitialFile`) once the home screen is ready and
// on every return to the foreground.
class OpenWithService : public QObject {
    Q_OBJECT
public:
    // Shows a local file with its display name (the PDF editor once it exists).
    using FileOpener = std::function<void(const QString &path, const QString &title)>;

    static OpenWithService &instance();

    // Watches the app's return to the foreground; once per process.
    void init();
    // The home screen is up: files may open now; checks at once.
    void notifyReady();
    // Logout: nothing is asked or opened until the next notifyReady.
    void markNotReady() { _ready = false; }
    bool isReady() const { return _ready; }

    void setFileOpener(FileOpener opener) { _opener = std::move(opener); }

    // One check; completes when it has ended.
    QCoro::Task<void> check();

    // "open_with_" is the prefix a runner may store its copies under.
    static QString displayName(const QString &path);

private:
    OpenWithService() = default;

    bool _installed = false;
    bool _ready = false;
    FileOpener _opener;
};

}  // namespace quillory

#pragma once

#include <QJsonArray>
#include <QStringList>
#include <optional>

namespace quillory {
class BinaryMessenger;
}

namespace quillory::runner {

// Files the app was asked to open (the desktop entry's %F), at its own start
// or handed over by a later start, served one at a time to the UI program
// on "quillory/open_with": "getInitialFile" answers the oldest file not yet
// handed out, or null.
class OpenWithFiles {
public:
    static constexpr qsizetype kMaxFiles = 256;

    explicit OpenWithFiles(BinaryMessenger &messenger);
    ~OpenWithFiles();
    OpenWithFiles(const OpenWithFiles &) = delete;
    OpenWithFiles &operator=(const OpenWithFiles &) = delete;

    void attach();
    // Keeps absolute local paths, each once while it waits; past
    // kMaxFiles waiting, later ones are dropped.
    void add(const QStringList &paths);
    std::optional<QString> take();
    const QStringList &waiting() const { return _waiting; }

    // The file arguments of a command line as absolute paths from the
    // directory it was started in; file URLs become their paths, other URLs
    // are left out.
    static QStringList absolute(const QStringList &files, const QString &workingDir);
    // As a later start hands them over, and back.
    static QJsonArray toJson(const QStringList &paths);
    static QStringList fromJson(const QJsonValue &value);

private:
    BinaryMessenger &_messenger;
    QStringList _waiting;
    bool _attached = false;
};

}  // namespace quillory::runner

#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace quillory::runner {

// Keeps the machine awake while a countdown or a focus round runs, so its
// end rings on time: a logind "idle" inhibitor on the system bus. Without a
// system bus it logs once and does nothing.
class ProcessActivity : public QObject {
    Q_OBJECT
public:
    enum class Options { none, allowSleep, preventSleep };

    using QObject::QObject;

    // Begins, changes or ends the activity; an unchanged wish does nothing.
    void want(Options options, const QString &reason);
    Options options() const { return _options; }
    bool holdsInhibitor() const { return _fd.isValid(); }

private:
    void inhibit(const QString &reason);

    Options _options = Options::none;
    QDBusUnixFileDescriptor _fd;
    int _generation = 0;
    bool _warned = false;
};

}  // namespace quillory::runner

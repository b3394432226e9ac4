#pragma once

#include <QStringList>
#include <QtGlobal>
#include <ostream>

#include "features/productivity/focus/focus_label.model.h"
#include "features/productivity/focus/focus_session.model.h"
#include "features/productivity/focus/focus_timer.model.h"

namespace quillory {

// Readable records in assertion messages.
inline void PrintTo(const FocusTimer &t, std::ostream *os) {
    *os << t.toString().toStdString();
}
inline void PrintTo(const FocusSession &s, std::ostream *os) {
    *os << s.toString().toStdString() << " [" << s.sessionUgid.toStdString() << " " << s.startedAtMs << ".."
        << s.endedAtMs << "]";
}
inline void PrintTo(const FocusLabel &l, std::ostream *os) {
    *os << l.toString().toStdString();
}

namespace test {

// Collects the debug lines written while it lives.
class LogCapture {
public:
    LogCapture() : _before(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
    ~LogCapture() {
        qInstallMessageHandler(_before);
        current() = nullptr;
    }
    const QStringList &lines() const { return _lines; }
    // Lines that start with `prefix`.
    QStringList starting(const QString &prefix) const {
        QStringList out;
        for (const QString &l : _lines)
            if (l.startsWith(prefix)) out << l;
        return out;
    }

private:
    static LogCapture *&current() {
        static LogCapture *c = nullptr;
        return c;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &msg) {
        if (current()) current()->_lines << msg;
    }
    QtMessageHandler _before;
    QStringList _lines;
};

}  // namespace test
}  // namespace quillory

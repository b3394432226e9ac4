#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>
#include <ostream>

#include "features/focus/focus.repository.h"
#include "features/focus/focus_label.model.h"
#include "features/focus/focus_session.model.h"
#include "features/focus/focus_timer.model.h"
#include "services/preferences.h"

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

// A store with every edge case a load must mend, as of `nowMs`: a trimmed
// name, numbers as text, an oversized phase, a bad id, a stray value, a
// duplicated and a stray dirty id, the timers out of order, a 48 h phase
// that ended meanwhile, and more pending sessions than are kept.
inline void seedEveryEdgeCase(Preferences &prefs, qint64 nowMs) {
    const qint64 twoDaysAgo = nowMs - 48 * 3'600'000;
    prefs.setString(
        QLatin1String(FocusRepository::kCacheKey),
        QStringLiteral(R"({"timers":[)"
                       R"({"timer_ugid":"timer-0002","name":"  B  ","sort_order":"30","focus_seconds":"99999999"},)"
                       R"({"timer_ugid":"bad"},7,)"
                       R"({"timer_ugid":"timer-0001","sort_order":10,"state":"running","phase":"focus",)"
                       R"("phase_started_at_ms":%1,"phase_planned_seconds":172800,"focus_seconds":172800}],)"
                       R"("dirty":["timer-0001",5,"timer-0001"]})")
            .arg(twoDaysAgo));
    QJsonArray raw;
    for (int i = 0; i < FocusRepository::kMaxPendingSessions + 3; ++i) {
        FocusSession s;
        s.sessionUgid = QStringLiteral("session-%1").arg(i, 5, 10, QLatin1Char('0'));
        s.timerUgid = QStringLiteral("timer-0002");
        s.localDate = QStringLiteral("2024-03-08");
        raw.append(QJsonDocument::fromJson(QByteArray::fromStdString(s.toJson().dump())).object());
    }
    prefs.setString(QLatin1String(FocusRepository::kPendingKey),
                    QString::fromUtf8(QJsonDocument(raw).toJson(QJsonDocument::Compact)));
}

}  // namespace test
}  // namespace quillory

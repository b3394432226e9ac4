#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "features/focus/focus_label.model.h"

namespace quillory {

class AsyncEvent;
class Clock;

struct LabelSuggestion {
    QString name;  // trimmed, never empty
    bool operator==(const LabelSuggestion &) const = default;
};

// Names the server offers for new labels, fetched at most once every 120 s.
// One per app context; the logout forgets them.
class LabelSuggestions : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReuseMs = 120'000;
    static constexpr int kMaxOffered = 8;

    explicit LabelSuggestions(Clock &clock, QObject *parent = nullptr);
    ~LabelSuggestions() override;

    const QList<LabelSuggestion> &suggestions() const { return _suggestions; }
    // Refreshes unless a load succeeded within the last 120 s; concurrent
    // calls share one request.
    QCoro::Task<void> load();
    // Matching suggestions no label has taken yet, at most 8.
    QList<LabelSuggestion> offered(const QList<FocusLabel> &labels, const QString &query) const;
    void reset();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> _fetch(QPointer<AsyncEvent> done);

    Clock &_clock;
    QList<LabelSuggestion> _suggestions;
    std::optional<qint64> _loadedAt;
    QPointer<AsyncEvent> _pending;
    int _generation = 0;
    int _cleanupId = 0;
};

}  // namespace quillory

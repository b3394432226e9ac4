#pragma once

#include <QObject>

namespace quillory {

struct TestAnswerCounts {
    int pending = 0;   // queued answers of all decks
    int recorded = 0;  // answers recorded since the process started
    bool operator==(const TestAnswerCounts &) const = default;
};

// Where the test answers are counted, for those below the decks that follow
// them (the daily goal): the counts now, and a signal on each change.
class AnswerCountSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AnswerCountSource() override;

    virtual TestAnswerCounts answerCounts() const = 0;

Q_SIGNALS:
    void answerCountsChanged(TestAnswerCounts counts);
};

}  // namespace quillory

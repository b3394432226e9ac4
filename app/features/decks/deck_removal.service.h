#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "services/stores/deck.store.h"

namespace quillory {

// Deleting, archiving and restoring a deck on the server. Failures of the
// requests are the client's ApiException (its own toast already shown);
// callers add their own failure toast.
class DeckRemovalService {
public:
    explicit DeckRemovalService(DeckStore store) : _db(store) {}

    // The server's answer decides: once it accepted the delete, a failing
    // local delete is only logged (the next merge removes the rows) and the
    // delete counts as done.
    QCoro::Task<void> deleteBox(QString boxUgid);
    // Nothing local changes; the caller's reload brings the lists in step.
    QCoro::Task<void> archiveBox(QString boxUgid);
    QCoro::Task<void> unarchiveBox(QString boxUgid);

private:
    DeckStore _db;
};

}  // namespace quillory

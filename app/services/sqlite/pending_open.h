#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <memory>

#include "services/sqlite/sqlite.h"

namespace quillory {

// A one-shot outcome that callers wait on while an open or a repair runs.
class PendingOpen : public QObject {
    Q_OBJECT
public:
    void complete(std::shared_ptr<sqlite::Connection> handle) {
        _handle = std::move(handle);
        finish();
    }
    void fail(std::exception_ptr error) {
        _error = std::move(error);
        finish();
    }
    static QCoro::Task<std::shared_ptr<sqlite::Connection>> wait(std::shared_ptr<PendingOpen> self) {
        if (!self->_done) co_await qCoro(self.get(), &PendingOpen::finished);
        if (self->_error) std::rethrow_exception(self->_error);
        // A copy: QCoro moves out of an lvalue given to co_return, and every
        // waiter needs the handle.
        std::shared_ptr<sqlite::Connection> handle = self->_handle;
        co_return handle;
    }

Q_SIGNALS:
    void finished();

private:
    void finish() {
        _done = true;
        Q_EMIT finished();
    }
    bool _done = false;
    std::shared_ptr<sqlite::Connection> _handle;
    std::exception_ptr _error;
};

}  // namespace quillory

/*
 * Runs a paint callback to completion on a pool thread, or inline.
 */
#include "ui/pooled_paint.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace quillory {

void paintOnAPooledThread(const std::function<void()> &paint) {
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    // tryStart() never queues, so a full pool means painting inline at once.
    if (!pool->tryStart([&] {
            paint();
            done.release();
        })) {
        paint();
        return;
    }
    done.acquire();
}

}  // namespace quillory

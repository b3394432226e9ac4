/*
 * Supplies the system time in milliseconds and fresh random ids.
 */
#include "features/common/sync_clock.h"

#include <QUuid>

#include "utils/clock.h"

namespace quillory {

qint64 nowMs() {
    return Clock::system().nowMs();
}

QString newUgid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace quillory

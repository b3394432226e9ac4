#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

class QObject;

namespace quillory {

// Waits `duration`, but no longer than `owner` lives: when the owner is
// destroyed the wait ends on the next turn of the event loop (never inside
// the destructor, where a widget still looks alive to a QPointer), so a
// coroutine that belongs to a screen does not outlive it suspended. True
// when the owner is still there.
QCoro::Task<bool> sleepWhileAlive(const QObject *owner, std::chrono::milliseconds duration);

}  // namespace quillory

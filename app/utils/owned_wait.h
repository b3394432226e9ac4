#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

class QObject;

namespace quillory {

// Waits `duration`, but no longer than `owner` lives: when the owner is
// destroyed the wait ends at once (inside its destruction), so a coroutine
// that belongs to a screen never outlives it suspended. True when the owner
// is still there. Code after the wait must touch nothing of the owner when
// it gives false.
QCoro::Task<bool> sleepWhileAlive(const QObject *owner, std::chrono::milliseconds duration);

}  // namespace quillory

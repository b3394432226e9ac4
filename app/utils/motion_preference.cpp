/*
 * Takes its first value from the environment, where only the integer 1 counts, and afterwards
 * signals only real changes.
 */
#include "utils/motion_preference.h"

namespace quillory {

MotionPreference::MotionPreference() : _reduced(qEnvironmentVariableIntValue("QUILLORY_REDUCE_MOTION") == 1) {}

MotionPreference &MotionPreference::instance() {
    static MotionPreference preference;
    return preference;
}

void MotionPreference::setReduced(bool reduced) {
    if (reduced == _reduced) return;
    _reduced = reduced;
    Q_EMIT changed();
}

}  // namespace quillory

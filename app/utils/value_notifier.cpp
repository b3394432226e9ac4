/*
 * Each function owns a separate counter, made on its first call and shared by its callers.
 */
#include "utils/value_notifier.h"

namespace quillory {

IntNotifier &dashboardRefreshTick() {
    static IntNotifier tick;
    return tick;
}

IntNotifier &homeMainRefreshTick() {
    static IntNotifier tick;
    return tick;
}

}  // namespace quillory

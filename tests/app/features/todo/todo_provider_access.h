#pragma once

#include "features/todo/todo.provider.h"

namespace quillory {

// The provider's internal steps whose rules its tests check.
struct TodoProviderTestAccess {
    static qint64 stamp(TodoProvider &p, qint64 previous = 0) { return p._stamp(previous); }
    static bool fits(const TodoProvider &p, int n, const TodoItem &sample) { return p._fits(n, sample); }
};

}  // namespace quillory

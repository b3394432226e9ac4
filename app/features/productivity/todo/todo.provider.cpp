#include "features/productivity/todo/todo.provider.h"

#include "app_context.h"

namespace quillory {

TodoProvider::TodoProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

void TodoProvider::syncNow(bool force) {
    Q_UNUSED(force);
}

}  // namespace quillory

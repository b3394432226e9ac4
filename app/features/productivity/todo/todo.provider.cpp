#include "features/productivity/todo/todo.provider.h"

#include "app_context.h"

namespace quillory {

TodoProvider::TodoProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

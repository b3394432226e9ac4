#include "providers/connection.provider.h"

#include "app_context.h"

namespace quillory {

ConnectionProvider::ConnectionProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

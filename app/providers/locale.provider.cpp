#include "providers/locale.provider.h"

#include "app_context.h"

namespace quillory {

LocaleProvider::LocaleProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

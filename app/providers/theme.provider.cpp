#include "providers/theme.provider.h"

#include "app_context.h"

namespace quillory {

ThemeProvider::ThemeProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

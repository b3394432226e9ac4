#include "features/productivity/focus/focus.provider.h"

#include "app_context.h"

namespace quillory {

FocusProvider::FocusProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

void FocusProvider::onOnline() {}

}  // namespace quillory

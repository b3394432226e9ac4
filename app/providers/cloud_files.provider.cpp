/*
 * Builds the provider, handing on the parent and keeping the context.
 */
#include "providers/cloud_files.provider.h"

#include "app_context.h"

namespace quillory {

CloudFilesProvider::CloudFilesProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

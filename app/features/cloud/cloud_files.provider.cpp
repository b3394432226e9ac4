#include "features/cloud/cloud_files.provider.h"

namespace quillory {

CloudFilesProvider::CloudFilesProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

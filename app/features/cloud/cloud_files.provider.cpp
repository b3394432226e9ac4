#include "features/cloud/cloud_files.provider.h"

namespace quillory {

CloudFilesProvider::CloudFilesProvider(Core &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory

#include "features/cloud/cloud_files.provider.h"

namespace quillory {

CloudFilesProvider::CloudFilesProvider(QObject *parent) : QObject(parent) {}

}  // namespace quillory

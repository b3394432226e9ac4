#include "features/cloud/cloud_module.h"

#include "core/core.h"
#include "features/cloud/cloud_files.provider.h"

namespace quillory {

CloudModule::~CloudModule() {
    delete _cloudFilesProvider;
}

CloudFilesProvider &CloudModule::cloudFilesProvider() {
    if (!_cloudFilesProvider) _cloudFilesProvider = new CloudFilesProvider(&_core);
    return *_cloudFilesProvider;
}

}  // namespace quillory

#include "services/device.service.h"

#include <QCryptographicHash>

namespace quillory {

QCoro::Task<QString> generateStableDeviceId() {
    co_return QString::fromLatin1(QCryptographicHash::hash("macOS", QCryptographicHash::Md5).toHex());
}

}  // namespace quillory

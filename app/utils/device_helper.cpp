/*
 * Measures the top-level window, so an 800 by 500 one is below tablet size whichever way it is
 * turned.
 */
#include "utils/device_helper.h"

#include <QWidget>
#include <algorithm>

namespace quillory::DeviceHelper {

bool isTabletSize(const QSizeF &size) {
    return std::min(size.width(), size.height()) >= 600.0;
}

bool isTablet(const QWidget *context) {
    if (!context) return false;
    return isTabletSize(QSizeF(context->window()->size()));
}

}  // namespace quillory::DeviceHelper

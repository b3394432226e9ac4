#pragma once

#include <QSizeF>

class QWidget;

namespace quillory {

namespace DeviceHelper {

// The wide (tablet) layouts: the shorter side of the window holding
// `context` is 600 logical pixels or more.
bool isTablet(const QWidget *context);
bool isTabletSize(const QSizeF &logicalSize);

}  // namespace DeviceHelper

}  // namespace quillory

#pragma once

#include <QColor>
#include <functional>

class QLabel;
class QPainter;
class QWidget;

namespace quillory {

// A round badge as a centred label: a disc of `fill`, `size` across, with
// the icon that `paintIcon` draws over it (antialiased, in the disc's own
// 0..size coordinates).
QLabel *iconDisc(int size, const QColor &fill, const std::function<void(QPainter &)> &paintIcon,
                 QWidget *parent = nullptr);

}  // namespace quillory

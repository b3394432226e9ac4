#pragma once

#include <QLineF>
#include <QList>
#include <QSizeF>

class QPainter;

namespace quillory {

// The ruled lines of a paper card face.
class PaperLinesPainter {
public:
    static QList<QLineF> lines(QSizeF size);
    static void paint(QPainter &p, QSizeF size);
};

}  // namespace quillory

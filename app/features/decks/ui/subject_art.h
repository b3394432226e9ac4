#pragma once

#include <QPixmap>
#include <QString>

namespace quillory {

// The built-in picture of a subject whose art file is not shipped: a stack of
// cards in the subject's colour with its emblem (a script sample for a
// language, a symbol for the rest) on the front card, 400 × 300 like the
// art files. Null for a name that is not a subject.
class SubjectArt {
public:
    static QPixmap draw(const QString &subject, qreal devicePixelRatio = 2.0);
    static bool knows(const QString &subject);
};

}  // namespace quillory

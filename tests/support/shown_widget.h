#pragma once

#include <QWidget>

namespace quillory::test {

// The first visible widget of type T below `root`. Many widgets have no
// meta-object of their own, so findChild cannot tell them apart.
template <typename T>
T *shownWidget(QWidget &root) {
    for (QWidget *w : root.findChildren<QWidget *>())
        if (auto *t = dynamic_cast<T *>(w); t && t->isVisible()) return t;
    return nullptr;
}

}  // namespace quillory::test

#pragma once

#include <QString>
#include <functional>

#include "features/todo/ui/todo_palette.h"

class QWidget;

namespace quillory {

// A page's top row: a back button and the page's title.
QWidget *productivityPageHeader(const TodoPalette &palette, const QString &title, std::function<void()> onBack,
                                QWidget *parent);

}  // namespace quillory

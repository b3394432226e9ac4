#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "features/todo/ui/todo_palette.h"

namespace quillory {

// A page's top row: a back button and the page's title.
QWidget *productivityPageHeader(const TodoPalette &palette, const QString &title, std::function<void()> onBack,
                                QWidget *parent);

// The focus reports as a page of their own, with the way back.
class ReportsView : public QWidget {
public:
    ReportsView(const TodoPalette &palette, std::function<void()> onBack, int bottomPadding, QWidget *parent = nullptr);
};

}  // namespace quillory

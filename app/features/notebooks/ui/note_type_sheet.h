#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quillory {

struct NotebookLook;

// The sheet that starts a new note: three kinds of guide. A tapped card
// closes the sheet, then hands its type ("full_review", "treemap" or
// "example_learning") to `onSelect`; dismissing it hands nothing.
void showNoteTypeSheet(QWidget *context, const NotebookLook &look, std::function<void(const QString &)> onSelect);

// The sheet's body, for the look tests.
QWidget *noteTypeSheetContent(const NotebookLook &look, std::function<void(const QString &)> onTap);

}  // namespace quillory

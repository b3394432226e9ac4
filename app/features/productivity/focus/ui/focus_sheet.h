#pragma once

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QVariant>

#include "features/productivity/focus/ui/focus_style.h"

namespace quillory {

// The title line of a focus sheet.
class FocusSheetTitle : public QLabel {
public:
    FocusSheetTitle(const QString &title, const FocusPalette &palette, QWidget *parent = nullptr);
};

// Shows `content` in the focus look: a dialog on wide windows, else a bottom
// sheet. Completes with the result it was closed with.
QCoro::Task<QVariant> showFocusSheet(QWidget *context, QWidget *content, const FocusPalette &palette);

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QFont>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include "features/focus/ui/focus_style.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillory {

// The head of a focus sheet: a bold title, an optional dim subtitle cut at
// `subtitleLines`, and a close button that closes the sheet holding it.
class FocusSheetTitle : public QWidget {
public:
    FocusSheetTitle(const QString &title, const FocusPalette &palette, QWidget *parent = nullptr,
                    const QString &subtitle = {}, int subtitleLines = 1);
    QLabel *title() const { return _title; }
    QLabel *subtitle() const { return _subtitle; }

private:
    QLabel *_title;
    QLabel *_subtitle = nullptr;
};

// Shows `content` in the focus sheet frame: a dialog of at most `dialogMax`
// on wide windows, else a bottom sheet with a drag handle. Completes with
// the result it was closed with (null when dismissed).
QCoro::Task<QVariant> showFocusSheet(QWidget *context, QWidget *content, const FocusPalette &palette,
                                     QSize dialogMax = {440, 620});
// A centred focus dialog on any window (the delete choice, the label editor).
QCoro::Task<QVariant> showFocusDialog(QWidget *context, QWidget *content, const FocusPalette &palette, int width = 0);

// A frameless scroll area named `name` over which the sheet shows through:
// `inner`, named `innerName`, is the widget it will hold; no horizontal bar.
QScrollArea *focusSheetScroll(const QString &name, QWidget *inner, const QString &innerName, QWidget *parent);
// A flat, bold text button of a dialog's action row, in `color`.
QPushButton *focusSheetButton(const QString &text, const QColor &color, const char *id, const FocusPalette &palette,
                              int sidePadding, QWidget *parent);

}  // namespace quillory

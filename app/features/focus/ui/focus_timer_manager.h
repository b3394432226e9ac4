#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/focus/ui/focus_style.h"

class QVBoxLayout;

namespace quillory {

class FocusModule;
class FocusProvider;
class FocusSheetList;

// "Edit timers": every timer in the controller's own order with edit and
// delete buttons, following the controller live.
class FocusTimerManagerSheet : public QWidget {
public:
    FocusTimerManagerSheet(FocusModule &app, const FocusPalette &palette, QWidget *parent = nullptr);
    ~FocusTimerManagerSheet() override;

    QStringList rowIds() const { return _rowIds; }
    // The row's second line: the length then the kind (the kind alone for a
    // stopwatch).
    static QString summaryOf(const FocusTimer &timer);

private:
    void _rebuild();
    QWidget *_row(const FocusTimer &timer);
    QWidget *_empty();

    FocusModule &_app;
    QPointer<FocusProvider> _focus;
    FocusPalette _palette;
    std::unique_ptr<FocusSheetList> _sheet;
    QWidget *_rows;
    QVBoxLayout *_list;
    std::optional<QList<FocusTimer>> _built;
    QStringList _rowIds;
};

// Completes when the sheet closes.
QCoro::Task<void> showFocusTimerManager(QWidget *context, FocusModule &app);

}  // namespace quillory

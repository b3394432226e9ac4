#pragma once

#include <QList>

#include "panel/timers/timer_entry.h"

namespace quillory::runner {

class BrandLabel;
class BrandTile;

// Picks a timer's focus label, or takes it away; a label of the account is
// deleted after a confirmation in its row's place.
class TimerLabelPicker : public TimerEntry {
    Q_OBJECT
public:
    explicit TimerLabelPicker(PanelModel &model, QWidget *parent = nullptr);
    void showTimer(const MenuBarTimer &timer) override;
    QWidget *list() const { return _list; }

private:
    QWidget *row(const MenuBarLabel &label, bool picked);
    QWidget *noLabelRow();
    QWidget *deleteConfirm(const MenuBarLabel &label);

    PanelModel &_model;
    MenuBarTimer _timer;
    BrandLabel *_name;
    QWidget *_list = nullptr;
    QWidget *_openApp = nullptr;
    // What the list was built from: rebuilt only when it changes.
    QString _listKey;
};

// Asks before a timer that is not idle is deleted.
class TimerDeleteConfirm : public TimerEntry {
    Q_OBJECT
public:
    explicit TimerDeleteConfirm(PanelModel &model, QWidget *parent = nullptr);
    void showTimer(const MenuBarTimer &timer) override;

private:
    PanelModel &_model;
    MenuBarTimer _timer;
    BrandLabel *_name;
};

}  // namespace quillory::runner

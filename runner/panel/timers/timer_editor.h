#pragma once

#include <QList>
#include <optional>

#include "panel/timers/timer_entry.h"

class QLineEdit;

namespace quillory::runner {

class BrandButton;
class BrandLabel;
class BrandSegments;
class BrandTile;

// The inline card that makes a timer or changes one; everything it shows is
// the model's open draft, edited in place.
class TimerEditorCard : public TimerEntry {
    Q_OBJECT
public:
    static inline const QString kNewKey = QStringLiteral("timers.newTimerEditor");

    explicit TimerEditorCard(PanelModel &model, QWidget *parent = nullptr);
    // The draft of a new timer has no timer: `refresh` reads the draft alone.
    void showTimer(const MenuBarTimer &) override { refresh(); }
    void refresh();
    void submit();

    QLineEdit *nameField() const { return _name; }
    QLineEdit *customField() const { return _custom; }
    const QList<BrandButton *> &presetChips() const { return _chips; }
    BrandButton *saveButton() const { return _save; }
    BrandButton *startButton() const { return _start; }
    BrandSegments *kindPicker() const { return _kinds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildChips(const QList<int> &presets);
    void paintOutlines();

    PanelModel &_model;
    BrandTile *_tile;
    BrandLabel *_title;
    BrandLabel *_kindName;
    BrandSegments *_kinds;
    BrandTile *_nameTile;
    QLineEdit *_name;
    QWidget *_length;
    QWidget *_chipRow;
    QList<BrandButton *> _chips;
    QList<int> _presets;
    BrandTile *_customTile;
    QLineEdit *_custom;
    BrandLabel *_range;
    BrandLabel *_error;
    BrandButton *_cancel;
    BrandButton *_save;
    BrandButton *_start;
    bool _focused = false;
};

}  // namespace quillory::runner

#pragma once

#include <QWidget>
#include <functional>

#include "channels/menu_bar_messages.h"
#include "panel/kit/brand_controls.h"
#include "panel/panel_records.h"

class QLineEdit;
class QMenu;

namespace quillory::runner {

class BrandLabel;
class BrandMoreMenu;
class BrandTile;
class BrandTimeField;
class PanelModel;

// A switch with no visible label: what it shows is the getter's answer,
// and a click only calls the setter (a pushed list moves it later).
class ReminderSwitch : public BrandSwitch {
    Q_OBJECT
public:
    ReminderSwitch(const QString &title, std::function<bool()> isOn, std::function<void(bool)> setOn,
                   QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void sync();

private:
    std::function<bool()> _isOn;
    std::function<void(bool)> _setOn;
};

// The items of a reminder's More and context menus: Edit, Delete.
struct ReminderMenuItems {
    static void fill(QMenu &menu, PanelModel &model, const MenuBarReminder &reminder);
};

// One saved reminder: its text and summary (a click edits it), its switch
// and its actions.
class ReminderRow : public QWidget {
    Q_OBJECT
public:
    ReminderRow(PanelModel &model, QWidget *parent = nullptr);
    void show(const MenuBarReminder &reminder);
    const MenuBarReminder &reminder() const { return _reminder; }
    BrandLabel *textLabel() const { return _text; }
    BrandLabel *summaryLabel() const { return _summary; }
    ReminderSwitch *toggle() const { return _switch; }
    BrandMoreMenu *more() const { return _more; }
    QMenu *makeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PanelModel &_model;
    MenuBarReminder _reminder;
    QWidget *_body;
    BrandLabel *_text;
    BrandLabel *_summary;
    ReminderSwitch *_switch;
    BrandMoreMenu *_more;
};

// The weekday of a weekly reminder: seven chips in the system week's order.
class WeekdayChips : public QWidget {
    Q_OBJECT
public:
    WeekdayChips(PanelModel &model, QWidget *parent = nullptr);
    void refresh(int selected);
    QList<int> days() const { return _days; }
    const QList<BrandButton *> &chips() const { return _chips; }
    std::function<void(int)> onSelect;

private:
    PanelModel &_model;
    QList<int> _days;
    QList<BrandButton *> _chips;
};

// The card a reminder is written in; it edits the model's draft in place.
class ReminderEditor : public QWidget {
    Q_OBJECT
public:
    static inline const QString kId = QStringLiteral("reminderEditor");
    static constexpr int kTextLimit = 100;

    explicit ReminderEditor(PanelModel &model, QWidget *parent = nullptr);
    void refresh();
    // The counted length: Unicode scalars, white space trimmed at both ends.
    static int countOf(const QString &text);

    QLineEdit *textField() const { return _field; }
    BrandLabel *counter() const { return _counter; }
    BrandSegments *frequency() const { return _freq; }
    WeekdayChips *weekdays() const { return _chips; }
    QWidget *dayStepper() const { return _stepper; }
    BrandLabel *dayLabel() const { return _dayLabel; }
    QAbstractButton *dayDown() const { return _down; }
    QAbstractButton *dayUp() const { return _up; }
    BrandTimeField *timeField() const { return _time; }
    BrandButton *saveButton() const { return _save; }
    BrandButton *cancelButton() const { return _cancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edit(const std::function<void(PanelReminderDraft &)> &change);

    PanelModel &_model;
    BrandTile *_fieldTile;
    QLineEdit *_field;
    BrandLabel *_counter;
    BrandSegments *_freq;
    WeekdayChips *_chips;
    QWidget *_stepper;
    BrandLabel *_dayLabel;
    QAbstractButton *_down;
    QAbstractButton *_up;
    BrandTimeField *_time;
    BrandButton *_cancel;
    BrandButton *_save;
};

}  // namespace quillory::runner

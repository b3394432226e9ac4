#pragma once

#include <QDate>
#include <QWidget>

#include "channels/menu_bar_messages.h"

namespace quillory::runner {

class BrandButton;
class BrandLabel;
class PanelModel;

// A Gregorian month of our own drawing: the week starts on the system's
// first weekday, names come from ICU in the panel's language and every
// number is written in Latin digits. Any day can be picked.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(PanelModel &model, QWidget *parent = nullptr);

    void setValue(QDate day);
    QDate value() const { return _value; }
    QDate month() const { return _month; }
    void showMonth(QDate anyDay);
    // The day drawn in a cell (row 0–5, column 0–6 from the leading edge).
    QDate dayAt(int row, int column) const;
    QRectF cellRect(int row, int column) const;
    QString title() const;
    QStringList weekdayTitles() const;
    QString dayText(int row, int column) const;
    std::function<void(QDate)> onPick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF arrowRect(int step) const;
    void pick(QDate day);

    PanelModel &_model;
    QDate _value;
    QDate _month;
};

// The due-date picker under a task: the month, Cancel and Save.
class DuePicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString kId = QStringLiteral("tasks.duePicker");
    explicit DuePicker(PanelModel &model, QWidget *parent = nullptr);
    void refresh();
    MonthGrid *grid() const { return _grid; }
    BrandButton *saveButton() const { return _save; }
    BrandButton *cancelButton() const { return _cancel; }

private:
    PanelModel &_model;
    MonthGrid *_grid;
    BrandLabel *_caption;
    BrandButton *_cancel;
    BrandButton *_save;
};

// Asks before a busy timer is started over for the task.
class FocusStartOverStrip : public QWidget {
    Q_OBJECT
public:
    FocusStartOverStrip(PanelModel &model, QWidget *parent = nullptr);
    void show(const MenuBarTask &task);
    BrandLabel *body() const { return _body; }
    BrandButton *confirmButton() const { return _confirm; }
    BrandButton *cancelButton() const { return _cancel; }

private:
    PanelModel &_model;
    BrandLabel *_title;
    BrandLabel *_body;
    BrandButton *_cancel;
    BrandButton *_confirm;
};

}  // namespace quillory::runner

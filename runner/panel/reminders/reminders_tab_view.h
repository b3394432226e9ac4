#pragma once

#include <QWidget>
#include <optional>

namespace quillory::runner {

class BrandDashedAddRow;
class BrandLabel;
class BrandTimeField;
class KeyedColumn;
class PanelModel;
class ReminderEditor;
class ReminderSwitch;

// Shown while the UI program reports notifications as denied.
class PermissionBanner : public QWidget {
    Q_OBJECT
public:
    explicit PermissionBanner(PanelModel &model, QWidget *parent = nullptr);
    void refresh();
    QAbstractButton *openSettings() const { return _open; }

private:
    PanelModel &_model;
    BrandLabel *_text;
    QAbstractButton *_open;
};

// The daily study reminder: its time and its switch.
class StudyCard : public QWidget {
    Q_OBJECT
public:
    explicit StudyCard(PanelModel &model, QWidget *parent = nullptr);
    void refresh();
    BrandTimeField *timeField() const { return _time; }
    ReminderSwitch *toggle() const { return _switch; }

private:
    PanelModel &_model;
    BrandLabel *_title;
    BrandLabel *_subtitle;
    BrandTimeField *_time;
    ReminderSwitch *_switch;
};

// The Reminders tab: the banner, the study card, the rows with the editor
// in the place of the one being edited (or at the end for a new one), the
// add row or the limit text, and the error line.
class RemindersTabView : public QWidget {
    Q_OBJECT
public:
    explicit RemindersTabView(PanelModel &model, QWidget *parent = nullptr);
    static std::optional<QString> editorKey(const PanelModel &model);
    void refresh();

    PermissionBanner *banner() const { return _banner; }
    StudyCard *study() const { return _study; }
    KeyedColumn *column() const { return _column; }
    ReminderEditor *editor() const;
    BrandDashedAddRow *addRow() const { return _addRow; }
    BrandLabel *limitText() const { return _limit; }
    BrandLabel *errorLine() const { return _error; }

Q_SIGNALS:
    void contentChanged();

private:
    PanelModel &_model;
    PermissionBanner *_banner;
    StudyCard *_study;
    KeyedColumn *_column;
    ReminderEditor *_newEditor = nullptr;
    BrandDashedAddRow *_addRow;
    BrandLabel *_limit;
    BrandLabel *_error;
    std::optional<QString> _editorKey;
};

}  // namespace quillory::runner

#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace quillory {

class Core;
class SettingsSection;

// The signed-in account's e-mail address (read only) and user name. The
// name becomes editable on a click; only the check mark (or Return) saves it,
// leaving the field puts the saved name back.
class PersonalInfoWidget : public QWidget {
public:
    explicit PersonalInfoWidget(Core &context, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *emailField() const { return _email; }
    QToolButton *saveButton() const { return _save; }
    bool isEditing() const { return _editing; }
    const std::optional<QString> &savedName() const { return _savedName; }

    QCoro::Task<void> loadUserInfo();
    QCoro::Task<void> updateUsername();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void loadLocalUserInfo();
    void setEditing(bool editing);
    void endEditing();
    void restyle();

    Core &_context;
    SettingsSection *_section;
    QLineEdit *_name;
    QLineEdit *_email;
    QToolButton *_save;
    QLabel *_note;
    QList<QWidget *> _iconRows;
    std::optional<QString> _savedName;
    bool _editing = false;
};

}  // namespace quillory

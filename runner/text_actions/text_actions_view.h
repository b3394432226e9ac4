#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace quillory::runner {

class TextActionsModel;

// The panel's content for now: its title, the working state, the result or
// the failure, and a close control. Every text is shown as plain text.
class TextActionsView : public QWidget {
    Q_OBJECT
public:
    explicit TextActionsView(TextActionsModel &model, QWidget *parent = nullptr);

    // Follows the model and reports the height it wants.
    void refresh();
    QString bodyText() const;

Q_SIGNALS:
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextActionsModel &_model;
    QLabel *_title = nullptr;
    QLabel *_body = nullptr;
    QToolButton *_close = nullptr;
};

}  // namespace quillory::runner

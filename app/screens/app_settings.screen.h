#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillory {

class AppContext;

// The application settings page reached from the focus settings; its
// sections (the app settings, the focus alarms, the goal island) are added
// by the features that own them.
class AppSettingsScreen : public QWidget {
public:
    explicit AppSettingsScreen(AppContext &context, QWidget *parent = nullptr);
    QVBoxLayout *sections() const { return _sections; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppContext &_context;
    QVBoxLayout *_sections;
};

}  // namespace quillory

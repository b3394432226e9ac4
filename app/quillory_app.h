#pragma once

#include <QWidget>

class QStackedLayout;

namespace quillory {

class AppContext;

// The root view of the UI program: owns the app-wide state objects and hosts
// the current screen.
class QuilloryApp : public QWidget {
    Q_OBJECT
public:
    explicit QuilloryApp(QWidget *parent = nullptr);
    ~QuilloryApp() override;

    AppContext &context() { return *_context; }

private:
    AppContext *_context;
    QStackedLayout *_screens;
};

}  // namespace quillory

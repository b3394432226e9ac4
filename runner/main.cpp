#include <QApplication>

#include "app_delegate.h"

int main(int argc, char **argv) {
    // No shared OpenGL contexts asked for here: they would load the whole
    // graphics stack at every start. The web views' module sets them up when
    // the first web view opens (screens/web_views.h).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillory"));
    QApplication::setDesktopFileName(QStringLiteral("quillory"));

    quillory::runner::AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

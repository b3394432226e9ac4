#include <QApplication>

#include "app_delegate.h"

int main(int argc, char **argv) {
    // The web sign-in view needs contexts shared before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillory"));
    QApplication::setDesktopFileName(QStringLiteral("quillory"));

    quillory::runner::AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

// The start-up benchmark's baseline: an empty Qt window of the runner's first
// size, centred as the runner centres its own. It links only Qt Widgets.

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    const QSize size(1100, 780);
    window.resize(size);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    window.show();
    return app.exec();
}

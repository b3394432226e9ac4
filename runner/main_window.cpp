/*
 * Wraps a root view in the main window, places it on the primary screen, and turns a close request
 * into a hide plus a signal, so the same window can be shown again.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace quillory::runner {

MainWindow::MainWindow(QWidget *rootView, QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quillory"));
    setMinimumSize(kMinimumSize);
    resize(kFirstSize);
    rootView->setParent(this);
    setCentralWidget(rootView);
}

void MainWindow::showCentred() {
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // The minimum is applied last and wins: 1000x700 available gives 1000x700, while 800x600
        // gives 900x680.
        const QSize size = kFirstSize.boundedTo(avail.size()).expandedTo(kMinimumSize);
        resize(size);
        move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    show();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    event->ignore();
    hide();
    Q_EMIT closed();
}

void MainWindow::bringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

}  // namespace quillory::runner

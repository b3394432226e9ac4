/*
 * Holds a root view that can be swapped and reports when a view's first frame has been painted.
 * One event filter on the native window waits for the first exposure; another, on a view set
 * later, waits for its first paint. Both are taken off once they have fired, and _drawn decides
 * which of them a new view needs.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace quillory::runner {

MainWindow::MainWindow(QWidget *rootView, QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quillory"));
    setMinimumSize(kMinimumSize);
    resize(kFirstSize);
    if (rootView) setRootView(rootView);
}

void MainWindow::setRootView(QWidget *rootView) {
    if (_undrawnView) _undrawnView->removeEventFilter(this);
    _undrawnView = nullptr;
    rootView->setParent(this);
    setCentralWidget(rootView);
    if (_drawn) {
        _undrawnView = rootView;
        rootView->installEventFilter(this);
    }
}

void MainWindow::showCentred() {
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // The minimum is applied last and wins on a small screen: 1000x600 available gives
        // 1000x600, then 1000x680.
        const QSize size = kFirstSize.boundedTo(avail.size()).expandedTo(kMinimumSize);
        resize(size);
        move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    show();
    if (!_drawn && windowHandle()) windowHandle()->installEventFilter(this);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    event->ignore();
    hide();
    Q_EMIT closed();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    // The window paints and flushes while it handles its first exposure.
    if (!_drawn && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        _drawn = true;
        windowHandle()->removeEventFilter(this);
        // The filter runs before the window handles the event, so the signal is put off to the
        // next turn of the event loop, when the painting is done.
        QTimer::singleShot(0, this, &MainWindow::firstFrameDrawn);
    }
    // A later view is flushed with the window once it has painted.
    if (watched == _undrawnView && event->type() == QEvent::Paint) {
        _undrawnView->removeEventFilter(this);
        _undrawnView = nullptr;
        QTimer::singleShot(0, this, &MainWindow::firstFrameDrawn);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::bringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

}  // namespace quillory::runner

#pragma once

#include <QMainWindow>
#include <QPointer>
#include <chrono>

namespace quillory::runner {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{900, 680};
    static constexpr QSize kFirstSize{1100, 780};
    // A window not drawn by then (a hidden start) counts as drawn.
    static constexpr std::chrono::milliseconds kUndrawnFirstFrame{250};

    explicit MainWindow(QWidget *rootView = nullptr, QWidget *parent = nullptr);

    // Puts `rootView` in the window, in place of the one it had (which goes).
    // In a window already drawn, firstFrameDrawn follows the view's own first
    // frame once more.
    void setRootView(QWidget *rootView);

    // Shows the first frame at its first size, centred on the primary screen.
    void showCentred();
    // Shown, restored from the task bar, raised and given the focus.
    void bringToFront();

Q_SIGNALS:
    // Closing hides the window; whoever listens decides whether the process ends.
    void closed();
    // Once per root view, after its first frame went to the screen: start-up
    // work that the frame does not need waits for it.
    void firstFrameDrawn();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _drawn = false;
    // A view set into the drawn window, until it paints.
    QPointer<QWidget> _undrawnView;
};

}  // namespace quillory::runner

#pragma once

#include <QMainWindow>

namespace quillory::runner {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{900, 680};
    static constexpr QSize kFirstSize{1100, 780};

    explicit MainWindow(QWidget *rootView, QWidget *parent = nullptr);

    // Shows the first frame at its first size, centred on the primary screen.
    void showCentred();
    // Shown, restored from the task bar, raised and given the focus.
    void bringToFront();

Q_SIGNALS:
    // Closing hides the window; whoever listens decides whether the process ends.
    void closed();
    // Once, after the first frame went to the screen: start-up work that the
    // frame does not need waits for it.
    void firstFrameDrawn();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _drawn = false;
};

}  // namespace quillory::runner

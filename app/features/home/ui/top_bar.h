#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace quillory {

class HomeModule;
class FocusTopBarTimer;

// The bar over the home screen's tabs: the settings button (phone layout
// only), the focus timer chip and the star chip. Always laid out left to right.
class TopBar : public QWidget {
public:
    // `dashboard`: whether the dashboard tab is shown as the bar is made.
    TopBar(HomeModule &context, std::function<void()> onSettings, bool dashboard, QWidget *parent = nullptr);
    ~TopBar() override;

    // True while the dashboard tab is shown; turning true reloads the stars.
    void setDashboardActive(bool active);
    // The home screen is visible again after another page covered it.
    void becameVisibleAgain();
    int shownStars() const { return _stars; }
    void loadStars();
    // The wide layout's rail has its own settings item.
    void setSettingsVisible(bool visible);

    static QString formatStars(qint64 stars);
    FocusTopBarTimer *timerChip() const { return _timer; }

private:
    void show(int stars);
    void restyle();

    HomeModule &_context;
    QToolButton *_settings = nullptr;
    FocusTopBarTimer *_timer = nullptr;
    QLabel *_starIcon;
    QLabel *_starText;
    int _stars = 0;
    int _listener = 0;
    bool _dashboard = false;
};

}  // namespace quillory

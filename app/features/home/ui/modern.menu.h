#pragma once

#include <QFont>
#include <QImage>
#include <QTransform>
#include <QWidget>
#include <array>
#include <functional>

class QAbstractButton;

namespace quillory {

class AnimationController;
class HomeModule;
class IdlePausableLoops;

namespace modern_menu {
class TabButton;
class CentreButton;
}  // namespace modern_menu
class OfflineBadge;

// The floating navigation bar of the home screen's phone layout: four tab
// buttons on a rounded frosted bar, a raised centre button for the
// dashboard and, offline, a small badge above the bar. Restyles itself for
// the visual theme and language. Place it across the full width at the
// bottom edge, kHeight high.
class ModernMenu : public QWidget {
public:
    using TabCallback = std::function<void(int tab)>;
    enum class Look { Default, Fantasy, Anime, Papercraft };

    static constexpr int kHeight = 115;
    static constexpr int kButtonCount = 4;
    static constexpr int kCentreTab = 2;
    // The tab of each button, left to right.
    static constexpr std::array<int, kButtonCount> kButtonTabs = {5, 3, 1, 6};
    static constexpr qreal kMaxTextScale = 1.3;

    ModernMenu(HomeModule &context, int currentIndex, TabCallback onTab, bool online, QWidget *parent = nullptr);
    ~ModernMenu() override;

    // The home screen gives these on every change.
    void setCurrentIndex(int index);
    void setOnTab(TabCallback onTab);
    void setOnline(bool online);
    int currentIndex() const { return _currentIndex; }
    bool isOnline() const { return _online; }

    Look look() const { return _look; }
    // The family every text of the menu asks for (Vazirmatn for ar/fa).
    QString fontFamily() const { return _fontFamily; }
    // The desktop's text scale, limited to kMaxTextScale.
    qreal textScale() const;

    // What is on screen (tests, screenshots).
    QAbstractButton *tabButton(int position) const;
    QAbstractButton *centreButton() const;
    QWidget *offlineBadge() const;
    // The button position whose tab is current, or -1.
    int selectedPosition() const;
    QFont labelFont(int position) const;
    // The shrink applied to a label so it fits its button (1 = none).
    qreal labelFit(int position) const;
    qreal centreDiameter() const;
    qreal centreScale() const;
    // The rocket's sway on the centre button (identity unless it moves).
    QTransform rocketTransform() const;
    // Registered while the theme is "fantasy" and the menu is shown.
    bool isRocketLoopRegistered() const { return _rocketRegistered; }
    AnimationController *rocketController() const { return _rocket; }
    const IdlePausableLoops &idleLoops() const { return *_loops; }

    // Where the bar sits in the menu.
    QRect barRect() const;
    const QImage &backdrop() const { return _backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class modern_menu::TabButton;
    friend class modern_menu::CentreButton;

    void rebuild();
    void updateRocketLoop();
    void layoutChildren();
    void updateMask();
    void select(int tab);

    HomeModule &_context;
    int _currentIndex;
    TabCallback _onTab;
    bool _online;
    Look _look = Look::Default;
    QString _fontFamily;
    std::array<modern_menu::TabButton *, kButtonCount> _buttons{};
    modern_menu::CentreButton *_centre = nullptr;
    OfflineBadge *_badge = nullptr;
    AnimationController *_rocket = nullptr;
    IdlePausableLoops *_loops = nullptr;
    bool _rocketRegistered = false;
    // The blurred picture of what lies behind the menu, refreshed on paint.
    QImage _backdrop;
};

}  // namespace quillory

#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QStackedWidget;

namespace quillory {

class HomeModule;
class ModernMenu;
class OverlayEntry;
class DeckSyncBanner;
class TabletNavigationRail;
class TopBar;

// The screen a signed-in user lives in: seven tabs kept alive once visited,
// the navigation chrome, and the start-up of the signed-in session.
class HomeScreen : public QWidget {
public:
    enum Tab { Library = 0, Cloud, Dashboard, Decks, Settings, Notebooks, Planner, TabCount };
    static constexpr qint64 kRefreshThrottleMs = 10000;

    HomeScreen(HomeModule &context, int initialTab = Dashboard, QWidget *parent = nullptr);
    ~HomeScreen() override;

    int currentIndex() const { return _currentIndex; }
    void updateIndex(int index);
    bool isVisited(int index) const { return _visitedScreens.contains(index); }
    QWidget *tabView(int index) const;
    TopBar *topBar() const { return _topBar; }
    TabletNavigationRail *rail() const { return _rail; }
    ModernMenu *bottomMenu() const { return _bottomMenu; }
    bool isWideLayout() const { return _wide; }
    // Menu-bar panel hook: shows the planner tab unless another page covers this one.
    bool showTodosSection();
    void showSettingsBottomSheet();

    // The banner text while the full synchronisation (FullSyncService) runs,
    // empty otherwise.
    QString syncBannerText() const;
    int refreshCount(int tab) const { return _refreshCount.value(tab); }
    // The work after the first frame (version check, queued answers, the
    // full synchronisation when due) has been started.
    bool startupWorkStarted() const { return _startupWorkStarted; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    // A library deck was added: a new home screen on the decks tab, whose
    // deck list brings the new deck with its cards.
    void showDecksAfterLibraryAdd();
    void ensureBuilt(int index);
    void maybeRefreshTab(int index);
    void firstFrame();
    void onLifecycle(int state);
    void onRoutesChanged();
    void placeUpdatePill();
    void retranslate();
    QCoro::Task<void> checkToken();
    QCoro::Task<void> countTodayInTheStreak();
    QCoro::Task<void> clearLocalDataAndLogout();
    void showSyncBanner();
    void hideSyncBanner();
    void showSyncProgress(const QString &text);
    QCoro::Task<void> scheduleReengagementNotifications();
    QCoro::Task<void> checkAndShowReengagementDialog();
    // The answer; none when the dialog went without one (with the screen).
    QCoro::Task<std::optional<bool>> showReengagementPermissionDialog();

    HomeModule &_context;
    int _currentIndex;
    QSet<int> _visitedScreens;
    QHash<int, qint64> _lastTabRefresh;
    QHash<int, int> _refreshCount;
    QStackedWidget *_stack = nullptr;
    QList<QWidget *> _screens;
    TopBar *_topBar = nullptr;
    TabletNavigationRail *_rail = nullptr;
    ModernMenu *_bottomMenu = nullptr;
    QWidget *_updatePill = nullptr;
    QPointer<DeckSyncBanner> _syncBanner;  // while this screen's full sync shows it
    bool _wide = false;
    bool _sized = false;  // the window has given this screen its size
    bool _firstFrameDone = false;
    bool _startupWorkStarted = false;
    bool _wasCovered = false;
};

}  // namespace quillory

#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace quillory {

class AppContext;

// The wide layout's vertical rail: home, notebooks, flashcards, cloud and
// to-dos, then the settings item and, offline, a no-network badge.
class TabletNavigationRail : public QWidget {
public:
    static constexpr int kItemCount = 5;

    TabletNavigationRail(AppContext &context, std::function<void(int item)> onSelect,
                         std::function<void()> onSettings, QWidget *parent = nullptr);

    void setSelectedItem(int item);
    void setOnline(bool online);
    int selectedItem() const { return _selected; }

    // The rail item lit while a tab is shown; the rail item's tab.
    static int itemForTab(int tab);
    static int tabForItem(int item);

private:
    void restyle();

    AppContext &_context;
    QList<QToolButton *> _items;
    QToolButton *_settings;
    QLabel *_offline;
    int _selected = 0;
};

}  // namespace quillory

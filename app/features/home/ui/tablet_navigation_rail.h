#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace quillory {

class HomeModule;

namespace navigation_rail {
class RailButton;
}  // namespace navigation_rail
class OfflineBadge;

// The wide layout's vertical rail: the logo, then home, notebooks,
// flashcards, cloud and to-dos, the settings item at the bottom and, offline,
// a no-network badge. Restyles itself for the visual theme and language.
class TabletNavigationRail : public QWidget {
public:
    enum class Look { Default, Fantasy, Anime, Papercraft };

    static constexpr int kItemCount = 5;
    static constexpr int kWidth = 72;
    static constexpr int kItemSize = 56;
    static constexpr int kLogoSize = 48;
    // The papercraft primary colour, the selected picture's tint.
    static constexpr QRgb kPaperPrimary = 0xFFD9B204;

    TabletNavigationRail(HomeModule &context, std::function<void(int item)> onSelect, std::function<void()> onSettings,
                         QWidget *parent = nullptr);
    ~TabletNavigationRail() override;

    // Lights `item` (0 to 4; anything else lights none), its decoration
    // fading in while the previous one fades out.
    void setSelectedItem(int item);
    void setOnline(bool online);
    int selectedItem() const { return _selected; }

    // The rail item lit while a tab is shown; the rail item's tab.
    static int itemForTab(int tab);
    static int tabForItem(int item);

    // What is on screen (tests, screenshots).
    Look look() const { return _look; }
    QAbstractButton *item(int item) const;
    QAbstractButton *settingsItem() const;
    QWidget *offlineBadge() const;
    // The picture drawn on an item and the colour and size it is drawn in
    // once its decoration has settled.
    QString iconResource(int item) const;
    QColor iconColor(int item) const;
    qreal iconSize(int item) const;
    QString settingsIconResource() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    HomeModule &_context;
    Look _look = Look::Default;
    QList<navigation_rail::RailButton *> _items;
    navigation_rail::RailButton *_settings = nullptr;
    OfflineBadge *_offline = nullptr;
    int _selected = 0;
};

}  // namespace quillory

#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

namespace quillory {

class DecksModule;

// "You're in Offline Mode" and what still works without the server.
class OfflineInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit OfflineInfoCard(DecksModule &context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A warm gradient button, 48 high, with an icon and a one-line label.
class OfflineActionButton : public QAbstractButton {
    Q_OBJECT
public:
    OfflineActionButton(DecksModule &context, QString icon, QString label, int width, std::function<void()> onTap,
                        QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QFont _font;
};

// What takes the action buttons' place while the app is offline: the info
// card and "Review All", which opens the review in the module host.
class OfflineLayout : public QWidget {
    Q_OBJECT
public:
    OfflineLayout(DecksModule &context, int buttonWidth, nlohmann::ordered_json boxData, nlohmann::ordered_json boxInfo,
                  std::function<void()> onRefresh, QWidget *parent = nullptr);
};

}  // namespace quillory

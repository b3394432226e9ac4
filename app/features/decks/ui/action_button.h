#pragma once

#include <QAbstractButton>
#include <functional>

namespace quillory {

class Core;

// One tile of the narrow layout's action buttons: the icon over the label,
// 70 high. A locked tile is drawn faint with a lock badge and still reacts.
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    // `icon` is "add", "style" (the card stack) or "settings".
    ActionButton(Core &context, QString icon, QString label, std::function<void()> onTap, int width, bool isLocked,
                 QWidget *parent = nullptr);

    bool isLocked() const { return _locked; }
    bool showsLabel() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString iconResource() const;

    QString _icon;
    QString _theme;
    bool _locked;
    QFont _font;
    class PapercraftIconWidget *_paperIcon = nullptr;
};

}  // namespace quillory

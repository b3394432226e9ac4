#pragma once

#include <QWidget>
#include <functional>

namespace quillory {

class Core;

// What the deck screen's centre shows for a deck without cards: a themed
// badge, "Your Deck is Empty" and the theme's invitation.
class EmptyBoxState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyBoxState(Core &context, QWidget *parent = nullptr);
};

// The add-first-card button that stands in for the action buttons of an
// empty deck: 0.6 of `width` wide, 56 high.
class EmptyBoxActionButtons : public QWidget {
    Q_OBJECT
public:
    EmptyBoxActionButtons(Core &context, int width, std::function<void()> onTap, QWidget *parent = nullptr);
};

}  // namespace quillory

#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

namespace quillory {

// What a swipe card offers its controller: it animates the turn and the
// swipe itself and reports the commit and the end of its fly-out.
class SwipeCardHandle {
public:
    virtual ~SwipeCardHandle() = default;
    virtual void swipe(bool know) = 0;
    virtual void flip() = 0;
};

// The session's handle on its test card, for keys and buttons. Without a
// card attached a swipe commits and ends at once, and a flip turns the
// session's own flag.
class SwipeCardController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void attach(SwipeCardHandle *card) { _card = card; }
    void detach(SwipeCardHandle *card) {
        if (_card == card) _card = nullptr;
    }
    SwipeCardHandle *card() const { return _card; }

    // The session's side of a swipe: told at the commit (with where the star
    // starts) and when the card has flown out.
    std::function<void(bool know, QPointF starAt)> onCommit;
    std::function<void()> onFlyOutEnded;
    std::function<void()> onFlip;

    void swipe(bool know);
    void flip();

    // Reported by an attached card.
    void committed(bool know, QPointF starAt);
    void flewOut();

private:
    SwipeCardHandle *_card = nullptr;
    bool _busy = false;
};

}  // namespace quillory

#pragma once

#include <QWidget>

namespace quillory {

// The swipe hint over a test card: "I don't know" on the left, "Tap!" in
// the middle while the front shows, "I know" on the right, in every
// language; it fades out as the card is dragged.
class SwipeHintOverlay : public QWidget {
    Q_OBJECT
public:
    SwipeHintOverlay(bool flipped, double progress, bool papercraft, QWidget *parent = nullptr);
    void setFlipped(bool flipped);
    void setProgress(double progress);
    double shownOpacity() const;
    bool showsTap() const { return !_flipped; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _flipped;
    double _progress;
    bool _paper;
};

class HintOverlayBuilder {
public:
    static SwipeHintOverlay *buildSwipeHintOverlay(bool isFlipped, double swipeProgress, bool papercraft,
                                                   QWidget *parent = nullptr);
};

}  // namespace quillory

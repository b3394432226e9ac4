#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "features/study/ui/hint_overlay_builder.h"
#include "features/study/ui/swipe_card.h"
#include "features/study/ui/toolbar_builder.h"

namespace quillory {

class JellyButton;
class McqOptionTile;
struct ParsedCard;
class SwipeCardController;

// What the test view asks of the session that shows it. The session builds
// the view and answers these; the view knows nothing else of it.
class TestViewHost {
public:
    virtual bool isPaper() const = 0;
    virtual int currentIndex() const = 0;
    virtual int cardCount() const = 0;
    // Changes with every load of the cards.
    virtual int loadGeneration() const = 0;
    virtual const QList<ParsedCard> &parsedCards() const = 0;
    virtual StudyToolbar::Args toolbarArgs(bool isTest, int windowWidth) = 0;
    virtual bool isFinishing() const = 0;
    virtual bool reportShown() const = 0;
    virtual bool isFlipped() const = 0;
    virtual bool hasSwiped() const = 0;
    virtual double swipeProgress() const = 0;
    virtual void setSwipeProgress(double progress) = 0;
    virtual SwipeCardController &swipeController() = 0;
    virtual std::optional<int> selectedOption() const = 0;
    // A side of a card, built once per card and side; where faces wait while
    // no card shows them.
    virtual QWidget *cardFace(int index, bool back) = 0;
    virtual QWidget *faceStore() const = 0;
    virtual void handleMcqOptionTap(int index, int correctNumber) = 0;
    virtual void showMcqAnswerSheet(const QString &text) = 0;

protected:
    ~TestViewHost() = default;
};

// The test screen of the session: toolbar, the card as a swipe card (or the
// finishing spinner), and the answer buttons or the options of a
// multiple-choice card. It reads and writes the session's state only.
class TestScreen : public QWidget {
    Q_OBJECT
public:
    explicit TestScreen(TestViewHost &module, QWidget *parent = nullptr);
    void refresh();

    SwipeCard *card() const { return _card; }
    QString cardKey() const { return _cardKey; }
    SwipeHintOverlay *hint() const { return _hint; }
    QWidget *toolbar() const { return _toolbar; }
    const QList<McqOptionTile *> &options() const { return _tiles; }
    QWidget *answerButtons() const { return _buttons; }
    QWidget *spinner() const { return _spinner; }
    void setProgress(double progress);

private:
    void buildCard(int index, bool mcq, bool peek);
    void buildBottom(int index, bool mcq);
    TestViewHost &_module;
    QWidget *_toolbarSlot;
    QWidget *_toolbar = nullptr;
    QWidget *_cardArea;
    QPointer<SwipeCard> _card;
    QString _cardKey;
    QPointer<SwipeHintOverlay> _hint;
    QWidget *_spinner = nullptr;
    QWidget *_bottom;
    QString _bottomKey;
    QWidget *_buttons = nullptr;
    QList<McqOptionTile *> _tiles;
};

}  // namespace quillory

#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "features/study/ui/hint_overlay_builder.h"
#include "features/study/ui/swipe_card.h"

namespace quillory {

class JellyButton;
class MainModule;
class McqOptionTile;

// The test screen of the session: toolbar, the card as a swipe card (or the
// finishing spinner), and the answer buttons or the options of a
// multiple-choice card. It reads and writes the session's state only.
class TestScreen : public QWidget {
    Q_OBJECT
public:
    explicit TestScreen(MainModule &module, QWidget *parent = nullptr);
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
    MainModule &_module;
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

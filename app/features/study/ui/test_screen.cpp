/*
 * Shows a study test as a toolbar, a card area and a bottom strip, all filled from the host's
 * state. The constructor makes only empty slots, so refresh() has to run before anything appears.
 * refresh() replaces the toolbar, then shows either the spinner or the current card, and ends with
 * the strip. Text keys decide whether card and strip are rebuilt or kept, and the strip's key
 * contains the card's, so the card step comes first. Taps and swipes go back to the host or its
 * swipe controller.
 */
#include "features/study/ui/test_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "features/study/parsed_card.h"
#include "features/study/ui/hint_overlay_builder.h"
#include "features/study/ui/swipe_card.h"
#include "features/study/ui/swipe_card_controller.h"
#include "features/study/ui/test_view_builder.h"
#include "features/study/ui/toolbar_builder.h"

namespace quillory {

namespace {

// The arc shown in place of the card while the test is being finished.
class FinishingSpinner : public QWidget {
public:
    explicit FinishingSpinner(QColor colour, QWidget *parent) : QWidget(parent), _colour(colour) {
        setObjectName(QStringLiteral("finishingSpinner"));
        setFixedSize(44, 44);
        _timer.setInterval(16);
        // Sixty ticks of 6 degrees make a full turn, so at 16 ms a tick one takes about a second.
        connect(&_timer, &QTimer::timeout, this, [this] {
            _angle = (_angle + 6) % 360;
            update();
        });
        _timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_colour, 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negated start
        // turns the arc clockwise. The 4 px inset keeps the thick pen inside the widget.
        p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -_angle * 16, 270 * 16);
    }

private:
    QColor _colour;
    QTimer _timer;
    int _angle = 0;
};

}  // namespace

TestScreen::TestScreen(TestViewHost &module, QWidget *parent) : QWidget(parent), _module(module) {
    setObjectName(QStringLiteral("testScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 16);
    column->setSpacing(14);
    _toolbarSlot = new QWidget(this);
    new QVBoxLayout(_toolbarSlot);
    _toolbarSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_toolbarSlot);
    _cardArea = new QWidget(this);
    _cardArea->setObjectName(QStringLiteral("testCardArea"));
    new QVBoxLayout(_cardArea);
    _cardArea->layout()->setContentsMargins(12, 4, 12, 4);
    column->addWidget(_cardArea, 1);
    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("testBottom"));
    new QVBoxLayout(_bottom);
    _bottom->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_bottom);
}

void TestScreen::setProgress(double progress) {
    if (_hint) _hint->setProgress(progress);
}

void TestScreen::refresh() {
    const int index = _module.currentIndex();
    if (index < 0 || index >= _module.cardCount()) return;
    const auto &parsed = _module.parsedCards();
    // The range check above used cardCount(), so the parsed list's own length is checked too; an
    // index past its end counts as an ordinary card.
    const bool mcq = index < parsed.size() && parsed[index].isMcq();
    const bool paper = _module.isPaper();

    _toolbar = StudyToolbar::replaceToolbar(_toolbar, _module.toolbarArgs(true, window() ? window()->width() : width()),
                                            _toolbarSlot);

    if (_module.isFinishing()) {
        if (_card) {
            _card->hide();
            _card->deleteLater();
        }
        _card = nullptr;
        // Without its key the next refresh after finishing builds a card anew, even for the same
        // index. It also silences progress reports from the card that is leaving.
        _cardKey.clear();
        if (!_spinner)
            _spinner = new FinishingSpinner(paper ? QColor(0x6D, 0x4C, 0x41) : QColor(0x9F, 0x7D, 0xFF), _cardArea);
        _spinner->setVisible(!_module.reportShown());
        // The spinner is in no layout, so it is centred by hand on each refresh while finishing;
        // 22 is half its side.
        _spinner->move(_cardArea->rect().center() - QPoint(22, 22));
    } else {
        if (_spinner) _spinner->hide();
        const bool peek = !mcq && index + 1 < parsed.size() && !parsed[index + 1].isMcq();
        // Load 3, card 4 gives swipe_3_4. The load number makes card 4 of a reloaded set a new
        // card, while a flip leaves the key alone and keeps the widget.
        const QString key = QStringLiteral("swipe_%1_%2").arg(_module.loadGeneration()).arg(index);
        if (key != _cardKey || !_card) {
            _cardKey = key;
            buildCard(index, mcq, peek);
        } else if (_hint) {
            _hint->setFlipped(_module.isFlipped());
            if (_module.hasSwiped()) {
                _hint->hide();
                _hint->deleteLater();
                _hint = nullptr;
            }
        }
    }
    buildBottom(index, mcq);
}

void TestScreen::buildCard(int index, bool mcq, bool peek) {
    if (_card) {
        // Taken out at once, because deleteLater() keeps the old card alive until the event loop
        // runs and it would share the layout with the new one.
        _cardArea->layout()->removeWidget(_card);
        _card->hide();
        _card->deleteLater();
    }
    if (_hint) _hint->deleteLater();
    _hint = nullptr;
    TestViewHost *m = &_module;
    SwipeCard::Config config;
    config.key = _cardKey;
    config.front = _module.cardFace(index, false);
    // The back is passed as a function, so it is asked for only when called. It holds a plain
    // pointer to the host, which has to outlive the card.
    config.back = [m, index]() { return m->cardFace(index, true); };
    if (peek) config.next = _module.cardFace(index + 1, false);
    if (!mcq && !_module.hasSwiped()) {
        _hint =
            HintOverlayBuilder::buildSwipeHintOverlay(_module.isFlipped(), _module.swipeProgress(), _module.isPaper());
        config.overlay = _hint.data();
    }
    config.controller = &_module.swipeController();
    QPointer<TestScreen> self(this);
    // A card that is leaving no longer speaks for the screen.
    config.progress = [self, m, key = _cardKey](double p) {
        // refresh() stores the new key before it builds the new card, so the key copied into the
        // old card's function no longer matches.
        if (!self || self->_cardKey != key) return;
        m->setSwipeProgress(p);
        self->setProgress(p);
    };
    config.enabled = !mcq;
    config.isPapercraft = _module.isPaper();
    SwipeCardController *controller = &_module.swipeController();
    config.onCommit = [controller](bool right, QPointF at) { controller->committed(right, at); };
    config.onCompleted = [controller](bool) { controller->flewOut(); };
    config.onFlip = [m](bool) { m->swipeController().onFlip ? m->swipeController().onFlip() : void(); };
    config.faceStore = _module.faceStore();
    _card = new SwipeCard(std::move(config), _cardArea);
    _card->setObjectName(_cardKey);
    _cardArea->layout()->addWidget(_card);
    _card->show();
}

void TestScreen::buildBottom(int index, bool mcq) {
    const bool paper = _module.isPaper();
    // While finishing, the card key is empty: for load 3, card 4 the key goes from swipe_3_4_4
    // plus the mcq flag to _4 plus the flag, and the strip is rebuilt.
    const QString key = QStringLiteral("%1_%2_%3").arg(_cardKey).arg(index).arg(mcq);
    if (key != _bottomKey) {
        _bottomKey = key;
        auto *layout = static_cast<QVBoxLayout *>(_bottom->layout());
        // takeAt() hands over the layout item but leaves its widget alive, so each is disposed of
        // separately. The widget's deletion is deferred, since a tap on that very widget may have
        // led to this refresh.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (item->widget()) {
                item->widget()->hide();
                item->widget()->deleteLater();
            }
            delete item;
        }
        _tiles.clear();
        _buttons = nullptr;
        TestViewHost *m = &_module;
        if (mcq) {
            const ParsedCard &parsed = _module.parsedCards()[index];
            const int correct = parsed.correctOption();
            const int screenHeight = window() ? window()->height() : height();
            QWidget *options = TestViewBuilder::buildMcqOptions(
                parsed.options(), paper, screenHeight,
                [m, correct](int i) {
                    // i counts from 0 and correct from 1. Finishing is checked at tap time, as the
                    // tiles outlive the refresh that made them.
                    if (!m->isFinishing()) m->handleMcqOptionTap(i, correct);
                },
                &_tiles, _bottom);
            layout->addWidget(options);
            QString answer;
            if (auto it = parsed.mcq->find("text"); it != parsed.mcq->end() && it->is_string())
                answer = QString::fromStdString(it->get<std::string>());
            QWidget *eye = TestViewBuilder::buildEyeButton(
                paper, [m, answer] { m->showMcqAnswerSheet(answer); }, _bottom);
            layout->addWidget(eye, 0, Qt::AlignHCenter);
        } else {
            // Not knowing on the left, knowing on the right, in every language.
            _buttons = new QWidget(_bottom);
            _buttons->setObjectName(QStringLiteral("answerButtons"));
            _buttons->setLayoutDirection(Qt::LeftToRight);
            auto *row = new QHBoxLayout(_buttons);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(60);
            row->addStretch(1);
            auto *left = new JellyButton(
                SessionIcon::close, QColor(0xFF, 0x5F, 0x6D), [m] { m->swipeController().swipe(false); }, _buttons);
            left->setObjectName(QStringLiteral("dontKnowButton"));
            auto *right = new JellyButton(
                SessionIcon::check, QColor(0x2F, 0xD0, 0x80), [m] { m->swipeController().swipe(true); }, _buttons);
            right->setObjectName(QStringLiteral("knowButton"));
            row->addWidget(left);
            row->addWidget(right);
            row->addStretch(1);
            layout->addWidget(_buttons);
        }
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget *w = layout->itemAt(i)->widget()) w->show();
    }
    // Runs even when the strip was kept, since an answer changes the selection but not the key. A
    // tile's place in _tiles is its option index, because buildMcqOptions() appends in order.
    if (mcq) {
        const int correct = _module.parsedCards()[index].correctOption();
        for (McqOptionTile *tile : _tiles) {
            const int i = int(_tiles.indexOf(tile));
            tile->setState(McqOptionTile::stateFor(i, _module.selectedOption(), correct));
        }
    }
}

}  // namespace quillory

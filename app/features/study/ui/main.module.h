#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/study/parsed_card.h"
#include "features/study/ui/study_view_builder.h"
#include "features/study/ui/test_screen.h"
#include "features/study/ui/toolbar_builder.h"

class QKeyEvent;
class QStackedLayout;

namespace quillory {

class AnimationController;
class StudyModule;
class Clock;
class ConfettiController;
class OverlayHost;
class FlyingStarOverlay;
class StudyScreen;
class TestScreen;
class SwipeCardController;
class TestSyncService;

// The screen on which a deck is studied ("Study") or tested ("Start",
// "Continue"): it settles the deck's last test, loads and orders the cards,
// hands every test answer and the finish to the test-answer queue and ends a
// test with its report.
class MainModule : public QWidget, public StudyViewHost, public TestViewHost {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Inputs {
        QString boxUgid;
        QString boxTheme;
        QString mode;  // "Study", "Start" or "Continue"
        // The deck refreshes itself; told on every close but after three
        // failed fetches.
        std::function<void()> onDone;
        // Removes the screen (true after the report's button). When not set
        // the screen pops its route, or closes its window.
        std::function<void(bool result)> close;
    };

    MainModule(StudyModule &context, Inputs inputs, QWidget *parent = nullptr);
    ~MainModule() override;

    const Inputs &inputs() const { return _inputs; }
    bool isTestMode() const;

    // The session state.
    bool isLoading() const { return _isLoading; }
    bool isSavingPrevious() const { return _isSavingPrevious; }
    bool isFinishing() const override { return _isFinishing; }
    bool reportShown() const override { return _reportShown; }
    bool isFlipped() const override { return _isFlipped; }
    bool hasSwiped() const override { return _hasSwiped; }
    bool isClosed() const { return _closed; }
    const Json &cards() const { return _cards; }
    const QList<ParsedCard> &parsedCards() const override { return _parsedCards; }
    int currentIndex() const override { return _currentIndex; }
    int cardCount() const override { return _cards.is_array() ? int(_cards.size()) : 0; }
    int loadGeneration() const override { return _loadGeneration; }
    std::optional<int> selectedOption() const override { return _selectedOption; }
    bool mcqAnswered() const { return _mcqAnswered; }
    int knowCount() const { return _knowCount; }
    int dontKnowCount() const { return _dontKnowCount; }
    const QString &sessionId() const { return _sessionId; }
    bool showBackCardTts() const { return _showBackCardTts; }
    bool gamificationEnabled() const { return _gamificationEnabled; }
    bool isPaper() const override;
    Qt::LayoutDirection viewDirection() const override { return layoutDirection(); }
    SwipeCardController &swipeController() override { return *_swipeController; }
    ConfettiController &confettiController() { return *_confettiController; }
    AnimationController &slideController() override { return *_slideController; }
    QWidget *reportDialog() const { return _report; }
    double swipeProgress() const override { return _swipeProgress; }
    FlyingStarOverlay *starOverlay() const { return _starOverlay; }
    TestScreen *testScreen() const { return _testScreen; }
    StudyScreen *studyScreen() const { return _studyScreen; }
    const QMap<int, QPointer<QWidget>> &questionFaces() const { return _questionFaces; }
    const QMap<int, QPointer<QWidget>> &answerFaces() const { return _answerFaces; }

    // The study panel: v = 1 hidden below the card area, 0 fully raised.
    enum class GestureLockType { none, vertical, horizontal };
    double panelTravel() const { return _panelTravel; }
    void setPanelTravel(double travel) override { _panelTravel = travel; }
    double openPanelValue() const { return _openPanelValue; }
    bool isAnswerShown() const { return _isAnswerShown; }
    bool isPanelDragging() const { return _isPanelDragging; }
    GestureLockType gestureLock() const { return _gestureLock; }
    // The toolbar of the card on screen, common to the test and study views;
    // the window's width picks the tutor's label.
    StudyToolbar::Args toolbarArgs(bool isTest, int windowWidth) override;
    // Turns swiping on or off by the hint: the first committed answer.
    void setSwipeProgress(double progress) override;

    // The loads: the deck's settings then the cards; the cards alone (Retry,
    // the reload after an edit).
    QCoro::Task<void> loadBoxOptionsAndFetchCards();
    QCoro::Task<void> fetchCards();
    // Starts fetchCards and leaves it running.
    void reload();

    // Answers and moves, as the views call them.
    void handleMcqOptionTap(int index, int correctNumber) override;
    void handleCardAction(const QString &action);
    void advanceCard();
    void handleTtsButtonTap();
    void handleTtsBackButtonTap();
    // The colour-tag control's change: the session's copy of the card, its
    // local row and the server, without waiting for either write.
    void handleColorTagChanged(const QStringList &colors) override;
    // Study mode's previous and next, in a loop.
    void stepStudy(int delta) override;
    // Whether the key was taken.
    bool handleKeyEvent(QKeyEvent *event);
    // Whether the session's page is the top one: no route, sheet or dialog
    // above it.
    bool isTopRoute() const;

Q_SIGNALS:
    // After every rebuild.
    void stateChanged();
    // The screen asked to be removed.
    void closing(bool result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The test view's faces, built once per card and side.
    QWidget *cardFace(int index, bool back) override;
    QWidget *faceStore() const override { return _faceStore; }
    // The study view's question or answer, cached within one step.
    QWidget *studyFace(int index, bool isAnswer) override;
    void showMcqAnswerSheet(const QString &text) override;
    void _showExpandedTextDialog();
    void _showExpandedImageDialog();
    void _showFullScreenImage(const QByteArray &bytes);
    void panelDragStart(double globalY) override;
    void panelDragUpdate(double globalY) override;
    void panelDragEnd(double velocity) override;
    void _settlePanel(double velocity);
    void toggleAnswerView() override;
    void _onAnswerPull(double distance);
    void openEditCard() override;
    void _handleAiTutorTap();
    QStringList cardColors(int index) const override;

    bool alive() const { return !_closed; }
    void rebuild();
    void recordAnswer(bool know);
    void onSwipeCommit(bool know, QPointF starAt);
    QCoro::Task<void> finishEmptyTest();
    QCoro::Task<void> handleFinish();
    QCoro::Task<void> mcqAnswer(int index, int correctNumber);
    void showReport(const Json &report);
    void closeAfterPreviousSaved();
    void onTestSyncChanged();
    void precacheUpcomingImages();
    void closeScreen(bool result);
    void speak(const QString &side);
    OverlayHost *ensureOverlay();
    void dropFaces(QMap<int, QPointer<QWidget>> &faces, const std::function<bool(int)> &drop);

    StudyModule &_context;
    Clock &_clock;
    TestSyncService &_queue;
    Inputs _inputs;

    bool _isLoading = true;
    Json _cards = Json::array();
    QList<ParsedCard> _parsedCards;
    int _currentIndex = 0;
    int _loadGeneration = 0;
    bool _isFlipped = false;
    bool _isFinishing = false;
    bool _reportShown = false;
    bool _isSavingPrevious = false;
    bool _hasSwiped = false;
    std::unique_ptr<SwipeCardController> _swipeController;
    double _swipeProgress = 0.0;
    std::optional<int> _selectedOption;
    bool _mcqAnswered = false;
    QString _sessionId;
    int _knowCount = 0;
    int _dontKnowCount = 0;
    bool _flipEnabled = false;
    bool _shuffleEnabled = false;
    bool _showBackCardTts = false;
    bool _gamificationEnabled = true;
    ConfettiController *_confettiController = nullptr;
    AnimationController *_slideController = nullptr;
    bool _isAnswerShown = false;
    bool _closed = false;
    QPointer<QWidget> _report;

    QStackedLayout *_pages = nullptr;
    QWidget *_loadingPage = nullptr;
    QWidget *_savingPage = nullptr;
    QWidget *_emptyPage = nullptr;
    QWidget *_body = nullptr;
    QWidget *_ownOverlayHost = nullptr;
    FlyingStarOverlay *_starOverlay = nullptr;
    TestScreen *_testScreen = nullptr;
    StudyScreen *_studyScreen = nullptr;
    // Where cached faces wait while no card shows them.
    QWidget *_faceStore = nullptr;
    QMap<int, QPointer<QWidget>> _questionFaces;
    QMap<int, QPointer<QWidget>> _answerFaces;
    double _panelTravel = 0;
    double _dragStartY = 0;
    double _dragStartValue = 0;
    bool _isPanelDragging = false;
    double _openPanelValue = 0.2;
    GestureLockType _gestureLock = GestureLockType::none;
};

}  // namespace quillory

/*
 * Runs one session over the cards of a box, either a test that records answers or a study round
 * that just pages through them. fetchCards() fills _cards and the matching _parsedCards; user
 * actions change members such as _currentIndex and _isFlipped, and rebuild() then chooses the page
 * and refreshes the screen from them. In a test, answers go to the sync queue one by one, the last
 * card leads to handleFinish(), and the report dialog ends the session through closeScreen(). Much
 * of the work runs in detached coroutines, so code after a wait first checks that the module still
 * exists and is alive.
 */
#include "features/study/ui/main.module.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>

#include "core/core.h"
#include "features/ai/tutor/ui/ai_tutor_dialog.h"
#include "features/cards/card_images.h"
#include "features/decks/decks_module.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/reminders/app.settings.h"
#include "features/settings/test.settings.h"
#include "features/study/api_handler.h"
#include "features/study/api_utils.h"
#include "features/study/card_image_cache.h"
#include "features/study/card_order.h"
#include "features/study/study_module.h"
#include "features/study/tts_utils.h"
#include "features/study/ui/answer_pull_handoff.h"
#include "features/study/ui/audio_utils.h"
#include "features/study/ui/confetti.h"
#include "features/study/ui/content_builder.h"
#include "features/study/ui/dialog_image_utils.h"
#include "features/study/ui/flying_star_widget.h"
#include "features/study/ui/panel_drag_handler.h"
#include "features/study/ui/report_dialog.h"
#include "features/study/ui/session_icons.h"
#include "features/study/ui/study_view_builder.h"
#include "features/study/ui/swipe_card.h"
#include "features/study/ui/swipe_card_controller.h"
#include "features/study/ui/test_screen.h"
#include "features/study/ui/test_view_builder.h"
#include "l10n/texts/study_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/card_image_gallery.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

const QColor kAccent(0x9F, 0x7D, 0xFF);
const QColor kPaperAccent(0x6D, 0x4C, 0x41);
const QColor kPaperBackground(0xF5, 0xEC, 0xD7);
const QColor kDarkPage(0x14, 0x12, 0x1F);

// English is set as the locale when none has been chosen yet, so that the reference returned here
// has texts behind it.
const StudyTexts &texts() {
    if (!StudyTexts::current()) StudyTexts::setCurrentLocale(QStringLiteral("en"));
    return *StudyTexts::current();
}

// Gives an empty string when the card is no object or its id is missing or not a string.
// fetchCards() reads an empty id as "no card to return to".
QString ugidOf(const nlohmann::ordered_json &card) {
    if (!card.is_object()) return {};
    const auto it = card.find("card_ugid");
    return it != card.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString ugidAt(const nlohmann::ordered_json &cards, int index) {
    if (!cards.is_array() || index < 0 || index >= int(cards.size())) return {};
    return ugidOf(cards[size_t(index)]);
}

// Returns the side as the raw string held in the card, not the parsed text. An index out of range
// gives an empty string, so callers can pass _currentIndex before cards are loaded.
QString sideAt(const nlohmann::ordered_json &cards, int index, const char *key) {
    if (!cards.is_array() || index < 0 || index >= int(cards.size())) return {};
    const auto &card = cards[size_t(index)];
    const auto it = card.find(key);
    return it != card.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A turning arc in the accent colour.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget *parent) : QWidget(parent) {
        setFixedSize(44, 44);
        _timer.setInterval(16);
        connect(&_timer, &QTimer::timeout, this, [this] {
            // 6 degrees every 16 ms makes a full turn in 60 ticks, a little under a second.
            _angle = (_angle + 6) % 360;
            update();
        });
    }
    void setColor(QColor color) {
        _color = color;
        update();
    }

protected:
    // The timer runs just while the spinner is visible, so a loading page hidden in the stack
    // causes no repaints.
    void showEvent(QShowEvent *) override { _timer.start(); }
    void hideEvent(QHideEvent *) override { _timer.stop(); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 4, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree and counter-clockwise, hence the factor 16
        // and the minus sign for a clockwise turn. The arc covers 270 degrees and leaves a quarter
        // open.
        p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -_angle * 16, 270 * 16);
    }

private:
    QTimer _timer;
    QColor _color = kAccent;
    int _angle = 0;
};

class CloudUploadIcon : public QWidget {
public:
    explicit CloudUploadIcon(QWidget *parent) : QWidget(parent) { setFixedSize(72, 56); }
    void setColor(QColor color) {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        QPainterPath cloud;
        // With the default odd-even rule the places where the circles overlap would become holes.
        // Winding fill joins them, and simplified() turns the result into one outline.
        cloud.setFillRule(Qt::WindingFill);
        cloud.addEllipse(QRectF(4, 22, 26, 26));
        cloud.addEllipse(QRectF(18, 6, 34, 34));
        cloud.addEllipse(QRectF(42, 20, 26, 28));
        cloud.addRoundedRect(QRectF(16, 30, 40, 18), 6, 6);
        p.drawPath(cloud.simplified());
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(36, 44), QPointF(36, 24));
        p.drawPolyline(QPolygonF({QPointF(28, 31), QPointF(36, 23), QPointF(44, 31)}));
    }

private:
    QColor _color = kAccent;
};

QPushButton *filledButton(const QString &text, const QColor &colour, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
                       " padding: 0 22px; font-weight: 600; font-size: 15px; }")
            .arg(Theme::css(colour)));
    return button;
}

}  // namespace

// The order in the body matters. QCoro tasks start running at once, so the load started below
// reaches rebuild() before its first wait; the pages, the face store, the slide controller and the
// body must exist by then. Speech and sound set-up run detached and do not hold up the cards.
MainModule::MainModule(StudyModule &context, Inputs inputs, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _clock(context.core().clock()),
      _queue(context.decks().testSync()),
      _inputs(std::move(inputs)),
      _swipeController(std::make_unique<SwipeCardController>()),
      _sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectName(QStringLiteral("mainModule"));
    setAttribute(Qt::WA_StyledBackground);
    _pages = new QStackedLayout(this);

    _loadingPage = new QWidget(this);
    {
        auto *layout = new QVBoxLayout(_loadingPage);
        layout->addWidget(new Spinner(_loadingPage), 0, Qt::AlignCenter);
    }
    _savingPage = new QWidget(this);
    {
        auto *layout = new QVBoxLayout(_savingPage);
        layout->addStretch(1);
        auto *icon = new CloudUploadIcon(_savingPage);
        layout->addWidget(icon, 0, Qt::AlignCenter);
        layout->addSpacing(16);
        auto *label = new QLabel(_savingPage);
        label->setObjectName(QStringLiteral("savingText"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        layout->addSpacing(20);
        // Made without a caption; rebuild() sets the text and the accent, so both follow a change
        // of language or theme.
        auto *retry = filledButton({}, kAccent, _savingPage);
        retry->setObjectName(QStringLiteral("savingRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        layout->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch(1);
    }
    _emptyPage = new QWidget(this);
    {
        auto *layout = new QVBoxLayout(_emptyPage);
        auto *label = new QLabel(_emptyPage);
        label->setObjectName(QStringLiteral("noCardsText"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    // Hidden parent for card faces that have been built but are not on screen. A face made under
    // it has an owner from the start and does not appear as a window of its own.
    _faceStore = new QWidget(this);
    _faceStore->setObjectName(QStringLiteral("faceStore"));
    _faceStore->hide();
    _slideController = new AnimationController(300, this);
    // On this controller 1.0 is the closed answer panel; _settlePanel() treats smaller values as
    // open.
    _slideController->setValue(1.0);
    if (isTestMode()) {
        _testScreen = new TestScreen(*this);
        // Only the test is covered by the answers' stars.
        _starOverlay = new FlyingStarOverlay(_testScreen, this);
        _body = _starOverlay;
    } else {
        _studyScreen = new StudyScreen(*this, this);
        _body = _studyScreen;
    }
    for (QWidget *page : {_loadingPage, _savingPage, _emptyPage, _body}) _pages->addWidget(page);

    // The answer is recorded when the swipe is decided, and the next card comes when the card has
    // flown out. Between the two, _currentIndex still names the answered card, which
    // recordAnswer() relies on. The hooks hold a plain this because the module owns the
    // controller.
    _swipeController->onCommit = [this](bool know, QPointF at) { onSwipeCommit(know, at); };
    _swipeController->onFlyOutEnded = [this] { advanceCard(); };
    _swipeController->onFlip = [this] {
        _isFlipped = !_isFlipped;
        rebuild();
    };

    // The opening, in order.
    detach(loadBoxOptionsAndFetchCards(), this, "[MainModule] load");
    detach(AudioUtils::initSoundPlayer(_context.core().preferences()), this, "[MainModule] sounds");
    _confettiController = new ConfettiController(3000, this);
    connect(&_queue, &TestSyncService::boxCountsChanged, this, &MainModule::onTestSyncChanged);
    // Speech can call back after the session has closed, so the callback checks the pointer as
    // well as alive().
    QPointer<MainModule> self(this);
    detach(TtsUtils::initTts(_context.core().speechEngine(),
                             [self] {
                                 if (self && self->alive()) self->rebuild();
                             }),
           this, "[MainModule] speech");
    _showBackCardTts = getShowBackCardTts(_context.core().preferences());
    _gamificationEnabled = getGamificationEnabled(_context.core().preferences());
    // Installed on the application so that the keys work whichever widget has the focus.
    // eventFilter() narrows this down to the session's own window.
    qApp->installEventFilter(this);
    rebuild();
}

// C++ destroys the members before the QWidget base deletes its children, so cards left to the base
// would outlive _swipeController. That is why they are deleted by hand here. The queue and the
// event filter are cut off first, so neither calls into a half-destroyed module. The face store
// itself goes last, with the base class.
MainModule::~MainModule() {
    AudioUtils::dispose();
    disconnect(&_queue, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    TtsUtils::dispose();
    // The cards below detach from the swipe controller and hand their faces
    // back to the face store as they go: delete them while both still exist.
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (child != _faceStore) delete child;
}

// Decides between the two screens in the constructor. A mode that is neither one of these nor
// "Study" gets the study screen, but no flip or shuffle option and no arrow keys.
bool MainModule::isTestMode() const {
    return _inputs.mode == QLatin1String("Start") || _inputs.mode == QLatin1String("Continue");
}

bool MainModule::isPaper() const {
    return _context.core().themeProvider().themeName() == QLatin1String("papercraft");
}

// Used by the retry button and after a card was edited. fetchCards() finds the current card again
// by its id, so the place in the session is kept if the card still exists.
void MainModule::reload() {
    detach(fetchCards(), this, "[MainModule] fetch");
}

QCoro::Task<void> MainModule::loadBoxOptionsAndFetchCards() {
    const Preferences &prefs = _context.core().preferences();
    // The preferences hold lists of box ids, with separate lists for study and test. A box that is
    // not listed has the option off.
    const auto listed = [&](const char *key) {
        return prefs.getStringList(QString::fromLatin1(key)).contains(_inputs.boxUgid);
    };
    if (_inputs.mode == QLatin1String("Study")) {
        _flipEnabled = listed("flipStudyBoxes");
        _shuffleEnabled = listed("shuffleStudyBoxes");
    } else if (isTestMode()) {
        _flipEnabled = listed("flipTestBoxes");
        _shuffleEnabled = listed("shuffleTestBoxes");
    }
    if (!alive()) co_return;
    co_await fetchCards();
}

// Loads or reloads the session. A test first settles what the queue still holds for this box, then
// fetches, drops cards already answered and puts the rest in order. Members are replaced after the
// last wait, so a module closed in the meantime is left alone and the old cards stay intact until
// the new ones are ready.
QCoro::Task<void> MainModule::fetchCards() {
    QPointer<MainModule> self(this);
    _isLoading = true;
    _isSavingPrevious = false;
    rebuild();
    const QString box = _inputs.boxUgid;
    if (isTestMode()) {
        co_await _queue.ensureLoaded();
        if (!self || !alive()) co_return;
        // Read before the drain, to tell three cases apart afterwards. Finish queued and still
        // there: show the saving page. Finish queued and now gone: the earlier test has just been
        // completed, so close. No finish queued before or after: go on and fetch the cards.
        const bool hadFinish = _queue.hasQueuedFinish(box);
        co_await _queue.drainBox(box);
        if (!self || !alive()) co_return;
        if (_queue.hasQueuedFinish(box)) {
            // rebuild() tests _isLoading first, so it has to be off for the saving page to show.
            _isLoading = false;
            _isSavingPrevious = true;
            rebuild();
            co_return;
        }
        if (hadFinish) {
            closeAfterPreviousSaved();
            co_return;
        }
    }

    FetchedCards reply = co_await ApiHandler::fetchCards(box, _inputs.mode, _currentIndex, _cards, this, _clock);
    if (!self || !alive()) co_return;
    // A failed fetch closes the screen, also when it came from a retry or followed an edit. onDone
    // is not called on this path.
    if (reply.failed()) {
        ToastService::showError(this, texts().errorConnectionFailed(), std::chrono::seconds(4));
        _isLoading = false;
        rebuild();
        closeScreen(false);
        co_return;
    }
    Json cards = std::move(reply.cards);
    if (isTestMode()) {
        // Cards whose answers still wait in the queue would come back from the fetch as unanswered
        // and be asked twice. With 10 cards fetched and 3 of them queued, 7 are kept. The id is
        // read before the card is moved.
        const QSet<QString> answered = _queue.queuedCardUgids(box);
        if (!answered.isEmpty()) {
            Json kept = Json::array();
            for (auto &card : cards)
                if (!answered.contains(ugidOf(card))) kept.push_back(std::move(card));
            cards = std::move(kept);
        }
        // Nothing left to ask, so the test goes straight to its finish. _isLoading is still set,
        // which keeps the spinner up during that wait. An empty study session goes on instead and
        // ends on the page without cards.
        if (cards.empty()) {
            co_await finishEmptyTest();
            co_return;
        }
    }

    const bool hadCards = !_cards.empty();
    // The place is remembered by id, since the index may mean another card after the reordering
    // below.
    const QString currentId = hadCards && _currentIndex >= 0 && _currentIndex < int(_cards.size())
                                  ? ugidAt(_cards, _currentIndex)
                                  : QString();
    // Stays empty on the first load. On a reload it hands prepareCards() the ids in the order the
    // user has been seeing.
    std::optional<QStringList> previousOrder;
    if (hadCards) {
        previousOrder.emplace();
        for (int i = 0; i < int(_cards.size()); ++i) previousOrder->append(ugidAt(_cards, i));
    }
    Json ordered = prepareCards(cards, _flipEnabled, previousOrder, _shuffleEnabled);
    // If the current card was "b" and the new order is c, a, b, this becomes 2. It stays -1 when
    // the card has gone or had no id, and then the index from the reply is used.
    int newIndex = -1;
    if (!currentId.isEmpty())
        for (int i = 0; i < int(ordered.size()); ++i)
            if (ugidAt(ordered, i) == currentId) {
                newIndex = i;
                break;
            }

    _cards = std::move(ordered);
    // _parsedCards runs parallel to _cards, with the same index for the same card, so both are
    // replaced together.
    _parsedCards.clear();
    for (const auto &card : _cards) _parsedCards.append(ParsedCard::fromCard(card));
    ++_loadGeneration;
    // Faces are cached by index. After a new load an index can mean another card, so a kept face
    // would show the wrong one.
    dropFaces(_questionFaces, [](int) { return true; });
    dropFaces(_answerFaces, [](int) { return true; });
    _currentIndex = newIndex >= 0 ? newIndex : reply.cardIndex;
    _isLoading = false;
    _isFlipped = false;
    rebuild();
    // Closes the answer panel for the new cards. This value and _isAnswerShown describe the same
    // thing and have to change together.
    _slideController->setValue(1.0);
    _isAnswerShown = false;
    precacheUpcomingImages();
}

// Finishes a test that has no open cards left. It waits up to 6 seconds for the report; without
// one it tells the user that the result will sync later, and closes. Unlike handleFinish() it does
// not make up a report from local counts.
QCoro::Task<void> MainModule::finishEmptyTest() {
    QPointer<MainModule> self(this);
    auto waiter = _queue.enqueueFinish(_inputs.boxUgid, _sessionId, 0, 0);
    const std::optional<Json> report = co_await FinishWaiter::wait(waiter, std::chrono::seconds(6), _clock);
    if (!self || !alive()) co_return;
    if (!report) {
        ToastService::show(this, texts().testSavedWillSync(), ToastIcon::Cloud, std::chrono::seconds(4));
        if (_inputs.onDone) _inputs.onDone();
        closeScreen(false);
        co_return;
    }
    showReport(*report);
}

void MainModule::closeAfterPreviousSaved() {
    // Cleared first, so that another change in the queue stops at the check in onTestSyncChanged()
    // and does not close a second time.
    _isSavingPrevious = false;
    ToastService::showSuccess(this, texts().testComplete());
    if (_inputs.onDone) _inputs.onDone();
    closeScreen(false);
}

// Lets the saving page close by itself once the queue has sent the earlier finish, without a press
// on retry. At other times the signal is ignored.
void MainModule::onTestSyncChanged() {
    if (!alive() || !_isSavingPrevious) return;
    if (!_queue.hasQueuedFinish(_inputs.boxUgid)) closeAfterPreviousSaved();
}

void MainModule::precacheUpcomingImages() {
    // In a test: the current card's back and both sides of the next card,
    // their bytes in the session cache (the views decode what they show).
    if (!alive() || _parsedCards.isEmpty() || _inputs.mode == QLatin1String("Study")) return;
    const int count = int(_parsedCards.size());
    // Keeps the lookups below inside the list. On the last card there is no next one, so just its
    // back pictures are fetched.
    const int current = std::clamp(_currentIndex, 0, count - 1);
    QStringList references = _parsedCards[current].backImages;
    if (current + 1 < count)
        references << _parsedCards[current + 1].frontImages << _parsedCards[current + 1].backImages;
    QPointer<CardImageCache> cache(&CardImageCache::of(_context.core().imageLoader()));
    for (const QString &reference : std::as_const(references)) {
        if (reference.isEmpty()) continue;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine and live as long as it does, while captures would go with the lambda
        // object at the end of this loop step, when the fetch may still be waiting.
        auto warm = [](QPointer<CardImageCache> cache, QString reference, QString box) -> QCoro::Task<void> {
            if (!cache) co_return;
            co_await cache->fetchImage(reference, box);
        };
        detach(warm(cache, reference, _inputs.boxUgid), this, "[MainModule] picture preload");
    }
}

namespace {

// Takes its arguments by value and shares ownership of the database, so the write can complete
// after the session has closed. A failure is logged and goes no further; the colours on screen
// stay as chosen.
QCoro::Task<void> saveCardColor(std::shared_ptr<DatabaseService> database, QString cardUgid, QStringList colors) {
    try {
        co_await DeckStore(*database).updateCardColor(cardUgid, colors);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[ColorTag] DB save error: " + QString::fromUtf8(e.what());
    }
}

}  // namespace

// Changes the card in memory first, so the new colours show at once, then starts the local write
// and the server call without waiting for either. Both are detached without an owner and so are
// not tied to this widget. An empty list is stored as an empty array, which removes the tags.
void MainModule::handleColorTagChanged(const QStringList &colors) {
    if (!alive() || _currentIndex < 0 || _currentIndex >= int(_cards.size())) return;
    Json card = _cards[size_t(_currentIndex)];
    const QString cardUgid = ugidAt(_cards, _currentIndex);
    Json list = Json::array();
    for (const QString &color : colors) list.push_back(color.toStdString());
    card["cardColor"] = list;
    _cards[size_t(_currentIndex)] = card;
    rebuild();
    detach(saveCardColor(_context.core().sharedDatabase(), cardUgid, colors), nullptr, "[ColorTag] local row");
    // The server's own sides: a flipped session still sends them unflipped.
    detach(ApiHandler::updateCardColor(_inputs.boxUgid, serverCardBottom(card), serverCardTop(card), cardUgid, colors),
           nullptr, "[ColorTag] server");
}

// Has to run before _currentIndex moves on, because it takes the card's id from there. The two
// counters go into the finish request and the substitute report. Speech is stopped so that the
// answered card is not read out over the next one.
void MainModule::recordAnswer(bool know) {
    const QString cardUgid = ugidAt(_cards, _currentIndex);
    _queue.recordAnswer(_inputs.boxUgid, cardUgid, ApiUtils::isNightTime(_clock), know, _sessionId);
    if (know)
        ++_knowCount;
    else
        ++_dontKnowCount;
    if (TtsUtils::isSpeaking()) TtsUtils::stop();
}

// Does not move to the next card; that happens when the controller reports the end of the fly-out.
// The star overlay exists in test mode only, hence the check.
void MainModule::onSwipeCommit(bool know, QPointF starAt) {
    // The last card's buttons stay live while the finish runs: no answer more.
    if (_isFinishing || !alive()) return;
    _hasSwiped = true;
    if (_gamificationEnabled && _starOverlay) _starOverlay->showStar(know, starAt);
    recordAnswer(know);
    if (know)
        detach(AudioUtils::playCorrectSound(this, _inputs.mode, isPaper()), this, "[MainModule] sound");
    else
        detach(AudioUtils::playIncorrectSound(this, _inputs.mode, isPaper()), this, "[MainModule] sound");
}

void MainModule::handleMcqOptionTap(int index, int correctNumber) {
    // A second tap while the chosen option is still on show must not count as another answer.
    // advanceCard() clears both members for the next card.
    if (_mcqAnswered || _selectedOption) return;
    detach(mcqAnswer(index, correctNumber), this, "[MainModule] option");
}

// Shows the choice, plays star and sound, waits, and then records the answer and advances. The
// state is set before the wait, which is what blocks further taps during it.
QCoro::Task<void> MainModule::mcqAnswer(int index, int correctNumber) {
    _selectedOption = index;
    _mcqAnswered = true;
    rebuild();
    // index counts from 0 and correctNumber from 1, so tapping index 2 is right when the number is
    // 3.
    const bool correct = correctNumber == index + 1;
    if (_gamificationEnabled && _starOverlay && window()) {
        const QWidget *w = window();
        // An option tap has no swipe position, so the star starts at a fixed place in the window:
        // (200, 440) for 400 by 800. showStar() takes global coordinates, hence the mapping.
        _starOverlay->showStar(correct, w->mapToGlobal(QPointF(0.5 * w->width(), 0.55 * w->height())));
    }
    if (correct)
        detach(AudioUtils::playCorrectSound(this, _inputs.mode, isPaper()), this, "[MainModule] sound");
    else
        detach(AudioUtils::playIncorrectSound(this, _inputs.mode, isPaper()), this, "[MainModule] sound");
    QPointer<MainModule> self(this);
    // 750 ms is also the length of the star's flight, so the card stays until the star has gone.
    // The module may close in the meantime, and then no answer is recorded.
    if (!co_await sleepWhileAlive(this, std::chrono::milliseconds(750), _clock)) co_return;
    if (!self || !alive()) co_return;
    handleCardAction(correct ? QStringLiteral("know") : QStringLiteral("dontknow"));
}

// Records and advances in one step, whereas a swipe does the two apart. Any action other than
// "know" counts as not known.
void MainModule::handleCardAction(const QString &action) {
    if (_isFinishing || !alive()) return;
    recordAnswer(action == QLatin1String("know"));
    advanceCard();
}

// With 10 cards, index 8 moves on to 9, and at 9 the finish starts while the last card stays in
// place.
void MainModule::advanceCard() {
    if (!alive()) return;
    if (_currentIndex < int(_cards.size()) - 1) {
        _swipeProgress = 0.0;
        ++_currentIndex;
        _isFlipped = false;
        // The faces of answered cards are not shown again.
        dropFaces(_questionFaces, [this](int i) { return i < _currentIndex; });
        dropFaces(_answerFaces, [this](int i) { return i < _currentIndex; });
        _selectedOption.reset();
        _mcqAnswered = false;
        rebuild();
        precacheUpcomingImages();
        return;
    }
    detach(handleFinish(), this, "[MainModule] finish");
}

// _isFinishing is set before the wait and stays set. It blocks a second finish and further answers
// on the last card, which is still visible meanwhile.
QCoro::Task<void> MainModule::handleFinish() {
    if (_isFinishing) co_return;
    _isFinishing = true;
    rebuild();
    QPointer<MainModule> self(this);
    auto waiter = _queue.enqueueFinish(_inputs.boxUgid, _sessionId, _knowCount, _dontKnowCount);
    std::optional<Json> report = co_await FinishWaiter::wait(waiter, std::chrono::seconds(2), _clock);
    if (!self || !alive()) co_return;
    // With no report within 2 seconds the user gets one made from the session's own counts. For 7
    // known and 3 unknown cards it is an array holding an object with 10 and 3, followed by 0. The
    // finish request has already been queued by then.
    if (!report)
        report = Json::array(
            {Json{{"countCarryTempOne", _knowCount + _dontKnowCount}, {"countPositionOne", _dontKnowCount}}, 0});
    showReport(*report);
}

void MainModule::showReport(const Json &report) {
    detach(AudioUtils::playCompletionSound(_clock, this), this, "[MainModule] completion");
    // Hides the spinner in rebuild(). After an empty test the loading page is still behind the
    // report and would otherwise keep turning.
    _reportShown = true;
    rebuild();
    try {
        if (!OverlayHost::of(this) || !parentWidget()) {
            // Shown as a window of its own: the report goes over it.
            if (!_ownOverlayHost) {
                new OverlayHost(this);
                _ownOverlayHost = this;
            }
        }
        QPointer<MainModule> self(this);
        _report = ReportDialog::showReport(_context, this, report, _confettiController, [self] {
            if (!self) return;
            if (self->_inputs.onDone) self->_inputs.onDone();
            self->closeScreen(true);
        });
    } catch (const std::exception &error) {
        qDebug().noquote() << "[MainModule] report failed:" << error.what();
        if (_inputs.onDone) _inputs.onDone();
        closeScreen(false);
    }
}

void MainModule::stepStudy(int delta) {
    const int n = int(_cards.size());
    if (n == 0 || _isLoading) return;
    // Wraps at both ends. The remainder of a negative number is negative in C++, so n is added
    // before the second one: with 5 cards, index 0 and delta -1 give -1 and then 4, and index 4
    // with delta 1 gives 0.
    _currentIndex = ((_currentIndex + delta) % n + n) % n;
    rebuild();
}

// The callback rebuilds the screen because the toolbar takes its speaking state from TtsUtils each
// time its arguments are made.
void MainModule::speak(const QString &side) {
    QPointer<MainModule> self(this);
    detach(TtsUtils::speakText(side, _inputs.boxTheme,
                               [self] {
                                   if (self && self->alive()) self->rebuild();
                               }),
           this, "[MainModule] speak");
}

void MainModule::handleTtsButtonTap() {
    // Reads the side as the session holds it, so in a flipped session this is the side that is
    // shown as the front.
    speak(sideAt(_cards, _currentIndex, "card_top"));
}

void MainModule::handleTtsBackButtonTap() {
    speak(sideAt(_cards, _currentIndex, "card_bottom"));
}

// Keys belong to this screen only while nothing lies over it: no modal window, no newer route and
// no modal in the overlay. A module without a route, as in a window of its own, passes the route
// check.
bool MainModule::isTopRoute() const {
    if (!isVisible()) return false;
    if (QApplication::activeModalWidget()) return false;
    if (Route *route = Navigator::routeOf(this); route && !route->isCurrent()) return false;
    if (OverlayHost *overlay = OverlayHost::of(this); overlay && overlay->topModal()) return false;
    return true;
}

// The result goes back through eventFilter(): true consumes the key, false lets it travel on to
// the focused widget. Auto-repeat is left out, so holding an arrow down does not answer one card
// after another.
bool MainModule::handleKeyEvent(QKeyEvent *event) {
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
    if (!alive() || !isTopRoute()) return false;
    const int key = event->key();
    // Handled before the mode and loading checks, so Escape also leaves a session that is still
    // loading or saving.
    if (key == Qt::Key_Escape) {
        if (_inputs.onDone) _inputs.onDone();
        closeScreen(false);
        return true;
    }
    if (isTestMode()) {
        if (_isLoading || _cards.empty() || _isFinishing) return false;
        // A multiple-choice card is answered by tapping an option, so swipe and flip keys must not
        // get past here.
        if (_currentIndex >= 0 && _currentIndex < _parsedCards.size() && _parsedCards[_currentIndex].isMcq())
            return false;
        switch (key) {
            case Qt::Key_Right:
                // Keys go to the swipe controller instead of handleCardAction(), so recording and
                // advancing stay with the hooks set in the constructor.
                _swipeController->swipe(true);
                return true;
            case Qt::Key_Left:
                _swipeController->swipe(false);
                return true;
            case Qt::Key_Space:
                _swipeController->flip();
                return true;
            default:
                return false;
        }
    }
    if (_inputs.mode == QLatin1String("Study")) {
        if (_isLoading || _cards.empty()) return false;
        if (key == Qt::Key_Right) {
            stepStudy(1);
            return true;
        }
        if (key == Qt::Key_Left) {
            stepStudy(-1);
            return true;
        }
    }
    return false;
}

bool MainModule::eventFilter(QObject *watched, QEvent *event) {
    // A key press reaches the window first: take it there, once, for this
    // screen's window only.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && window()->windowHandle() == watched)
        return handleKeyEvent(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

// Can be reached from Escape, the report, a failed fetch and the queue signal; _closed lets just
// the first call through, so one result is delivered. The first way that applies is taken: the
// host's own close function, then the route, then hiding and deleting a window of its own.
void MainModule::closeScreen(bool result) {
    if (_closed) return;
    _closed = true;
    Q_EMIT closing(result);
    if (_inputs.close) {
        _inputs.close(result);
        return;
    }
    if (Route *route = Navigator::routeOf(this)) {
        if (Navigator *navigator = route->navigator()) {
            navigator->removeRoute(route, result);
            return;
        }
    }
    if (isWindow()) {
        hide();
        deleteLater();
    }
}

// Brings the widgets in line with the members, the theme and the locale. Code that changes what is
// shown calls it afterwards instead of touching the pages. It needs the pages made in the
// constructor.
void MainModule::rebuild() {
    const bool paper = isPaper();
    setLayoutDirection(_context.core().localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const QColor accent = paper ? kPaperAccent : kAccent;
    // Paper under papercraft; otherwise the host's page shows through, and a
    // session in a window of its own has the dark page itself.
    const QColor page = paper ? kPaperBackground : parentWidget() ? QColor(Qt::transparent) : kDarkPage;
    setStyleSheet(QStringLiteral("#mainModule { background: %1; }").arg(Theme::css(page)));
    const StudyTexts &l = texts();
    const QColor ink = paper ? QColor(0x5D, 0x40, 0x37) : QColor(Qt::white);

    for (Spinner *spinner : _loadingPage->findChildren<Spinner *>()) {
        spinner->setColor(accent);
        spinner->setVisible(!_reportShown);
    }
    if (auto *icon = _savingPage->findChild<CloudUploadIcon *>()) icon->setColor(accent);
    if (auto *label = _savingPage->findChild<QLabel *>(QStringLiteral("savingText"))) {
        label->setText(l.testSavingPrevious());
        // The direction follows the text itself, so a message that is not in the layout's script
        // still reads correctly.
        label->setLayoutDirection(TextService::getTextDirection(label->text()));
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 17px;").arg(Theme::css(ink)));
    }
    if (auto *retry = _savingPage->findChild<QPushButton *>(QStringLiteral("savingRetry"))) {
        retry->setText(QStringLiteral("\u21BB  ") + l.commonRetry());
        retry->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                           "border-radius: 12px; padding: 0 22px; font-weight: 600; font-size: 15px; }")
                .arg(Theme::css(accent)));
    }
    if (auto *label = _emptyPage->findChild<QLabel *>(QStringLiteral("noCardsText"))) {
        label->setText(l.cardNoCardsAvailable());
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 17px;").arg(Theme::css(ink)));
    }

    // The order is the priority. During a reload _cards still holds the old cards, but the loading
    // page wins because it is tested first.
    if (_isLoading)
        _pages->setCurrentWidget(_loadingPage);
    else if (_isSavingPrevious)
        _pages->setCurrentWidget(_savingPage);
    else if (!_cards.empty())
        _pages->setCurrentWidget(_body);
    else
        _pages->setCurrentWidget(_emptyPage);
    // The screens are refreshed just when the body is the current page, so refresh() can count on
    // at least one card.
    if (!_isLoading && !_isSavingPrevious && !_cards.empty()) {
        if (_testScreen) _testScreen->refresh();
        if (_studyScreen) _studyScreen->refresh();
    }
    Q_EMIT stateChanged();
}

// Stored without rebuild(), so a drag does not restyle the pages at each move. advanceCard() sets
// it back to 0 for the next card.
void MainModule::setSwipeProgress(double progress) {
    _swipeProgress = progress;
}

// Callers use this before opening something on top of the screen. An existing host is preferred;
// otherwise one is made on the top-level window, and _ownOverlayHost keeps a second from being
// added.
OverlayHost *MainModule::ensureOverlay() {
    if (OverlayHost *host = OverlayHost::of(this)) return host;
    // Shown as a window of its own: the dialogs go over it.
    if (!_ownOverlayHost) {
        new OverlayHost(window());
        _ownOverlayHost = window();
    }
    return OverlayHost::of(this);
}

// Removes the cached faces whose index the predicate accepts. deleteLater() waits for the event
// loop, so a face whose own handler led here is not destroyed under it. An entry whose widget has
// already gone is just erased.
void MainModule::dropFaces(QMap<int, QPointer<QWidget>> &faces, const std::function<bool(int)> &drop) {
    for (auto it = faces.begin(); it != faces.end();) {
        if (drop(it.key())) {
            if (it.value()) it.value()->deleteLater();
            it = faces.erase(it);
        } else {
            ++it;
        }
    }
}

// Builds a test face on first use and returns the same widget afterwards. If the cached pointer
// has become null because the widget was deleted elsewhere, the face is built again. The result is
// hidden, belongs to the face store at first, and is null for an index outside the cards.
QWidget *MainModule::cardFace(int index, bool back) {
    auto &faces = back ? _answerFaces : _questionFaces;
    if (auto it = faces.find(index); it != faces.end() && it.value()) return it.value();
    if (index < 0 || index >= _parsedCards.size()) return nullptr;
    const ParsedCard &parsed = _parsedCards[index];
    const QString text = back ? parsed.backText : parsed.frontText;
    const QStringList images = back ? parsed.backImages : parsed.frontImages;
    const bool paper = isPaper();
    QPointer<MainModule> self(this);
    QWidget *content = ContentBuilder::buildTestCardContent(
        _inputs.boxUgid, CardImageCache::of(_context.core().imageLoader()), index, images,
        [self](const QByteArray &bytes) {
            if (self) self->_showFullScreenImage(bytes);
        },
        text, paper, nullptr);
    QWidget *face = TestViewBuilder::buildCardFace(
        content, !images.isEmpty(), TestViewBuilder::isLongText(text), back, paper,
        [self] {
            if (self) self->_showExpandedImageDialog();
        },
        [self] {
            if (self) self->_showExpandedTextDialog();
        },
        _faceStore);
    face->setObjectName(QStringLiteral("card_face_%1_%2").arg(index).arg(back ? "back" : "front"));
    face->hide();
    faces.insert(index, face);
    return face;
}

QWidget *MainModule::studyFace(int index, bool isAnswer) {
    auto &faces = isAnswer ? _answerFaces : _questionFaces;
    // Keeps the card and its direct neighbours: at index 5 the faces 4, 5 and 6 stay. Long study
    // rounds therefore do not pile up widgets. After wrapping from 0 to 9 the face of 0 is dropped
    // too.
    dropFaces(faces, [index](int i) { return std::abs(i - index) > 1; });
    if (auto it = faces.find(index); it != faces.end() && it.value()) return it.value();
    if (!_cards.is_array() || index < 0 || index >= int(_cards.size())) return nullptr;
    const bool paper = isPaper();
    QPointer<MainModule> self(this);
    const auto onImage = [self](const QByteArray &bytes) {
        if (self) self->_showFullScreenImage(bytes);
    };
    QWidget *view = nullptr;
    if (isAnswer) {
        QScrollArea *content = CardContentBuilder::buildStudyAnswerContent(
            sideAt(_cards, index, "card_bottom"), index, _inputs.boxUgid,
            CardImageCache::of(_context.core().imageLoader()), onImage, paper);
        // The answer scrolls inside a panel that can itself be dragged. The wrapper passes pulls
        // on to the panel as distances and hands over the speed at the end, so both gestures end
        // in _settlePanel().
        view = new AnswerPullHandoff(
            content,
            [self](double distance) {
                if (self) self->_onAnswerPull(distance);
            },
            [self](double velocity) {
                if (self) self->_settlePanel(velocity);
            },
            _faceStore);
    } else {
        view = CardContentBuilder::buildStudyQuestionContent(sideAt(_cards, index, "card_top"), index, _inputs.boxUgid,
                                                             CardImageCache::of(_context.core().imageLoader()), onImage,
                                                             paper, _faceStore);
    }
    view->setObjectName(QStringLiteral("study_%1_%2").arg(isAnswer ? "answer" : "question").arg(index));
    faces.insert(index, view);
    return view;
}

void MainModule::showMcqAnswerSheet(const QString &text) {
    OverlayHost *host = ensureOverlay();
    if (!host) return;
    const bool paper = isPaper();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("mcqAnswerSheet"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#mcqAnswerSheet { background: %1; border-top-left-radius: 24px;"
                                        " border-top-right-radius: 24px; }")
                             .arg(paper ? QStringLiteral("#FFF8EA") : QStringLiteral("#1F2A44")));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 10, 24, 24);
    auto *handle = new QWidget(panel);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(128,128,128,140); border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    AiMarkdownOptions options;
    options.font = QFont(paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    options.font.setFamilies({options.font.family(), QStringLiteral("NotoSansArabic")});
    options.font.setPixelSize(16);
    options.color = paper ? QColor(0x4E, 0x34, 0x2E) : QColor(Qt::white);
    options.accent = QColor(0x8B, 0x5C, 0xF6);
    options.fullWidth = false;
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *body = new AiMarkdownText(text, options);
    body->setObjectName(QStringLiteral("mcqAnswerText"));
    scroll->setWidget(body);
    layout->addWidget(scroll);
    ModalSheetOptions sheet;
    sheet.maxHeightFactor = 0.6;
    // The sheet fits its text up to 60 % of the host's height. With a host 800 high, a text of 200
    // gives 260, while one of 900 is held at 480 and scrolls. The extra 60 is room for the handle
    // and the margins.
    panel->resize(host->host()->width(),
                  std::min(int(sheet.maxHeightFactor * host->host()->height()), body->sizeHint().height() + 60));
    detach(showModalSheet(this, panel, sheet), this, "answer sheet");
}

void MainModule::_showExpandedTextDialog() {
    if (_cards.empty() || _currentIndex < 0 || _currentIndex >= int(_cards.size())) return;
    // _isFlipped selects the side the user is looking at. A side that does not decode or has no
    // text ends the call before a dialog or an overlay host is made.
    const std::optional<Json> side =
        ParsedCard::decode(_cards[size_t(_currentIndex)].value(_isFlipped ? "card_bottom" : "card_top", Json()));
    QString text;
    if (side) {
        const auto it = side->find("text");
        if (it != side->end() && it->is_string()) text = QString::fromStdString(it->get<std::string>());
    }
    if (text.isEmpty()) return;
    OverlayHost *host = ensureOverlay();
    if (!host) return;
    const bool paper = isPaper();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("expandedText"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#expandedText { background: %1; border-radius: 20px; }")
                             .arg(paper ? QStringLiteral("#FFF8EA") : QStringLiteral("#1F2A44")));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 12, 20, 20);
    auto *close = new PaintedButton(
        [paper](QPainter &p, const QRectF &box, bool) {
            paintSessionIcon(p, SessionIcon::close, box.adjusted(6, 6, -6, -6),
                             paper ? QColor(0x4E, 0x34, 0x2E) : QColor(Qt::white));
        },
        panel);
    close->setObjectName(QStringLiteral("expandedTextClose"));
    close->setToolTip(texts().commonClose());
    close->setFixedSize(36, 36);
    layout->addWidget(close, 0, Qt::AlignRight);
    AiMarkdownOptions options;
    options.font = QFont(paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    options.font.setFamilies({options.font.family(), QStringLiteral("NotoSansArabic")});
    options.font.setPixelSize(17);
    options.color = paper ? QColor(0x4E, 0x34, 0x2E) : QColor(Qt::white);
    options.accent = QColor(0x8B, 0x5C, 0xF6);
    options.fullWidth = true;
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(new AiMarkdownText(text, options));
    layout->addWidget(scroll);
    const QSize area = host->host()->size();
    // Leaves 16 px on either side on narrow hosts and stops at 640 on wide ones: 400 gives 368 and
    // 1000 gives 640. The height is fixed at 80 %, and longer text scrolls.
    panel->setFixedSize(std::min(area.width() - 32, 640), int(0.8 * area.height()));
    connect(close, &PaintedButton::clicked, panel, [panel] { closeModal(panel); });
    detach(showModalDialog(this, panel), this, "expanded text");
}

void MainModule::_showExpandedImageDialog() {
    if (!alive() || _cards.empty() || _currentIndex < 0 || _currentIndex >= int(_cards.size())) return;
    const std::optional<Json> side =
        ParsedCard::decode(_cards[size_t(_currentIndex)].value(_isFlipped ? "card_bottom" : "card_top", Json()));
    const QStringList images = side ? cardSideImages(*side) : QStringList();
    if (images.isEmpty()) return;
    // The viewer asks for pictures later, when the cache may have gone; the loader then returns
    // empty bytes.
    QPointer<CardImageCache> cache(&CardImageCache::of(_context.core().imageLoader()));
    const QString deck = _inputs.boxUgid;
    CardImageViewer::open(this, images, [cache, deck](QString reference) -> QCoro::Task<QByteArray> {
        if (!cache) co_return QByteArray();
        co_return co_await cache->fetchImage(reference, deck);
    });
}

void MainModule::_showFullScreenImage(const QByteArray &bytes) {
    if (!alive()) return;
    ensureOverlay();
    DialogImageUtils::showFullScreenImage(this, bytes);
}

void MainModule::panelDragStart(double globalY) {
    // Stopping a running settle animation first keeps it from working against the finger, and the
    // drag begins at the value the panel has right now.
    _slideController->stop();
    // The first direction to take the lock owns the gesture, so a sideways drag in progress keeps
    // the panel still. _settlePanel() releases the lock.
    if (_gestureLock == GestureLockType::horizontal) return;
    _gestureLock = GestureLockType::vertical;
    _isPanelDragging = true;
    _dragStartY = globalY;
    _dragStartValue = _slideController->value();
}

void MainModule::panelDragUpdate(double globalY) {
    if (!_isPanelDragging || _gestureLock != GestureLockType::vertical || _panelTravel <= 0) return;
    // Computed from the values saved at the start of the drag, not from the previous move, so
    // rounding errors do not add up.
    _slideController->setValue(PanelDragHandler::dragValue(_dragStartValue, _dragStartY, globalY, _panelTravel));
}

void MainModule::panelDragEnd(double velocity) {
    _settlePanel(velocity);
}

// Ends drags and pulls alike: releases the gesture, picks the resting value and animates there if
// the panel is elsewhere. Just an open target is remembered. If the panel rested at 0.3 and is
// then closed to 1, _openPanelValue stays 0.3 and toggleAnswerView() opens it there again.
void MainModule::_settlePanel(double velocity) {
    _isPanelDragging = false;
    _gestureLock = GestureLockType::none;
    const double v = _slideController->value();
    const double target = PanelDragHandler::settleTarget(velocity, v, _openPanelValue);
    const bool open = target < 1;
    if (open) _openPanelValue = target;
    if (target != v) _slideController->animateTo(target, PanelDragHandler::kSettleMs, Curves::easeOutCubic());
    _isAnswerShown = open;
}

void MainModule::toggleAnswerView() {
    // The target depends on the old state, so it is worked out before the flag is turned over.
    const double target = _isAnswerShown ? 1.0 : _openPanelValue;
    _isAnswerShown = !_isAnswerShown;
    _slideController->animateTo(target, PanelDragHandler::kSettleMs, Curves::easeOutCubic());
}

void MainModule::_onAnswerPull(double distance) {
    if (_panelTravel <= 0) return;
    // Turns pixels into a share of the panel's travel: with a travel of 400 and a value of 0.5, a
    // pull of 100 gives 0.75, which is further closed. The check above keeps the division from
    // running on a travel of zero.
    _slideController->setValue(std::clamp(_slideController->value() + distance / _panelTravel, 0.0, 1.0));
}

void MainModule::openEditCard() {
    if (!alive() || _cards.empty() || _currentIndex < 0 || _currentIndex >= int(_cards.size())) return;
    const Json &card = _cards[size_t(_currentIndex)];
    // The editor edits the sides as stored, also on a card shown turned.
    const QString front = serverCardTop(card);
    const QString back = serverCardBottom(card);
    QPointer<MainModule> self(this);
    if (!Navigator::routeOf(this)) ensureOverlay();
    DialogImageUtils::openEditCard(this, _context, _inputs.boxUgid, _inputs.boxTheme, front, back,
                                   ugidAt(_cards, _currentIndex), [self] {
                                       if (self && self->alive()) self->reload();
                                   });
}

void MainModule::_handleAiTutorTap() {
    if (!alive() || !_cards.is_array() || _currentIndex < 0 || _currentIndex >= int(_cards.size())) return;
    const Json &card = _cards[size_t(_currentIndex)];
    // A side that is not a string is passed on as its JSON text, so the number 3 becomes "3".
    // Missing and null values become empty. Unlike the editor, the tutor gets the sides as the
    // session shows them.
    const auto side = [&card](const char *key) {
        const auto it = card.find(key);
        if (it == card.end() || it->is_null()) return QString();
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    AiTutorDialog::Input input;
    input.cardFront = side("card_top");
    input.cardBack = side("card_bottom");
    input.boxTheme = _inputs.boxTheme;
    Core &core = _context.core();
    input.languageCode = core.localeProvider().languageCode();
    if (const QString ugid = side("card_ugid"); !ugid.isEmpty()) input.cardUgid = ugid;
    if (!Navigator::routeOf(this)) ensureOverlay();
    // Not waited for: the sheet closes on its own.
    detach(AiTutorDialog::show(core, this, std::move(input)), this, "AI tutor sheet");
}

// Gathers the toolbar's state afresh for each call. The failure count and the number of cards are
// filled in just for a valid index. For a language without speech support both speak handlers stay
// unset, and the one for the back also needs its preference switched on.
StudyToolbar::Args MainModule::toolbarArgs(bool isTest, int windowWidth) {
    StudyToolbar::Args args;
    if (_cards.is_array() && _currentIndex >= 0 && _currentIndex < int(_cards.size())) {
        const Json &card = _cards[size_t(_currentIndex)];
        if (auto it = card.find("test_failed_counter"); it != card.end() && it->is_number_integer())
            args.failedCount = it->get<int>();
        args.cardCount = int(_cards.size());
    }
    args.deckTheme = _inputs.boxTheme;
    args.cardIndex = _currentIndex;
    args.isTest = isTest;
    args.papercraft = isPaper();
    args.windowWidth = windowWidth;
    args.speaking = TtsUtils::isSpeaking();
    args.onAiTutor = [this] { _handleAiTutorTap(); };
    if (TtsUtils::isLanguageSupported(args.deckTheme)) {
        args.onSpeak = [this] { handleTtsButtonTap(); };
        if (_showBackCardTts) args.onSpeakBack = [this] { handleTtsBackButtonTap(); };
    }
    return args;
}

// Reads back the list that handleColorTagChanged() writes. A missing or malformed entry gives an
// empty list, and an item that is not a string is kept as its JSON text.
QStringList MainModule::cardColors(int index) const {
    QStringList out;
    if (!_cards.is_array() || index < 0 || index >= int(_cards.size())) return out;
    const Json &card = _cards[size_t(index)];
    const auto it = card.find("cardColor");
    if (it == card.end() || !it->is_array()) return out;
    for (const auto &entry : *it) {
        if (entry.is_string())
            out << QString::fromStdString(entry.get<std::string>());
        else
            out << QString::fromStdString(entry.dump());
    }
    return out;
}

}  // namespace quillory

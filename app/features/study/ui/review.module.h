#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

#include "features/study/tts_utils.h"

namespace quillory {

class AnimationController;
class Core;
class ReviewCardPage;
class ReviewProgressBar;

// The progress strip of the review: one segment per card up to 30, else one
// bar with a "k/n" counter.
class StoryProgressPainter {
public:
    static constexpr int kMaxSegments = 30;
    static constexpr qreal kGap = 4;
    static constexpr qreal kCounterGap = 8;

    struct Segment {
        QRectF track;
        qreal fill = 0;  // the filled share of the track
    };
    // The segments for `n` cards in `width`, the current card filled to
    // `progress` (none drawn when a segment would have no width).
    static QList<Segment> segments(int n, int current, qreal progress, qreal width, qreal height);
    // n > 30: the bar's filled share (current + progress) / n within 0..1.
    static qreal barShare(int n, int current, qreal progress);
    static QString counterText(int n, int current) { return QStringLiteral("%1/%2").arg(current + 1).arg(n); }
    static void paint(QPainter &p, const QRectF &area, int n, int current, qreal progress, const QColor &fill,
                      const QColor &track, const QFont &font);
};

// The timed review slideshow: each card's question for the chosen seconds,
// then its answer, and two seconds later the next card, round and round
// until closed. Records nothing.
class ReviewModule : public QWidget {
    Q_OBJECT
public:
    using Card = QVariantMap;
    static constexpr int kAnswerMs = 2000;
    static constexpr int kPageMs = 300;

    struct Inputs {
        QString boxUgid;
        QString boxTheme;
        QList<Card> cards;
        int secondsPerCard = 8;
        std::function<QCoro::Task<QByteArray>(QString reference, QString boxUgid)> imageLoader;
        // The slideshow's own speech engine; the platform's when null.
        std::unique_ptr<TtsEngine> engine;
        // Removes the screen; when unset it pops its route.
        std::function<void()> close;
    };

    ReviewModule(Core &context, Inputs inputs, QWidget *parent = nullptr);
    ~ReviewModule() override;

    int currentPage() const { return _currentPage; }
    int currentIndex() const { return _currentIndex; }
    bool isAnswerShown() const { return _answerShown; }
    bool isPaused() const { return _paused; }
    bool isSpeaking() const { return _speaking; }
    bool isAutoAdvancePending() const { return _autoAdvance != 0; }
    qreal progress() const;
    bool isLanguageSupported() const;
    int cardCount() const { return int(_cards.size()); }
    const QHash<QString, QByteArray> &imageBytes() const { return _imageBytes; }
    int imageRequestCount() const { return _requestCount; }
    QWidget *currentCardPage() const { return _page; }

    void goToPage(int page);
    void toggleAnswer();
    void togglePause();
    void closeSlideshow();
    // The progress animation, for tests that drive the time.
    AnimationController &progressController() { return *_progress; }
    void onTimerComplete();
    // The question of a side's JSON text, as spoken (tags removed); empty when
    // there is nothing to say.
    static QString spokenText(const QString &side);
    QCoro::Task<void> speakText(QString side);
    // One request per reference at a time; nothing is kept for a picture
    // that did not come.
    QCoro::Task<QByteArray> fetchImage(QString reference);
    void showImageFullscreen(const QByteArray &bytes);

Q_SIGNALS:
    void cardChanged(int index);
    void spoken(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void startTimer();
    void pauseTimer();
    void scheduleAutoAdvance();
    void cancelAutoAdvance();
    void onCardChanged(int page);
    void resumeCard();
    void speakCurrentCard();
    void initTts();
    void preloadCurrentCardImages();
    void rebuildPage();
    void layoutOverlays();
    bool handleKey(QKeyEvent *event);

    Core &_context;
    Inputs _inputs;
    QList<Card> _cards;
    bool _paper;
    bool _open = true;
    int _currentPage = 0;
    int _currentIndex = 0;
    bool _answerShown = false;
    bool _paused = false;
    bool _speaking = false;
    AnimationController *_progress;
    AnimationController *_pager;
    AnimationController *_answerAnim;
    qreal _pageFrom = 0, _pageTo = 0;
    qreal _scroll = 0;  // the page position while it moves
    int _autoAdvance = 0;
    QHash<QString, QByteArray> _imageBytes;
    struct Pending;
    QHash<QString, std::shared_ptr<Pending>> _imageRequests;
    int _requestCount = 0;
    std::unique_ptr<TtsEngine> _engine;
    int _speakGeneration = 0;
    QPointer<QWidget> _page;
    QPointer<QWidget> _neighbour;
    ReviewProgressBar *_bar = nullptr;
    QWidget *_controls = nullptr;
    QWidget *_closeButton = nullptr;
    QWidget *_pauseButton = nullptr;
    QWidget *_speakerButton = nullptr;
    QWidget *_hint = nullptr;
    bool _dragging = false;
    QPointF _dragStart;
    bool _dragMoved = false;
};

}  // namespace quillory

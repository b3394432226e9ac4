#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;
class QVBoxLayout;

namespace quillory {

class AnimationController;
class Core;
class IdlePausableLoops;
class ReviewCategoryTile;

// The pulsing start button of the review options.
class AnimatedStartButton : public QAbstractButton {
    Q_OBJECT
public:
    AnimatedStartButton(bool paper, QWidget *parent = nullptr);
    // No action disables the button; loading shows a spinner for the label.
    void setState(bool hasAction, bool loading, bool enabled);
    bool isPulsing() const;
    AnimationController *pulse() const { return _pulse; }
    QSize sizeHint() const override { return {320, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    bool _paper;
    bool _loading = false;
    bool _enabledLook = false;
    AnimationController *_pulse;
    IdlePausableLoops *_loops;
    int _spinTimer = 0;
    int _angle = 0;
};

// Which cards of a deck the review plays, by category, and for how long each
// card stays. Works offline on the local rows; refreshes them while online.
class ReviewOptionBox : public QWidget {
    Q_OBJECT
public:
    using Card = QVariantMap;

    struct Inputs {
        QString boxUgid;
        QString boxTheme;
        QString boxTitle;
        std::function<void()> onDone;  // kept, never called here
        // Closes this page (the host's close).
        std::function<void()> close;
        // Opens the slideshow in place of this page; when unset it replaces
        // this page's route.
        std::function<void(QWidget *slideshow)> openSlideshow;
    };

    // The category identifiers in screen order.
    static const QStringList &categories();
    // Whether a card counts for a category's tile.
    static bool countsFor(const QString &category, int position, int failed, const QList<int> &positions);
    static int countCards(const QString &category, const QList<Card> &cards, const QList<int> &positions);
    // The cards of the selected categories, in list order, each once.
    static QList<Card> filterCards(const QSet<QString> &selected, const QList<Card> &cards,
                                   const QList<int> &positions);
    // The slider's value after a drag to `value`: a multiple of 3 in 3..60.
    static int snapSeconds(double value);

    ReviewOptionBox(Core &context, Inputs inputs, QWidget *parent = nullptr);
    ~ReviewOptionBox() override;

    bool isLoading() const { return _loading; }
    bool isStarting() const { return _starting; }
    const QList<Card> &cards() const { return _cards; }
    const QList<int> &testPositions() const { return _testPositions; }
    const QSet<QString> &selected() const { return _selected; }
    double secondsPerCard() const { return _seconds; }
    void setSecondsPerCard(double seconds);
    int getCardCount(const QString &category);
    void handleCategoryToggle(const QString &category);
    QList<Card> getFilteredCards() const { return filterCards(_selected, _cards, _testPositions); }
    bool hasAvailableCards() const { return !getFilteredCards().isEmpty(); }
    void handleStartReview();
    // Whether the entrance has played (pictures wait for it).
    bool isSettled() const { return _settled; }
    QSlider *slider() const { return _slider; }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> fetchCardsData();
    void build();
    void refresh();
    void closeModal();

    Core &_context;
    Inputs _inputs;
    bool _paper;
    bool _rtl;
    QString _language;
    bool _loading = true;
    QElapsedTimer _loadingFor;  // the spinner's turn
    bool _starting = false;
    bool _settled = false;
    QSet<QString> _selected;
    QList<Card> _cards;
    QList<int> _testPositions{1, 2, 3, 4, 5};
    double _seconds = 8;
    QHash<QString, int> _countCache;

    QWidget *_content = nullptr;
    QLabel *_timeLine = nullptr;
    QSlider *_slider = nullptr;
    QLabel *_sliderValue = nullptr;
    QWidget *_spinner = nullptr;
    QList<ReviewCategoryTile *> _tiles;
    AnimatedStartButton *_start = nullptr;
    AnimationController *_entrance = nullptr;
};

}  // namespace quillory

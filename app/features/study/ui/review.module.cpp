/*
 * Plays a list of cards as a slideshow: a bar runs while the question shows, the answer then opens
 * over the lower half, and after a further wait the next card slides in. Buttons, keys, taps and
 * drags share a few steps: goToPage() or a released drag starts the pager, and its completion
 * calls onCardChanged() for a new page or resumeCard() for the same one. The flags _open, _paused
 * and _answerShown decide what a late callback may still do, and layoutOverlays() turns _scroll
 * into positions. Speech and image coroutines check a QPointer before they touch the module again.
 */
#include "features/study/ui/review.module.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/core.h"
#include "features/cards/card_images.h"
#include "features/study/tts_utils.h"
#include "features/study/ui/stable_image_widget.h"
#include "l10n/texts/study_texts.h"
#include "services/api.service.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/card_image_gallery.h"
#include "widgets/common/deck_look.h"

namespace quillory {

namespace review_module {

// Violet marks highlighted buttons and the answer header and kAccent goes to the card text; navy
// is the backdrop of the plain look, beige and brown belong to the paper look.
const QColor kViolet(0x9F, 0x7D, 0xFF);
const QColor kAccent(0x8B, 0x5C, 0xF6);
const QColor kNavy(0x00, 0x12, 0x3E);
const QColor kBeige(0xF5, 0xF5, 0xDC);
const QColor kBrown(0x6D, 0x4C, 0x41);

// A side as the review reads it: an object, or the empty side.
nlohmann::ordered_json parseCardContent(const QString &text) {
    if (text.isEmpty()) return nlohmann::ordered_json::object();
    // With exceptions turned off, text that is not JSON gives a discarded value, for which
    // is_object() is false. Arrays and bare values end as the empty side in the same way.
    auto side = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    return side.is_object() ? side : nlohmann::ordered_json::object();
}

// A key missing from the card gives an invalid QVariant and so an empty string, which
// parseCardContent() turns into the empty side.
QString sideOf(const QVariantMap &card, const char *key) {
    return card.value(QLatin1String(key)).toString();
}

}  // namespace review_module

// ---------------------------------------------------------------- progress

QList<StoryProgressPainter::Segment> StoryProgressPainter::segments(int n, int current, qreal progress, qreal width,
                                                                    qreal height) {
    // Cuts the width into n equal slots and centres a track in each, half a gap in from both ends.
    // For width 300, n = 3 and a gap of 4, w is 96 and the tracks start at 2, 102 and 202. The
    // list is empty for no cards, for more than kMaxSegments, and where the gap would eat the
    // whole slot.
    QList<Segment> out;
    if (n <= 0 || n > kMaxSegments) return out;
    const qreal w = width / n - kGap;
    if (w <= 0) return out;
    for (int i = 0; i < n; ++i) {
        Segment s;
        s.track = QRectF(i * (w + kGap) + kGap / 2, 0, w, height);
        // Cards before the current one are full, the current one follows the bar, later ones are
        // empty. With current = 1 and progress 0.4, three segments get 1, 0.4 and 0.
        s.fill = i < current ? 1.0 : (i == current ? std::clamp(progress, 0.0, 1.0) : 0.0);
        out.append(s);
    }
    return out;
}

// The share of the whole deck that is done, for the single bar used when there are too many cards
// for segments. Card index 4 of 20 at progress 0.5 gives 4.5 / 20 = 0.225.
qreal StoryProgressPainter::barShare(int n, int current, qreal progress) {
    if (n <= 0) return 0;
    return std::clamp((current + progress) / n, 0.0, 1.0);
}

// Draws one segment per card up to kMaxSegments, and beyond that a single bar with a counter to
// its right. A count of 0 takes the first branch, gets an empty list and draws nothing. The
// painter's state is saved and restored, so the caller's pen, brush and font survive.
void StoryProgressPainter::paint(QPainter &p, const QRectF &area, int n, int current, qreal progress,
                                 const QColor &fill, const QColor &track, const QFont &font) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal h = area.height();
    const qreal r = h / 2;
    if (n <= kMaxSegments) {
        for (const Segment &s : segments(n, current, progress, area.width(), h)) {
            const QRectF t = s.track.translated(area.topLeft());
            p.setBrush(track);
            p.drawRoundedRect(t, r, r);
            if (s.fill > 0) {
                p.setBrush(fill);
                p.drawRoundedRect(QRectF(t.left(), t.top(), t.width() * s.fill, h), r, r);
            }
        }
    } else {
        const QString counter = counterText(n, current);
        QFont tabular = font;
        const QFontMetricsF fm(tabular);
        const qreal counterWidth = fm.horizontalAdvance(counter);
        // The counter's width comes off the bar first, so the two do not overlap. With an area of
        // 300, a counter of 40 and a gap of 8 the bar is 252 wide; an area too narrow for the
        // counter gives a bar of width 0.
        const QRectF bar(area.left(), area.top(), std::max<qreal>(0, area.width() - counterWidth - kCounterGap), h);
        p.setBrush(track);
        p.drawRoundedRect(bar, r, r);
        const qreal share = barShare(n, current, progress);
        if (share > 0) {
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, h), r, r);
        }
        p.setFont(tabular);
        p.setPen(fill);
        p.drawText(
            QRectF(bar.right() + kCounterGap, area.center().y() - fm.height() / 2, counterWidth + 2, fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, counter);
    }
    p.restore();
}

// Keeps no progress of its own: each paint asks the module for the count, index and progress, so a
// plain update() is enough to refresh it.
class ReviewProgressBar : public QWidget {
public:
    ReviewProgressBar(ReviewModule *module, bool paper, QWidget *parent)
        : QWidget(parent), _module(module), _paper(paper) {
        setObjectName(QStringLiteral("reviewProgress"));
        // Presses on the bar go through to the module, where they count as taps or drags.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(16);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QColor fill = _paper ? review_module::kBrown : QColor(Qt::white);
        QColor track = _paper ? QColor(0x8D, 0x6E, 0x63) : QColor(Qt::white);
        track.setAlphaF(0.3);
        QFont f = quillory::font(12, QFont::DemiBold);
        // The bar is 4 high and starts at 6, so it sits in the middle of the 16 pixel widget. The
        // rest of the height leaves room for the counter, which is centred on the same line and
        // taller than the bar.
        StoryProgressPainter::paint(p, QRectF(0, 6, width(), 4), _module->cardCount(), _module->currentIndex(),
                                    _module->progress(), fill, track, f);
    }

private:
    ReviewModule *_module;
    bool _paper;
};

// A round control of the slideshow: violet while highlighted.
class ReviewRoundButton : public QAbstractButton {
public:
    enum class Icon { Close, Pause, Play, Speaker, Stop };
    ReviewRoundButton(Icon icon, QWidget *parent) : QAbstractButton(parent), _icon(icon) {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }
    // Called from layoutOverlays(), which derives the look from _paused and _speaking, so the
    // buttons hold no state that could drift from the module's.
    void setLook(Icon icon, bool highlighted) {
        _icon = icon;
        _highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_highlighted ? review_module::kViolet : QColor(0, 0, 0, 90));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const QPointF c = QRectF(rect()).center();
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        switch (_icon) {
            case Icon::Close:
                p.drawLine(c + QPointF(-7, -7), c + QPointF(7, 7));
                p.drawLine(c + QPointF(7, -7), c + QPointF(-7, 7));
                break;
            case Icon::Pause:
                p.drawLine(c + QPointF(-4, -7), c + QPointF(-4, 7));
                p.drawLine(c + QPointF(4, -7), c + QPointF(4, 7));
                break;
            case Icon::Play: {
                QPainterPath tri;
                tri.moveTo(c + QPointF(-5, -8));
                tri.lineTo(c + QPointF(8, 0));
                tri.lineTo(c + QPointF(-5, 8));
                tri.closeSubpath();
                p.setBrush(Qt::white);
                p.drawPath(tri);
                break;
            }
            case Icon::Speaker: {
                QPainterPath body;
                body.moveTo(c + QPointF(-9, -3.5));
                body.lineTo(c + QPointF(-5, -3.5));
                body.lineTo(c + QPointF(0, -8));
                body.lineTo(c + QPointF(0, 8));
                body.lineTo(c + QPointF(-5, 3.5));
                body.lineTo(c + QPointF(-9, 3.5));
                body.closeSubpath();
                p.setBrush(Qt::white);
                p.drawPath(body);
                p.setBrush(Qt::NoBrush);
                // Qt counts arc angles in sixteenths of a degree: this starts at -60° and spans
                // 120°, a wave opening to the right of the speaker's body.
                p.drawArc(QRectF(c.x() - 4, c.y() - 5, 10, 10), -60 * 16, 120 * 16);
                p.drawArc(QRectF(c.x() - 6, c.y() - 9, 18, 18), -60 * 16, 120 * 16);
                break;
            }
            case Icon::Stop:
                p.setBrush(Qt::white);
                p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 6, 12, 12), 2, 2);
                break;
        }
    }

private:
    Icon _icon;
    bool _highlighted = false;
};

// One card: the question fills the panel; the answer opens over its lower
// half.
class ReviewCardPage : public QWidget {
public:
    // Only the page on show is built with `current` true and gets an answer section. A neighbour
    // sliding in has the question alone, so _answer stays null there and the other methods test
    // it.
    ReviewCardPage(ReviewModule *module, const QVariantMap &card, bool paper, bool current, QWidget *parent)
        : QWidget(parent), _paper(paper) {
        setObjectName(QStringLiteral("reviewCard"));
        _question =
            buildSection(module, review_module::parseCardContent(review_module::sideOf(card, "card_top")), false);
        _question->setObjectName(QStringLiteral("reviewQuestion"));
        if (current) {
            // Made after the question section, because a later sibling stacks above an earlier
            // one. The answer has to cover the question's lower half.
            _answer = new QWidget(this);
            _answer->setObjectName(QStringLiteral("reviewAnswer"));
            // Opaque: the question fills the whole panel below it.
            _answer->setAttribute(Qt::WA_StyledBackground);
            _answer->setStyleSheet(
                QStringLiteral("#reviewAnswer{background:%1;border-top:1px solid %2;"
                               "border-bottom-left-radius:24px;border-bottom-right-radius:24px;}")
                    .arg(paper ? QStringLiteral("#F7EFDC") : QStringLiteral("#162C66"),
                         paper ? QStringLiteral("rgba(141,110,99,120)") : QStringLiteral("rgba(255,255,255,50)")));
            auto *column = new QVBoxLayout(_answer);
            column->setContentsMargins(0, 0, 0, 0);
            auto *header = new QLabel(QStringLiteral("💡 ") + StudyTexts::texts().reviewAnswerLabel(), _answer);
            header->setObjectName(QStringLiteral("reviewAnswerHeader"));
            header->setTextFormat(Qt::PlainText);
            header->setAlignment(Qt::AlignCenter);
            QFont f = quillory::font(14, QFont::Bold, paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
            header->setFont(f);
            header->setStyleSheet(QStringLiteral("color:%1;background:transparent;padding-top:10px;")
                                      .arg(Theme::css(paper ? review_module::kBrown : review_module::kViolet)));
            column->addWidget(header);
            // buildSection() makes the section a child of the page; adding it to this layout moves
            // it under _answer, so it hides, shows and slides together with it.
            column->addWidget(
                buildSection(module, review_module::parseCardContent(review_module::sideOf(card, "card_bottom")), true),
                1);
            _answer->hide();
        }
    }
    // The share runs from 0 (closed) to 1 (open, covering the lower half). The module passes an
    // eased value here on each step of its answer animation.
    void setAnswerShare(qreal share) {
        _share = share;
        layoutSections();
    }
    QWidget *answer() const { return _answer; }

protected:
    void resizeEvent(QResizeEvent *) override { layoutSections(); }
    // The sections let presses through to the slideshow (a tap shows the
    // answer, a drag moves on), and their viewports with them; the wheel
    // still scrolls a section, so a long question or answer can be read to
    // its end.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Wheel)
            if (auto *scroll = qobject_cast<QScrollArea *>(watched);
                scroll && scroll->verticalScrollBar()->maximum() > 0) {
                // The wheel event is handed to the scroll bar directly and ends here. A section
                // that fits its area has a maximum of 0 and skips this, so its wheel events take
                // the normal way.
                QCoreApplication::sendEvent(scroll->verticalScrollBar(), event);
                return true;
            }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(_paper ? QColor(0x8D, 0x6E, 0x63, 90) : QColor(255, 255, 255, 30), 1));
        p.setBrush(_paper ? QColor(0xFF, 0xFD, 0xF5) : QColor(0x0E, 0x22, 0x55));
        p.drawRoundedRect(panel, 24, 24);
        // The answer widget has rounded lower corners of its own. Filling the same area beneath it
        // in the same colour, clipped to the panel's outline, keeps the question panel's colour
        // from showing between the two outlines.
        if (_answer && _answer->isVisible()) {
            const qreal top = _answer->geometry().top();
            QPainterPath clip;
            clip.addRoundedRect(panel, 24, 24);
            p.setClipPath(clip);
            p.fillRect(QRectF(0, top, width(), height() - top),
                       _paper ? QColor(0xF7, 0xEF, 0xDC) : QColor(0x16, 0x2C, 0x66));
            p.setPen(QPen(_paper ? QColor(0x8D, 0x6E, 0x63, 120) : QColor(255, 255, 255, 50), 1));
            p.drawLine(QPointF(0, top), QPointF(width(), top));
        }
    }

private:
    QWidget *buildSection(ReviewModule *module, const nlohmann::ordered_json &side, bool answer);
    void layoutSections() {
        // The full share is half the page. At height 600 a share of 0.5 gives 150, so the answer
        // covers 450 to 600; at share 1 it covers 300 to 600. The question keeps the full height
        // throughout, so its text does not shift while the answer moves.
        const int answerHeight = int(std::lround(height() / 2.0 * _share));
        _question->setGeometry(0, 0, width(), height());
        if (_answer) {
            _answer->setVisible(answerHeight > 0);
            _answer->setGeometry(0, height() - answerHeight, width(), answerHeight);
        }
        update();
    }

    bool _paper;
    QWidget *_question = nullptr;
    QWidget *_answer = nullptr;
    qreal _share = 0;
};

// ---------------------------------------------------------------- module

struct ReviewModule::Pending {
    // One request, shared by the callers waiting for the same image reference. The bytes are
    // written before `done` fires, so a waiter that wakes can read them at once. Waiters hold it
    // by shared_ptr and can still read it after the module is gone.
    AsyncEvent done;
    QByteArray bytes;
};

// Gives the plain text to speak for a side's JSON, or a null string when there is nothing to say.
// Whatever stands between < and the next > is cut: "a <b>cat</b>" becomes "a cat". Text that is
// blank after that counts as nothing, while other text keeps its outer spaces.
QString ReviewModule::spokenText(const QString &side) {
    const auto parsed = side.isEmpty() ? nlohmann::ordered_json::object()
                                       : nlohmann::ordered_json::parse(side.toStdString(), nullptr, false);
    if (!parsed.is_object()) return {};
    QString text = cardSideText(parsed);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    return text.trimmed().isEmpty() ? QString() : text;
}

// Pages are counted without end in both directions, and a card's index is the page modulo the card
// count. The start page is a multiple of the count, so it falls on index 0: 5 cards start at page
// 5000, and one step back, 4999, gives index 4, the last card. The initialisers read from _inputs
// because `inputs` has been moved from. A time per card of 0 or less is raised to one second.
ReviewModule::ReviewModule(Core &context, Inputs inputs, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _inputs(std::move(inputs)),
      _cards(_inputs.cards),
      _paper(DeckLook::of(context.core()).paper),
      _currentPage(int(_cards.size()) * 1000),
      _progress(new AnimationController(std::max(1, _inputs.secondsPerCard) * 1000, this)),
      _pager(new AnimationController(kPageMs, this)),
      _answerAnim(new AnimationController(250, this)) {
    setObjectName(QStringLiteral("reviewModule"));
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::LeftToRight);  // the same layout in every language
    connect(_progress, &AnimationController::valueChanged, this, [this] {
        if (_bar) _bar->update();
    });
    connect(_progress, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        if (status == AnimationController::Status::Completed) onTimerComplete();
    });
    // The pager itself runs linearly from 0 to 1; the easing is applied here, between the page
    // positions set before it was started. _scroll is therefore fractional while a page slides.
    connect(_pager, &AnimationController::valueChanged, this, [this](qreal v) {
        _scroll = _pageFrom + (_pageTo - _pageFrom) * Curves::easeOutCubic().valueForProgress(v);
        layoutOverlays();
    });
    connect(_pager, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        if (status != AnimationController::Status::Completed) return;
        // _currentPage still holds the old page while the pager runs, so comparing it with the
        // target tells a real page change from a drag that springs back.
        const int target = int(std::lround(_pageTo));
        if (target == _currentPage)
            resumeCard();
        else
            onCardChanged(target);
    });
    connect(_answerAnim, &AnimationController::valueChanged, this, [this](qreal v) {
        if (_page)
            static_cast<ReviewCardPage *>(_page.data())->setAnswerShare(Curves::easeOutCubic().valueForProgress(v));
    });

    _bar = new ReviewProgressBar(this, _paper, this);
    auto makeButton = [this](ReviewRoundButton::Icon icon, const char *name) {
        auto *button = new ReviewRoundButton(icon, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    auto *close = makeButton(ReviewRoundButton::Icon::Close, "reviewClose");
    connect(close, &QAbstractButton::clicked, this, &ReviewModule::closeSlideshow);
    _closeButton = close;
    auto *pause = makeButton(ReviewRoundButton::Icon::Pause, "reviewPause");
    connect(pause, &QAbstractButton::clicked, this, &ReviewModule::togglePause);
    _pauseButton = pause;
    // Without a supported language there is no button and _speakerButton stays null, which
    // layoutOverlays() uses to move the pause button into its place.
    if (isLanguageSupported()) {
        auto *speaker = makeButton(ReviewRoundButton::Icon::Speaker, "reviewSpeaker");
        connect(speaker, &QAbstractButton::clicked, this, [this] {
            if (!_cards.isEmpty())
                detach(speakText(review_module::sideOf(_cards[_currentIndex], "card_top")), this, "[Review] speak");
        });
        _speakerButton = speaker;
    }
    auto *hint = new QLabel(QStringLiteral("↑\n") + StudyTexts::texts().reviewSwipeForNext(), this);
    hint->setObjectName(QStringLiteral("reviewSwipeHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont hf = quillory::font(13, QFont::Normal, _paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    hint->setFont(hf);
    hint->setStyleSheet(QStringLiteral("color:%1;background:transparent;")
                            .arg(Theme::css(_paper ? QColor(0x6D, 0x4C, 0x41, 128) : QColor(255, 255, 255, 128))));
    _hint = hint;

    if (_cards.isEmpty()) {
        auto *message = new QLabel(StudyTexts::texts().reviewNoContent(), this);
        message->setObjectName(QStringLiteral("reviewEmpty"));
        message->setAlignment(Qt::AlignCenter);
        message->setStyleSheet(
            QStringLiteral("color:%1;").arg(Theme::css(_paper ? review_module::kBrown : QColor(Qt::white))));
        // Stored as _controls so that layoutOverlays() stretches it over the module. Leaving early
        // here means that an empty deck has no page, no key filter and no speech set up.
        _controls = message;
        hint->hide();
        return;
    }
    _scroll = _currentPage;
    // The platform's engine is made when first needed.
    if (_inputs.engine) {
        // An engine passed in is used from the start. Otherwise _engine stays null until
        // speakText() makes the system's one.
        _engine = std::move(_inputs.engine);
        initTts();
    }
    qApp->installEventFilter(this);
    rebuildPage();
}

ReviewModule::~ReviewModule() {
    // Cleared first: stopping the engine can still report a state change, and the QPointer in that
    // handler is not null yet while this destructor runs. The handler leaves when _open is false.
    _open = false;
    qApp->removeEventFilter(this);
    cancelAutoAdvance();
    _progress->stop();
    if (_engine) _engine->stop();
    // Wakes coroutines still waiting for an image, which would otherwise wait for an answer after
    // the module is gone. They then read empty bytes.
    for (const auto &pending : std::as_const(_imageRequests))
        if (!pending->done.isFired()) pending->done.fire();
}

bool ReviewModule::isLanguageSupported() const {
    return TtsUtils::isLanguageSupported(_inputs.boxTheme.toLower());
}

qreal ReviewModule::progress() const {
    return _progress->value();
}

void ReviewModule::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    static const char *kStarted = "reviewStarted";
    // The flag is kept as a property of the widget, so hiding and showing it again does not
    // restart the first card.
    if (property(kStarted).toBool() || _cards.isEmpty()) return;
    setProperty(kStarted, true);
    // After the first frame: preload, run the bar, speak the first question.
    QTimer::singleShot(0, this, [this] {
        if (!_open) return;
        preloadCurrentCardImages();
        startTimer();
        speakCurrentCard();
    });
}

// Runs the bar on from where it stands. Callers need not test for a pause: a card changed while
// paused is shown with its bar held at 0.
void ReviewModule::startTimer() {
    if (_paused || _cards.isEmpty()) return;
    _progress->forward();
}

void ReviewModule::pauseTimer() {
    _progress->stop();
}

// The bar has run out. With the question still alone, the answer opens and gets kAnswerMs of its
// own through scheduleAutoAdvance(); with the answer already open, the next card follows at once.
void ReviewModule::onTimerComplete() {
    if (!_open) return;
    if (_answerShown) {
        goToPage(_currentPage + 1);
        return;
    }
    Haptics::lightImpact();
    _answerShown = true;
    _answerAnim->animateTo(1, 250, Curves::linear());
    layoutOverlays();
    scheduleAutoAdvance();
}

void ReviewModule::scheduleAutoAdvance() {
    // At most one advance may be waiting, or a card could be skipped.
    cancelAutoAdvance();
    QPointer<ReviewModule> self(this);
    _autoAdvance = int(_context.clock().callLater(kAnswerMs, [self] {
        if (!self) return;
        // The id is cleared because this timer has fired and must not be cancelled later; 0 stands
        // for no timer. The state is tested again since the answer may have been hidden, or the
        // show paused or closed, during the wait.
        self->_autoAdvance = 0;
        if (self->_open && self->_answerShown && !self->_paused) self->goToPage(self->_currentPage + 1);
    }));
}

void ReviewModule::cancelAutoAdvance() {
    if (_autoAdvance) _context.clock().cancel(Clock::TimerId(_autoAdvance));
    _autoAdvance = 0;
}

// Starts the slide to a page; the card changes only when the pager completes. Until then
// _currentPage keeps its value, so pressing Right twice during one slide aims at the same page
// twice and moves one card. Without a height there is nothing to slide over, and the call is
// dropped.
void ReviewModule::goToPage(int page) {
    if (_cards.isEmpty() || height() <= 0) return;
    pauseTimer();
    cancelAutoAdvance();
    // The slide starts from the position now on screen, which may lie between two pages, so a call
    // in the middle of a slide does not jump.
    _pageFrom = _scroll;
    _pageTo = page;
    if (_neighbour) delete _neighbour.data();
    const int n = int(_cards.size());
    if (page != _currentPage) {
        // The double modulo keeps the index in range for negative pages too, where % in C++ gives
        // a negative result: for n = 5, -1 % 5 is -1, then (-1 + 5) % 5 is 4.
        _neighbour = new ReviewCardPage(this, _cards[((page % n) + n) % n], _paper, false, this);
        _neighbour->show();
        // Pages go to the bottom of the stack so that the bar, buttons and hint stay above them.
        _neighbour->lower();
    }
    _pager->setValue(0);
    _pager->animateTo(1, kPageMs, Curves::linear());
}

// Takes over the page the pager has reached. The index and the closed answer must be set before
// rebuildPage(), which builds the new page from both, and the bar must be back at 0 before
// startTimer(), which runs on from its current value.
void ReviewModule::onCardChanged(int page) {
    Haptics::lightImpact();
    cancelAutoAdvance();
    pauseTimer();
    const int n = int(_cards.size());
    _currentPage = page;
    _scroll = page;
    _currentIndex = ((page % n) + n) % n;
    _answerShown = false;
    _answerAnim->setValue(0);
    rebuildPage();
    preloadCurrentCardImages();
    _progress->setValue(0);
    speakCurrentCard();
    startTimer();
    Q_EMIT cardChanged(_currentIndex);
}

// Returns to the same card after a drag that sprang back or after a pause. An unanswered card gets
// its remaining time. If the bar had run out, the answer's wait starts afresh; an answer opened by
// hand, say with the bar at 0.4, stays open until the user moves on.
void ReviewModule::resumeCard() {
    _scroll = _currentPage;
    if (_neighbour) delete _neighbour.data();
    layoutOverlays();
    if (_paused) return;
    if (!_answerShown) {
        startTimer();
    } else if (_progress->value() >= 1.0) {
        scheduleAutoAdvance();
    }
}

// An answer opened here holds the bar and sets no advance, unlike one opened by onTimerComplete().
// _answerShown changes at once, while the panel follows over 250 ms.
void ReviewModule::toggleAnswer() {
    if (_cards.isEmpty()) return;
    Haptics::lightImpact();
    _answerShown = !_answerShown;
    if (_answerShown) {
        pauseTimer();  // the bar holds
        _answerAnim->animateTo(1, 250, Curves::linear());
    } else {
        _answerAnim->animateTo(0, 250, Curves::linear());
        startTimer();  // with the time that was left
    }
    layoutOverlays();
}

void ReviewModule::togglePause() {
    Haptics::mediumImpact();
    _paused = !_paused;
    if (_paused) {
        pauseTimer();
        cancelAutoAdvance();
    } else {
        resumeCard();
    }
    layoutOverlays();
}

// Ends the show once; later calls return at the first test. Work still under way sees _open false
// and stops. The owner's own close function comes first, then the route that holds this widget,
// and deleting the widget is the last resort.
void ReviewModule::closeSlideshow() {
    if (!_open) return;
    pauseTimer();
    _open = false;
    qApp->removeEventFilter(this);
    cancelAutoAdvance();
    if (_engine) _engine->stop();
    if (_inputs.close) {
        _inputs.close();
        return;
    }
    if (Route *route = Navigator::routeOf(this); route && route->navigator()) {
        route->navigator()->removeRoute(route);
        return;
    }
    deleteLater();
}

void ReviewModule::initTts() {
    if (!_engine) return;
    QPointer<ReviewModule> self(this);
    connect(_engine.get(), &TtsEngine::stateChanged, this, [self](TtsEngine::State state) {
        if (!self || !self->_open) return;
        if (state != TtsEngine::State::Speaking) {
            self->_speaking = false;
            // Speech that ends, fails or is stopped resets the speaker button's look here.
            self->layoutOverlays();
        }
    });
    QString reason;
    if (!_engine->isAvailable(&reason)) {
        qDebug().noquote() << "[Review] TTS setup failed: " + reason;
        return;
    }
    // Volume 1, normal rate and pitch (the engine's scale has 0 as normal).
    _engine->setVolume(1.0);
    _engine->setRate(0.0);
    _engine->setPitch(0.0);
}

void ReviewModule::speakCurrentCard() {
    if (!_open || _cards.isEmpty() || !isLanguageSupported()) return;
    detach(speakText(review_module::sideOf(_cards[_currentIndex], "card_top")), this, "[Review] speak");
}

// Takes the side by value, since the coroutine goes on after the caller's string may be gone.
// After each wait it tests that the module still exists and is open.
QCoro::Task<void> ReviewModule::speakText(QString side) {
    QPointer<ReviewModule> self(this);
    if (!_open) co_return;
    if (!_engine) {
        _engine = makeSystemTtsEngine();
        co_await _engine->prepare();
        if (!self || !self->_open) co_return;
        initTts();
    }
    // Each call takes a new number and stops the speech before it. If another call comes within
    // the next 100 ms, the older one finds a different number and leaves, so flicking through
    // several cards speaks the last one.
    const int generation = ++_speakGeneration;
    _engine->stop();
    co_await sleepWhileAlive(this, std::chrono::milliseconds(100), _context.clock());
    if (!self || !self->_open || generation != self->_speakGeneration) co_return;
    const QString text = spokenText(side);
    if (text.isEmpty()) co_return;
    const QString subject = _inputs.boxTheme.toLower();
    QString reason;
    // A language that cannot be set is logged and the text is still spoken, with the engine's
    // present voice.
    if (!_engine->setLanguage(TtsUtils::localeFor(subject), &reason))
        qDebug().noquote() << "[Review] TTS language failed: " + reason;
    _speaking = true;
    layoutOverlays();
    _engine->say(text);
    Q_EMIT spoken(text);
    // say() may fail at once, so the state is read right after it and the button is set back.
    if (_engine->state() == TtsEngine::State::Error) {
        qDebug().noquote() << "[Review] TTS failed: " + _engine->errorString();
        _speaking = false;
        layoutOverlays();
    }
}

void ReviewModule::preloadCurrentCardImages() {
    if (_cards.isEmpty()) return;
    const int n = int(_cards.size());
    // The next index wraps round, so the last card warms the first. With a single card both
    // indexes are 0, and the second pass finds the bytes or joins the requests already made.
    for (const int index : {_currentIndex, (_currentIndex + 1) % n}) {
        for (const char *key : {"card_top", "card_bottom"}) {
            for (const QString &reference :
                 cardSideImages(review_module::parseCardContent(review_module::sideOf(_cards[index], key)))) {
                if (reference.isEmpty() || _imageBytes.contains(reference)) continue;
                QPointer<ReviewModule> self(this);
                // This coroutine captures nothing and gets its values as parameters: those are
                // copied into its own frame, while captures would die with the lambda object at
                // the end of the loop body.
                auto warm = [](QPointer<ReviewModule> self, QString reference) -> QCoro::Task<void> {
                    if (!self) co_return;
                    const QByteArray bytes = co_await self->fetchImage(reference);
                    if (!self || !self->_open || bytes.isEmpty()) co_return;
                    // Decoded ahead at the width the card uses.
                    const QScreen *screen = self->screen() ? self->screen() : QGuiApplication::primaryScreen();
                    if (screen)
                        StableImageWidget::provider(bytes, screen->geometry().width(), screen->devicePixelRatio());
                };
                detach(warm(self, reference), this, "[Review] preload");
            }
        }
    }
}

// Gives an image's bytes from the store, from a request already under way, or from a new one, so
// callers asking for the same reference at the same time cause one load. A failed load gives empty
// bytes, not an exception.
QCoro::Task<QByteArray> ReviewModule::fetchImage(QString reference) {
    QPointer<ReviewModule> self(this);
    if (reference.isEmpty()) co_return QByteArray();
    if (auto hit = _imageBytes.constFind(reference); hit != _imageBytes.constEnd()) {
        const QByteArray bytes = *hit;
        co_return bytes;
    }
    std::shared_ptr<Pending> pending = _imageRequests.value(reference);
    if (!pending) {
        pending = std::make_shared<Pending>();
        _imageRequests.insert(reference, pending);
        // Counts the loads that were started, not the calls answered from the store or joined to a
        // running request.
        ++_requestCount;
        auto run = [](QPointer<ReviewModule> self, std::shared_ptr<Pending> pending, QString reference, QString box,
                      std::function<QCoro::Task<QByteArray>(QString, QString)> loader) -> QCoro::Task<void> {
            QByteArray bytes;
            try {
                // A missing loader, a loader that throws and an empty answer are treated alike:
                // nothing is stored.
                if (loader) bytes = co_await loader(reference, box);
            } catch (...) {
                bytes.clear();
            }
            if (self) {
                // Nothing: forgotten, so a later display asks again.
                if (bytes.isEmpty())
                    self->_imageRequests.remove(reference);
                else
                    self->_imageBytes.insert(reference, bytes);
            }
            // The bytes go in before the event fires, because a waiter may run on at once. This
            // happens even if the module is gone, and the destructor may have fired the event
            // already.
            pending->bytes = bytes;
            if (!pending->done.isFired()) pending->done.fire();
        };
        detach(run(self, pending, reference, _inputs.boxUgid, _inputs.imageLoader), this, "[Review] image");
    }
    // The load may have finished during the call above, for instance when there is no loader. A
    // signal that has already fired would not come again, so waiting for it then would not end.
    if (!pending->done.isFired())
        co_await waitForSignal(&pending->done, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    const QByteArray bytes = pending->bytes;
    co_return bytes;
}

// The picture over a dark backdrop: fitted, zoom 0.5× to 4× with panning; a
// tap closes it.
class ReviewFullscreenImage : public QWidget {
public:
    ReviewFullscreenImage(const QByteArray &bytes, QWidget *parent) : QWidget(parent) {
        // ReviewModule::eventFilter() looks for this name among its direct children and leaves the
        // keys alone while it finds one, so Escape closes the picture and not the slideshow.
        setObjectName(QStringLiteral("reviewFullscreenImage"));
        _image = card_image_paint::decodeAtWidth(bytes, 0);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 222));
        if (_image.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The smaller ratio makes the whole picture fit: 2000 x 1000 in a 1000 x 800 widget gives
        // min(0.5, 0.8) = 0.5, so 1000 x 500 at scale 1. Zoom and pan are applied on top of that.
        const qreal fit = std::min(width() / qreal(_image.width()), height() / qreal(_image.height()));
        const QSizeF drawn(_image.width() * fit * _scale, _image.height() * fit * _scale);
        p.drawImage(QRectF(QRectF(rect()).center() + _offset - QPointF(drawn.width() / 2, drawn.height() / 2), drawn),
                    _image);
    }
    void wheelEvent(QWheelEvent *event) override {
        // Multiplying by a power makes equal wheel steps feel equal at every zoom, and a step back
        // undoes a step forward inside the limits. A common notch of 120 gives 1.0015^120, about
        // 1.2.
        _scale = std::clamp(_scale * std::pow(1.0015, event->angleDelta().y()), 0.5, 4.0);
        update();
    }
    void mousePressEvent(QMouseEvent *event) override {
        _press = event->position();
        _last = _press;
        _moved = false;
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // Up to 6 pixels of movement still count as a tap, which closes the picture on release.
        // Once past that, _last is still the press point, so the picture catches up with the
        // pointer.
        if ((event->position() - _press).manhattanLength() > 6) _moved = true;
        if (_moved) {
            _offset += event->position() - _last;
            _last = event->position();
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        if (!_moved) deleteLater();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Escape) deleteLater();
    }

private:
    QImage _image;
    qreal _scale = 1;
    QPointF _offset, _press, _last;
    bool _moved = false;
};

void ReviewModule::showImageFullscreen(const QByteArray &bytes) {
    auto *view = new ReviewFullscreenImage(bytes, this);
    view->setGeometry(rect());
    view->show();
    view->raise();
    // Without the focus the picture's own keyPressEvent() would not receive Escape.
    view->setFocus();
}

// Builds one side of a card as a scrollable column: one picture or a grid, then the text, or a
// notice when the side has neither. The answer gets smaller pictures, margins and type because it
// has half the height.
QWidget *ReviewCardPage::buildSection(ReviewModule *module, const nlohmann::ordered_json &side, bool answer) {
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    body->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, answer ? 8 : 24, 20, answer ? 16 : 24);
    column->setSpacing(12);
    // Together with the stretch at the end this centres short content vertically. Long content
    // squeezes both to nothing and scrolls.
    column->addStretch(1);
    const QStringList images = cardSideImages(side);
    const QString text = cardSideText(side);
    QPointer<ReviewModule> owner(module);
    // The loaders hold the module by QPointer, since a picture may ask for its bytes after the
    // module has gone; it then gets empty bytes.
    auto loader = [owner](QString reference) -> QCoro::Task<QByteArray> {
        if (!owner) co_return QByteArray();
        co_return co_await owner->fetchImage(reference);
    };
    // Bytes that preloadCurrentCardImages() has already brought in are given without a wait; an
    // unknown reference gives empty bytes.
    auto ready = [owner](const QString &reference) {
        return owner ? owner->imageBytes().value(reference) : QByteArray();
    };
    if (images.size() == 1) {
        StableImageWidget::Inputs in;
        in.reference = images.first();
        in.readyBytes = ready;
        in.maxWidth = 320;
        in.maxHeight = answer ? 120 : 200;
        in.onTap = [owner](const QByteArray &bytes) {
            if (owner) owner->showImageFullscreen(bytes);
        };
        const QString reference = images.first();
        in.loader = [loader, reference]() { return loader(reference); };
        auto *picture = new StableImageWidget(std::move(in), body);
        column->addWidget(picture, 0, Qt::AlignHCenter);
    } else if (images.size() > 1) {
        CardImageGridOptions options;
        options.loader = loader;
        options.readyBytes = ready;
        // Decoded at the screen's width, not at the tile's.
        options.imageSource = [body](const QByteArray &bytes, qreal dpr) {
            const QScreen *screen = body->screen() ? body->screen() : QGuiApplication::primaryScreen();
            return StableImageWidget::provider(bytes, screen ? screen->geometry().width() : 1000, dpr);
        };
        options.maxTileSize = answer ? 90 : 140;
        options.minTileSize = answer ? 60 : 72;
        options.spacing = 6;
        options.cornerRadius = 10;
        options.tileBackground = _paper ? QColor(0x8D, 0x6E, 0x63, 30) : QColor(255, 255, 255, 20);
        options.placeholderColor = _paper ? review_module::kBrown : QColor(255, 255, 255, 150);
        column->addWidget(new CardImageGrid(images, options, body));
    }
    const QColor ink = _paper ? QColor(0x3E, 0x27, 0x23) : QColor(Qt::white);
    if (!text.isEmpty()) {
        AiMarkdownOptions options;
        QFont font = quillory::font(answer ? 17 : 22, answer ? QFont::Normal : QFont::DemiBold,
                                    _paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
        // The second family is the fallback for characters the first one lacks.
        font.setFamilies({font.family(), QStringLiteral("NotoSansArabic")});
        options.font = font;
        options.color = ink;
        options.accent = review_module::kAccent;
        options.fullWidth = true;
        options.markup = AiMarkup::conservative;
        auto *label = new AiMarkdownText(text, options, body);
        label->setObjectName(answer ? QStringLiteral("reviewAnswerText") : QStringLiteral("reviewQuestionText"));
        // Presses on the text fall through, so a tap there still opens the answer.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    } else if (images.isEmpty()) {
        auto *none = new QLabel(StudyTexts::texts().reviewNoContent(), body);
        none->setObjectName(QStringLiteral("reviewNoContent"));
        none->setAlignment(Qt::AlignCenter);
        none->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = none->font();
        f.setItalic(true);
        f.setPixelSize(16);
        none->setFont(f);
        none->setStyleSheet(
            QStringLiteral("color:%1;").arg(Theme::css(QColor(ink.red(), ink.green(), ink.blue(), 140))));
        column->addWidget(none);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    // Taps on the card (not on its pictures) reach the slideshow.
    scroll->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, images.isEmpty());
    scroll->installEventFilter(this);
    return scroll;
}

// Replaces the page with one for _currentIndex and removes the neighbour, whose place the new page
// takes. The new page gets the animation's present share, so its answer panel matches the module's
// state.
void ReviewModule::rebuildPage() {
    if (_cards.isEmpty()) return;
    if (_page) delete _page.data();
    if (_neighbour) delete _neighbour.data();
    _page = new ReviewCardPage(this, _cards[_currentIndex], _paper, true, this);
    _page->show();
    _page->lower();
    static_cast<ReviewCardPage *>(_page.data())
        ->setAnswerShare(Curves::easeOutCubic().valueForProgress(_answerAnim->value()));
    layoutOverlays();
}

// Places every child from the module's state and refreshes the buttons. It is called after state
// changes, on resize and on each step of a slide, so it has to stay cheap.
void ReviewModule::layoutOverlays() {
    const int w = width(), h = height();
    _bar->setGeometry(16, 8, std::max(0, w - 32), 16);
    const int row = 32;
    if (_closeButton) _closeButton->move(16, row);
    // With the speaker present the pause button moves 52 to the left: at width 400 it sits at 288
    // and the speaker at 340, with 8 between them. Without it the pause button takes 340.
    if (_pauseButton) _pauseButton->move(w - 16 - 44 - (_speakerButton ? 52 : 0), row);
    if (_speakerButton) _speakerButton->move(w - 16 - 44, row);
    if (auto *pause = static_cast<ReviewRoundButton *>(_pauseButton))
        pause->setLook(_paused ? ReviewRoundButton::Icon::Play : ReviewRoundButton::Icon::Pause, _paused);
    if (auto *speaker = static_cast<ReviewRoundButton *>(_speakerButton))
        speaker->setLook(_speaking ? ReviewRoundButton::Icon::Stop : ReviewRoundButton::Icon::Speaker, _speaking);
    // The card starts below the bar and buttons and leaves 70 at the bottom for the hint. At
    // height 800 it covers 88 to 730, and the hint starts at 738. The lower bound of 0 keeps very
    // small windows from giving negative sizes.
    const QRect cardArea(16, row + 56, std::max(0, w - 32), std::max(0, h - row - 56 - 70));
    // Turns the fractional page position into pixels. At height 800 and a quarter of a page on,
    // the offset is 200: the current page stands 200 higher, and the next page, one full height
    // below it, is moved down by 600.
    const int offset = int(std::lround((_scroll - _currentPage) * h));
    if (_page) _page->setGeometry(cardArea.translated(0, -offset));
    if (_neighbour) {
        const int direction = _pageTo > _currentPage ? 1 : -1;
        _neighbour->setGeometry(cardArea.translated(0, direction * h - offset));
    }
    if (_controls) _controls->setGeometry(rect());
    _hint->setGeometry(0, h - 62, w, 48);
    // The hint invites a swipe, so it goes away once the answer is open or the show is paused.
    _hint->setVisible(!_answerShown && !_paused && !_cards.isEmpty());
    _bar->raise();
    _closeButton->raise();
    _pauseButton->raise();
    if (_speakerButton) _speakerButton->raise();
    update();
}

void ReviewModule::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void ReviewModule::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), _paper ? review_module::kBeige : review_module::kNavy);
}

// Gives true for the keys it uses, which ends their delivery; others go on to the focused widget.
// Space opens the answer first and moves on at the second press.
bool ReviewModule::handleKey(QKeyEvent *event) {
    if (_cards.isEmpty()) return false;
    switch (event->key()) {
        case Qt::Key_Right:
            goToPage(_currentPage + 1);
            return true;
        case Qt::Key_Left:
            goToPage(_currentPage - 1);
            return true;
        case Qt::Key_Space:
            if (_answerShown)
                goToPage(_currentPage + 1);
            else
                toggleAnswer();
            return true;
        case Qt::Key_Escape:
            closeSlideshow();
            return true;
        default:
            return false;
    }
}

bool ReviewModule::eventFilter(QObject *watched, QEvent *event) {
    // Registered with the application while open: keys work without focus.
    if (event->type() == QEvent::KeyPress && _open && isVisible()) {
        // The filter sees the events of the whole application, so keys for other windows are let
        // through. Qt also sends a key press to the native window object first; that is no
        // QWidget, the cast gives null, and the key is not handled twice.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == window() &&
            !findChild<QWidget *>(QStringLiteral("reviewFullscreenImage"), Qt::FindDirectChildrenOnly))
            return handleKey(static_cast<QKeyEvent *>(event));
    }
    return false;
}

void ReviewModule::timerEvent(QTimerEvent *event) {
    QWidget::timerEvent(event);
}

// A press only records its start. Whether it was a tap or a drag is settled by mouseMoveEvent()
// and acted on in mouseReleaseEvent().
void ReviewModule::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || _cards.isEmpty()) return;
    _dragging = true;
    _dragMoved = false;
    _dragStart = event->position();
}

void ReviewModule::mouseMoveEvent(QMouseEvent *event) {
    if (!_dragging || height() <= 0) return;
    const qreal dy = event->position().y() - _dragStart.y();
    // Less than 8 pixels of vertical movement is still a tap. Once a drag has begun it stays one,
    // even if the pointer comes back to its start.
    if (!_dragMoved && std::abs(dy) < 8) return;
    if (!_dragMoved) {
        // A user drag stops the bar and the move to the next card.
        _dragMoved = true;
        pauseTimer();
        cancelAutoAdvance();
    }
    // Stops a slide still running, which would go on setting _scroll against the pointer.
    _pager->stop();
    // Dragging up moves forward: at height 800, dy = -200 gives _currentPage + 0.25.
    _scroll = _currentPage - dy / height();
    const int target = dy < 0 ? _currentPage + 1 : _currentPage - 1;
    // A neighbour is built once per direction and again when the pointer crosses the start point.
    // _pageTo records which one it is, and layoutOverlays() uses it to place the page above or
    // below.
    if (!_neighbour || int(std::lround(_pageTo)) != target) {
        if (_neighbour) delete _neighbour.data();
        const int n = int(_cards.size());
        _pageTo = target;
        _neighbour = new ReviewCardPage(this, _cards[((target % n) + n) % n], _paper, false, this);
        _neighbour->show();
        _neighbour->lower();
    }
    layoutOverlays();
}

void ReviewModule::mouseReleaseEvent(QMouseEvent *event) {
    if (!_dragging || event->button() != Qt::LeftButton) return;
    _dragging = false;
    if (!_dragMoved) {
        toggleAnswer();
        return;
    }
    const qreal moved = _scroll - _currentPage;
    int target = _currentPage;
    // A drag must pass a fifth of the height to change the card: at height 800, 200 pixels give
    // 0.25 and move on, 120 give 0.15 and spring back. The pager then covers the rest of the way
    // from where the drag ended.
    if (std::abs(moved) > 0.2) target = moved > 0 ? _currentPage + 1 : _currentPage - 1;
    _pageFrom = _scroll;
    _pageTo = target;
    _pager->setValue(0);
    _pager->animateTo(1, kPageMs, Curves::linear());
}

void ReviewModule::wheelEvent(QWheelEvent *event) {
    // The wheel does not change cards; an ignored event goes on to the parent widget.
    event->ignore();
}

}  // namespace quillory

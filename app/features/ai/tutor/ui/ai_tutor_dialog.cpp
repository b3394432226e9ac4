/*
 * Runs the card tutor's chat: a question goes into _messages, the rows are rebuilt from that list,
 * the service is awaited, and the answer or an error line is added before the next rebuild.
 * _messages and _isLoading decide what the list shows, so they are changed before rebuildMessages,
 * and scrollToBottom comes after it. The field is busy while a thread is being created or a
 * question is out. Both coroutines hold the service by shared pointer and check a QPointer after
 * the request, since the sheet may be gone by then.
 */
#include "features/ai/tutor/ui/ai_tutor_dialog.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/ai/story/story_models.h"
#include "features/ai/tutor/ai_tutor_constants.h"
#include "features/ai/tutor/ai_tutor_service.h"
#include "features/ai/tutor/ui/ai_tutor_input.h"
#include "features/ai/tutor/ui/ai_tutor_message.h"
#include "l10n/current_text.h"
#include "l10n/texts/cards_texts.h"
#include "services/preferences.h"
#include "ui/animation_controller.h"
#include "ui/layout_retire.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

namespace {

// One fixed set of roles for the sheet's painting; the question field asks for the same one, so
// their colours match.
const ThemeRoles &dialogRoles() {
    return Theme::paperOrDark(false);
}

// Works on a copy of the widget's palette, so its other colour roles stay as they were. WindowText
// is the role a QLabel draws its text with.
QPalette inkPalette(QWidget *w, const QColor &color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    return p;
}

// A rounded square with the sparkle.
class Emblem : public QWidget {
public:
    Emblem(int side, QWidget *parent) : QWidget(parent) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = dialogRoles();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, width(), height());
        fill.setColorAt(0, r.tutorAccent);
        fill.setColorAt(1, r.storyAction);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), width() * 0.3, width() * 0.3);
        // A quarter of the side stays free all round: at 32 the sparkle gets the middle 16.
        paintTutorSparkle(
            p, QRectF(rect()).adjusted(width() * 0.25, height() * 0.25, -width() * 0.25, -height() * 0.25), r.ink);
    }
};

// The close chevron.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent) : QAbstractButton(parent) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = dialogRoles();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(r.ink, underMouse() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setPen(QPen(r.ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        p.drawPolyline(QPolygonF({c + QPointF(-6, -3), c + QPointF(0, 3), c + QPointF(6, -3)}));
    }
};

// The welcome emblem: a glow growing from 80 to 100 as it fades over 2 s
// behind a disc of 72 scaling from 0.9 to 1 over 1 s, once.
class WelcomeEmblem : public QWidget {
public:
    WelcomeEmblem(const AnimationClock &pace, QWidget *parent) : QWidget(parent), _glow(2000, pace, this) {
        // Room for the glow at its widest, 100, with 2 to spare on each side.
        setFixedSize(104, 104);
        connect(&_glow, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        // With reduced motion the end state is there at once.
        if (MotionPrefs::reduceMotion())
            _glow.setValue(1);
        else
            _glow.animateTo(1, 2000, Curves::easeInOut());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = dialogRoles();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At 0 the glow's radius is 40 and the disc's 32.4. At 0.5 they are 45 and 36, and the
        // disc stays at that size. At 1 the glow ends at 50, its alpha down from 0.45 to 0.18.
        const double t = _glow.value();
        const double disc = std::min(1.0, t * 2);  // its 1 s of the 2
        const QPointF c = QRectF(rect()).center();
        const double glow = (80 + 20 * t) / 2;
        QRadialGradient halo(c, glow);
        halo.setColorAt(0, Theme::alpha(r.tutorAccent, 0.45 * (1 - 0.6 * t)));
        halo.setColorAt(1, Theme::alpha(r.tutorAccent, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, glow, glow);
        const double radius = 36 * (0.9 + 0.1 * disc);
        QLinearGradient fill(c - QPointF(radius, radius), c + QPointF(radius, radius));
        fill.setColorAt(0, r.tutorAccent);
        fill.setColorAt(1, r.storyAction);
        p.setBrush(fill);
        p.drawEllipse(c, radius, radius);
        paintTutorSparkle(p, QRectF(c - QPointF(radius * 0.45, radius * 0.45), QSizeF(radius * 0.9, radius * 0.9)),
                          r.ink);
    }

private:
    AnimationController _glow;
};

// Three dots brightening once over 500, 700 and 900 ms.
class TypingDots : public QWidget {
public:
    TypingDots(const AnimationClock &pace, QWidget *parent) : QWidget(parent) {
        // 64 by 32: three dots of 8, two gaps of 6 and a padding of 14 at each side, which puts
        // the dots' centres at 18, 32 and 46.
        setFixedSize(3 * 8 + 2 * 6 + 28, 8 + 24);
        for (int i = 0; i < 3; ++i) {
            // Children of the widget, so they are deleted with it. paintEvent reads one controller
            // for each dot by its index.
            auto *dot = new AnimationController(500 + 200 * i, pace, this);
            connect(dot, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
            if (MotionPrefs::reduceMotion())
                dot->setValue(1);
            else
                dot->animateTo(1, 500 + 200 * i, Curves::easeInOut());
            _dots << dot;
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = dialogRoles();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(r.tutorReplyBorder, 1));
        p.setBrush(r.tutorReply);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(Theme::alpha(r.tutorAccent, 0.3 + 0.7 * _dots[i]->value()));
            p.drawEllipse(QPointF(14 + 4 + i * 14, height() / 2.0), 4, 4);
        }
    }

private:
    QList<AnimationController *> _dots;
};

}  // namespace

// The service is shared, not owned alone: a request still out when the sheet closes holds its own
// reference and can finish.
AiTutorDialog::AiTutorDialog(Core &core, Input input, QWidget *parent)
    : QWidget(parent), _core(core), _in(std::move(input)), _service(std::make_shared<AiTutorService>(core.api())) {
    setObjectName(QStringLiteral("aiTutorDialog"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The answer language, read as the sheet opens.
    const QString language = core.preferences().getString(QStringLiteral("ai_language"));
    // A blank preference leaves the default, "en".
    if (!language.trimmed().isEmpty()) _aiLanguage = language;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    if (!_in.cardFront.isEmpty()) {
        _preview = buildCardPreview();
        if (_preview) column->addWidget(_preview);
    }
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("tutorMessages"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _list = new QWidget;
    _list->setAutoFillBackground(false);
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(16, 16, 16, 16);
    _listColumn->setSpacing(0);
    _scroll->setWidget(_list);
    // The sheet's own gradient shows through the list.
    _list->setAutoFillBackground(false);
    // Within 2 pixels of the end counts as the end: with a maximum of 500, 498 does and 497 does
    // not.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { _atBottom = value >= _scroll->verticalScrollBar()->maximum() - 2; });
    // A range that grows does not change the bar's value, so _atBottom still tells where the
    // reader was before the growth. A reader who has scrolled up is left in place, unless
    // scrollToBottom has asked for the end.
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // A new row, or the field growing under a list read to its end.
        if (!_followBottom && !_atBottom) return;
        if (MotionPrefs::reduceMotion()) {
            _scroll->verticalScrollBar()->setValue(max);
            return;
        }
        // The start has to be stored before the value goes back to 0, because the handler of the
        // value changes reads it at each step.
        _scrollMotion->setProperty("from", _scroll->verticalScrollBar()->value());
        _scrollMotion->setValue(0);
        _scrollMotion->animateTo(1, 300, Curves::easeOut());
    });
    column->addWidget(_scroll, 1);
    _input = new AiTutorInput(core.animationClock(), _in.languageCode, true, this);
    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(16, 8, 16, 0);
    inputRow->addWidget(_input);
    column->addLayout(inputRow);
    // Without a suggestion the text comes from the field.
    connect(_input, &AiTutorInput::send, this, [this] { detach(sendMessage(std::nullopt), this, "tutor question"); });
    // The range handler above uses this controller, so it has to exist before any rows are laid
    // out.
    _scrollMotion = new AnimationController(300, core.animationClock(), this);
    connect(_scrollMotion, &AnimationController::valueChanged, this, [this] {
        QScrollBar *bar = _scroll->verticalScrollBar();
        const int from = _scrollMotion->property("from").toInt();
        // The maximum is read anew at each step, so rows that grow during the run are still
        // followed to the end. From 100 with a maximum of 300, half way is 200; if the maximum has
        // become 400 by then, it is 250.
        bar->setValue(from + int((bar->maximum() - from) * _scrollMotion->value()));
    });
    // These two come last: they use the list, the field and the scroll controller built above.
    rebuildMessages();
    detach(createThread(), this, "tutor thread");
}

AiTutorDialog::~AiTutorDialog() = default;

QCoro::Task<void> AiTutorDialog::show(Core &core, QWidget *context, Input input) {
    QWidget *window = context ? context->window() : nullptr;
    auto *sheet = new AiTutorDialog(core, std::move(input));
    ModalSheetOptions options;
    options.barrierColor = QColor(0, 0, 0, 77);
    // 95 % of the window's height, whatever the content asks.
    options.heights = SheetHeights{0.95, 0.95, 0.95};
    const int width = window ? window->width() : 0;
    // A window 1024 wide allows a sheet of 1024. One of 480, or no window at all (width 0), gives
    // the limit 640.
    options.maxWidth = width > 600 ? width : 640;
    co_await showModalSheet(context, sheet, options);
}

QString AiTutorDialog::previewText(const QString &cardFront) {
    // The side's text is taken out and its markdown removed before the length is measured, so the
    // 80 counts UTF-16 units of readable text. A text of 80 stays whole; one of 81 is cut and gets
    // the dots.
    const QString plain = AiMarkdownText::toPlainText(AiTutorService::extractCardText(cardFront));
    if (plain.size() <= 80) return plain;
    return cutUtf16(plain, 80) + QStringLiteral("...");
}

QWidget *AiTutorDialog::buildHeader() {
    const ThemeRoles &r = dialogRoles();
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("tutorHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 10, 16, 6);
    column->setSpacing(8);
    auto *handle = new QWidget(header);
    handle->setFixedSize(48, 5);
    handle->setAutoFillBackground(true);
    handle->setPalette(inkPalette(handle, r.ink));
    // Auto-fill paints with the Window role, so the bar's colour has to go there; WindowText would
    // not show.
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, Theme::alpha(r.ink, 0.25));
    handle->setPalette(hp);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    // As wide as the close button at the other end, to keep the title near the middle.
    row->addSpacing(40);
    row->addStretch(1);
    row->addWidget(new Emblem(32, header));
    row->addSpacing(10);
    auto *title = new QLabel(AiTutorConstants::getTitle(_in.languageCode), header);
    title->setObjectName(QStringLiteral("tutorTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(18, QFont::DemiBold));
    title->setPalette(inkPalette(title, r.ink));
    row->addWidget(title);
    row->addStretch(1);
    auto *close = new CloseButton(header);
    close->setObjectName(QStringLiteral("tutorClose"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeModal(this); });
    row->addWidget(close);
    column->addLayout(row);
    return header;
}

// Gives null when no readable text is left of the front; the constructor then adds no row for it.
QWidget *AiTutorDialog::buildCardPreview() {
    const QString text = previewText(_in.cardFront);
    if (text.isEmpty()) return nullptr;
    const ThemeRoles &r = dialogRoles();
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("tutorCardPreview"));
    box->setLayoutDirection(AiTutorConstants::isRtl(_in.languageCode) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(20, 4, 20, 8);
    row->setSpacing(10);
    auto *icon = new AiTutorAvatar(true, 22, box);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new ElidedLabel(box);
    label->setObjectName(QStringLiteral("tutorCardPreviewText"));
    label->setTextFormat(Qt::PlainText);
    label->setMaxLines(2);
    label->setFont(quillory::font(13));
    label->setPalette(inkPalette(label, Theme::alpha(r.ink, 0.7)));
    label->setFullText(text);
    row->addWidget(label, 1);
    return box;
}

QWidget *AiTutorDialog::buildEmptyState() {
    const ThemeRoles &r = dialogRoles();
    auto *empty = new QWidget(_list);
    empty->setObjectName(QStringLiteral("tutorEmptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new WelcomeEmblem(_core.animationClock(), empty), 0, Qt::AlignHCenter);
    const Qt::LayoutDirection direction = AiTutorConstants::isRtl(_in.languageCode) ? Qt::RightToLeft : Qt::LeftToRight;
    auto *welcome = new QLabel(AiTutorConstants::getWelcomeMessage(_in.languageCode), empty);
    welcome->setObjectName(QStringLiteral("tutorWelcome"));
    welcome->setTextFormat(Qt::PlainText);
    welcome->setWordWrap(true);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setLayoutDirection(direction);
    welcome->setFont(quillory::font(17, QFont::Medium));
    welcome->setPalette(inkPalette(welcome, Theme::alpha(r.ink, 0.9)));
    column->addWidget(welcome);
    auto *chips = new QWidget(empty);
    chips->setObjectName(QStringLiteral("tutorWelcomeChips"));
    chips->setLayoutDirection(direction);
    auto *flow = new FlowLayout(chips, 8, 8);
    for (const QString &s : AiTutorConstants::getSuggestions(_in.languageCode)) {
        auto *chip = new AiTutorChip(s, direction, chips);
        // The text is captured by value, because the loop's s no longer exists when the chip is
        // clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, s] { sendSuggestion(s); });
        flow->addWidget(chip);
    }
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(chips, 0);
    centred->addStretch(1);
    column->addLayout(centred);
    // Two parts of the free height go below and one above, so the block sits over the middle: of
    // 300 spare pixels, 100 are above it and 200 below.
    column->addStretch(2);
    return empty;
}

QWidget *AiTutorDialog::buildLoadingIndicator() {
    auto *row = new QWidget(_list);
    row->setObjectName(QStringLiteral("tutorLoading"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    // The stretch comes first for a right-to-left language and last for the others, which pushes
    // the avatar and the dots together to one end of the row.
    if (AiTutorConstants::isRtl(_in.languageCode)) line->addStretch(1);
    line->addWidget(new AiTutorAvatar(true, 32, row));
    line->addWidget(new TypingDots(_core.animationClock(), row));
    if (!AiTutorConstants::isRtl(_in.languageCode)) line->addStretch(1);
    return row;
}

// A bubble destroyed since the last rebuild has become a null pointer and is left out.
QList<AiTutorMessageWidget *> AiTutorDialog::bubbles() const {
    QList<AiTutorMessageWidget *> out;
    for (const QPointer<AiTutorMessageWidget> &b : _bubbles)
        if (b) out << b;
    return out;
}

// Makes all rows anew; nothing is patched in place. The pointers to the old rows are dropped at
// once, since those widgets are on their way out. With no messages the welcome fills the list and
// no loading row is made, which is why sendMessage adds the question before it calls this.
void AiTutorDialog::rebuildMessages() {
    // A chip of the old rows may still be in its signal.
    retireLayout(_listColumn);
    _empty = nullptr;
    _loading = nullptr;
    _bubbles.clear();
    if (_messages.isEmpty()) {
        _empty = buildEmptyState();
        _listColumn->addWidget(_empty, 1);
        return;
    }
    // Searches from the end and stops at the first message that is not the user's: question,
    // reply, question, reply, question gives 3. While a question waits, the reply before it still
    // counts as the newest. Without any reply the index stays -1 and no bubble is marked.
    int newestReply = -1;
    for (int i = int(_messages.size()) - 1; i >= 0 && newestReply < 0; --i)
        if (!_messages[i].isUser()) newestReply = i;
    // Takes the free height above the rows, so a short conversation sits at the bottom, next to
    // the field.
    _listColumn->addStretch(1);
    for (int i = 0; i < _messages.size(); ++i) {
        auto *bubble = new AiTutorMessageWidget(_core.animationClock(), _messages[i], _in.languageCode, _aiLanguage,
                                                i == newestReply, _list);
        connect(bubble, &AiTutorMessageWidget::suggestionTapped, this, &AiTutorDialog::sendSuggestion);
        _listColumn->addWidget(bubble);
        _bubbles << bubble;
    }
    if (_isLoading) {
        _loading = buildLoadingIndicator();
        _listColumn->addWidget(_loading);
    }
}

// Meant to follow rebuildMessages. Until the queued call clears the flag, the range handler
// follows growth even for a reader who had scrolled up; afterwards it does so just for one who is
// at the end.
void AiTutorDialog::scrollToBottom() {
    // Once the new rows are laid out (the list's range grows), and again
    // after the next turn for a range that did not change.
    _followBottom = true;
    QPointer<AiTutorDialog> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            QScrollBar *bar = self->_scroll->verticalScrollBar();
            if (MotionPrefs::reduceMotion()) {
                bar->setValue(bar->maximum());
            } else if (!self->_scrollMotion->isAnimating()) {
                self->_scrollMotion->setProperty("from", bar->value());
                self->_scrollMotion->setValue(0);
                self->_scrollMotion->animateTo(1, 300, Curves::easeOut());
            }
            self->_followBottom = false;
        },
        Qt::QueuedConnection);
}

// The returned id is not looked at here, and the field is released after a failure as well as
// after a success.
QCoro::Task<void> AiTutorDialog::createThread() {
    QPointer<AiTutorDialog> self(this);
    std::shared_ptr<AiTutorService> service = _service;
    _isCreatingThread = true;
    _input->setLoading(true);
    co_await service->createThread();
    if (!self) co_return;
    _isCreatingThread = false;
    // A chip can start a question while the thread is being created, because sendMessage checks
    // _isLoading alone. The field then stays busy until that question ends.
    _input->setLoading(_isLoading);
}

// A QCoro task runs at once up to its first real wait, so the rows, the tapped chip among them,
// are replaced while the chip's signal is still being handled. The focus moves to the field even
// if the question was refused because another is out.
void AiTutorDialog::sendSuggestion(const QString &text) {
    detach(sendMessage(text), this, "tutor suggestion");
    _input->field()->setFocus(Qt::OtherFocusReason);
}

// The suggestion is taken by value, since the coroutine goes on after the caller's string may be
// gone. Blank text, or a question while another is out, ends here with nothing changed.
QCoro::Task<void> AiTutorDialog::sendMessage(std::optional<QString> suggestion) {
    const QString text = (suggestion ? *suggestion : _input->text()).trimmed();
    if (text.isEmpty() || _isLoading) co_return;
    _messages << AiTutorMessage::user(_core.clock(), text);
    // A draft in the field survives a tapped suggestion.
    if (!suggestion) _input->clear();
    // Set before the rebuild, which adds the typing dots by this flag.
    _isLoading = true;
    _input->setLoading(true);
    rebuildMessages();
    scrollToBottom();
    QPointer<AiTutorDialog> self(this);
    std::shared_ptr<AiTutorService> service = _service;
    AiTutorService::Question q{text,
                               AiTutorService::extractCardText(_in.cardFront),
                               AiTutorService::extractCardText(_in.cardBack),
                               _in.boxTheme,
                               _aiLanguage,
                               _in.cardUgid};
    Clock &clock = _core.clock();
    const AiTutorResult result = co_await service->sendMessage(std::move(q));
    // The sheet may have been closed during the request; no member may be touched before this
    // check.
    if (!self) co_return;
    _isLoading = false;
    // The thread request may still be running, and then the field stays busy.
    _input->setLoading(_isCreatingThread);
    if (result.reply) {
        _messages << AiTutorMessage::assistant(clock, *result.reply, result.tokensUsed);
        rebuildMessages();
        scrollToBottom();
        co_return;
    }
    // Takes the dots away before the quota dialog opens or the error line is added.
    rebuildMessages();
    if (result.isRateLimited) {
        // A limit adds no bubble; the question stays in the list. Nothing of the sheet is used
        // after this wait, so it needs no second check of self.
        co_await QuotaExhaustedDialog::showForLimit(this, result.limitData);
        co_return;
    }
    if (result.error) {
        // The detail goes to the log, while the chat shows a general line. That line is stored in
        // _messages like a reply, so later rebuilds keep it.
        qDebug().noquote() << "[AiTutorDialog] Send failed: " + *result.error;
        _messages << AiTutorMessage::assistant(
            clock,
            QStringLiteral("⚠️ ") + currentText(&CardsTexts::commonSomethingWentWrong, "Something went wrong"));
        rebuildMessages();
        scrollToBottom();
    }
}

// Rounds the top corners and leaves the bottom ones square. Both arcs run clockwise in squares of
// 56: the left one from 180 to 90 degrees, the right one from 90 to 0. The path starts at the
// bottom left, so the straight edges join them in order.
void AiTutorDialog::paintEvent(QPaintEvent *) {
    const ThemeRoles &r = dialogRoles();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    const double k = 28;
    shape.moveTo(box.left(), box.bottom());
    shape.lineTo(box.left(), box.top() + k);
    shape.arcTo(QRectF(box.left(), box.top(), 2 * k, 2 * k), 180, -90);
    shape.lineTo(box.right() - k, box.top());
    shape.arcTo(QRectF(box.right() - 2 * k, box.top(), 2 * k, 2 * k), 90, -90);
    shape.lineTo(box.right(), box.bottom());
    shape.closeSubpath();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, r.tutorSheetTop);
    fill.setColorAt(1, r.tutorSheetBottom);
    p.fillPath(shape, fill);
}

}  // namespace quillory

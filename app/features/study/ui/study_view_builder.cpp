/*
 * Builds the study view: the contents of a card's two sides, the area where the answer panel
 * slides over the question, and the screen with toolbar and control row around it. The host's
 * slide controller drives it all: each value it reports makes StudyCardArea lay out question, tab
 * and panel again, and makes StudyScreen check whether its toggle should read Show or Hide. Drags
 * and taps travel the other way, from the area's event filter through the arbiter to the host.
 * StudyScreen's refresh has to run to fill the screen, and again when the card or the look
 * changes.
 */
#include "features/study/ui/study_view_builder.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "config/look.h"
#include "features/cards/card_images.h"
#include "features/study/parsed_card.h"
#include "features/study/ui/content_builder.h"
#include "features/study/ui/toolbar_builder.h"
#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"
#include "ui/animation_controller.h"

namespace quillory {

namespace {

const QColor kTeal(0x4E, 0xCD, 0xC4);
const QColor kTan(0xD7, 0xB9, 0x8E);
const QColor kPaperInk(0x4E, 0x34, 0x2E);

// Turns one side's JSON into a widget. An empty side counts as an empty object and gives a column
// without text, while malformed JSON, or JSON that is not an object, ends in the error content.
// The answer flag picks the smaller picture box, the other name prefix and the column's measures.
QWidget *sideContent(const QString &side, int index, const QString &deckId, CardImageCache &cache,
                     std::function<void(const QByteArray &)> onImageTap, bool paper, bool answer, QWidget *parent) {
    try {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        if (!side.isEmpty()) {
            object = nlohmann::ordered_json::parse(side.toStdString());
            if (!object.is_object()) throw std::runtime_error("side is not an object");
        }
        const QStringList images = cardSideImages(object);
        const auto text = object.find("text");
        // A "text" that is absent or not a string leaves the body empty and is no error, so the
        // pictures still show.
        const QString body =
            text != object.end() && text->is_string() ? QString::fromStdString(text->get<std::string>()) : QString();
        ContentBuilder::Pictures pictures{images,
                                          deckId,
                                          index,
                                          answer ? QStringLiteral("study_a_") : QStringLiteral("study_q_"),
                                          answer ? QSize(250, 180) : QSize(280, 200),
                                          answer ? 250 : 280,
                                          paper,
                                          std::move(onImageTap),
                                          &cache};
        return ContentBuilder::buildColumn(pictures, body, paper, answer ? 250 : 175, !answer, parent);
    } catch (const std::exception &) {
        return ContentBuilder::errorContent(parent);
    }
}

}  // namespace

double StudyViewBuilder::questionHeight(double value, double height) {
    if (value >= 0.5) return height;
    return std::max(0.3 * height, height * (1.8 - 1.6 * (1 - value)));
}

QWidget *StudyViewBuilder::buildStudyControlButton(SessionIcon icon, const QString &label, std::function<void()> onTap,
                                                   bool papercraft, QWidget *parent, bool highlight) {
    // The paint function runs long after this call has returned, so it holds its own copies of
    // icon, label and flags.
    auto *button = new PaintedButton(
        [icon, label, papercraft, highlight](QPainter &p, const QRectF &box, bool down) {
            // In a box of 84 × 76 the circle spans 16 to 68 across and 2 to 54 down. The label
            // starts 4 below it and is 18 high, which ends exactly at 76, so a change to one of
            // these numbers needs the others checked.
            const QRectF circle(box.center().x() - 26, 2, 52, 52);
            QColor fill = highlight ? (papercraft ? kTan : kTeal)
                                    : (papercraft ? QColor(0x6D, 0x4C, 0x41, 30) : QColor(255, 255, 255, 26));
            if (down) fill = fill.darker(115);
            p.setPen(highlight ? Qt::NoPen
                               : QPen(papercraft ? QColor(0x6D, 0x4C, 0x41, 110) : QColor(255, 255, 255, 60), 1.2));
            p.setBrush(fill);
            p.drawEllipse(circle);
            const QColor ink = papercraft ? kPaperInk : QColor(Qt::white);
            // Only the icon turns dark on the teal fill; the label lies outside the circle and
            // keeps the normal ink.
            paintSessionIcon(p, icon, QRectF(circle.center() - QPointF(12, 12), QSizeF(24, 24)),
                             highlight && !papercraft ? QColor(0x0F, 0x17, 0x2A) : ink);
            QFont font =
                quillory::font(12, QFont::Normal, papercraft ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
            // The second family serves the characters that the first one lacks, such as Arabic
            // labels.
            font.setFamilies({font.family(), QStringLiteral("NotoSansArabic")});
            p.setFont(font);
            p.setPen(ink);
            p.drawText(QRectF(box.left(), circle.bottom() + 4, box.width(), 18), Qt::AlignCenter, label);
        },
        parent);
    button->setProperty("label", label);
    button->setProperty("icon", int(icon));
    button->setFixedSize(84, 76);
    QObject::connect(button, &PaintedButton::clicked, button, [onTap] {
        if (onTap) onTap();
    });
    return button;
}

QWidget *CardContentBuilder::buildStudyQuestionContent(const QString &side, int cardIndex, const QString &deckId,
                                                       CardImageCache &cache,
                                                       std::function<void(const QByteArray &)> onImageTap,
                                                       bool papercraft, QWidget *parent) {
    return sideContent(side, cardIndex, deckId, cache, std::move(onImageTap), papercraft, false, parent);
}

QScrollArea *CardContentBuilder::buildStudyAnswerContent(const QString &side, int cardIndex, const QString &deckId,
                                                         CardImageCache &cache,
                                                         std::function<void(const QByteArray &)> onImageTap,
                                                         bool papercraft, QWidget *parent) {
    QWidget *content = sideContent(side, cardIndex, deckId, cache, std::move(onImageTap), papercraft, true, parent);
    // Callers always get a scroll area: one that the content builder made is passed on as it is,
    // and anything else is wrapped below.
    if (auto *scroll = qobject_cast<QScrollArea *>(content)) return scroll;
    // The error line still sits in a scroll area the hand-off can watch.
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // From here the scroll area owns the content and deletes it with itself.
    scroll->setWidget(content);
    return scroll;
}

// ---- StudyCardArea

namespace {

// The strip at the bottom edge that hints at the hidden answer. It has no clock of its own: it
// reads the arrow animation owned by StudyCardArea, which also asks it to repaint on every new
// value.
class RevealTab : public QWidget {
public:
    RevealTab(StudyViewHost &module, QVariantAnimation *arrow, QWidget *parent)
        : QWidget(parent), _m(module), _arrow(arrow) {
        setObjectName(QStringLiteral("reveal_hint"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 0, height());
        const QColor base = _m.isPaper() ? QColor(0xE8, 0xD9, 0xBC) : QColor(0x0F, 0x17, 0x2A);
        // The band fades from the same colour at alpha 0, not from plain transparent, so no
        // foreign tint shows halfway.
        QColor clear = base;
        clear.setAlpha(0);
        band.setColorAt(0, clear);
        band.setColorAt(1, base);
        p.fillRect(rect(), band);
        const double t = _arrow->currentValue().toDouble();
        const QColor ink = _m.isPaper() ? QColor(0x6D, 0x4C, 0x41) : QColor(0x4E, 0xCD, 0xC4);
        p.setOpacity(0.6 + 0.4 * t);
        // As t goes from 0 to 1 the arrow's top moves from 2 to 6 and its opacity from 0.6 to 1.
        paintSessionIcon(p, SessionIcon::arrowUp, QRectF(width() / 2.0 - 11, 6 - 4 * (1 - t), 22, 22), ink);
        p.setOpacity(1);
        QColor glow = ink;
        glow.setAlphaF(0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(QRectF(width() / 2.0 - 24, 33, 48, 6), 3, 3);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(width() / 2.0 - 18, 34, 36, 4), 2, 2);
    }

private:
    StudyViewHost &_m;
    QVariantAnimation *_arrow;
};

class AnswerPanel : public QWidget {
public:
    AnswerPanel(StudyViewHost &module, QWidget *parent) : QWidget(parent), _m(module) {
        setObjectName(QStringLiteral("answer_panel"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The shape reaches 30 px below the widget, more than the corner radius of 24, so the
        // lower corners are cut off and only the upper ones look round.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 30), 24, 24);
        p.fillPath(shape, _m.isPaper() ? QColor(0xFF, 0xF8, 0xEA) : QColor(0x1F, 0x2A, 0x44));
        p.setPen(QPen(_m.isPaper() ? QColor(0x8B, 0x5E, 0x3C, 80) : QColor(255, 255, 255, 30), 1));
        p.drawPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(_m.isPaper() ? QColor(0x6D, 0x4C, 0x41, 120) : QColor(255, 255, 255, 90));
        // This bar lies at 4 to 8 px, inside the top margin of 12 that the panel's layout keeps
        // free of the answer.
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 4, 40, 4), 2, 2);
    }

private:
    StudyViewHost &_m;
};

}  // namespace

// The host is held by reference and used in every callback below, so it has to outlive this
// widget.
StudyCardArea::StudyCardArea(StudyViewHost &module, QWidget *parent) : QWidget(parent), _module(module) {
    setObjectName(QStringLiteral("studyCardArea"));
    _question = new QWidget(this);
    _question->setObjectName(QStringLiteral("questionRegion"));
    new QVBoxLayout(_question);
    _question->layout()->setContentsMargins(0, 0, 0, 0);
    _tabArrow = new QVariantAnimation(this);
    _tabArrow->setStartValue(0.0);
    _tabArrow->setEndValue(1.0);
    _tabArrow->setDuration(1500);
    _tab = new RevealTab(module, _tabArrow, this);
    connect(_tabArrow, &QVariantAnimation::valueChanged, _tab, [this] { _tab->update(); });
    _panel = new AnswerPanel(module, this);
    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 12, 0, 0);
    // The top 32 px always move the panel.
    _grip = new QWidget(_panel);
    _grip->setObjectName(QStringLiteral("panelGrip"));
    // The filter sees the mouse events of these three before they do, which lets one arbiter tell
    // taps from drags for all of them.
    for (QWidget *w : {_tab, _panel, _grip}) w->installEventFilter(this);
    _arbiter.onTap = [this] {
        if (_arbiter.isDragging()) return;
        _module.toggleAnswerView();
    };
    _arbiter.onDragStart = [this](const DragArbiter::Point &at) { _module.panelDragStart(at.global.y()); };
    _arbiter.onDragUpdate = [this](const DragArbiter::Point &at) { _module.panelDragUpdate(at.global.y()); };
    // The host gets only the vertical part of the release velocity. A cancelled drag ends with 0,
    // so the host still hears that the drag is over.
    _arbiter.onDragEnd = [this](QPointF v) { _module.panelDragEnd(v.y()); };
    _arbiter.onDragCancel = [this] { _module.panelDragEnd(0); };
    connect(&module.slideController(), &AnimationController::valueChanged, this, [this] { relayout(); });
}

// Swaps in the two faces. A face that is already in place is left alone, and null empties its
// region. Old faces are hidden and not deleted, so they can be handed in again later.
void StudyCardArea::setFaces(QWidget *question, QWidget *answer) {
    if (_questionFace != question) {
        // A face that has meanwhile moved to another parent is no longer this area's to remove or
        // hide.
        if (_questionFace && _questionFace->parentWidget() == _question) {
            _question->layout()->removeWidget(_questionFace);
            _questionFace->hide();
        }
        _questionFace = question;
        if (question) {
            question->setParent(_question);
            // Taken out before it is added, so a face that still has an item in this layout does
            // not end up with two.
            _question->layout()->removeWidget(question);
            _question->layout()->addWidget(question);
            // Changing the parent hides a widget, and a face used before was hidden when it was
            // replaced, so it has to be shown explicitly.
            question->show();
        }
    }
    if (_answerFace != answer) {
        if (_answerFace && _answerFace->parentWidget() == _panel) {
            _panel->layout()->removeWidget(_answerFace);
            _answerFace->hide();
        }
        _answerFace = answer;
        if (answer) {
            answer->setParent(_panel);
            _panel->layout()->removeWidget(answer);
            _panel->layout()->addWidget(answer);
            answer->show();
        }
    }
    // A newly added face lies on top of its siblings and would take the presses meant for the
    // grip.
    _grip->raise();
}

void StudyCardArea::resizeEvent(QResizeEvent *) {
    relayout();
}

// Places everything from the area's height and the current slide value. It runs on every resize
// and on every step of the slide, so it must stay cheap and give the same result when repeated.
void StudyCardArea::relayout() {
    const double h = height();
    // The host learns the current height as the panel's travel before the slide value is read.
    _module.setPanelTravel(h);
    const double v = _module.slideController().value();
    _question->setGeometry(0, 0, width(), int(std::round(StudyViewBuilder::questionHeight(v, h))));
    const bool tab = StudyViewBuilder::revealVisible(v);
    _tab->setVisible(tab);
    if (tab) {
        _tab->setGeometry(0, int(h) - 48, width(), 48);
        // The arrow starts only when the tab appears, not on each layout while it stays visible;
        // otherwise every step of a slide would ask for a new start.
        if (!_tabWasShown) _tabArrow->start();
        _tab->raise();
    }
    _tabWasShown = tab;
    _panel->setGeometry(0, int(std::round(StudyViewBuilder::panelTop(v, h))), width(),
                        int(std::round(StudyViewBuilder::panelHeight(h))));
    _grip->setGeometry(0, 0, _panel->width(), 32);
    _grip->raise();
    // The panel has to cover the question, and the tab, when visible, has to lie above both, so
    // the order of these calls matters.
    _panel->raise();
    if (tab) _tab->raise();
    update();
}

void StudyCardArea::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Inset by half a pixel so that the 1 px outline falls inside the widget and is not cut at its
    // edges.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    p.fillPath(box, _module.isPaper() ? QColor(0xFB, 0xF4, 0xE4) : QColor(0x16, 0x1F, 0x36));
    p.setPen(QPen(_module.isPaper() ? QColor(0x8B, 0x5E, 0x3C, 90) : QColor(255, 255, 255, 24), 1));
    p.drawPath(box);
}

bool StudyCardArea::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _tab && watched != _panel && watched != _grip) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            const bool onTab = watched == _tab;
            if (event->type() == QEvent::MouseButtonPress && !onTab) {
                // A press on the panel is a drag only, never a toggle.
                _arbiter.onTap = nullptr;
            } else if (event->type() == QEvent::MouseButtonPress) {
                // A press on the tab puts the tap handler back, since an earlier press on the
                // panel may have cleared it. The choice is made on the press and holds until the
                // next one.
                _arbiter.onTap = [this] { _module.toggleAnswerView(); };
            }
            // The arbiter's answer is the filter's answer: true keeps the event from the watched
            // widget, false lets it through.
            return _arbiter.handleMouse(e);
        }
        default:
            return false;
    }
}

// ---- StudyScreen

StudyScreen::StudyScreen(StudyViewHost &module, QWidget *parent) : QWidget(parent), _module(module) {
    setObjectName(QStringLiteral("studyScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(10);
    _toolbarSlot = new QWidget(this);
    new QVBoxLayout(_toolbarSlot);
    _toolbarSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_toolbarSlot);
    _area = new StudyCardArea(module, this);
    column->addWidget(_area, 1);
    _controls = new QWidget(this);
    _controls->setObjectName(QStringLiteral("studyControls"));
    new QHBoxLayout(_controls);
    _controls->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_controls);
    // This fires on every step of the slide; refreshToggle returns early unless the value has
    // crossed 0.5.
    connect(&module.slideController(), &AnimationController::valueChanged, this, [this] { refreshToggle(); });
}

void StudyScreen::refreshToggle() {
    // The button names what it does: "Show" while the answer is down (the
    // panel value at or past half way), "Hide" while it is up.
    const bool hide = _module.slideController().value() < 0.5;
    if (_toggle && hide == _toggleShowsHide) return;
    _toggleShowsHide = hide;
    auto *row = static_cast<QHBoxLayout *>(_controls->layout());
    QWidget *old = _toggle;
    // The button is built anew because its icon and label are fixed in its paint function. It uses
    // the look stored by the last refresh.
    _toggle = StudyViewBuilder::buildStudyControlButton(
        hide ? SessionIcon::visibilityOff : SessionIcon::visibility,
        hide ? currentText(&StudyTexts::studyHide, "Hide") : currentText(&StudyTexts::studyShow, "Show"),
        [m = &_module] { m->toggleAnswerView(); }, _paper, _controls, true);
    _toggle->setObjectName(QStringLiteral("studyToggle"));
    if (old) {
        delete row->replaceWidget(old, _toggle);  // the old item is ours
        // Deleted later and not at once, so that a swap made while the old button is still
        // handling its own click does not destroy it under its caller.
        old->deleteLater();
        _toggle->show();
    }
}

// Brings the whole screen in line with the host's current card. With no cards, or an index out of
// range, it returns early and leaves toolbar, faces and controls as they were.
void StudyScreen::refresh() {
    _paper = _module.isPaper();
    const int index = _module.currentIndex();
    if (index < 0 || index >= _module.cardCount()) return;
    StudyToolbar::Args args = _module.toolbarArgs(false, window() ? window()->width() : width());
    const int failed = args.failedCount;
    StudyViewHost *m = &_module;
    args.currentCardColors = _module.cardColors(index);
    args.onColorsChanged = [m](const QStringList &colors) { m->handleColorTagChanged(colors); };
    args.onEditTap = [m] { m->openEditCard(); };
    // A tag change refreshes the session but keeps this toolbar: its tag
    // control already shows the change and keeps its panel open.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(_module.loadGeneration())
                            .arg(index)
                            .arg(failed)
                            .arg(_paper)
                            .arg(StudyToolbar::isWide(args.windowWidth))
                            .arg(args.speaking)
                            .arg(args.cardCount)
                            .arg(bool(args.onSpeakBack));
    if (!_toolbar || key != _toolbarKey) {
        _toolbar = StudyToolbar::replaceToolbar(_toolbar, args, _toolbarSlot);
        _toolbarKey = key;
    }

    _area->setFaces(_module.studyFace(index, false), _module.studyFace(index, true));
    // New faces alone do not trigger a layout here, so the area is laid out explicitly for the
    // current slide value.
    _area->relayout();

    auto *row = static_cast<QHBoxLayout *>(_controls->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->widget()) {
            // deleteLater acts only once control is back in the event loop, so the old buttons are
            // hidden now to keep them from showing beside the new ones.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // takeAt hands the item over to the caller. Stretches come out of the row as well, as
        // items without a widget.
        delete item;
    }
    // The old toggle was among the widgets just scheduled for deletion, so the pointer must not be
    // used again.
    _toggle = nullptr;
    // The row follows the session's direction: in a right-to-left language
    // previous sits on the right and its arrow points right.
    const bool rtl = _module.viewDirection() == Qt::RightToLeft;
    _controls->setLayoutDirection(_module.viewDirection());
    _previous = StudyViewBuilder::buildStudyControlButton(
        rtl ? SessionIcon::arrowForward : SessionIcon::arrowBack, currentText(&StudyTexts::studyPrevious, "Previous"),
        [m] { m->stepStudy(-1); }, _paper, _controls);
    _previous->setObjectName(QStringLiteral("studyPrevious"));
    _next = StudyViewBuilder::buildStudyControlButton(
        rtl ? SessionIcon::arrowBack : SessionIcon::arrowForward, currentText(&StudyTexts::studyNext, "Next"),
        [m] { m->stepStudy(1); }, _paper, _controls);
    _next->setObjectName(QStringLiteral("studyNext"));
    row->addStretch(1);
    row->addWidget(_previous);
    row->addStretch(1);
    // An empty widget holds the middle slot. refreshToggle takes it for the old toggle and puts
    // the real button in its place, between the two stretches.
    auto *place = new QWidget(_controls);
    row->addWidget(place);
    row->addStretch(1);
    row->addWidget(_next);
    row->addStretch(1);
    _toggle = place;
    // The opposite of what refreshToggle finds, so that it builds the button.
    _toggleShowsHide = !(_module.slideController().value() < 0.5);
    refreshToggle();
    // Widgets added to a parent that is already visible stay hidden until they are shown.
    for (QWidget *w : {_previous, _toggle, _next}) w->show();
}

}  // namespace quillory

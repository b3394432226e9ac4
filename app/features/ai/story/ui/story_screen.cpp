/*
 * Shows a deck's story page and runs its actions: picking a level, having a story written, reading
 * it, and saving or deleting stories. The screen holds its state in fields such as _writing,
 * _story and _saved, and rebuild() replaces the widgets with new ones made from those fields, so
 * an action changes the fields first and rebuilds after. Requests run in coroutines started
 * through detach(), which check a QPointer to the screen after a wait before they touch it. The
 * text view draws a QTextDocument owned by the screen and finds a tapped word through two parallel
 * lists filled along with that document.
 */
#include "features/ai/story/ui/story_screen.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "config/look.h"
#include "core/core.h"
#include "features/ai/story/story_api.h"
#include "features/ai/story/story_level_store.h"
#include "l10n/current_text.h"
#include "l10n/texts/decks_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/stores/deck.store.h"
#include "ui/animation_controller.h"
#include "ui/layout_retire.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

namespace {

// Level 2 has no case of its own: it falls to the default together with an index out of range, so
// a level from elsewhere still gets a name.
QString levelName(int level) {
    switch (level) {
        case 0:
            return currentText(&DecksTexts::storyLevelBeginner, "Beginner");
        case 1:
            return currentText(&DecksTexts::storyLevelEasy, "Easy");
        case 3:
            return currentText(&DecksTexts::storyLevelAdvanced, "Advanced");
        case 4:
            return currentText(&DecksTexts::storyLevelNative, "Native");
        default:
            return currentText(&DecksTexts::storyLevelMedium, "Medium");
    }
}

// Sets both text roles, since widgets differ in which one they draw with. The change is made on a
// copy of the widget's palette, so its other colours stay as they were.
void setInk(QWidget *w, const QColor &color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// A plain-text label: whatever a story holds is shown, never read as markup.
QLabel *plainLabel(const QString &text, qreal px, QFont::Weight weight, const QColor &color, QWidget *parent,
                   const QString &family = {}) {
    auto *label = new QLabel(text, parent);
    // A QLabel left to itself guesses the format from the text, so a meaning like <b>run</b> would
    // come out bold with its tags gone.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(quillory::font(px, weight, family));
    setInk(label, color);
    return label;
}

enum class Glyph { None, Back, Book, Refresh, Bookmark, BookmarkFilled, Bin };

// Strokes one icon inside the box, drawn 2 units in from each edge so that the round pen ends do
// not spill over. The painter's layout direction must be set before the call, because the back
// arrow reads it. Pen and brush are put back at the end for the caller.
void drawGlyph(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color) {
    p.save();
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF b = box.adjusted(2, 2, -2, -2);
    switch (glyph) {
        case Glyph::Back: {
            // An arrow against the reading direction.
            const double s = p.layoutDirection() == Qt::RightToLeft ? -1 : 1;
            // The arrow has a fixed size, 16 wide around the centre, whatever the box. With s = -1
            // the same points are mirrored, so the head lands on the right.
            const QPointF c = b.center();
            p.drawLine(c + QPointF(8 * s, 0), c + QPointF(-8 * s, 0));
            p.drawPolyline(QPolygonF({c + QPointF(-2 * s, -6), c + QPointF(-8 * s, 0), c + QPointF(-2 * s, 6)}));
            break;
        }
        case Glyph::Book: {
            p.drawRoundedRect(b.adjusted(0, 1, 0, -1), 2, 2);
            p.drawLine(QPointF(b.center().x(), b.top() + 1), QPointF(b.center().x(), b.bottom() - 1));
            break;
        }
        case Glyph::Refresh:
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The ring runs from 40 to 320 degrees, which leaves a gap of 80 degrees on the right.
            p.drawArc(b, 40 * 16, 280 * 16);
            p.drawLine(b.topRight() + QPointF(-1, 2), b.topRight() + QPointF(-1, 6));
            break;
        case Glyph::Bookmark:
        case Glyph::BookmarkFilled: {
            QPainterPath mark;
            mark.moveTo(b.left() + 2, b.top());
            mark.lineTo(b.right() - 2, b.top());
            mark.lineTo(b.right() - 2, b.bottom());
            // The notch of the ribbon: in a box of 20 the drawing is 16 high, so the middle point
            // sits 4.8 above the two lower corners.
            mark.lineTo(b.center().x(), b.bottom() - b.height() * 0.3);
            mark.lineTo(b.left() + 2, b.bottom());
            mark.closeSubpath();
            if (glyph == Glyph::BookmarkFilled) p.setBrush(color);
            p.drawPath(mark);
            break;
        }
        case Glyph::Bin:
            p.drawLine(QPointF(b.left(), b.top() + 3), QPointF(b.right(), b.top() + 3));
            p.drawRoundedRect(QRectF(b.left() + 2, b.top() + 3, b.width() - 4, b.height() - 3), 2, 2);
            p.drawLine(QPointF(b.center().x() - 2, b.top()), QPointF(b.center().x() + 2, b.top()));
            break;
        case Glyph::None:
            break;
    }
    p.restore();
}

// The page's buttons and pills, painted from the theme's roles.
class StoryButton : public QAbstractButton {
public:
    StoryButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // A button with a glyph and no text gets an empty name here; the back button and the bin
        // set a name of their own afterwards.
        setAccessibleName(text);
    }
    // Plain fields, read when the button is measured and painted. Writing one asks for no repaint
    // or new layout, so they are set while the page is being built. The ink has no colour by
    // default, and the buttons made here set it themselves.
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    QColor ink;
    qreal radius = 14;
    Glyph glyph = Glyph::None;
    int glyphSize = 20;
    int padding = 16;
    int minHeight = 44;

    // With a text 60 wide, a glyph of 20 and a padding of 16, the width is 60 + 4 + 28 + 32 = 124;
    // the 28 is the glyph and its gap of 8. The height grows past minHeight once the font needs
    // more than that less 16.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        const int icon = glyph == Glyph::None ? 0 : glyphSize + 8;
        // A little room over the text's advance, so that it is never cut.
        return {m.horizontalAdvance(text()) + 4 + icon + 2 * padding, std::max(minHeight, m.height() + 16)};
    }

protected:
    // Paints the box, then glyph and text as one centred group. A disabled button keeps its
    // colours but has their opacity scaled to 0.45. paintEvent and sizeHint must reckon the
    // glyph's room in the same way, or text that was measured to fit would be cut.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double dim = isEnabled() ? 1.0 : 0.45;
        // Moving in by half a pixel puts a pen of width 1 on whole pixels, so the border stays
        // sharp and is not clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(border.alpha() ? QPen(Theme::alpha(border, border.alphaF() * dim), 1) : Qt::NoPen);
        p.setBrush(Theme::alpha(fill, fill.alphaF() * dim));
        // A radius of 999 is thus a way to ask for a full pill: at a box height of 35 it becomes
        // 17.5.
        const qreal r = std::min(radius, box.height() / 2);
        p.drawRoundedRect(box, r, r);
        const QColor color = Theme::alpha(ink, ink.alphaF() * dim);
        const QFontMetrics m(font());
        const int icon = glyph == Glyph::None ? 0 : glyphSize + 8;
        // The 2 added here is less than the 4 in sizeHint, so at the hinted width the text is not
        // elided; only a narrower button shortens it.
        const int textWidth = std::min(m.horizontalAdvance(text()) + 2, width() - icon - 2 * padding);
        // For a width of 200, a textWidth of 100 and an icon share of 28, start is 36. Left to
        // right the glyph is at 36 and the text at 64; right to left the glyph is at 144 and the
        // text at 36, a mirror image.
        const int start = (width() - textWidth - icon) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A new painter does not have to share the widget's direction, and drawGlyph turns the
        // back arrow by the painter's.
        p.setLayoutDirection(layoutDirection());
        if (glyph != Glyph::None) {
            const int x = rtl ? width() - start - glyphSize : start;
            drawGlyph(p, glyph, QRectF(x, (height() - glyphSize) / 2.0, glyphSize, glyphSize), color);
        }
        p.setPen(color);
        const int textX = rtl ? width() - start - icon - textWidth : start + icon;
        p.drawText(QRect(textX, 0, textWidth, height()), Qt::AlignCenter | Qt::TextSingleLine,
                   m.elidedText(text(), Qt::ElideRight, textWidth));
    }
};

// A panel: the panel colour in a border.
class Panel : public QWidget {
public:
    // Takes copies of the two colours, so the roles need not outlive the panel.
    Panel(const ThemeRoles &roles, QWidget *parent, qreal radius = 16)
        : QWidget(parent), _fill(roles.panel), _border(roles.border), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_border, 1));
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    }

private:
    QColor _fill, _border;
    qreal _radius;
};

// A turning ring in the action accent.
class Spinner : public QWidget {
public:
    // The controller's value drives the painting: each change asks for a repaint. Under reduced
    // motion the controller is not started, and the ring stands still as an open arc.
    Spinner(const AnimationClock &pace, QColor color, QWidget *parent)
        : QWidget(parent), _turn(1200, pace, this), _color(std::move(color)) {
        setFixedSize(40, 40);
        connect(&_turn, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        if (!MotionPrefs::reduceMotion()) _turn.repeat();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 3.5, Qt::SolidLine, Qt::RoundCap));
        // The minus sign makes the ring turn clockwise, as Qt's positive angles run the other way.
        // A value of 0.25 gives a start of -1440, a quarter turn, while the length stays at 280
        // degrees. The margin of 4 leaves room for half of the 3.5 pen.
        p.drawArc(QRectF(4, 4, 32, 32), int(-_turn.value() * 360 * 16), 280 * 16);
    }

private:
    AnimationController _turn;
    QColor _color;
};

// A saved story's row: a tap opens it, the bin deletes it.
class SavedTile : public QWidget {
public:
    SavedTile(const ThemeRoles &roles, QWidget *parent) : QWidget(parent), _roles(roles) {
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_roles.border, 1));
        p.setBrush(_roles.panel);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
    // A release counts only while still over the tile, so a press that is dragged away opens
    // nothing. Nothing may follow the onTap call: it rebuilds the page, and this tile is retired
    // by that.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (rect().contains(event->position().toPoint()) && onTap) onTap();
    }

private:
    // Only a reference is kept and it is read at each paint, so the roles passed in must outlive
    // the tile.
    const ThemeRoles &_roles;
};

// A word list's row: the word, then its meaning; a tap opens the meaning.
class WordRow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onTap;

protected:
    // The row's two labels let mouse events through, so a tap on either of them arrives here.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (rect().contains(event->position().toPoint()) && onTap) onTap();
    }
};

}  // namespace

// Picks the family by the script of the text, not by the page's language. On a page whose base is
// Vazirmatn, an English word gets LexendDeca; on a page in LexendDeca, a right-to-left word gets
// Vazirmatn. Any other base is kept for left-to-right text.
QString storyFontFor(const QString &text, const QString &baseFamily) {
    if (storyIsRtl(text)) return QStringLiteral("Vazirmatn");
    if (baseFamily == QLatin1String("Vazirmatn")) return QStringLiteral("LexendDeca");
    return baseFamily;
}

// Builds the lasting frame, an empty header above a scroll area, and leaves the contents to
// rebuild(). The header must exist before the first rebuild(), which looks it up by name.
StoryScreen::StoryScreen(Core &core, QString boxUgid, QString boxTitle, QWidget *parent)
    : QWidget(parent),
      _core(core),
      _boxUgid(std::move(boxUgid)),
      _boxTitle(std::move(boxTitle)),
      _api(std::make_shared<StoryApi>(core.api())),
      _levels(std::make_unique<StoryLevelStore>(core.preferences())) {
    setObjectName(QStringLiteral("storyScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("storyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the holder paint no background, so the gradient drawn by the screen shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(20, 8, 20, 24);
    _body = new QWidget(holder);
    // Keeps the lines readable on a wide window; below this width the body shrinks with the page.
    _body->setMaximumWidth(720);
    _bodyColumn = new QVBoxLayout(_body);
    _bodyColumn->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(_body, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    // Repeated on purpose: QScrollArea::setWidget turns the background fill on for the widget it
    // is given, which would hide the page's gradient.
    holder->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    connect(&core.themeProvider(), &ThemeProvider::changed, this, [this] { rebuild(); });
    // The first rebuild shows the setup view before load() has finished; until then _loaded is
    // false and the button that makes a story is disabled.
    rebuild();
    detach(load(), this, "story page");
}

// Defined here, where StoryLevelStore is a complete type, as deleting an object through a
// unique_ptr needs.
StoryScreen::~StoryScreen() = default;

// Decides the base font and is also part of the key under which the story's document is reused.
bool StoryScreen::isPaper() const {
    return _core.themeProvider().themeName() == QLatin1String("papercraft");
}

QString StoryScreen::baseFamily() const {
    if (isPaper()) return QStringLiteral("LucidaGrande");
    return AppThemes::getFontFamily(_core.localeProvider().languageCode(), QStringLiteral("LexendDeca"));
}

// Writing wins over a story. rebuild() picks the body by the same order, so the two have to change
// together.
StoryScreen::View StoryScreen::view() const {
    if (_writing) return View::Writing;
    return _story ? View::Story : View::Setup;
}

void StoryScreen::paintEvent(QPaintEvent *) {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    QPainter p(this);
    QLinearGradient page(0, 0, 0, height());
    page.setColorAt(0, r.pageTop);
    page.setColorAt(1, r.pageBottom);
    p.fillRect(rect(), page);
}

// Escape does the same as the back button and ends here; other keys go on to the base class, which
// lets them reach the parent.
void StoryScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Focus goes to the page only if no child has claimed it, so a child's focus is not taken away
// when the page is shown.
void StoryScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Escape reaches the page once it is shown.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

// Goes one step back inside the page first: a story on show gives way to the setup view. From
// setup, or while a story is being written, the page itself is popped. Without a navigator above
// it, nothing happens.
void StoryScreen::back() {
    if (_story && !_writing) {
        newStory();
        return;
    }
    if (Navigator *navigator = Navigator::of(this)) navigator->pop();
}

// Makes just the empty shell; rebuild() fills it. The object name is how rebuild() finds it again,
// so both places must use the same one.
QWidget *StoryScreen::buildHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("storyHeader"));
    return header;
}

// Makes header and body anew from the current fields. It runs after a change of theme, level,
// story or saved list, and may be called from a click on a widget it is about to replace. Whatever
// must survive it belongs in a field, not in a widget.
void StoryScreen::rebuild() {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    // Set before anything else is built, since the titles below take their alignment from
    // layoutDirection().
    setLayoutDirection(_core.localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // The header: back, the title and the deck's.
    QWidget *header = findChild<QWidget *>(QStringLiteral("storyHeader"), Qt::FindDirectChildrenOnly);
    // The tapped control may still be in its signal: retired, not deleted.
    for (QWidget *old : header->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) retireWidget(old);
    // A widget takes a new layout only once the old one is gone. Deleting the layout leaves its
    // widgets alone; they were retired just before. On the first run there is no layout, and
    // deleting null does nothing.
    delete header->layout();
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 20, 8);
    row->setSpacing(8);
    auto *backButton = new StoryButton(QString(), header);
    backButton->setObjectName(QStringLiteral("storyBack"));
    backButton->setToolTip(QStringLiteral("Back"));
    backButton->setAccessibleName(QStringLiteral("Back"));
    backButton->ink = r.ink;
    backButton->setFixedSize(40, 40);
    connect(backButton, &QAbstractButton::clicked, this, &StoryScreen::back);
    backButton->glyph = Glyph::Back;
    backButton->glyphSize = 24;
    backButton->padding = 0;
    row->addWidget(backButton, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new ElidedLabel(header);
    title->setObjectName(QStringLiteral("storyPageTitle"));
    title->setFullText(currentText(&DecksTexts::storyTitle, "Story"));
    title->setFont(quillory::font(20, QFont::DemiBold, baseFamily()));
    // At the page's start, whatever the script of the text.
    const Qt::Alignment start =
        Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // AlignAbsolute stops Qt from mirroring the side again: right has already been chosen for a
    // right-to-left page, and without the flag it would turn back into left.
    title->setAlignment(start | Qt::AlignVCenter);
    setInk(title, r.ink);
    titles->addWidget(title);
    if (!_boxTitle.isEmpty()) {
        auto *deck = new ElidedLabel(header);
        deck->setObjectName(QStringLiteral("storyDeckTitle"));
        deck->setFullText(_boxTitle);
        deck->setFont(quillory::font(13, QFont::Normal, baseFamily()));
        deck->setAlignment(start | Qt::AlignVCenter);
        setInk(deck, r.inkMuted);
        titles->addWidget(deck);
    }
    row->addLayout(titles, 1);

    // The body: the view of the moment.
    _textView = nullptr;
    // _textView is cleared before its widget is retired, so it does not point at the old view.
    // buildStory() sets it again; in the other two views it stays null.
    retireLayout(_bodyColumn);
    QWidget *content = _writing ? buildWriting() : _story ? buildStory() : buildSetup();
    _bodyColumn->addWidget(content);
    // Takes up the spare height, so that short content stays at the top.
    _bodyColumn->addStretch(1);
    update();
}

// Builds the starting view: the levels, the button that makes a story and, if there are any, the
// saved stories. It reads _level, _loaded and _saved as they are now and does not follow later
// changes, so those need a rebuild to be seen.
QWidget *StoryScreen::buildSetup() {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    const QString family = baseFamily();
    auto *view = new QWidget(_body);
    view->setObjectName(QStringLiteral("storySetup"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(14);
    auto *intro =
        plainLabel(currentText(&DecksTexts::storyIntro,
                               "A short story with your hardest words. Tap a highlighted word to see its meaning."),
                   15, QFont::Normal, r.ink, view, family);
    column->addWidget(intro);
    column->addWidget(
        plainLabel(currentText(&DecksTexts::storyLevel, "Level"), 13, QFont::DemiBold, r.inkMuted, view, family));
    auto *pills = new QWidget(view);
    pills->setObjectName(QStringLiteral("storyLevels"));
    auto *flow = new FlowLayout(pills, 8, 8);
    for (int i = 0; i < kStoryLevelCount; ++i) {
        auto *pill = new StoryButton(levelName(i), pills);
        pill->setObjectName(QStringLiteral("storyLevel%1").arg(i));
        pill->setCheckable(true);
        pill->setChecked(i == _level);
        const bool on = i == _level;
        pill->fill = on ? r.storyAction : r.panel;
        pill->border = on ? r.storyAction : r.border;
        pill->ink = on ? Theme::paperOrDark(false).ink : r.ink;
        pill->radius = 999;
        pill->minHeight = 36;
        pill->setFont(quillory::font(14, on ? QFont::DemiBold : QFont::Normal, family));
        // A click flips the pill's own check mark, even off when the chosen level is tapped again.
        // chooseLevel() rebuilds the view, and the marks then come from _level once more.
        connect(pill, &QAbstractButton::clicked, this, [this, i] { chooseLevel(i); });
        flow->addWidget(pill);
    }
    column->addWidget(pills);
    auto *make = new StoryButton(currentText(&DecksTexts::storyMake, "Make a story"), view);
    make->setObjectName(QStringLiteral("storyMake"));
    make->fill = r.storyAction;
    make->ink = Theme::paperOrDark(false).ink;  // white on the accents
    make->glyph = Glyph::Book;
    make->minHeight = 52;
    make->setFont(quillory::font(16, QFont::DemiBold, family));
    // Without the cards there is nothing to send; makeStory() checks the same flag again.
    make->setEnabled(_loaded);
    connect(make, &QAbstractButton::clicked, this, &StoryScreen::makeStory);
    column->addWidget(make);
    auto *hint = plainLabel(
        currentText(&DecksTexts::storyQuotaHint, "Each story counts toward the same limit as cards from files."), 12,
        QFont::Normal, r.inkMuted, view, family);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    if (!_saved.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(plainLabel(currentText(&DecksTexts::storySavedTitle, "Saved stories"), 13, QFont::DemiBold,
                                     r.inkMuted, view, family));
        for (int i = 0; i < _saved.size(); ++i) {
            const SavedStory &s = _saved[i];
            auto *tile = new SavedTile(r, view);
            tile->setObjectName(QStringLiteral("storySaved%1").arg(i));
            // The tile remembers its index, not its story, so the tiles must match _saved. That
            // holds because a change to _saved is followed by a rebuild whenever the setup view is
            // showing.
            tile->onTap = [this, i] { openSaved(i); };
            auto *line = new QHBoxLayout(tile);
            line->setContentsMargins(14, 10, 8, 10);
            line->setSpacing(12);
            auto *mark = new StoryButton(QString(), tile);
            mark->glyph = Glyph::BookmarkFilled;
            mark->ink = r.storyAction;
            mark->padding = 0;
            mark->setFixedSize(24, 24);
            // The mark is a button only for its painting. Were it not transparent to the mouse, it
            // would swallow taps meant for the tile; the same goes for the two labels below.
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(mark, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(4);
            QString preview = s.storyData.plainText();
            // Line breaks would use up the two lines of the preview, so the paragraphs are run
            // together.
            preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
            auto *label = new ElidedLabel(tile);
            label->setObjectName(QStringLiteral("storySavedPreview"));
            label->setMaxLines(2);
            label->setFont(quillory::font(14, QFont::Normal, storyFontFor(preview, family)));
            // The preview follows its own script, which may differ from the page's. AlignLeading
            // then means the start side of that direction, left or right.
            label->setLayoutDirection(storyIsRtl(preview) ? Qt::RightToLeft : Qt::LeftToRight);
            label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            setInk(label, r.ink);
            label->setFullText(preview);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
            auto *levelLabel =
                plainLabel(levelName(storyLevelOf(s.difficulty)), 12, QFont::Normal, r.inkMuted, tile, family);
            levelLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(levelLabel);
            line->addLayout(texts, 1);
            auto *bin = new StoryButton(QString(), tile);
            bin->setObjectName(QStringLiteral("storyDelete"));
            bin->glyph = Glyph::Bin;
            bin->ink = r.inkMuted;
            bin->padding = 0;
            bin->setFixedSize(36, 36);
            bin->setToolTip(currentText(&DecksTexts::storyDelete, "Delete"));
            bin->setAccessibleName(bin->toolTip());
            // The bin takes its own clicks as a button does, so a tap on it does not also open the
            // tile beneath.
            connect(bin, &QAbstractButton::clicked, this, [this, i] { deleteSaved(i); });
            line->addWidget(bin, 0, Qt::AlignVCenter);
            column->addWidget(tile);
        }
    }
    return view;
}

// The view shown during a request. It has no button of its own; back in the header leaves the
// page.
QWidget *StoryScreen::buildWriting() {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    auto *view = new QWidget(_body);
    view->setObjectName(QStringLiteral("storyWriting"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 120, 0, 0);
    column->setSpacing(18);
    column->addWidget(new Spinner(_core.animationClock(), r.storyAction, view), 0, Qt::AlignHCenter);
    auto *label = plainLabel(currentText(&DecksTexts::storyWriting, "Writing your story…"), 16, QFont::Normal, r.ink,
                             view, baseFamily());
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return view;
}

// Turns the story into a formatted document and notes where its marked words lie. It needs _story
// to be set. The document is kept while _storyNumber and the paper flag stay the same, so a
// rebuild after saving does not lay the text out from nothing. Whoever puts another story in
// _story must therefore raise _storyNumber, or the old text stays on show.
void StoryScreen::buildDocument() {
    const bool paper = isPaper();
    if (_document && _documentStory == _storyNumber && _documentPaper == paper) return;
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    ++_documentBuilds;
    _documentStory = _storyNumber;
    _documentPaper = paper;
    _document = std::make_unique<QTextDocument>();
    // These lists run in parallel: entry i of _rangeWords belongs to range i. They describe this
    // document alone, so they are emptied together with its replacement.
    _wordRanges.clear();
    _rangeWords.clear();
    const QString plain = _story->plainText();
    // The script of the story itself sets the direction of the text, so an Arabic story reads
    // right to left on an English page.
    const bool rtl = storyIsRtl(plain);
    QFont base = quillory::font(18, QFont::Normal, storyFontFor(plain, baseFamily()));
    _document->setDefaultFont(base);
    QTextOption option;
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeading);
    // Breaks between words where possible, and inside a word that is too long for a line, so
    // nothing runs out of the panel, which has no horizontal scrolling.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _document->setDefaultTextOption(option);
    _document->setDocumentMargin(0);
    QTextCursor cursor(_document.get());
    QTextBlockFormat block;
    block.setLineHeight(170, QTextBlockFormat::ProportionalHeight);
    block.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Set on the first block before any text goes in. A line break in the inserted text starts a
    // new block that takes over this format, so later paragraphs keep the same spacing and
    // direction.
    cursor.setBlockFormat(block);
    QTextCharFormat plainFormat;
    plainFormat.setForeground(r.ink);
    plainFormat.setFont(base);
    for (const StorySegment &segment : _story->segments()) {
        // Text goes in as text: a tag the story keeps is shown, never read.
        if (!segment.word) {
            cursor.insertText(segment.text, plainFormat);
            continue;
        }
        // Starts from the plain format, so a marked word keeps the font and size of the text
        // around it. The deck's own words stand out by colour, weight and dashes; other hard words
        // get just a dotted line.
        QTextCharFormat word = plainFormat;
        const bool card = segment.word->card;
        word.setForeground(card ? r.storyWord : r.ink);
        word.setFontWeight(card ? QFont::DemiBold : QFont::Normal);
        word.setUnderlineStyle(card ? QTextCharFormat::DashUnderline : QTextCharFormat::DotLine);
        word.setUnderlineColor(card ? r.storyWord : r.inkMuted);
        // The range is read from the cursor, in document positions, because the marks are not part
        // of the text. For "The <w>cat</w> sat" it is 4 to 7: the start belongs to the word, the
        // end is the first position after it.
        const int start = cursor.position();
        cursor.insertText(segment.text, word);
        _wordRanges << std::make_pair(start, cursor.position());
        _rangeWords << *segment.word;
    }
}

// Builds the reading view from _story, which must be set. The word lists under the buttons are
// left out when they have no words, title included.
QWidget *StoryScreen::buildStory() {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    const QString family = baseFamily();
    auto *view = new QWidget(_body);
    view->setObjectName(QStringLiteral("storyView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(14);
    auto *chip = new StoryButton(levelName(storyLevelOf(_difficulty)), view);
    chip->setObjectName(QStringLiteral("storyLevelChip"));
    chip->fill = r.panel;
    chip->border = r.border;
    chip->ink = r.inkMuted;
    chip->radius = 999;
    chip->minHeight = 28;
    chip->padding = 12;
    chip->setFont(quillory::font(12, QFont::Normal, family));
    // The chip only tells the level; it lets the mouse through, so it does not act like a button.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(chip, 0, Qt::AlignLeading);
    // Must come before the text view, which takes a reference to the document and reads the ranges
    // noted with it.
    buildDocument();
    auto *panel = new Panel(r, view);
    panel->setObjectName(QStringLiteral("storyPanel"));
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(18, 16, 18, 16);
    _textView = new StoryTextView(*this, *_document, panel);
    _textView->setObjectName(QStringLiteral("storyText"));
    // The view's direction follows the story, as in the document, and not the page around it.
    _textView->setLayoutDirection(storyIsRtl(_story->plainText()) ? Qt::RightToLeft : Qt::LeftToRight);
    inside->addWidget(_textView);
    column->addWidget(panel);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *fresh = new StoryButton(currentText(&DecksTexts::storyNew, "New story"), view);
    fresh->setObjectName(QStringLiteral("storyNew"));
    fresh->border = r.border;
    fresh->ink = r.ink;
    fresh->glyph = Glyph::Refresh;
    fresh->setFont(quillory::font(14, QFont::Normal, family));
    connect(fresh, &QAbstractButton::clicked, this, &StoryScreen::newStory);
    buttons->addWidget(fresh, 1);
    // A bookmark id is the sole sign that the story on show is saved; it picks the label, the
    // colour and the filled glyph.
    const bool saved = _bookmarkUgid.has_value();
    auto *save = new StoryButton(
        saved ? currentText(&DecksTexts::storySaved, "Saved") : currentText(&DecksTexts::storySave, "Save"), view);
    save->setObjectName(QStringLiteral("storySave"));
    save->border = saved ? r.storyAction : r.border;
    save->ink = saved ? r.storyAction : r.ink;
    save->glyph = saved ? Glyph::BookmarkFilled : Glyph::Bookmark;
    save->setFont(quillory::font(14, QFont::Normal, family));
    // Held back while a save or removal is under way; toggleSave() refuses a second one as well.
    save->setEnabled(!_saving);
    connect(save, &QAbstractButton::clicked, this, &StoryScreen::toggleSave);
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    if (const QList<StoryWord> words = _story->cardWords(); !words.isEmpty())
        column->addWidget(wordList(currentText(&DecksTexts::storyYourWords, "Your words"), words, view));
    if (const QList<StoryWord> words = _story->hardWords(); !words.isEmpty())
        column->addWidget(wordList(currentText(&DecksTexts::storyHardWords, "Other hard words"), words, view));
    return view;
}

// Builds a titled panel with one row per word and a thin line between rows: three words give two
// lines. The rows keep nothing that points into the list passed in.
QWidget *StoryScreen::wordList(const QString &title, const QList<StoryWord> &words, QWidget *parent) {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    const QString family = baseFamily();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("storyWordList"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    column->addWidget(plainLabel(title, 13, QFont::DemiBold, r.inkMuted, box, family));
    auto *panel = new Panel(r, box, 14);
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(14, 4, 14, 4);
    rows->setSpacing(0);
    for (int i = 0; i < words.size(); ++i) {
        const StoryWord &w = words[i];
        if (i > 0) {
            auto *line = new QFrame(panel);
            line->setFixedHeight(1);
            // The frame draws nothing itself; the line is its background, filled with the Window
            // colour set below.
            line->setAutoFillBackground(true);
            QPalette p = line->palette();
            p.setColor(QPalette::Window, r.border);
            line->setPalette(p);
            rows->addWidget(line);
        }
        auto *row = new WordRow(panel);
        row->setObjectName(QStringLiteral("storyWordRow"));
        row->setCursor(Qt::PointingHandCursor);
        // The word is captured by value, because the list belongs to the caller and is gone by the
        // time of a tap.
        row->onTap = [this, w] { showMeaning(w); };
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 10, 0, 10);
        cells->setSpacing(12);
        auto *word =
            plainLabel(w.word, 15, QFont::DemiBold, w.card ? r.storyWord : r.ink, row, storyFontFor(w.word, family));
        // Word and meaning each get a direction and a font of their own, so an English word beside
        // a Persian meaning is set properly on both sides.
        word->setLayoutDirection(storyIsRtl(w.word) ? Qt::RightToLeft : Qt::LeftToRight);
        word->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        auto *meaning = plainLabel(w.meaning, 14, QFont::Normal, r.ink, row, storyFontFor(w.meaning, family));
        meaning->setLayoutDirection(storyIsRtl(w.meaning) ? Qt::RightToLeft : Qt::LeftToRight);
        meaning->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        for (QLabel *l : {word, meaning}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The two cells share the width 2 to 3, which keeps the meanings in one column from row to
        // row.
        cells->addWidget(word, 2);
        cells->addWidget(meaning, 3);
        rows->addWidget(row);
    }
    column->addWidget(panel);
    return box;
}

// Loads in two steps. The cards come first, and the rebuild after them enables the button, so a
// slow or failing list of saved stories does not hold up making a new one.
QCoro::Task<void> StoryScreen::load() {
    // The screen may be destroyed while this waits, so its fields may be used after a co_await
    // only once self has been checked. The copied shared_ptr keeps the API object alive for a
    // request still running.
    QPointer<StoryScreen> self(this);
    std::shared_ptr<StoryApi> api = _api;
    const int level = _levels->read(_boxUgid);
    Json cards = co_await loadCards();
    if (!self) co_return;
    _level = level;
    _cards = std::move(cards);
    _loaded = true;
    rebuild();
    const QString deck = _boxUgid;
    try {
        QList<SavedStory> saved = co_await api->listSaved(deck);
        if (!self) co_return;
        _saved = std::move(saved);
        // Only the setup view shows the saved list; the other views pick it up when setup is next
        // built.
        if (view() == View::Setup) rebuild();
    } catch (...) {
        // The list stays empty.
    }
}

// Asks the server first and falls back to the local store, then to an empty array, so the caller
// gets an array and no exception from either source. What is needed after the first wait is copied
// into locals beforehand, so the screen itself is not touched again.
QCoro::Task<Json> StoryScreen::loadCards() {
    ApiClient &client = _core.api();
    std::shared_ptr<DatabaseService> database = _core.sharedDatabase();
    const QString deck = _boxUgid;
    try {
        ApiRequestOptions options;
        options.silent = true;
        // The deck id is one segment of the path, whatever it holds.
        const Json reply = co_await client.get(
            QStringLiteral("/v1/card/list/") + QString::fromLatin1(QUrl::toPercentEncoding(deck)), options);
        // A reply of another shape raises nothing and falls through to the local copy. An empty
        // cardsList is a valid answer, though: it is returned as it is, without a look at the
        // local cards.
        if (const auto data = reply.find("data"); data != reply.end() && data->is_object())
            if (const auto list = data->find("cardsList"); list != data->end() && list->is_array()) {
                // Entries that are not objects are dropped, so what reaches storyCardsPayload()
                // from here can be read by key.
                Json cards = Json::array();
                for (const Json &card : *list)
                    if (card.is_object()) cards.push_back(card);
                co_return cards;
            }
    } catch (...) {
        // The local copy serves.
    }
    try {
        // The shared pointer taken above keeps the database open during this wait, even if the
        // screen has gone.
        Json local = co_await DeckStore(*database).getCardsForBox(deck);
        co_return local.is_array() ? local : Json::array();
    } catch (...) {
        co_return Json::array();
    }
}

// Keeps the level in the field for now and in the store under the deck's id, from which load()
// reads it when the page is next opened.
void StoryScreen::chooseLevel(int level) {
    if (level < 0 || level >= kStoryLevelCount) return;
    _level = level;
    _levels->write(_boxUgid, level);
    if (view() == View::Setup) rebuild();
}

// Since write() sets _writing before its first wait on the API, a second tap finds another view
// and starts no second request.
void StoryScreen::makeStory() {
    if (!_loaded || view() != View::Setup) return;
    detach(write(), this, "story");
}

QCoro::Task<void> StoryScreen::write() {
    Json payload = storyCardsPayload(_cards);
    // Leaves before _writing is set, so the setup view stays as it is and nothing is sent.
    if (payload.empty()) {
        ToastService::show(this, currentText(&DecksTexts::storyNoCards, "Add a few cards to this deck first."),
                           ToastIcon::Info);
        co_return;
    }
    const QString locale = _core.localeProvider().languageCode();
    // Held in a local so that the value sent is also the one stored with the story and shown on
    // its chip.
    const int difficulty = storyDifficultyOf(_level);
    _writing = true;
    rebuild();
    QPointer<StoryScreen> self(this);
    std::shared_ptr<StoryApi> api = _api;
    // The outcome is carried out of the try block in these variables, because C++ allows no
    // co_await inside a catch handler and showError() has to be awaited.
    std::optional<ApiException> apiError;
    bool failed = false;
    std::optional<Story> story;
    try {
        story = co_await api->generate(_boxUgid, std::move(payload), difficulty, locale);
    } catch (const ApiException &e) {
        apiError = e;
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    // Cleared before either rebuild below, which would otherwise show the writing view again.
    _writing = false;
    if (story) {
        _story = std::move(story);
        // Tells buildDocument() that its document belongs to an earlier story.
        ++_storyNumber;
        _difficulty = difficulty;
        // A newly written story is not saved yet, whatever was open before it.
        _bookmarkUgid.reset();
        rebuild();
        co_return;
    }
    // No story came, and _story is still empty, so this brings the setup view back, with the
    // message on top of it.
    rebuild();
    if (apiError) {
        co_await showError(*apiError);
    } else if (failed) {
        ToastService::showError(this,
                                currentText(&DecksTexts::storyFailed, "Couldn't write the story. Please try again."));
    }
}

// Chooses the message by status. The order counts: a 429 that carries the rate limit message is a
// used-up quota and opens the dialog, while another 429, or a 503, means a busy service. The rest
// get the general failure text. The error is taken by reference, so the caller must keep it alive
// until this has finished, as write() does by awaiting it.
QCoro::Task<void> StoryScreen::showError(const ApiException &error) {
    if (error.status() == 429 && error.message() == QLatin1String(api_messages::kRateLimitExceeded)) {
        co_await QuotaExhaustedDialog::showForLimit(this, error.data(), true);
        co_return;
    }
    if (error.status() == 429 || error.status() == 503) {
        ToastService::showError(
            this, currentText(&DecksTexts::storyBusy, "The AI is busy right now. Try again in a minute."));
        co_return;
    }
    ToastService::showError(this, currentText(&DecksTexts::storyFailed, "Couldn't write the story. Please try again."));
}

void StoryScreen::toggleSave() {
    if (!_story || _saving) return;
    detach(saveOrUnsave(), this, "story bookmark");
}

// Saves the story if it has no bookmark id, and otherwise removes the bookmark. The fields change
// only after the request has succeeded; on failure the page keeps its former state and a message
// is shown.
QCoro::Task<void> StoryScreen::saveOrUnsave() {
    _saving = true;
    rebuild();
    QPointer<StoryScreen> self(this);
    std::shared_ptr<StoryApi> api = _api;
    // Copied before the wait, since the fields may change during it. The copies fix whether this
    // is a save or a removal, and the entry added to the list holds the same story that was sent.
    const std::optional<QString> bookmark = _bookmarkUgid;
    const Story story = *_story;
    const int difficulty = _difficulty;
    bool ok = true;
    QString id;
    try {
        if (!bookmark)
            id = co_await api->save(_boxUgid, difficulty, story);
        else
            co_await api->remove(*bookmark);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    _saving = false;
    if (!ok) {
        ToastService::showError(this, currentText(&DecksTexts::storySaveFailed, "Could not save"));
    } else if (!bookmark) {
        _bookmarkUgid = id;
        // The new entry goes to the front, with the id the server gave, so it can be opened or
        // deleted at once without loading the list again.
        _saved.prepend({id, story, difficulty});
    } else {
        _bookmarkUgid.reset();
        _saved.removeIf([&](const SavedStory &s) { return s.bookmarkUgid == *bookmark; });
    }
    rebuild();
}

// Shows a saved story without a request, as the list already holds its text. Refused during
// writing, whose result would otherwise replace the story just opened.
void StoryScreen::openSaved(int index) {
    if (index < 0 || index >= _saved.size() || _writing) return;
    const SavedStory &s = _saved[index];
    _story = s.storyData;
    ++_storyNumber;
    _difficulty = s.difficulty;
    _bookmarkUgid = s.bookmarkUgid;
    rebuild();
}

void StoryScreen::deleteSaved(int index) {
    if (index < 0 || index >= _saved.size()) return;
    // Hands on the id and not the index: the list may shift while the question is on screen, and
    // the index could then mean another story.
    detach(removeSaved(_saved[index].bookmarkUgid), this, "saved story");
}

// Asks first, then removes the bookmark on the server, and only then from the list, so a failed
// request leaves the tile in place. The id is taken by value because it has to last through both
// waits.
QCoro::Task<void> StoryScreen::removeSaved(QString id) {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    auto *ask = new QWidget;
    ask->setObjectName(QStringLiteral("storyDeleteDialog"));
    ask->setAutoFillBackground(true);
    QPalette p = ask->palette();
    // A theme may leave its dialog colour unset; the panel colour then takes its place.
    p.setColor(QPalette::Window, r.dialog.isValid() ? r.dialog : r.panel);
    ask->setPalette(p);
    ask->setMinimumWidth(320);
    auto *column = new QVBoxLayout(ask);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(18);
    column->addWidget(plainLabel(currentText(&DecksTexts::storyDeleteConfirm, "Delete this saved story?"), 16,
                                 QFont::Medium, r.ink, ask, baseFamily()));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new StoryButton(currentText(&DecksTexts::storyCancel, "Cancel"), ask);
    cancel->setObjectName(QStringLiteral("storyDeleteCancel"));
    cancel->ink = r.ink;
    cancel->border = r.border;
    auto *yes = new StoryButton(currentText(&DecksTexts::storyDelete, "Delete"), ask);
    yes->setObjectName(QStringLiteral("storyDeleteYes"));
    yes->fill = r.danger;
    yes->ink = Theme::paperOrDark(false).ink;  // white on the accents
    connect(cancel, &QAbstractButton::clicked, ask, [ask] { closeModal(ask, false); });
    connect(yes, &QAbstractButton::clicked, ask, [ask] { closeModal(ask, true); });
    row->addWidget(cancel);
    row->addWidget(yes);
    column->addLayout(row);
    QPointer<StoryScreen> self(this);
    std::shared_ptr<StoryApi> api = _api;
    const QVariant answer = co_await showModalDialog(this, ask);
    // Only a clear yes goes on. A dialog closed without an answer gives an empty QVariant, which
    // reads as false.
    if (!self || answer.toBool() != true) co_return;
    try {
        co_await api->remove(id);
    } catch (...) {
        if (self)
            ToastService::showError(
                self, currentText(&DecksTexts::storyFailed, "Couldn't write the story. Please try again."));
        co_return;
    }
    if (!self) co_return;
    _saved.removeIf([&](const SavedStory &s) { return s.bookmarkUgid == id; });
    // newStory() leaves the id behind, so it may still name the story just deleted; clearing it
    // keeps it from standing for a bookmark that is gone.
    if (_bookmarkUgid == id) _bookmarkUgid.reset();
    rebuild();
}

// Returns to the setup view and requests nothing. Number, difficulty and bookmark id stay until
// the next story, written or opened, replaces them.
void StoryScreen::newStory() {
    _story.reset();
    rebuild();
}

void StoryScreen::showMeaning(const StoryWord &word) {
    detach(meaningSheet(word), this, "word meaning");
}

// Takes the word by value: showMeaning() gets a reference, often to a local of a mouse handler,
// and that is gone while the sheet is still open. The coroutine's own copy lasts until the end.
QCoro::Task<void> StoryScreen::meaningSheet(StoryWord word) {
    const ThemeRoles &r = Theme::roles(_core.themeProvider().themeName());
    const QString family = baseFamily();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("storyMeaning"));
    sheet->setAutoFillBackground(true);
    QPalette p = sheet->palette();
    p.setColor(QPalette::Window, r.sheet.isValid() ? r.sheet : r.panel);
    sheet->setPalette(p);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(28, 28, 28, 36);
    column->setSpacing(12);
    auto *shown =
        plainLabel(word.word, 26, QFont::Bold, word.card ? r.storyWord : r.ink, sheet, storyFontFor(word.word, family));
    shown->setObjectName(QStringLiteral("storyMeaningWord"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setLayoutDirection(storyIsRtl(word.word) ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(shown);
    // A word without a meaning is shown alone, with no empty line under it.
    if (!word.meaning.isEmpty()) {
        auto *meaning = plainLabel(word.meaning, 17, QFont::Normal, r.ink, sheet, storyFontFor(word.meaning, family));
        meaning->setObjectName(QStringLiteral("storyMeaningText"));
        meaning->setAlignment(Qt::AlignCenter);
        meaning->setLayoutDirection(storyIsRtl(word.meaning) ? Qt::RightToLeft : Qt::LeftToRight);
        column->addWidget(meaning);
    }
    QPointer<StoryScreen> self(this);
    // Holds the word for as long as its sheet is open. It is cleared afterwards only if the screen
    // still exists.
    _shownMeaning = word;
    co_await showModalSheet(this, sheet);
    if (self) self->_shownMeaning.reset();
}

// Keeps references to the screen and the document and owns neither. The word ranges are read from
// the screen, so view, document and ranges must belong to the same story.
StoryTextView::StoryTextView(StoryScreen &screen, QTextDocument &document, QWidget *parent)
    : QWidget(parent), _screen(screen), _document(document) {
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over a word.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the layout ask heightForWidth(), since the same text needs more height in a narrower
    // page.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Lays the document out at the width asked about, which may not be the widget's own, and leaves it
// so. That is why painting and hit testing set the width again first. A height of 340.2 is rounded
// up to 341, so the last line is not cut.
int StoryTextView::heightForWidth(int width) const {
    _document.setTextWidth(width);
    return int(std::ceil(_document.size().height()));
}

QSize StoryTextView::sizeHint() const {
    // The 400 stands in for a widget that has no width yet.
    return {400, heightForWidth(width() > 0 ? width() : 400)};
}

void StoryTextView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _document.setTextWidth(width());
}

void StoryTextView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    _document.setTextWidth(width());
    _document.drawContents(&p);
}

// Finds the word under a point. The document is drawn from the widget's corner, so the point needs
// no conversion. An exact hit gives -1 off the text, and that, like plain text, yields no word.
// For a range of 4 to 7, the positions 4, 5 and 6 match.
std::optional<StoryWord> StoryTextView::wordAt(const QPoint &point) const {
    _document.setTextWidth(width());
    const int at = _document.documentLayout()->hitTest(point, Qt::ExactHit);
    if (at < 0) return std::nullopt;
    for (int i = 0; i < _screen._wordRanges.size(); ++i)
        if (at >= _screen._wordRanges[i].first && at < _screen._wordRanges[i].second) return _screen._rangeWords[i];
    return std::nullopt;
}

// Gives the place of a marked word in the widget, or an empty rectangle for an index out of range.
// A word broken over two lines yields only its part on the first: the end is cut back to that
// line's end.
QRect StoryTextView::rectOfWord(int index) const {
    if (index < 0 || index >= _screen._wordRanges.size()) return {};
    _document.setTextWidth(width());
    const auto [start, end] = _screen._wordRanges[index];
    const QTextBlock block = _document.findBlock(start);
    const QTextLayout *layout = block.layout();
    // Text lines count from the start of their block, the ranges from the start of the document,
    // so the block's position is taken off.
    const int inBlock = start - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid()) return {};
    const QPointF origin = layout->position();
    const qreal x1 = line.cursorToX(inBlock),
                x2 = line.cursorToX(std::min(end - block.position(), line.textStart() + line.textLength()));
    // In right-to-left text the end lies left of the start: with x1 = 200 and x2 = 150 the
    // rectangle begins at 150 and is 50 wide.
    return QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height())
        .toAlignedRect();
}

void StoryTextView::mouseMoveEvent(QMouseEvent *event) {
    setCursor(wordAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Passes on the word found under the release; a tap on plain text or beside the text does nothing.
void StoryTextView::mouseReleaseEvent(QMouseEvent *event) {
    if (const auto word = wordAt(event->position().toPoint())) _screen.showMeaning(*word);
}

}  // namespace quillory

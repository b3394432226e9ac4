/*
 * Draws the panel and sizes it to its content. The constructor builds the fixed parts once;
 * refresh, connected there to the model's signals, copies the model's state into them and replaces
 * the body only when the tab, the language or the sign-in state changes. measure then gives the
 * body the room that the parts above and below it leave, fixes the panel's height and reports it
 * to the model. Clicks go the other way: they call the model, and the view follows when the model
 * signals back.
 */
#include "panel/panel_view.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "panel/kit/brand.h"
#include "panel/kit/brand_marks.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/panel_model.h"
#include "panel/reminders/reminders_tab_view.h"
#include "panel/tasks/tasks_tab_view.h"
#include "panel/timers/timers_tab_view.h"

namespace quillory::runner {

namespace {

constexpr int kHeaderHeight = 48;
constexpr int kFooterHeight = 40;
// Limit for the whole panel, not for the body: bodyFrameHeight takes the fixed parts off it first.
constexpr double kMaxPanel = 540;

QLabel *plainLabel(const QString &text, const QColor &colour, qreal px, BrandFont::Weight weight, QWidget *parent) {
    auto *label = new BrandLabel(px, weight, colour, parent);
    label->setFullText(text);
    return label;
}

}  // namespace

// ---------------------------------------------------------------- buttons

PanelButton::PanelButton(Look look, QWidget *parent) : QAbstractButton(parent), _look(look) {
    setCursor(Qt::PointingHandCursor);
    // Round and link buttons never take the focus, so a click on the pin leaves the cursor in the
    // text field being edited.
    setFocusPolicy(look == Look::primary ? Qt::StrongFocus : Qt::NoFocus);
    _tint = look == Look::primary ? Brand::bgBottom() : Brand::blue();
    _fill = look == Look::primary ? Brand::blue() : Brand::field();
}

void PanelButton::setRound(int size, qreal iconScale) {
    _size = size;
    _iconScale = iconScale;
    // The size hint of a round button depends on _size, so the layout has to ask again; a repaint
    // alone would keep the old space.
    updateGeometry();
    update();
}

QSize PanelButton::sizeHint() const {
    if (_look == Look::round) return {_size, _size};
    const QFontMetrics fm(font());
    const int words = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    // The symbol is a square as high as the font, with a gap of 6 only when text follows. With a
    // font height of 16 and text 40 wide, words and icon make 62: a link asks for 62 by 26, a
    // primary button for 98 by 32.
    const int icon = _symbol.isEmpty() ? 0 : fm.height() + (words ? 6 : 0);
    if (_look == Look::primary) return {words + icon + 36, fm.height() + 16};
    return {std::max(words + icon, 26), std::max(fm.height() + 4, 26)};
}

void PanelButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (_look == Look::round) {
        // The circle keeps its own diameter and stays centred even if the layout makes the widget
        // larger. At size 28 and scale 0.42 the symbol is 11.76 wide.
        const QRectF circle(box.center().x() - _size / 2.0, box.center().y() - _size / 2.0, _size, _size);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawEllipse(circle);
        const qreal s = _size * _iconScale;
        paintPanelSymbol(p, QRectF(circle.center().x() - s / 2, circle.center().y() - s / 2, s, s), _symbol, _tint);
        return;
    }
    if (_look == Look::primary) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? _fill.darker(115) : _fill);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        if (hasFocus()) {
            p.setPen(QPen(Brand::text(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
        }
    }
    const QFontMetrics fm(font());
    const qreal icon = _symbol.isEmpty() ? 0 : fm.height();
    const qreal gap = icon > 0 && !text().isEmpty() ? 6 : 0;
    const qreal width = icon + gap + fm.horizontalAdvance(text());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A primary button centres symbol and text as one block; a link starts at the leading edge,
    // which is the right one in a right-to-left layout.
    qreal x = _look == Look::primary ? box.center().x() - width / 2 : (rtl ? box.right() - width : box.left());
    // Right to left, the symbol goes to the far end of the block and the text starts at x. With a
    // symbol of 16, a gap of 6 and text of 40, the symbol sits at x + 46 and the text fills x to x
    // + 40.
    const QRectF iconBox(rtl ? x + width - icon : x, box.center().y() - icon / 2, icon, icon);
    if (icon > 0) paintPanelSymbol(p, iconBox.adjusted(1, 1, -1, -1), _symbol, _tint);
    p.setPen(_tint);
    const QRectF textBox(rtl ? x : x + icon + gap, box.top(), width - icon - gap, box.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

// ---------------------------------------------------------------- view

double PanelView::bodyFrameHeight(double body, double chrome) {
    // At least 40, at most what the limit leaves. With chrome 130, a body of 20 gets 40, one of
    // 300 gets 300 and one of 700 gets 410 and scrolls. The limit is applied last, so it wins over
    // the minimum: chrome 520 leaves 20.
    return std::min(std::max(body, 40.0), kMaxPanel - chrome);
}

// The view keeps a reference to the model, so the model must outlive it.
PanelView::PanelView(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("panelView"));
    // measure asks for heights at this same width; the two must stay equal or wrapped text is
    // measured wrongly.
    setFixedWidth(Brand::kPanelWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _top = new QWidget(this);
    auto *top = new QVBoxLayout(_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    _header = new QWidget(_top);
    _header->setFixedHeight(kHeaderHeight);
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(16, 0, 14, 0);
    _wordmark = new BrandWordmark(17, _header);
    _wordmark->setObjectName(QStringLiteral("panel-wordmark"));
    header->addWidget(_wordmark);
    header->addStretch(1);
    _pin = new PanelButton(PanelButton::Look::round, _header);
    _pin->setObjectName(QStringLiteral("panel-pin"));
    _pin->setRound(28, 0.42);
    connect(_pin, &QAbstractButton::clicked, this, [this] { _model.setPinned(!_model.pinned()); });
    header->addWidget(_pin);
    top->addWidget(_header);
    auto *tabsRow = new QWidget(_top);
    auto *tabsLayout = new QHBoxLayout(tabsRow);
    tabsLayout->setContentsMargins(16, 0, 16, 10);
    _tabs = new BrandSegments(26, 12, tabsRow);
    _tabs->setObjectName(QStringLiteral("panel-tabs"));
    // Segments are identified by tabName, so the name converts back here; one that is no tab
    // changes nothing.
    _tabs->onSelect = [this](const QString &name) {
        if (const std::optional<PanelTab> tab = tabFromName(name)) _model.selectTab(*tab);
    };
    tabsLayout->addWidget(_tabs);
    tabsRow->setObjectName(QStringLiteral("panel-tabs-row"));
    top->addWidget(tabsRow);
    top->addWidget(new BrandHairline(_top));
    column->addWidget(_top);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("panel-body"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so only its height is left for measure to settle.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setAttribute(Qt::WA_TranslucentBackground);
    _scroll->viewport()->setAutoFillBackground(false);
    // A thin bar of the panel's own, not the platform's light one.
    _scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:8px;margin:2px 1px}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:3px;min-height:24px}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:transparent}")
            .arg(Brand::alpha(Brand::text(), 0.22).name(QColor::HexArgb)));
    column->addWidget(_scroll);

    _bottom = new QWidget(this);
    auto *bottom = new QVBoxLayout(_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The toast sits in a row of its own so that refresh can hide the row, and the margin below
    // the toast goes with it.
    auto *toastRow = new QWidget(_bottom);
    toastRow->setObjectName(QStringLiteral("panel-undo-row"));
    auto *toastMargins = new QVBoxLayout(toastRow);
    // 14 in from the sides, 10 above the footer.
    toastMargins->setContentsMargins(14, 0, 14, 10);
    _toast = new BrandUndoToast(toastRow);
    _toast->setObjectName(QStringLiteral("panel-undo"));
    _toast->textLabel()->setObjectName(QStringLiteral("panel-undo-text"));
    _toast->actionButton()->setObjectName(QStringLiteral("panel-undo-button"));
    _toast->action = [this] { _model.takeUndo(); };
    toastMargins->addWidget(_toast);
    bottom->addWidget(toastRow);
    auto *footer = new QWidget(_bottom);
    footer->setFixedHeight(kFooterHeight);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 0, 10, 0);
    _openApp = new PanelButton(PanelButton::Look::link, footer);
    _openApp->setObjectName(QStringLiteral("panel-open-app"));
    _openApp->setSymbol(QStringLiteral("arrow.up.forward.app"));
    connect(_openApp, &QAbstractButton::clicked, this, [this] { _model.onOpenApp(tabName(_model.tab())); });
    footerRow->addWidget(_openApp);
    footerRow->addStretch(1);
    _quit = new PanelButton(PanelButton::Look::round, footer);
    _quit->setObjectName(QStringLiteral("panel-quit"));
    _quit->setRound(26, 0.62);
    _quit->setFill(Qt::transparent);
    _quit->setTint(Brand::dim());
    _quit->setSymbol(QStringLiteral("power"));
    connect(_quit, &QAbstractButton::clicked, this, [this] { _model.onQuit(); });
    footerRow->addWidget(_quit);
    bottom->addWidget(footer);
    column->addWidget(_bottom);

    // The list deduces one pointer type, so a signal added here needs the same signature as the
    // others.
    for (auto signal : {&PanelModel::labelsChanged, &PanelModel::sessionChanged, &PanelModel::tabChanged,
                        &PanelModel::pinnedChanged, &PanelModel::timersChanged, &PanelModel::tasksChanged,
                        &PanelModel::remindersChanged, &PanelModel::undoChanged})
        connect(&_model, signal, this, &PanelView::refresh);
    // Nothing has been shown yet and _content is null, so this first call also builds the body.
    refresh();
}

// Returns a new widget without a parent; refresh hands it to the scroll area, which then owns it.
QWidget *PanelView::makeBodyContent() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    if (!_model.signedIn()) {
        content->setObjectName(QStringLiteral("panel-signed-out"));
        column->setContentsMargins(24, 22, 24, 22);
        column->setSpacing(14);
        auto *mark = new BrandMark(34, content);
        column->addWidget(mark, 0, Qt::AlignHCenter);
        QLabel *text = plainLabel(_model.label(QStringLiteral("signedOut")), Brand::dim(), 13,
                                  BrandFont::Weight::regular, content);
        text->setObjectName(QStringLiteral("panel-signed-out-text"));
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        auto *open = new PanelButton(PanelButton::Look::primary, content);
        open->setObjectName(QStringLiteral("panel-signed-out-open"));
        open->setText(_model.label(QStringLiteral("openApp")));
        open->setFont(brandFont(this, 13, BrandFont::Weight::semibold));
        // No tab is passed when signed out, while the footer's link passes the current one.
        connect(open, &QAbstractButton::clicked, this, [this] { _model.onOpenApp(std::nullopt); });
        column->addWidget(open, 0, Qt::AlignHCenter);
        return content;
    }
    // A tab view is itself the body, so the container made for the signed-out page is dropped.
    delete content;
    switch (_model.tab()) {
        case PanelTab::timers: {
            auto *timers = new TimersTabView(_model);
            // A tab view that changes its own content needs only new heights, not a full refresh.
            connect(timers, &TimersTabView::contentChanged, this, [this] { measure(); });
            return timers;
        }
        case PanelTab::tasks: {
            auto *tasks = new TasksTabView(_model);
            connect(tasks, &TasksTabView::contentChanged, this, [this] { measure(); });
            return tasks;
        }
        case PanelTab::reminders:
            break;
    }
    auto *reminders = new RemindersTabView(_model);
    connect(reminders, &RemindersTabView::contentChanged, this, [this] { measure(); });
    return reminders;
}

// Safe to repeat: it sets everything from the model and keeps the existing body while its key is
// the same. Measuring comes last because the visibility, texts and fonts set before it decide the
// heights.
void PanelView::refresh() {
    const bool rtl = _model.rtl();
    const bool signedIn = _model.signedIn();
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setLocale(QLocale(_model.lang()));

    _pin->setVisible(signedIn);
    const bool pinned = _model.pinned();
    _pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    _pin->setTint(pinned ? Brand::blue() : Brand::dim());
    QColor pinFill = Brand::blue();
    pinFill.setAlphaF(0.22f);
    _pin->setFill(pinned ? pinFill : Brand::field());
    // A checkable button flips itself on a click, so the model's value is written over it here.
    // setChecked does not emit clicked and therefore cannot call setPinned again.
    _pin->setCheckable(true);
    _pin->setChecked(pinned);
    _pin->setToolTip(_model.label(QStringLiteral("pin")));
    _pin->setAccessibleName(_model.label(QStringLiteral("pin")));

    // Hides the row around the tabs, so its margins take no height either.
    _tabs->parentWidget()->setVisible(signedIn);
    // The tab's name serves as the segment's id. The shortcut number only goes into the tooltip:
    // the title "Tasks" with 2 reads "Tasks (Ctrl+2)".
    const auto item = [&](PanelTab tab, const char *key, const char *symbol, int badge, int shortcut) {
        const QString title = _model.label(QString::fromLatin1(key));
        return BrandSegmentItem{tabName(tab), title, QString::fromLatin1(symbol), badge,
                                title + QStringLiteral(" (Ctrl+%1)").arg(shortcut)};
    };
    _tabs->setItems({item(PanelTab::timers, "timersTab", "timer", _model.timerTab().activeCount(), 1),
                     item(PanelTab::tasks, "tasksTab", "checklist", int(_model.taskTab().taskTotal()), 2),
                     item(PanelTab::reminders, "remindersTab", "bell", 0, 3)},
                    tabName(_model.tab()));

    // Identifies the body on show, such as "tasks|en" or "out|en". While it stays the same the tab
    // view is kept, and with it the scroll position and a field's focus; a push of new timers must
    // not rebuild it.
    const QString key =
        signedIn ? tabName(_model.tab()) + u'|' + _model.lang() : QStringLiteral("out|") + _model.lang();
    if (key != _contentKey || !_content) {
        _contentKey = key;
        // takeWidget gives the old body back to us, so it has to be deleted here. That waits for
        // the event loop, since refresh can run inside a handler of a widget in that very body.
        QWidget *old = _scroll->takeWidget();
        if (old) old->deleteLater();
        _content = makeBodyContent();
        // setWidget takes ownership and also turns background filling on, so the line that turns
        // it off must come after it.
        _scroll->setWidget(_content);
        // The scroll area fills what it is given; the panel's gradient shows through.
        _content->setAutoFillBackground(false);
    } else if (!signedIn) {
        // The labels can change while the language stays the same, so the kept page gets its texts
        // anew.
        if (auto *text = _content->findChild<QLabel *>(QStringLiteral("panel-signed-out-text")))
            text->setText(_model.label(QStringLiteral("signedOut")));
        if (auto *open = _content->findChild<QAbstractButton *>(QStringLiteral("panel-signed-out-open")))
            open->setText(_model.label(QStringLiteral("openApp")));
    }

    const std::optional<PanelUndo> undo = _model.undo();
    // Without an undo record the whole row goes, and measure gives its height back to the body.
    _toast->parentWidget()->setVisible(undo.has_value());
    if (undo) {
        _toast->set(
            undo->kind == PanelUndo::Kind::taskCompleted ? QStringLiteral("archivebox") : QStringLiteral("trash"),
            undo->text, _model.label(QStringLiteral("undo")));
    }
    // The signed-out page has its own open button, so the footer then keeps only the quit button.
    _openApp->setVisible(signedIn);
    _openApp->setText(_model.label(QStringLiteral("openApp")));
    _openApp->setFont(brandFont(this, 12.5, BrandFont::Weight::medium));
    _quit->setToolTip(_model.label(QStringLiteral("quit")));
    _quit->setAccessibleName(_model.label(QStringLiteral("quit")));
    measure();
    update();
}

// Changing heights can make a tab view report a content change, which would call this again; the
// flag ends that loop. The fixed parts are measured first because the body's limit depends on
// them.
void PanelView::measure() {
    if (_measuring) return;
    _measuring = true;
    const auto heightOf = [](QWidget *w) {
        // isHidden tells whether this part itself was hidden, so the heights also come out right
        // before the panel is on screen, when isVisible would be false for all of them.
        if (!w || w->isHidden()) return 0;
        QLayout *layout = w->layout();
        // Layout changes normally wait for the event loop; without this the hint could still count
        // a row that refresh has just hidden.
        if (layout) layout->activate();
        // Wrapped text has no fixed height, so where a widget supports it the height is asked for
        // at the panel's width.
        return w->hasHeightForWidth() ? w->heightForWidth(Brand::kPanelWidth) : w->sizeHint().height();
    };
    const double chrome = heightOf(_top) + heightOf(_bottom);
    const double body = _content ? heightOf(_content) : 0;
    // Rounded to whole pixels before the sum, so the conversions to int below lose nothing. Chrome
    // 130 and a body of 700 give a frame of 410 and a panel of 540.
    const double frame = std::round(bodyFrameHeight(body, chrome));
    _scroll->setFixedHeight(int(frame));
    const double panel = chrome + frame;
    setFixedHeight(int(panel));
    // The model gets the body's full height, not the part that fits in the frame.
    _model.reportHeights(panel, body, chrome);
    _measuring = false;
}

void PanelView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The widget's background is translucent, so what lies outside the rounded shape stays
    // see-through.
    paintBrandWindow(p, rect(), Brand::kPanelRadius);
}

void PanelView::keyPressEvent(QKeyEvent *event) {
    // Signed out, "Open Quillory" is the panel's default button.
    if (!_model.signedIn() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        _model.onOpenApp(std::nullopt);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillory::runner

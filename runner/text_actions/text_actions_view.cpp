/*
 * Draws the panel: a header, a scrolling body with one content widget at a time, and a footer for
 * results. The model drives it: its changed signal, or one of three settings signals, runs
 * refresh, which updates the header, picks the content for the current phase, sets up the footer
 * and then measures. Measuring also runs when the content's layout changes, and it writes the body
 * and panel heights back to the model. Clicks go the other way, as calls on the model, and the
 * view keeps no result of its own.
 */
#include "text_actions/text_actions_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "panel/kit/brand.h"
#include "panel/kit/brand_surfaces.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_parts.h"
#include "text_actions/text_actions_settings.h"
#include "text_actions/text_actions_settings_view.h"
#include "tray_art.h"

namespace quillory::runner {

namespace {

// The width at which measure asks the content for its height; it does not itself set the view's
// width.
constexpr int kWidth = 360;
constexpr int kInset = 12;
constexpr qreal kRadius = 10;

QFrame *rule(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Brand::css(Brand::hairline())));
    return line;
}

// The object name is more than a label, since the view's style sheet picks out the save button by
// it. Without a focus policy a click leaves the keyboard focus where it was, for example in a text
// being edited.
QPushButton *footerButton(QWidget *parent, const char *name) {
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Tolerance for heights held as doubles: 200 against 200.5 counts as equal, 200 against 201 does
// not. Without it, measure could keep reporting differences that show no change on screen.
bool moreThanHalf(double a, double b) {
    return std::abs(a - b) > 0.5;
}

}  // namespace

TextActionsView::TextActionsView(TextActionsModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("textActionsView"));
    setAttribute(Qt::WA_StyledBackground, false);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Brand::text());
    pal.setColor(QPalette::Text, Brand::text());
    pal.setColor(QPalette::ButtonText, Brand::text());
    setPalette(pal);
    setFont(panelFont(13));
    // The standard controls on the panel's dark ground.
    const QString text = Brand::css(Brand::text()), field = Brand::css(Brand::field()),
                  stroke = Brand::css(Brand::windowStroke()), blue = Brand::css(Brand::blue()),
                  ground = Brand::css(Brand::bgTop());
    // The numbers follow the order of the arguments below, so %1 is the text colour and %9 the
    // sheet colour. A new colour placed in the middle renumbers the ones after it. The save button
    // is styled by name to look like a checked button.
    setStyleSheet(
        QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
            "QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 10px; }"
            "QPushButton:disabled { color: %4; }"
            "QPushButton:checked, QPushButton#textActionsSave { color: %5; background: %6; border: none; }"
            "QPushButton#textActionsSave:disabled { color: %7; background: %8; }"
            "QComboBox { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 3px 8px; }"
            "QComboBox QAbstractItemView { color: %1; background: %9; selection-background-color: %6; }"
            "QCheckBox { color: %1; }"
            "QProgressBar { background: %2; border: none; border-radius: 3px; }"
            "QProgressBar::chunk { background: %6; border-radius: 3px; }")
            .arg(text, field, stroke, Brand::css(Brand::faint()), ground, blue,
                 Brand::css(Brand::alpha(Brand::bgTop(), 0.55)), Brand::css(Brand::alpha(Brand::blue(), 0.35)),
                 Brand::css(Brand::sheet())));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("textActionsHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(8);
    // The handler checks the state first because the model offers a toggle: without the check, a
    // click handled after the page has closed would open it again.
    _back = new TextActionButton(
        QStringLiteral("chevron.backward"), {}, Brand::dim(), 13,
        [this] {
            if (_model.showSettings()) _model.toggleSettings();
        },
        header);
    _back->setObjectName(QStringLiteral("textActionsBack"));
    row->addWidget(_back);
    _mark = new QLabel(header);
    _mark->setObjectName(QStringLiteral("textActionsMark"));
    {
        // The tray's brand mark, drawn at twice the size.
        QPixmap mark = QPixmap::fromImage(TrayArt::ring(TrayLook{}, Brand::blue(), 32));
        // 32 pixels at a ratio of 2 make 16 logical ones, which is the fixed size given to the
        // label below.
        mark.setDevicePixelRatio(2.0);
        _mark->setPixmap(mark);
    }
    _mark->setFixedSize(16, 16);
    row->addWidget(_mark);
    _title = new QLabel(header);
    _title->setObjectName(QStringLiteral("textActionsTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setFont(panelFont(14, QFont::DemiBold));
    {
        // A style sheet on the view stops the palette reaching its children.
        QPalette ink = _title->palette();
        ink.setColor(QPalette::WindowText, Brand::text());
        _title->setPalette(ink);
    }
    row->addWidget(_title, 1);
    _settings = new TextActionButton(
        QStringLiteral("gearshape"), {}, Brand::dim(), 13, [this] { _model.toggleSettings(); }, header);
    _settings->setObjectName(QStringLiteral("textActionsSettings"));
    row->addWidget(_settings);
    _pin = new TextActionButton(
        QStringLiteral("pin"), {}, Brand::dim(), 13, [this] { _model.setPinned(!_model.pinned()); }, header);
    _pin->setObjectName(QStringLiteral("textActionsPin"));
    // A click flips the button's own check as well as asking the model; refresh then sets the
    // check from the model, whose answer counts.
    _pin->setCheckable(true);
    row->addWidget(_pin);
    _close = new TextActionButton(
        QStringLiteral("xmark"), {}, Brand::dim(), 13, [this] { _model.onClose(); }, header);
    _close->setObjectName(QStringLiteral("textActionsClose"));
    row->addWidget(_close);
    column->addWidget(header);
    column->addWidget(rule(this));

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("textActionsBody"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _contentHost = new QWidget;
    _contentHost->setAutoFillBackground(false);
    _contentLayout = new QVBoxLayout(_contentHost);
    _contentLayout->setContentsMargins(kInset, kInset, kInset, kInset);
    // Content is inserted at index 0, above this stretch, which takes up the spare height when the
    // content is shorter than the body.
    _contentLayout->addStretch(1);
    _scroll->setWidget(_contentHost);
    // Rows added to a shown panel appear a turn later: their height is
    // measured when the layout asks again.
    _contentHost->installEventFilter(this);
    // The scroll area would fill its content with the window colour.
    _contentHost->setAutoFillBackground(false);
    column->addWidget(_scroll);

    _footerRule = rule(this);
    column->addWidget(_footerRule);
    _footer = new QWidget(this);
    _footer->setObjectName(QStringLiteral("textActionsFooter"));
    _footer->setFixedHeight(kFooterHeight);
    auto *foot = new QHBoxLayout(_footer);
    foot->setContentsMargins(kInset, 0, kInset, 0);
    foot->setSpacing(8);
    // The same picker class as on the settings page, over the same settings, so a deck chosen in
    // one place shows in the other through boxUgidChanged.
    _boxPicker = new TextActionsBoxPicker(_model.settings(), _footer);
    foot->addWidget(_boxPicker);
    _noBoxes = footerButton(_footer, "textActionsNoBoxes");
    _noBoxes->setFlat(true);
    _noBoxes->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(Brand::css(Brand::blue())));
    connect(_noBoxes, &QPushButton::clicked, this, [this] { _model.onOpenApp(std::nullopt); });
    foot->addWidget(_noBoxes);
    foot->addSpacing(8);
    foot->addStretch(1);
    _spinner = new QProgressBar(_footer);
    _spinner->setObjectName(QStringLiteral("textActionsSaving"));
    _spinner->setRange(0, 0);
    _spinner->setTextVisible(false);
    _spinner->setFixedSize(28, 6);
    foot->addWidget(_spinner);
    _copy = footerButton(_footer, "textActionsCopy");
    connect(_copy, &QPushButton::clicked, this, [this] { _model.copyResult(); });
    foot->addWidget(_copy);
    _save = footerButton(_footer, "textActionsSave");
    _save->setToolTip(QStringLiteral("Ctrl+↩"));
    _save->setDefault(true);
    connect(_save, &QPushButton::clicked, this, [this] { _model.save(); });
    foot->addWidget(_save);
    column->addWidget(_footer);

    connect(&_model, &TextActionsModel::changed, this, &TextActionsView::refresh);
    TextActionsSettings &s = _model.settings();
    // Just the settings the footer depends on: the decks, the chosen one and whether they have
    // been loaded. The settings page listens for itself.
    for (auto signal : {&TextActionsSettings::loadedChanged, &TextActionsSettings::boxesChanged,
                        &TextActionsSettings::boxUgidChanged})
        connect(&s, signal, this, &TextActionsView::refresh);
    refresh();
}

// Only phases with a result to save or copy have a footer, and the settings page hides it even
// then. measure relies on the same answer, so the height and the visible parts agree.
bool TextActionsView::footerShown() const {
    using Phase = TextActionsModel::Phase;
    const Phase p = _model.phase();
    return !_model.showSettings() && (p == Phase::card || p == Phase::cards || p == Phase::text);
}

// Raises the height to the minimum, then limits it to the cap, so the cap has the last word. The
// cap depends on the footer. Between the bounds the value is only rounded, 123.4 to 123.
int TextActionsView::bodyHeight(double wanted, bool footer) {
    const double cap = footer ? kBodyCapWithFooter : kBodyCap;
    return int(std::lround(std::min(cap, std::max(double(kMinBody), wanted))));
}

void TextActionsView::buildContent() {
    using Phase = TextActionsModel::Phase;
    const QString key =
        _model.showSettings() ? QStringLiteral("settings") : TextActionsModel::phaseName(_model.phase());
    // The same key means the same kind of content, so the widget stays and is only refreshed;
    // rebuilding it on each change would lose what it holds, such as focus. Idle has no widget,
    // hence the separate test for it. The settings page is no TextActionsPart, so the cast gives
    // null and it is left to update from its own signals.
    if (key == _contentKey && (_content || key == QLatin1String("idle"))) {
        if (auto *part = qobject_cast<TextActionsPart *>(_content)) part->refresh();
        return;
    }
    _contentKey = key;
    if (_content) {
        // Later: the control that led here may be inside it.
        _content->hide();
        _contentLayout->removeWidget(_content);
        _content->setParent(nullptr);
        _content->deleteLater();
        _content = nullptr;
    }
    if (_model.showSettings()) {
        _content = new TextActionsSettingsView(
            _model.settings(), [this](const QString &k) { return _model.label(k); },
            [this] { _model.onOpenApp(std::nullopt); }, _contentHost);
    } else {
        // Idle leaves _content null, and the code after this must allow for that. There is no
        // default case, so a compiler can warn about a phase that is not handled.
        switch (_model.phase()) {
            case Phase::idle:
                break;
            case Phase::loading:
                _content = new LoadingView(_model, _contentHost);
                break;
            case Phase::card:
                _content = new CardEditor(_model, _contentHost);
                break;
            case Phase::cards:
                _content = new CardsList(_model, _contentHost);
                break;
            case Phase::text:
                _content = new TextResult(_model, _contentHost);
                break;
            case Phase::failed:
                _content = new FailureView(_model, _contentHost);
                break;
            case Phase::saved:
                _content = new SavedView(_model, _contentHost);
                break;
        }
    }
    if (_content) {
        // Lets eventFilter see layout requests sent to the content itself, not just those sent to
        // its host.
        _content->installEventFilter(this);
        _contentLayout->insertWidget(0, _content);
    }
}

// Text results get the copy button alone; cards get the deck choice, the saving indicator and the
// save button. When the footer is hidden its controls are left as they were, which is enough
// because each refresh comes through here before it can show again.
void TextActionsView::refreshFooter() {
    using Phase = TextActionsModel::Phase;
    const bool shown = footerShown();
    _footerRule->setVisible(shown);
    _footer->setVisible(shown);
    if (!shown) return;
    const bool text = _model.phase() == Phase::text;
    const TextActionsSettings &s = _model.settings();
    _copy->setVisible(text);
    if (text) {
        const bool copied = _model.copied();
        _copy->setText(_model.label(copied ? QStringLiteral("taCopied") : QStringLiteral("taCopy")));
        _copy->setIcon(textActionSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                                        Brand::text(), 13, 2.0));
    }
    // With no decks and the settings not yet loaded, neither the picker nor the link shows, so the
    // link does not flash up before the answer is in.
    _boxPicker->setVisible(!text && !s.boxes().isEmpty());
    // The link only once the settings say there is no deck.
    _noBoxes->setVisible(!text && s.boxes().isEmpty() && s.loaded());
    _noBoxes->setText(_model.label(QStringLiteral("taNoBoxes")));
    _boxPicker->refresh(_model.label(QStringLiteral("taSaveTo")));
    _spinner->setVisible(!text && _model.saving());
    _save->setVisible(!text);
    if (!text) {
        // For several cards the label carries the number: a text of "Save {count}" with 3 selected
        // reads "Save 3".
        _save->setText(_model.phase() == Phase::cards
                           ? _model.label(QStringLiteral("taSaveCount"))
                                 .replace(QLatin1String("{count}"), QString::number(_model.selectedCount()))
                           : _model.label(QStringLiteral("save")));
        _save->setEnabled(_model.canSave());
    }
}

// The wanted height goes to the model unclamped, then is read back and clamped for the scroll
// area; content taller than the cap scrolls.
void TextActionsView::measure() {
    const bool footer = footerShown();
    // A layout with nothing that wraps has no height for a width, only a size.
    const double wanted = _contentLayout->hasHeightForWidth() ? _contentLayout->totalHeightForWidth(kWidth)
                                                              : _contentLayout->totalSizeHint().height();
    if (moreThanHalf(wanted, _model.bodyHeight())) _model.setBodyHeight(wanted);
    const int body = bodyHeight(_model.bodyHeight(), footer);
    // The height alone is not enough to test: it may happen to match before any fixed height was
    // set, so the minimum is checked too. Skipping equal values avoids a new layout request, which
    // could lead straight back here.
    if (_scroll->height() != body || _scroll->minimumHeight() != body) _scroll->setFixedHeight(body);
    // Each 1 is a rule line. A body of 200 with a footer gives the header and footer heights plus
    // 202; without one, the header height plus 201.
    const double panel = kHeaderHeight + 1 + body + (footer ? 1 + kFooterHeight : 0);
    if (moreThanHalf(panel, _model.panelHeight())) _model.setPanelHeight(panel);
}

// The order matters at the end: the content must be in place and the footer settled before measure
// reads the layout.
void TextActionsView::refresh() {
    const bool rtl = _model.rtl();
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setLocale(QLocale(_model.lang()));
    _title->setText(_model.title());
    const bool settings = _model.showSettings();
    _back->setVisible(settings);
    _settings->setVisible(!settings);
    const auto help = [](QWidget *w, const QString &text) {
        w->setToolTip(text);
        w->setAccessibleName(text);
    };
    help(_back, _model.label(QStringLiteral("back")));
    help(_settings, _model.label(QStringLiteral("taSettings")));
    help(_pin, _model.label(QStringLiteral("pin")));
    help(_close, _model.label(QStringLiteral("close")));
    const bool pinned = _model.pinned();
    _pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinned ? Brand::blue() : Brand::dim());
    {
        // Keeps setChecked from emitting toggled, so showing the model's state is not taken for a
        // user's action.
        const QSignalBlocker quiet(_pin);
        _pin->setChecked(pinned);
    }
    buildContent();
    refreshFooter();
    measure();
}

// Only measures on the way: the base class's answer is returned, so the event still reaches the
// widget it was meant for.
bool TextActionsView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::LayoutRequest && (watched == _contentHost || watched == _content)) measure();
    return QWidget::eventFilter(watched, event);
}

// The view paints its own rounded ground, and its children are drawn on top afterwards. painted is
// emitted on each paint, before the children are drawn and while the painter is still open.
void TextActionsView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintBrandWindow(p, rect(), kRadius);
    Q_EMIT painted();
}

}  // namespace quillory::runner

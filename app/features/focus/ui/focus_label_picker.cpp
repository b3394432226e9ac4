/*
 * Lets the user pick, create, edit and delete focus labels, through chips, a search picker and the
 * sheets around them. The picker reports a choice through callbacks; a sheet turns that into the
 * closing value of its modal, and the coroutine awaiting the sheet returns it or hands it to
 * FocusProvider. The provider holds the shared labels: the picker, the manager list and the bar
 * listen to its changed signal, compare with what they last drew and rebuild only on a difference.
 * Coroutines started from clicks outlive the handler, so widgets and the provider are held in
 * QPointers and checked again after a wait.
 */
#include "features/focus/ui/focus_label_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/focus/label_suggestions.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_swatch.h"
#include "l10n/texts/focus_texts.h"
#include "services/text.service.h"
#include "ui/field_side.h"
#include "ui/haptics.h"
#include "ui/layout_retire.h"
#include "ui/text_width.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace label_picker {

const QColor kRed(0xEF, 0x44, 0x44);
const QString kTag = QStringLiteral("🏷");

// A filled circle in a fixed square box, so no layout can stretch it into an ellipse.
class Dot : public QWidget {
public:
    Dot(QColor color, int diameter, QWidget *parent = nullptr) : QWidget(parent), _color(std::move(color)) {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(rect());
    }

private:
    QColor _color;
};

// The button itself is the receiver of its click connection, so the handler goes away with it. An
// empty onTap is allowed: the tap then gives only the haptic tick.
FocusRoundButton *addChip(const FocusPalette &palette, const QString &tooltip, std::function<void()> onTap,
                          QWidget *parent) {
    auto *b = new FocusRoundButton(34, 16, parent);
    b->setObjectName(QStringLiteral("focus-label-add"));
    b->setLook(FocusIcon::add, palette.dim(), palette.field(), palette.tileBorder());
    b->setLabel(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QAbstractButton::clicked, b, [onTap = std::move(onTap)] {
        Haptics::selectionClick();
        if (onTap) onTap();
    });
    return b;
}

QColor ringColor(const FocusPalette &palette) {
    return palette.roles().swatchRing;
}

// Packs a choice so that three outcomes stay apart in one modal result. A map whose "label" entry
// is null means that the user chose no label, a map with an id means that label, and no map at all
// (an invalid QVariant) is left to mean that the sheet was dismissed. showFocusLabelPicker unpacks
// it again.
QVariant choiceValue(const std::optional<QString> &id) {
    QVariantMap m;
    m.insert(QStringLiteral("label"), id ? QVariant(*id) : QVariant());
    return m;
}

}  // namespace label_picker

// A missing colour and one that parseFocusColor rejects both end as the palette's dim colour, so
// callers can pass a label's stored value without checking it.
QColor focusLabelColor(const FocusPalette &palette, const std::optional<QString> &color) {
    return parseFocusColor(color).value_or(palette.dim());
}

// ---- Chip, tag, swatches --------------------------------------------------------

FocusLabelChip::FocusLabelChip(const FocusPalette &palette, QString text, std::optional<QColor> color, QString leading,
                               bool selected, QString trailing, QString tooltip, std::function<void()> onTap,
                               QWidget *parent)
    : QAbstractButton(parent),
      _palette(palette),
      _text(std::move(text)),
      _color(color.value_or(palette.dim())),
      _leading(std::move(leading)),
      _selected(selected),
      _trailing(std::move(trailing)) {
    setAccessibleName(_text);
    // Checkable so that the selected state is exposed as the button's checked state, to
    // accessibility tools as well. The look itself is painted from _selected, not from this.
    setCheckable(true);
    setChecked(selected);
    if (!tooltip.isEmpty()) setToolTip(tooltip);
    // The weight depends on the selection and bold text is wider, so sizeHint and paintEvent both
    // measure with this same stored font.
    _font = quillory::font(14, selected ? QFont::Bold : QFont::Medium, palette.font);
    setFont(_font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip without a handler is display only: it gets no pointing hand and is disabled below.
    if (onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
            // Qt has already flipped the checked state when clicked arrives. Setting it back keeps
            // it in step with _selected, which a tap does not alter; a new selection shows once
            // the owner builds a new chip.
            setChecked(_selected);
            Haptics::selectionClick();
            onTap();
        });
    } else {
        setEnabled(false);
    }
}

// Adds up the same pieces that paintEvent lays out, so the two must change together.
QSize FocusLabelChip::sizeHint() const {
    const QFontMetrics fm(_font);
    // Margin 14, leading text or an 8 px dot, gap 8, text, 4 spare, margin 14. A name 50 px wide
    // with a dot gives 14 + 8 + 8 + 50 + 4 + 14 = 98. The spare pixels keep the text slot a little
    // wider than the measured advance, so a name that fits is not elided by rounding.
    int w = 14 + (_leading.isEmpty() ? 8 : fm.horizontalAdvance(_leading)) + 8 + fm.horizontalAdvance(_text) + 4 + 14;
    if (!_trailing.isEmpty()) w += fm.horizontalAdvance(_trailing) + 6;
    // Width stops at 240; a longer name is elided while painting. Height grows with the font but
    // is at least 34.
    return {std::min(w, 240), std::max(34, fm.height() + 14)};
}

void FocusLabelChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.5 px selected outline, so the stroke, which is centred on the
    // path, stays inside the widget instead of being cut off at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal radius = box.height() / 2;
    if (_selected) {
        p.setBrush(focusAlpha(_color, _palette.paper ? 0.16 : 0.22));
        p.setPen(QPen(focusAlpha(_color, 0.75), 1.5));
    } else {
        p.setBrush(_palette.field());
        p.setPen(QPen(_palette.tileBorder(), 1));
    }
    p.drawRoundedRect(box, radius, radius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.setFont(_font);
    const QFontMetrics fm(_font);
    int x = 14;
    // Hands out full-height slots from the leading edge and moves x past each one. Only this
    // lambda knows about mirroring: in a chip 98 px wide, the first slot of 8 starts at 14 in
    // left-to-right and at 98 - 14 - 8 = 76 in right-to-left. The calls must therefore follow the
    // reading order: leading, text, trailing.
    const auto slot = [&](int w) {
        const QRect r = rtl ? QRect(width() - x - w, 0, w, height()) : QRect(x, 0, w, height());
        x += w;
        return r;
    };
    if (_leading.isEmpty()) {
        const QRect d = slot(8);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(d.x(), height() / 2.0 - 4, 8, 8));
    } else {
        p.setPen(_color);
        p.drawText(slot(fm.horizontalAdvance(_leading)), Qt::AlignCenter, _leading);
    }
    x += 8;
    const int trailingW = _trailing.isEmpty() ? 0 : fm.horizontalAdvance(_trailing) + 6;
    // The text takes what is left once the margin and the trailing part are set aside. At the 240
    // cap with a dot and a 10 px trailing mark, x is 30 and trailingW is 16, so the text gets 240
    // - 30 - 14 - 16 = 180. A chip squeezed below its parts gets 0, not a negative width.
    const int textW = std::max(0, width() - x - 14 - trailingW);
    const QRect t = slot(textW);
    p.setPen(_palette.text());
    const Qt::LayoutDirection own = TextService::getTextDirection(_text);
    // The painter takes the direction of the name itself, so mixed scripts and punctuation are
    // ordered properly, while the side the text sits on still follows the chip. AlignAbsolute is
    // what keeps these apart: without it Qt would swap left and right for a right-to-left painter.
    p.setLayoutDirection(own);
    p.drawText(t, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               fm.elidedText(_text, Qt::ElideRight, textW));
    if (!_trailing.isEmpty()) {
        x += 6;
        p.setPen(_palette.dim());
        // trailingW includes the gap of 6 that was just added to x, so it is taken off again here
        // to leave the bare text width.
        p.drawText(slot(trailingW - 6), Qt::AlignCenter, _trailing);
    }
}

FocusLabelTag::FocusLabelTag(const FocusLabel &label, const FocusPalette &palette, int maxWidth, QWidget *parent)
    : QWidget(parent), _label(label), _palette(palette), _maxWidth(maxWidth) {
    setFont(quillory::font(13, QFont::DemiBold, palette.font));
}

// Dot 8, gap 6, then the name, capped at the width given by the owner; beyond that paintEvent
// elides.
QSize FocusLabelTag::sizeHint() const {
    const QFontMetrics fm(font());
    return {std::min(_maxWidth, 8 + 6 + textWidth(font(), _label.name)), fm.height()};
}

void FocusLabelTag::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetrics fm(font());
    // The dot sits flush with the leading edge, which is the right edge in right-to-left.
    const qreal dotX = rtl ? width() - 8 : 0;
    p.setPen(Qt::NoPen);
    p.setBrush(focusLabelColor(_palette, _label.color));
    p.drawEllipse(QRectF(dotX, height() / 2.0 - 4, 8, 8));
    p.setPen(focusAlpha(_palette.text(), 0.85));
    // 14 is the dot and its gap, the same sum as in sizeHint. In right-to-left the text rectangle
    // starts at 0 and the dot keeps the far end.
    const int w = std::max(0, width() - 14);
    const QRect t = rtl ? QRect(0, 0, w, height()) : QRect(14, 0, w, height());
    p.drawText(t, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               fm.elidedText(_label.name, Qt::ElideRight, w));
}

FocusLabelSwatches::FocusLabelSwatches(const FocusPalette &palette, std::optional<QString> selected,
                                       std::function<void(const QString &)> onPick, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("focusLabelSwatches"));
    auto *flow = new FlowLayout(this, 8);
    for (const QString &hex : focusLabelPalette()) {
        auto *s = new FocusSwatchButton(hex, label_picker::ringColor(palette), false, this);
        s->setObjectName(QStringLiteral("focus-swatch-") + hex.mid(1));
        // The comparison is by exact text, so a stored colour that is not in the palette list, or
        // no colour, leaves all swatches unmarked.
        s->setSelected(selected && *selected == hex);
        connect(s, &QAbstractButton::clicked, this, [s, hex, onPick] {
            // Marks only the tapped swatch and leaves the earlier one marked too. Clearing that is
            // up to onPick: the picker rebuilds the row, and the label editor walks over its
            // swatches.
            s->setSelected(true);
            Haptics::selectionClick();
            if (onPick) onPick(hex);
        });
        flow->addWidget(s);
    }
}

// ---- Picker -------------------------------------------------------------------------

FocusLabelPicker::FocusLabelPicker(FocusProvider &focus, LabelSuggestions &suggestions, const FocusPalette &palette,
                                   std::optional<QString> currentLabelUgid,
                                   std::function<void(const FocusLabel &)> onPick, std::function<void()> onNoLabel,
                                   bool autofocus, QWidget *parent)
    : QWidget(parent),
      _focus(&focus),
      _suggestions(&suggestions),
      _palette(palette),
      _current(std::move(currentLabelUgid)),
      _onPick(std::move(onPick)),
      _onNoLabel(std::move(onNoLabel)),
      _autofocus(autofocus) {
    setObjectName(QStringLiteral("focusLabelPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _search = new QLineEdit(this);
    FieldSide::follow(_search);
    _search->setObjectName(QStringLiteral("focusLabelSearch"));
    _search->setPlaceholderText(QStringLiteral("🔍  ") + focusTexts().focusLabelSearchHint());
    _search->setMaxLength(120);
    _search->setFont(quillory::font(15, QFont::Normal, palette.font));
    _search->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:14px;padding:9px 12px;}"
                       "QLineEdit:focus{border:1px solid %4;}")
            .arg(Theme::css(palette.field()), Theme::css(palette.text()), Theme::css(palette.tileBorder()),
                 Theme::css(palette.brand())));
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString t = text.trimmed();
        // Typed text sets the side of the field; when it is blank the field returns to the
        // picker's own direction, so the placeholder lines up with the rest of the sheet.
        _search->setLayoutDirection(t.isEmpty() ? layoutDirection() : TextService::getTextDirection(t));
        _rebuild();
    });
    connect(_search, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(_search);
    _results = new QWidget(this);
    _resultsColumn = new QVBoxLayout(_results);
    _resultsColumn->setContentsMargins(0, 0, 0, 0);
    _resultsColumn->setSpacing(8);
    column->addWidget(_results);
    connect(&focus, &FocusProvider::changed, this, [this] {
        // The provider's signal also covers changes that have nothing to do with labels. Comparing
        // with the list last drawn avoids replacing the chips under the user's pointer for those.
        if (_focus && _focus->sortedLabels() != _shownLabels) _rebuild();
    });
    connect(&suggestions, &LabelSuggestions::changed, this, [this] { _rebuild(); });
    // The labels at hand are drawn at once, without waiting for the suggestions. The signal is
    // connected before load starts, so suggestions that arrive later cause another rebuild and
    // none are missed.
    _rebuild();
    detach(suggestions.load(), this, "Labels: suggestions");
}

void FocusLabelPicker::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_autofocus) _search->setFocus(Qt::OtherFocusReason);
}

// Redraws everything below the search field from the provider's labels and the current query:
// matching labels, then suggested names, then a create chip with swatches. A section with nothing
// to offer is left out. The search field itself is not touched, so focus and cursor survive
// typing.
void FocusLabelPicker::_rebuild() {
    if (!_focus) return;
    const FocusTexts &l = focusTexts();
    const QList<FocusLabel> labels = _focus->sortedLabels();
    // Recorded before drawing, so the changed handler compares against exactly this list.
    _shownLabels = labels;
    const QString query = _search->text();
    const QString trimmed = query.trimmed();
    const QList<FocusLabel> matches = matchFocusLabels(labels, query);
    const QList<LabelSuggestion> offered =
        _suggestions ? _suggestions->offered(labels, query) : QList<LabelSuggestion>{};
    const std::optional<QString> cleaned = sanitizeLabelName(query);
    // Creating is offered only if the query yields a usable name and no label has that name yet,
    // so it never competes with picking the existing one.
    const bool canCreate = cleaned && !findFocusLabelByName(labels, *cleaned);
    // A swatch the user tapped wins and stays in _color across rebuilds, so further typing does
    // not change it. Until then the colour is suggested from the labels in use.
    const QString newColor = _color.value_or(nextFocusLabelColor(labels));

    // The old rows go first. _matches and _matchesFlow still refer to them at this point, which is
    // why both branches below assign the two, to the new widgets or to null, before _fitMatches
    // reads them.
    retireLayout(_resultsColumn);
    // True only if the preselected id still names a label; it may have been deleted in the manager
    // while the picker was open.
    const bool current = _current && _focus->labelById(_current);
    if (!matches.isEmpty() || (_onNoLabel && current)) {
        auto *inner = new QWidget;
        auto *scroll = focusSheetScroll(QStringLiteral("focusLabelMatches"), inner,
                                        QStringLiteral("focusLabelMatchesInner"), _results);
        auto *flow = new FlowLayout(inner);
        for (const FocusLabel &label : matches) {
            auto *chip = new FocusLabelChip(_palette, label.name, focusLabelColor(_palette, label.color), {},
                                            _current == label.labelUgid, {}, {}, [this, label] {
                                                if (_onPick) _onPick(label);
                                            });
            chip->setObjectName(QStringLiteral("focus-pick-") + label.labelUgid);
            flow->addWidget(chip);
        }
        // The "no label" chip needs a caller that accepts that answer and a label to take away. It
        // is hidden while a query is typed, as it is not a search result.
        if (_onNoLabel && current && trimmed.isEmpty()) {
            auto *none = new FocusLabelChip(_palette, l.focusLabelNone(), _palette.dim(), QStringLiteral("⊘"), false,
                                            {}, {}, [this] {
                                                if (_onNoLabel) _onNoLabel();
                                            });
            none->setObjectName(QStringLiteral("focus-pick-none"));
            flow->addWidget(none);
        }
        scroll->setWidget(inner);
        _matches = scroll;
        _matchesFlow = flow;
        _resultsColumn->addWidget(scroll);
    } else {
        _matches = nullptr;
        _matchesFlow = nullptr;
    }
    if (!offered.isEmpty()) {
        auto *caption = new QLabel(l.focusLabelFromYourContent(), _results);
        caption->setFont(quillory::font(12, QFont::DemiBold, _palette.font));
        caption->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_palette.dim())));
        _resultsColumn->addWidget(caption);
        auto *box = new QWidget(_results);
        auto *flow = new FlowLayout(box);
        for (const LabelSuggestion &s : offered) {
            const QString name = s.name;
            auto *chip =
                new FocusLabelChip(_palette, name, _palette.dim(), QStringLiteral("+"), false, {}, {}, [this, name] {
                    // The colour is worked out at the tap and not when the chip is drawn, so it
                    // takes into account the labels that exist by then.
                    if (_busy || !_focus) return;
                    detach(create(name, nextFocusLabelColor(_focus->sortedLabels())), this, "Labels: create");
                });
            chip->setObjectName(QStringLiteral("focus-suggest-") + name);
            flow->addWidget(chip);
        }
        _resultsColumn->addWidget(box);
    }
    if (canCreate) {
        const QString name = *cleaned;
        // The chip is built in the colour that the new label would get and captures that same
        // value, so what it shows is what create receives.
        auto *chip = new FocusLabelChip(_palette, l.focusLabelCreate(name), parseFocusColor(newColor), {}, true,
                                        QStringLiteral("+"), {}, [this, name, newColor] {
                                            if (_busy) return;
                                            detach(create(name, newColor), this, "Labels: create");
                                        });
        chip->setObjectName(QStringLiteral("focus-pick-create"));
        _resultsColumn->addWidget(chip, 0, Qt::AlignLeading);
        _resultsColumn->addWidget(new FocusLabelSwatches(
            _palette, newColor,
            [this](const QString &hex) {
                _color = hex;
                // This runs inside the clicked signal of a swatch that the rebuild replaces.
                // Waiting for the event loop lets the swatch finish its click first, and with the
                // picker as context the call is dropped if the picker is gone by then.
                QTimer::singleShot(0, this, [this] { _rebuild(); });
            },
            _results));
    }
    // Passing true has the sheet measured again even if the height of the matches is unchanged,
    // because suggestions or the create row may have come or gone.
    _fitMatches(true);
}

void FocusLabelPicker::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _fitMatches(false);
}

// Gives the matches just the height their wrapped chips need, up to a limit, then lets the sheet
// follow. Called after each rebuild and on each resize, since a new width wraps the chips
// differently.
void FocusLabelPicker::_fitMatches(bool rebuilt) {
    bool changed = rebuilt;
    if (_matches && _matchesFlow) {
        // Before the first layout the width can be 0, so 380, the minimum width of the sheets that
        // hold a picker, stands in. The 4 px taken off here and added to the height below leave
        // some room around the flow.
        const int inner = std::max(120, (width() > 0 ? width() : 380) - 4);
        // Chips that need 80 px give a scroll area of 84; chips that need 300 give 200, and the
        // rest is reached by scrolling.
        const int want = std::min(200, _matchesFlow->heightForWidth(inner) + 4);
        if (_matches->minimumHeight() != want) {
            _matches->setFixedHeight(want);
            changed = true;
        }
    }
    // A resize that leaves the height alone stops here. Without this, invalidating the layouts
    // could cause a further resize and so a loop.
    if (!changed) return;
    // What the picker holds changed: every layout up to the sheet's frame is
    // asked again, so the sheet grows or shrinks with it.
    for (QWidget *w = this; w; w = w->parentWidget()) {
        if (w->layout()) w->layout()->invalidate();
        // The widget carrying this property is the sheet's frame. Its own layout is invalidated
        // first, then the walk ends, so the window behind the sheet is not laid out again.
        if (w->property("focusDialog").isValid()) break;
    }
}

// Return in the search field takes the most specific answer: a label with exactly this name, else
// the only match, else a new label. The exact name comes first, so that "Work" can still be picked
// when "Workout" matches as well.
void FocusLabelPicker::submit() {
    if (!_focus) return;
    const QList<FocusLabel> labels = _focus->sortedLabels();
    const QString query = _search->text();
    if (const auto same = findFocusLabelByName(labels, query.trimmed())) {
        if (_onPick) _onPick(*same);
        return;
    }
    const std::optional<QString> cleaned = sanitizeLabelName(query);
    // Text without a usable name does nothing, and this also stands before the single match: with
    // a blank field and one label, Return must not pick that label by accident if the name is
    // rejected.
    if (!cleaned) return;
    const QList<FocusLabel> matches = matchFocusLabels(labels, query);
    if (matches.size() == 1) {
        if (_onPick) _onPick(matches.first());
        return;
    }
    detach(create(*cleaned, _color.value_or(nextFocusLabelColor(labels))), this, "Labels: create");
}

// Name and colour are taken by value because the coroutine keeps using them after its caller, a
// chip's click handler, has returned and perhaps been destroyed.
QCoro::Task<void> FocusLabelPicker::create(QString name, QString color) {
    // Allows one creation at a time, so a double tap or Return pressed twice does not make two
    // labels. The flag is set before the first wait and cleared after it, also when no label came
    // back, so the user can try again.
    if (_busy || !_focus) co_return;
    _busy = true;
    QPointer<FocusLabelPicker> self(this);
    const std::optional<FocusLabel> label = co_await _focus->createLabel(name, color);
    // The sheet may have been closed during the wait, taking the picker with it. No member may be
    // touched before this check.
    if (!self) co_return;
    _busy = false;
    if (label && _onPick) _onPick(*label);
}

// ---- Sheets ---------------------------------------------------------------------------

QCoro::Task<std::optional<FocusLabelChoice>> showFocusLabelPicker(QWidget *context, FocusModule &app,
                                                                  std::optional<QString> currentLabelUgid) {
    FocusProvider &focus = app.focusProvider();
    const FocusPalette palette = FocusPalette::of(app);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusLabelPickerSheet"));
    content->setMinimumWidth(380);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 8, 18, 14);
    column->addWidget(new FocusSheetTitle(focusTexts().focusLabelWhatFor(), palette, content));
    auto *picker = new FocusLabelPicker(
        focus, app.labelSuggestions(), palette, currentLabelUgid,
        [content](const FocusLabel &label) { closeModal(content, label_picker::choiceValue(label.labelUgid)); },
        [content] { closeModal(content, label_picker::choiceValue(std::nullopt)); }, true, content);
    column->addWidget(picker);
    auto *manageSlot = new QWidget(content);
    auto *manageRow = new QHBoxLayout(manageSlot);
    manageRow->setContentsMargins(0, 4, 0, 0);
    auto *manage = new QPushButton(QStringLiteral("✎  ") + focusTexts().focusLabelsEditDelete(), manageSlot);
    manage->setObjectName(QStringLiteral("focus-pick-manage"));
    manage->setFlat(true);
    manage->setCursor(Qt::PointingHandCursor);
    manage->setFont(quillory::font(14, QFont::DemiBold, palette.font));
    manage->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:8px 2px;}")
                              .arg(Theme::css(palette.brand())));
    QObject::connect(manage, &QPushButton::clicked, content,
                     [content, &app] { detach(showFocusLabelManager(content, app), content, "Labels: manager"); });
    manageRow->addWidget(manage);
    manageRow->addStretch(1);
    column->addWidget(manageSlot);
    // Editing is offered only while there are labels. The check runs once now and again on each
    // provider change, so the row appears after the first label is created and disappears after
    // the last is deleted.
    const auto follow = [manageSlot, &focus] { manageSlot->setVisible(!focus.sortedLabels().isEmpty()); };
    follow();
    QObject::connect(&focus, &FocusProvider::changed, manageSlot, follow);
    column->addStretch(1);
    const QVariant result = co_await showFocusSheet(context, content, palette);
    // Nothing chosen: the sheet was dismissed, and the caller should leave the label as it is.
    // This differs from a returned choice whose id is empty, which means that the label is to be
    // removed.
    if (!result.isValid()) co_return std::nullopt;
    const QVariant id = result.toMap().value(QStringLiteral("label"));
    co_return FocusLabelChoice{id.isNull() ? std::nullopt : std::optional<QString>(id.toString())};
}

// Asks under which label finished sessions should be filed, and files them however the sheet ends:
// with the chosen label, or without one after a skip or a dismissal.
QCoro::Task<void> askFocusLabel(QWidget *context, FocusModule &app, FocusUnfiled unfiled, QString timerName) {
    FocusProvider &focus = app.focusProvider();
    QPointer<FocusProvider> controller(&focus);
    QPointer<QWidget> view(context);
    const FocusPalette palette = FocusPalette::of(app);
    const FocusTexts &l = focusTexts();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusAskSheet"));
    content->setMinimumWidth(380);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 8, 18, 14);
    const QString subtitle = timerName + QStringLiteral(" · ") + formatFocusDuration(l, unfiled.focusSeconds());
    column->addWidget(new FocusSheetTitle(l.focusLabelAskTitle(), palette, content, subtitle, 1));
    auto *picker = new FocusLabelPicker(
        focus, app.labelSuggestions(), palette, std::nullopt,
        [content](const FocusLabel &label) { closeModal(content, label.labelUgid); }, {}, true, content);
    column->addWidget(picker);
    auto *skipRow = new QHBoxLayout;
    skipRow->addStretch(1);
    auto *skip = new QPushButton(l.commonSkip(), content);
    skip->setObjectName(QStringLiteral("focus-ask-skip"));
    skip->setFlat(true);
    skip->setCursor(Qt::PointingHandCursor);
    skip->setFont(quillory::font(14, QFont::DemiBold, palette.font));
    skip->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:8px 6px;}")
                            .arg(Theme::css(palette.dim())));
    // Closes without a value, so chosen stays empty below and the sessions are filed without a
    // label.
    QObject::connect(skip, &QPushButton::clicked, content, [content] { closeModal(content); });
    skipRow->addWidget(skip);
    column->addLayout(skipRow);
    // The controller may file the sessions itself (after ten minutes): the sheet then goes.
    auto closing = std::make_shared<bool>(false);
    // The flag is shared because the signal can fire again before the deferred close has run; only
    // the first time counts. Closing waits for the event loop so that the sheet is not taken down
    // in the middle of the provider's own signal.
    QObject::connect(&focus, &FocusProvider::changed, content, [content, controller, unfiled, closing] {
        if (*closing || !controller || controller->isUnfiled(unfiled)) return;
        *closing = true;
        QPointer<QWidget> sheet(content);
        QTimer::singleShot(0, content, [sheet] {
            if (sheet) closeModal(sheet);
        });
    });
    std::optional<QString> chosen;
    try {
        const QVariant result = co_await showFocusSheet(context, content, palette);
        if (result.isValid() && !result.isNull()) chosen = result.toString();
    } catch (...) {
        // Even when the sheet fails with an exception the sessions are filed, without a label,
        // before the error is passed on; otherwise they would stay held.
        if (controller) controller->fileUnfiled(unfiled);
        throw;
    }
    if (!controller) co_return;
    // Read before filing, since filing can change the answer. If the provider had already filed
    // the sessions while the sheet was open, no toast claims that the choice was saved.
    const bool stillHeld = controller->isUnfiled(unfiled);
    controller->fileUnfiled(unfiled, chosen);
    if (chosen && stillHeld && view) {
        const auto label = controller->labelById(chosen);
        if (label)
            ToastService::show(view, l.focusLabelSaved(label->name), ToastIcon::Success, std::chrono::seconds(2));
    }
}

// The label and palette are copies kept for as long as the dialog is open. The provider reference
// is turned into a QPointer straight away, and the button handlers go through that.
QCoro::Task<void> editFocusLabel(QWidget *context, FocusProvider &focus, FocusPalette palette, FocusLabel label) {
    QPointer<FocusProvider> controller(&focus);
    const FocusTexts &l = focusTexts();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusLabelEditor"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(8);
    auto *head = new QLabel(l.focusLabelEdit(), content);
    head->setFont(quillory::font(19, QFont::Bold, palette.font));
    head->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    column->addWidget(head);
    auto *nameCaption = new QLabel(l.commonName(), content);
    nameCaption->setFont(quillory::font(13, QFont::DemiBold, palette.font));
    nameCaption->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.dim())));
    column->addWidget(nameCaption);
    auto *name = new QLineEdit(label.name, content);
    FieldSide::follow(name);
    name->setObjectName(QStringLiteral("focusLabelEditorName"));
    name->setMaxLength(120);
    name->setFont(quillory::font(15, QFont::Normal, palette.font));
    name->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:8px 10px;}")
            .arg(Theme::css(palette.field()), Theme::css(palette.text()), Theme::css(palette.tileBorder())));
    column->addWidget(name);
    auto *error = new QLabel(l.focusLabelExists(), content);
    error->setObjectName(QStringLiteral("focusLabelEditorError"));
    error->setFont(quillory::font(12, QFont::Normal, palette.font));
    error->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(label_picker::kRed)));
    // The message is prepared but hidden. runSave shows it after a refused save, and the first
    // keystroke hides it again.
    error->hide();
    column->addWidget(error);
    QObject::connect(name, &QLineEdit::textEdited, error, [error] { error->hide(); });
    auto *colorCaption = new QLabel(l.focusColorLabel(), content);
    colorCaption->setFont(nameCaption->font());
    colorCaption->setStyleSheet(nameCaption->styleSheet());
    column->addWidget(colorCaption);
    // Shared between the swatch callback, which writes it, and runSave, which reads it. Nothing
    // reaches the provider until save, so cancel simply drops the picked colour.
    auto color = std::make_shared<std::optional<QString>>(label.color);
    QWidget *swatchSlot = new QWidget(content);
    auto *swatchColumn = new QVBoxLayout(swatchSlot);
    swatchColumn->setContentsMargins(0, 0, 0, 0);
    std::function<void()> swatches;
    swatches = [swatchSlot, swatchColumn, palette, color] {
        retireLayout(swatchColumn);
        swatchColumn->addWidget(new FocusLabelSwatches(
            palette, *color,
            [swatchSlot, color](const QString &hex) {
                *color = hex;
                // Moves the mark in place, which also clears the previously selected swatch. No
                // rebuild is needed here, unlike in the picker, because nothing else shows the
                // colour.
                for (auto *s : swatchSlot->findChildren<FocusSwatchButton *>()) s->setSelected(s->hex() == hex);
            },
            swatchSlot));
    };
    swatches();
    column->addWidget(swatchSlot);

    auto *actions = new QHBoxLayout;
    const auto button = [&](const QString &text, const QColor &c, const char *id) {
        return focusSheetButton(text, c, id, palette, 10, content);
    };
    QPushButton *del =
        button(QStringLiteral("🗑 ") + l.commonDelete(), label_picker::kRed, "focus-label-editor-delete");
    QPushButton *cancel = button(l.commonCancel(), palette.dim(), "focus-label-editor-cancel");
    QPushButton *save = button(l.commonSave(), palette.brand(), "focus-label-editor-save");
    actions->addWidget(del);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addSpacing(6);
    column->addLayout(actions);
    const QString id = label.labelUgid;
    const auto runSave = [content, controller, name, error, color, id] {
        if (!controller) return;
        QPointer<QWidget> dialog(content);
        // The lambda captures nothing and gets all it needs as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would live in the lambda object, which is
        // gone once this statement ends and before the save has finished. The colour is copied as
        // it stands at the tap.
        detach(
            [](QPointer<QWidget> dialog, QPointer<FocusProvider> controller, QPointer<QLineEdit> name,
               QPointer<QLabel> error, std::optional<QString> color, QString id) -> QCoro::Task<void> {
                const bool ok = co_await controller->updateLabel(id, color, name->text());
                // The dialog can be closed while the update is awaited; then there is nothing left
                // to close or mark.
                if (!dialog || !name) co_return;
                if (ok) {
                    closeModal(dialog);
                    co_return;
                }
                Haptics::heavyImpact();
                // The message says that the name is taken, so it appears only if the text is a
                // usable name that was refused all the same. With an unusable name, the haptic
                // bump is the only answer.
                error->setVisible(sanitizeLabelName(name->text()).has_value());
            }(dialog, controller, name, error, *color, id),
            content, "Labels: save");
    };
    QObject::connect(save, &QPushButton::clicked, content, runSave);
    QObject::connect(name, &QLineEdit::returnPressed, content, runSave);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeModal(content); });
    QObject::connect(del, &QPushButton::clicked, content, [content, controller, palette, label] {
        QPointer<QWidget> dialog(content);
        detach(
            [](QPointer<QWidget> dialog, QPointer<FocusProvider> focus, FocusPalette palette,
               FocusLabel label) -> QCoro::Task<void> {
                if (!focus) co_return;
                const bool deleted = co_await deleteFocusLabelAsking(dialog, *focus, palette, label);
                // The editor closes only if the label was really deleted. When the user declines,
                // it stays open with the edits intact.
                if (deleted && dialog) closeModal(dialog);
            }(dialog, controller, palette, label),
            content, "Labels: delete");
    });
    name->setFocus();
    co_await showFocusDialog(context, content, palette, 360);
}

QCoro::Task<void> showFocusLabelManager(QWidget *context, FocusModule &app) {
    FocusProvider &focus = app.focusProvider();
    const FocusPalette palette = FocusPalette::of(app);
    const FocusTexts &l = focusTexts();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusLabelManager"));
    content->setMinimumWidth(380);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 8, 18, 14);
    column->addWidget(new FocusSheetTitle(l.focusLabelsManage(), palette, content));
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea,#focusLabelRows{background:transparent;}"));
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("focusLabelRows"));
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    // Starts empty rather than as an empty list, so the first rebuild always runs: with no labels,
    // an unset value still differs from an empty list.
    auto shown = std::make_shared<std::optional<QList<FocusLabel>>>();
    std::function<void()> rebuild = [rows, list, &focus, palette, shown] {
        const QList<FocusLabel> labels = focus.sortedLabels();
        // Unrelated provider changes keep the rows, and with them hover state and scroll position.
        if (*shown == labels) return;
        *shown = labels;
        retireLayout(list);
        for (const FocusLabel &label : labels) {
            auto *row = new QPushButton(rows);
            row->setObjectName(QStringLiteral("focus-manage-") + label.labelUgid);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(46);
            row->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:10px;}"
                                              "QPushButton:hover{background:%1;}")
                                   .arg(Theme::css(palette.field())));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 4, 4);
            line->addWidget(new label_picker::Dot(focusLabelColor(palette, label.color), 10, row));
            auto *name = new QLabel(row);
            // Names are typed by users; plain text keeps something like "<b>" from being read as
            // markup.
            name->setTextFormat(Qt::PlainText);
            name->setFont(quillory::font(15, QFont::Normal, palette.font));
            name->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
            // The label asks for no width of its own, so a long name cannot push the two buttons
            // out of the row. The text is cut at 260 px below.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            name->setText(QFontMetrics(name->font()).elidedText(label.name, Qt::ElideRight, 260));
            // Lets clicks on the name fall through to the row, which opens the editor.
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(name, 1);
            auto *edit = new FocusRoundButton(34, 16, row);
            edit->setObjectName(QStringLiteral("focus-manage-edit-") + label.labelUgid);
            edit->setLook(FocusIcon::edit, palette.dim(), Qt::transparent);
            edit->setLabel(focusTexts().focusLabelEdit());
            auto *del = new FocusRoundButton(34, 16, row);
            del->setObjectName(QStringLiteral("focus-manage-delete-") + label.labelUgid);
            del->setLook(FocusIcon::remove, label_picker::kRed, Qt::transparent);
            del->setLabel(focusTexts().focusLabelDelete());
            line->addWidget(edit);
            line->addWidget(del);
            const QPointer<FocusProvider> owner(&focus);
            const auto openEditor = [row, owner, palette, label] {
                if (owner) detach(editFocusLabel(row, *owner, palette, label), row, "Labels: edit");
            };
            QObject::connect(row, &QPushButton::clicked, row, openEditor);
            QObject::connect(edit, &QAbstractButton::clicked, row, openEditor);
            QObject::connect(del, &QAbstractButton::clicked, row, [row, owner, palette, label] {
                detach(
                    [](QPointer<QWidget> row, QPointer<FocusProvider> focus, FocusPalette palette,
                       FocusLabel label) -> QCoro::Task<void> {
                        if (focus) co_await deleteFocusLabelAsking(row, *focus, palette, label);
                    }(row, owner, palette, label),
                    row, "Labels: delete");
            });
            list->addWidget(row);
        }
        // Gathers spare height below the rows, so that a short list stays at the top.
        list->addStretch(1);
        rows->adjustSize();
    };
    rebuild();
    QObject::connect(&focus, &FocusProvider::changed, content, rebuild);
    // 48 is a row's minimum of 46 plus the spacing of 2. Five labels ask for 240; nine would need
    // 432 and are held at 420, with the rest scrolled. It is set once on opening, so the sheet's
    // minimum does not jump as labels are deleted.
    scroll->setMinimumHeight(std::min(420, std::max(0, int(focus.sortedLabels().size()) * 48)));
    co_await showFocusSheet(context, content, palette);
}

// ---- Label bar --------------------------------------------------------------------------

FocusLabelBar::FocusLabelBar(FocusModule &app, QString timerUgid, const FocusPalette &palette, QWidget *parent)
    : QWidget(parent), _app(app), _focus(&app.focusProvider()), _timerUgid(std::move(timerUgid)), _palette(palette) {
    FocusProvider &focus = app.focusProvider();
    setObjectName(QStringLiteral("focusLabelBar"));
    setFixedHeight(40);
    // The layout has to be in place before the first _rebuild, which casts layout() to this type
    // and fills it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    connect(&focus, &FocusProvider::changed, this, [this] { _rebuild(); });
    _rebuild();
}

bool FocusLabelBar::event(QEvent *event) {
    // Chips come and go under a resting pointer as the timer starts and
    // stops; the moves that reports are no sign of the user.
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
        // Accepting ends the event here, so the parent widgets never see it. Moves with a button
        // held still go through as usual.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Collects everything that decides how the bar looks, so that two keys can be compared instead of
// redrawing on each signal. Anything new that the bar shows must be added here, or its changes
// would not appear.
FocusLabelBar::Key FocusLabelBar::_key() const {
    Key key;
    if (!_focus) return key;
    key.labels = _focus->sortedLabels();
    const auto label = _focus->labelOf(_timerUgid);
    if (label) key.current = label->labelUgid;
    const auto timer = _focus->timerById(_timerUgid);
    // Any state other than idle counts as busy. A timer id that is not found counts as not busy.
    key.busy = timer && timer->state != FocusState::idle;
    return key;
}

// The round add button is also a QAbstractButton but fails the cast, so only chips that _rebuild
// has named are returned.
QList<FocusLabelChip *> FocusLabelBar::chips() const {
    QList<FocusLabelChip *> out;
    // No meta-object of its own: find the buttons, then narrow.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (auto *chip = dynamic_cast<FocusLabelChip *>(button); chip && !chip->objectName().isEmpty()) out << chip;
    return out;
}

void FocusLabelBar::_rebuild() {
    if (!_focus) return;
    const Key key = _key();
    // The provider signals often; with an equal key the chips stay, so a tap in progress is not
    // lost.
    if (_built && *_built == key) return;
    _built = key;
    auto *row = static_cast<QHBoxLayout *>(layout());
    retireLayout(row);
    const FocusTexts &l = focusTexts();
    const std::optional<FocusLabel> current = _focus->labelById(key.current);
    const QString id = _timerUgid;
    QPointer<FocusProvider> focus = _focus;
    // Two forms: an idle timer with labels to choose from gets a row of chips and an add button. A
    // busy timer, or an empty list of labels, gets the single chip further down.
    if (!key.busy && !key.labels.isEmpty()) {
        QList<FocusLabel> shown = key.labels.mid(0, 6);
        // Shows at most six labels, and the current one is always among them. With nine labels and
        // the eighth current, the first six lack it, so the row becomes the eighth followed by the
        // first five. If it is already in the six, the order is left alone, so nothing appears
        // twice.
        if (current && std::none_of(shown.begin(), shown.end(),
                                    [&](const FocusLabel &x) { return x.labelUgid == current->labelUgid; })) {
            shown = {*current};
            shown += key.labels.mid(0, 5);
        }
        auto *inner = new QWidget;
        auto *scroll =
            focusSheetScroll(QStringLiteral("focusLabelBarRow"), inner, QStringLiteral("focusLabelBarInner"), this);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *chips = new QHBoxLayout(inner);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(8);
        // With the matching stretch after the chips, this centres them while they are narrower
        // than the bar.
        chips->addStretch(1);
        for (const FocusLabel &label : shown) {
            const bool selected = current && current->labelUgid == label.labelUgid;
            const QString labelId = label.labelUgid;
            auto *chip = new FocusLabelChip(
                _palette, label.name, focusLabelColor(_palette, label.color), {}, selected,
                selected ? QStringLiteral("✕") : QString(), {}, [focus, id, labelId, selected] {
                    if (!focus) return;
                    // Tapping the selected chip, which carries the ✕, clears the timer's label;
                    // tapping another sets that one. The handler holds the provider and ids
                    // instead of the bar, so it does not depend on the bar's members.
                    detach(focus->setTimerLabel(id, selected ? std::nullopt : std::optional<QString>(labelId)), focus,
                           "Focus: set label");
                });
            chip->setObjectName(QStringLiteral("focus-label-") + label.labelUgid);
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        scroll->setWidget(inner);
        row->addWidget(scroll, 1);
        row->addWidget(label_picker::addChip(
            _palette, l.focusLabelSearchHint(), [this] { _pick(); }, this));
        return;
    }
    row->addStretch(1);
    FocusLabelChip *chip;
    if (current)
        chip = new FocusLabelChip(
            _palette, current->name, focusLabelColor(_palette, current->color), {}, true, QStringLiteral("▾"),
            l.focusLabelWhatFor(), [this] { _pick(); }, this);
    else
        chip = new FocusLabelChip(
            _palette, l.focusLabelAdd(), _palette.dim(), label_picker::kTag, false, {}, l.focusLabelWhatFor(),
            [this] { _pick(); }, this);
    chip->setObjectName(QStringLiteral("focus-label-current"));
    row->addWidget(chip);
    row->addStretch(1);
}

// Opens the picker with the label the timer has now as the preselected one, and stores the answer
// when the sheet closes.
void FocusLabelBar::_pick() {
    if (!_focus) return;
    QPointer<FocusLabelBar> self(this);
    const auto label = _focus->labelOf(_timerUgid);
    // As the sheet can stay open for long, the state travels as parameters, which the coroutine's
    // frame owns. After the wait only the provider and the timer id are used, so the bar itself is
    // not needed then. A dismissed sheet changes nothing, while a choice without an id clears the
    // label.
    detach(
        [](QPointer<FocusLabelBar> self, QPointer<FocusProvider> focus, QString id,
           std::optional<QString> current) -> QCoro::Task<void> {
            if (!self) co_return;
            const auto choice = co_await showFocusLabelPicker(self, self->_app, current);
            if (!choice || !focus) co_return;
            co_await focus->setTimerLabel(id, choice->labelUgid);
        }(self, _focus, _timerUgid, label ? std::optional<QString>(label->labelUgid) : std::nullopt),
        this, "Focus: pick label");
}

}  // namespace quillory

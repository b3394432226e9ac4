/*
 * Builds the settings section for text actions and keeps it in step with the service, the locale
 * and the theme. Settings arrive as one map: load() fetches it, change() sends an edit, and both
 * store the answer in _data and call rebuild(), which replaces the rows with new ones. A click on
 * a language or deck row opens the dialog of pick(), and a choice that differs goes on to
 * change(). load() and change() share one generation counter, so an answer that a later request
 * has overtaken is dropped. reveal() stands apart from this: it scrolls the section into view and
 * lights the card's border for a while.
 */
#include "features/text_actions/ui/text_actions.settings.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "features/text_actions/text_actions.service.h"
#include "features/text_actions/ui/layout_clear.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "utils/value_notifier.h"
#include "widgets/common/app_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// What the painted widgets need to know of theme and language, taken once and copied into each of
// them. The copies do not follow later changes; the section gets new ones when rebuild() runs.
// `roles` is borrowed, and the paint code reads it without a null check, so a look has to come
// from lookOf() before it is painted with.
struct ActionsLook {
    bool paper = false;
    QString family;
    bool rtl = false;
    const ThemeRoles *roles = nullptr;
};

// Settles `paper` first, since both the font family and the colour roles are chosen by it.
ActionsLook lookOf(Core &context) {
    ActionsLook l;
    l.paper = settings_look::isPaper(context.themeProvider().themeName());
    l.family = settings_look::fontFamily(context.localeProvider().languageCode(), l.paper);
    l.rtl = context.localeProvider().isRTL();
    l.roles = &settings_look::roles(l.paper);
    return l;
}

// Plain text is forced because QLabel would otherwise guess the format and could render a text
// with tags in it as rich text. The colour goes into the label's own palette, so a theme change
// needs a new label.
QLabel *optionLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Icon, label (over its note) and the value in the accent with a pencil.
class ValueRow : public QAbstractButton {
public:
    // Holds its texts for good; another value means another row. The label and value are painted
    // by hand and not set as the button's text, so the accessible name and description are set
    // here to give screen readers the same content.
    ValueRow(SettingsIcon icon, QString label, QString note, QString value, ActionsLook look, QWidget *parent)
        : QAbstractButton(parent),
          _icon(icon),
          _label(std::move(label)),
          _note(std::move(note)),
          _value(std::move(value)),
          _look(std::move(look)) {
        setCursor(Qt::PointingHandCursor);
        // Reads the members, as the parameters have been moved from. With a note the label takes
        // 10 to 32 and the note 32 to 52, which leaves 12 below in a row of 64.
        setFixedHeight(_note.isEmpty() ? 52 : 64);
        setAccessibleName(_label);
        setAccessibleDescription(_value);
    }
    const QString &value() const { return _value; }

protected:
    // Lays the row out from the start edge as if for left-to-right and lets `box` mirror each
    // rectangle. The value is measured first, because the label and note get what room it leaves.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = *_look.roles;
        if (underMouse() && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(r.ink, 0.04));
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        const bool rtl = _look.rtl;
        const double w = width(), cy = height() / 2.0;
        // Turns start-based coordinates into widget ones. In a row 400 wide the icon at x 12,
        // width 24, stays at 12 for left-to-right and lands at 400 - 12 - 24 = 364 for
        // right-to-left.
        auto box = [&](double x, double y, double bw, double bh) {
            return rtl ? QRectF(w - x - bw, y, bw, bh) : QRectF(x, y, bw, bh);
        };
        // The side is already chosen here, and AlignAbsolute stops Qt from swapping left and right
        // a second time in a right-to-left layout.
        const Qt::Alignment start =
            Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute));
        paintSettingsIcon(p, _icon, box(12, cy - 12, 24, 24), Theme::alpha(r.ink, 0.75));
        const QFont valueFont = quillory::font(14, QFont::Bold, _look.family);
        const QFontMetrics vm(valueFont);
        // Where the label must stop, still in start-based coordinates. With a row of 400 and a
        // value 80 wide, the pencil takes 372 to 388, the value 284 to 364, and the label ends at
        // 272, so it has 272 - 48 = 224. Without a value there is no pencil either, and the label
        // runs to 388.
        double end = w - 12;
        if (!_value.isEmpty()) {
            paintSettingsIcon(p, SettingsIcon::pencil, box(w - 28, cy - 8, 16, 16), r.toggle);
            // The cap of 200 keeps a long deck title from taking the whole row; the width is
            // measured after eliding, so the text sits tight against the pencil.
            const QString value = vm.elidedText(_value, Qt::ElideRight, 200);
            const int vw = vm.horizontalAdvance(value);
            p.setFont(valueFont);
            p.setPen(r.toggle);
            p.drawText(box(w - 36 - vw, 0, vw, height()), start, value);
            end = w - 36 - vw - 12;
        }
        // A narrow row can leave less than nothing: 250 wide with a value of 200 gives an end of 2
        // and a room of -46, which is held at 0.
        const double room = std::max(0.0, end - 48);
        const QFont labelFont = quillory::font(14, QFont::Normal, _look.family);
        p.setFont(labelFont);
        p.setPen(r.ink);
        const QString label = QFontMetrics(labelFont).elidedText(_label, Qt::ElideRight, int(room));
        if (_note.isEmpty()) {
            p.drawText(box(48, 0, room, height()), start, label);
        } else {
            p.drawText(box(48, 10, room, 22), start, label);
            const QFont noteFont = quillory::font(12, QFont::Normal, _look.family);
            p.setFont(noteFont);
            p.setPen(r.inkMuted);
            p.drawText(box(48, 32, room, 20), start,
                       QFontMetrics(noteFont).elidedText(_note, Qt::ElideRight, int(room)));
        }
    }

private:
    SettingsIcon _icon;
    QString _label, _note, _value;
    ActionsLook _look;
};

// A length chip: filled in the accent at 18 % when selected, else a faint
// accent border; the look eases over 150 ms.
class Chip : public QAbstractButton {
public:
    // The selection is fixed at construction. A click changes nothing in the chip itself; the new
    // state shows when the section is rebuilt with the answer of the service.
    Chip(QString text, bool selected, ActionsLook look, QWidget *parent)
        : QAbstractButton(parent), _look(std::move(look)), _selected(selected), _fill(selected ? 1 : 0) {
        setText(text);
        setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFixedHeight(34);
        const QFont f = quillory::font(13, QFont::Bold, _look.family);
        // Measured in bold even when the chip is drawn in medium weight, so a label asks for the
        // same width whether selected or not. The 32 leaves 16 on either side of the text.
        setMinimumWidth(QFontMetrics(f).horizontalAdvance(text) + 32);
        setAccessibleName(text);
        setCheckable(false);
    }
    bool selected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = _look.roles->toggle;
        // The half-pixel inset centres the 1 px border on whole pixels and keeps it from being cut
        // at the widget's edge. The radius of 17 is half the fixed height of 34, which makes the
        // ends round.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The border's opacity runs from 0.25 at a fill of 0 to 0.60 at 1, while the fill beneath
        // runs from 0 to 0.18.
        p.setPen(QPen(Theme::alpha(accent, 0.25 + 0.35 * _fill), 1));
        p.setBrush(Theme::alpha(accent, 0.18 * _fill));
        p.drawRoundedRect(box, 17, 17);
        p.setFont(quillory::font(13, _selected ? QFont::Bold : QFont::Medium, _look.family));
        p.setPen(_selected ? accent : _look.roles->ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    ActionsLook _look;
    bool _selected;
    double _fill;
};

// The app's entries as the desktop's menu would list them.
class MenuPreview : public QWidget {
public:
    // A picture of the menu, with no click handling. The entries are composed here for the current
    // language and direction, so a change of either needs a new preview.
    MenuPreview(ActionsLook look, QWidget *parent) : QWidget(parent), _look(std::move(look)) {
        setObjectName(QStringLiteral("textActionsMenuPreview"));
        setFixedHeight(4 * 28 + 16 + 8);
        const SettingsTexts &l = settingsTexts();
        for (const QString &t :
             {l.textActionMakeCard(), l.textActionMakeCards(), l.textActionExplain(), l.textActionTranslate()})
            _entries << (_look.rtl ? t + QStringLiteral(" – Quillory") : QStringLiteral("Quillory: ") + t);
        setAccessibleName(_entries.join(QStringLiteral(", ")));
    }
    const QStringList &entries() const { return _entries; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = *_look.roles;
        // At most 300 wide, with 12 kept free on both sides in a narrow section: a width of 280
        // gives a card of 256.
        const double cardW = std::min(300.0, width() - 24.0);
        const QRectF card(_look.rtl ? width() - 12 - cardW : 12, 4, cardW, height() - 12);
        // A soft shadow from three faint copies, moved down by 3, 2 and 1. They overlap most near
        // the card, so it is darkest there, and they must be drawn before the card covers them.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 14));
            p.drawRoundedRect(card.translated(0, i), 10, 10);
        }
        p.setPen(QPen(r.menuBorder, 1));
        p.setBrush(r.dialog);
        p.drawRoundedRect(card, 10, 10);
        const QFont f = quillory::font(13, QFont::Normal, _look.family);
        p.setFont(f);
        for (int i = 0; i < _entries.size(); ++i) {
            const QRectF line(card.left() + 6, card.top() + 8 + i * 28, card.width() - 12, 28);
            // The first entry is drawn as if the pointer were on it.
            if (i == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(Theme::alpha(r.toggle, 0.18));
                p.drawRoundedRect(line, 6, 6);
            }
            p.setPen(r.ink);
            const QRectF text = line.adjusted(10, 0, -10, 0);
            p.drawText(text,
                       Qt::AlignVCenter |
                           (_look.rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
                       QFontMetrics(f).elidedText(_entries[i], Qt::ElideRight, int(text.width())));
        }
    }

private:
    ActionsLook _look;
    QStringList _entries;
};

// The card with the rows; its border lights while the page draws the eye.
class ActionsCard : public QWidget {
public:
    // A passive surface: the section writes `look` and `lit` from outside and has to call update()
    // afterwards. `look` has no roles until the first rebuild(), which the section's constructor
    // runs before anything can be painted.
    explicit ActionsCard(QWidget *parent) : QWidget(parent) {}
    ActionsLook look;
    // How far the border is lit, from 0 to 1. At 0 it has the ordinary tile colour; above that it
    // is the accent, so 0.5 gives an opacity of 0.35 + 0.325 = 0.675 and a width of 1.25.
    double lit = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = *look.roles;
        const QColor border = lit > 0 ? Theme::alpha(r.toggle, 0.35 + 0.65 * lit) : r.tileBorder;
        const double width = 1 + 0.5 * lit;
        p.setPen(QPen(border, width));
        p.setBrush(r.tile);
        // Moves in by half the pen's width, so the border stays inside the widget as it grows from
        // 1 to 1.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 16, 16);
    }
};

// A row whose glyph sits at its start, centred or at the top.
class IconRow : public QWidget {
public:
    // Paints just the glyph; the contents are children in a layout that the caller adds. The glyph
    // covers 12 to 36 from the start edge, so that layout needs a start margin of 48 to stay clear
    // of it.
    IconRow(SettingsIcon icon, bool centred, ActionsLook look, QWidget *parent)
        : QWidget(parent), _icon(icon), _centred(centred), _look(std::move(look)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Centred for a row of one line; otherwise 12 from the top, so the glyph stays beside the
        // first line when the text below it wraps.
        const double y = _centred ? (height() - 24) / 2.0 : 12;
        paintSettingsIcon(p, _icon, QRectF(_look.rtl ? width() - 36 : 12, y, 24, 24),
                          Theme::alpha(_look.roles->ink, 0.75));
    }

private:
    SettingsIcon _icon;
    bool _centred;
    ActionsLook _look;
};

QWidget *divider(QWidget *parent, const ActionsLook &look) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // line would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, look.roles->tileBorder);
    line->setPalette(pal);
    return line;
}

// An option of the pick dialog; the current one bold in the accent with a
// check mark at its end.
class OptionRow : public QAbstractButton {
public:
    // The parameter is moved into the button's text, so the accessible name is read back through
    // this->text(); the bare `text` may be empty by then.
    OptionRow(QString text, bool current, ActionsLook look, QWidget *parent)
        : QAbstractButton(parent), _current(current), _look(std::move(look)) {
        setText(std::move(text));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        setAccessibleName(this->text());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = *_look.roles;
        if (_current || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(r.toggle, _current ? 0.12 : 0.05));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 10, 10);
        }
        const bool rtl = _look.rtl;
        const QFont f = quillory::font(14, _current ? QFont::Bold : QFont::Normal, _look.family);
        p.setFont(f);
        p.setPen(_current ? r.toggle : r.ink);
        // Keeps 14 free at the start and 40 at the end in every row, marked or not, so the texts
        // line up. The check mark, 20 wide and 12 from the edge, fits in those 40.
        const QRectF text = QRectF(rect()).adjusted(rtl ? 40 : 14, 0, rtl ? -14 : -40, 0);
        p.drawText(
            text, Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
            QFontMetrics(f).elidedText(this->text(), Qt::ElideRight, int(text.width())));
        if (_current)
            paintSettingsIcon(p, SettingsIcon::check, QRectF(rtl ? 12 : width() - 32, height() / 2.0 - 10, 20, 20),
                              r.toggle);
    }

private:
    bool _current;
    ActionsLook _look;
};

}  // namespace

// Creates the heading, the card and the empty row layout first, since rebuild() uses all three.
// The rebuild() at the end then shows the rows without values, and the load() after it fills them
// in once the service answers.
TextActionsSettingsWidget::TextActionsSettingsWidget(Core &context, TextActionsService &service, bool revealOnShow,
                                                     QWidget *parent, ProgramLauncher launcher)
    : QWidget(parent), _context(context), _service(service), _launcher(std::move(launcher)), _reveal(revealOnShow) {
    setObjectName(QStringLiteral("textActionsSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    _heading = new QLabel(this);
    _heading->setObjectName(QStringLiteral("textActionsHeading"));
    _heading->setTextFormat(Qt::PlainText);
    _heading->setContentsMargins(4, 0, 4, 0);
    column->addWidget(_heading);
    _card = new ActionsCard(this);
    _card->setObjectName(QStringLiteral("textActionsCard"));
    _rows = new QVBoxLayout(_card);
    _rows->setContentsMargins(4, 4, 4, 4);
    _rows->setSpacing(0);
    column->addWidget(_card);
    _highlightTimer.setSingleShot(true);
    // A coarse timer may end the highlight up to 5 % early.
    _highlightTimer.setTimerType(Qt::PreciseTimer);
    // Fades out from the border's present strength and not from 1, so a fade that starts while
    // another value is showing does not jump. With reduced motion the duration is 0 and the
    // animation goes straight to its end value.
    connect(&_highlightTimer, &QTimer::timeout, this, [this] {
        _highlight = false;
        auto *a = new QVariantAnimation(this);
        a->setDuration(MotionPrefs::reduceMotion() ? 0 : 300);
        a->setStartValue(_border);
        a->setEndValue(0.0);
        connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _border = v.toDouble();
            static_cast<ActionsCard *>(_card)->lit = _border;
            _card->update();
        });
        a->start(QAbstractAnimation::DeleteWhenStopped);
    });
    // Two kinds of signal follow. Visibility, locale and theme are read afresh by rebuild(), so
    // the cached settings will do; the settings revision and the dashboard tick mean the settings
    // themselves may differ, so they go through load(). With `this` as the context, the
    // connections end with the widget.
    connect(&service, &TextActionsService::settingsVisibleChanged, this, [this] { rebuild(); });
    connect(&service.settingsRevision(), &IntNotifier::valueChanged, this,
            [this] { detach(load(), this, "[TextActions] settings"); });
    connect(&dashboardRefreshTick(), &IntNotifier::valueChanged, this,
            [this] { detach(load(), this, "[TextActions] settings"); });
    connect(&service.revealSettings(), &IntNotifier::valueChanged, this, [this] { reveal(); });
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { rebuild(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { rebuild(); });
    rebuild();
    detach(load(), this, "[TextActions] settings");
}

TextActionsSettingsWidget::~TextActionsSettingsWidget() {
    _highlightTimer.stop();
}

// Reveals on the first showing, if asked for at construction. `_revealed` keeps a section that is
// hidden and shown again from scrolling the page a second time.
void TextActionsSettingsWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_reveal && !_revealed) {
        _revealed = true;
        // After the first frame.
        QTimer::singleShot(0, this, [this] { reveal(); });
    }
}

// Reads the decks as pairs of id and title, in the order of the answer. Entries that are not maps
// are skipped, a missing field becomes an empty string, and a missing list gives an empty result,
// which rebuild() and pickBox() treat as having no decks.
QList<std::pair<QString, QString>> TextActionsSettingsWidget::boxesOf(const QVariantMap &data) {
    QList<std::pair<QString, QString>> out;
    for (const QVariant &entry : data.value(QStringLiteral("boxes")).toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap box = entry.toMap();
        out << std::pair{box.value(QStringLiteral("id")).toString(), box.value(QStringLiteral("title")).toString()};
    }
    return out;
}

// Takes a new generation before it waits and accepts the answer only if that is still the latest.
// If load() starts as 1 and change() follows as 2, the answer for 1 is dropped whenever it comes,
// so old settings cannot overwrite the edit on screen.
QCoro::Task<void> TextActionsSettingsWidget::load() {
    QPointer<TextActionsSettingsWidget> self(this);
    const int generation = ++_generation;
    const QVariantMap answer = co_await _service.settings();
    // The pointer is tested first because the widget may have been destroyed during the wait, and
    // then reading `_generation` would already be invalid.
    if (!self || generation != _generation) co_return;
    _data = answer;
    rebuild();
}

// Takes the changes by value, since the coroutine can outlive the caller's map. The answer
// replaces `_data` as a whole and is not merged, so it is read as the full settings, just as in
// load(). A load() started meanwhile overtakes this call in the same way, and its answer is shown
// instead.
QCoro::Task<void> TextActionsSettingsWidget::change(QVariantMap changes) {
    QPointer<TextActionsSettingsWidget> self(this);
    const int generation = ++_generation;
    const QVariantMap answer = co_await _service.updateSettings(std::move(changes));
    if (!self || generation != _generation) co_return;
    _data = answer;
    rebuild();
}

// Does nothing while the section is hidden, and such a request is not kept for later. Without a
// scroll area among the ancestors the scrolling is skipped, but the border still lights.
void TextActionsSettingsWidget::reveal() {
    if (!isVisible()) return;
    if (auto *scroll = [this]() -> QScrollArea * {
            for (QWidget *w = parentWidget(); w; w = w->parentWidget())
                if (auto *s = qobject_cast<QScrollArea *>(w)) return s;
            return nullptr;
        }()) {
        // Lets the scroll area work out the target by really going there, then puts the bar back
        // and animates the same way. From 0 with a target of 640, the bar returns to 0 and slides
        // to 640 in 350 ms. With reduced motion it simply stays at 640.
        QScrollBar *bar = scroll->verticalScrollBar();
        const int from = bar->value();
        scroll->ensureWidgetVisible(this, 0, 0);
        const int to = bar->value();
        if (!MotionPrefs::reduceMotion() && from != to) {
            bar->setValue(from);
            auto *a = new QPropertyAnimation(bar, "value", this);
            a->setDuration(350);
            a->setEasingCurve(QEasingCurve::OutCubic);
            a->setStartValue(from);
            a->setEndValue(to);
            a->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // A second reveal during the first stops the pending fade-out, so the border stays lit for a
    // full new period. The lighting continues from the present `_border` instead of starting over
    // at 0.
    _highlightTimer.stop();
    _highlight = true;
    auto *a = new QVariantAnimation(this);
    a->setDuration(MotionPrefs::reduceMotion() ? 0 : 300);
    a->setStartValue(_border);
    a->setEndValue(1.0);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _border = v.toDouble();
        static_cast<ActionsCard *>(_card)->lit = _border;
        _card->update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    // Counts from the start of the fade-in, so the highlight time includes those 300 ms.
    _highlightTimer.start(kHighlightMs);
}

// Replaces the contents of the card from three sources: the look, whether the service shows the
// menu settings, and the last answer in `_data`. The rows keep no state of their own worth saving,
// so this can run at any moment, even while a pick dialog is open; that dialog belongs to the
// section and not to a row.
void TextActionsSettingsWidget::rebuild() {
    const ActionsLook look = lookOf(_context);
    const SettingsTexts &l = settingsTexts();
    // Decides between two forms of the section. With the menu it has its own title and hint, the
    // preview and the help row; without it the in-app texts are used and those two parts are left
    // out.
    const bool menu = _service.settingsVisible();
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    _heading->setFont(quillory::font(
        16, QFont::DemiBold, settings_look::headingFamily(_context.localeProvider().languageCode(), look.paper)));
    QPalette pal = _heading->palette();
    pal.setColor(QPalette::WindowText, look.roles->ink);
    _heading->setPalette(pal);
    _heading->setText(menu ? l.textActionSettingsTitle() : l.textActionSettingsTitleInApp());
    static_cast<ActionsCard *>(_card)->look = look;
    _card->update();

    clearLayoutNow(_rows);
    // Puts a divider before each row but the first. This relies on the layout having just been
    // emptied, and it leaves no line at the end whichever optional rows are added.
    const auto add = [this, &look](QWidget *row) {
        if (_rows->count() > 0) _rows->addWidget(divider(_card, look));
        _rows->addWidget(row);
    };
    const QFont noteFont = quillory::font(13, QFont::Normal, look.family);
    auto *hint =
        optionLabel(menu ? l.textActionHint() : l.textActionHintInApp(), noteFont, look.roles->inkMuted, _card);
    hint->setObjectName(QStringLiteral("textActionsHint"));
    hint->setContentsMargins(12, 12, 12, 12);
    add(hint);
    if (menu) add(new MenuPreview(look, _card));

    // False until the first answer. The rows are then already in place but disabled and without
    // values, and pickLanguage() and pickBox() turn back on the same condition.
    const bool ready = _data.has_value();
    const QVariantMap data = _data.value_or(QVariantMap());
    const auto name = [](const QString &code) { return LocaleProvider::getLanguageName(code); };
    const QString target = data.value(QStringLiteral("targetLang")).toString();
    const QString explain = data.value(QStringLiteral("explainLang")).toString();
    // An empty code stands for no choice of its own, and the row then names the app's language.
    // The explanation language below works the same way.
    auto *targetRow = new ValueRow(
        SettingsIcon::translate, l.textActionTargetLanguage(), {},
        ready ? name(target.isEmpty() ? _context.localeProvider().languageCode() : target) : QString(), look, _card);
    targetRow->setObjectName(QStringLiteral("textActionsTargetLang"));
    targetRow->setEnabled(ready);
    connect(targetRow, &QAbstractButton::clicked, this, [this] {
        detach(pickLanguage(settingsTexts().textActionTargetLanguage(), QStringLiteral("targetLang")), this,
               "[TextActions] pick");
    });
    add(targetRow);
    auto *explainRow = new ValueRow(
        SettingsIcon::globe, l.textActionExplainLanguage(), {},
        ready ? name(explain.isEmpty() ? _context.localeProvider().languageCode() : explain) : QString(), look, _card);
    explainRow->setObjectName(QStringLiteral("textActionsExplainLang"));
    explainRow->setEnabled(ready);
    connect(explainRow, &QAbstractButton::clicked, this, [this] {
        detach(pickLanguage(settingsTexts().textActionExplainLanguage(), QStringLiteral("explainLang")), this,
               "[TextActions] pick");
    });
    add(explainRow);

    const auto boxes = boxesOf(data);
    const QString boxId = data.value(QStringLiteral("boxUgid")).toString();
    // Stays empty when the stored deck is not in the list. The row then shows no value and no
    // pencil, but it can still be clicked to choose another deck.
    QString boxTitle;
    for (const auto &[id, title] : boxes)
        if (id == boxId) boxTitle = title;
    // No note before the first answer, as an empty list would then wrongly read as having no
    // decks.
    const QString boxNote = !ready ? QString() : boxes.isEmpty() ? l.textActionNoBoxes() : l.textActionDeckHint();
    auto *boxRow = new ValueRow(SettingsIcon::box, l.textActionSaveCardsTo(), boxNote,
                                ready && !boxes.isEmpty() ? boxTitle : QString(), look, _card);
    boxRow->setObjectName(QStringLiteral("textActionsDeck"));
    boxRow->setEnabled(ready && !boxes.isEmpty());
    connect(boxRow, &QAbstractButton::clicked, this, [this] { detach(pickBox(), this, "[TextActions] pick"); });
    add(boxRow);

    auto *lengthRow = new IconRow(SettingsIcon::notes, true, look, _card);
    lengthRow->setObjectName(QStringLiteral("textActionsLength"));
    auto *lengthLine = new QHBoxLayout(lengthRow);
    // Qt does not mirror contents margins, so the 48 for the glyph is put on the right by hand for
    // right-to-left.
    lengthLine->setContentsMargins(look.rtl ? 12 : 48, 10, look.rtl ? 48 : 12, 10);
    lengthLine->setSpacing(8);
    lengthLine->addWidget(optionLabel(l.textActionExplainLength(), quillory::font(14, QFont::Normal, look.family),
                                      look.roles->ink, lengthRow),
                          1);
    // Any value other than "long", a missing one included, counts as short.
    const bool isLong = data.value(QStringLiteral("explainLength")).toString() == QLatin1String("long");
    const std::pair<const char *, QString> chips[] = {{"short", l.textActionShort()}, {"long", l.textActionLong()}};
    for (const auto &[value, text] : chips) {
        // Selected when the chip and the setting agree on being long. With "long" stored, the
        // short chip compares false with true and stays off, while the long one compares true with
        // true. Before the first answer neither is selected.
        const bool selected = ready && (QLatin1String(value) == QLatin1String("long")) == isLong;
        auto *chip = new Chip(text, selected, look, lengthRow);
        chip->setObjectName(QStringLiteral("textActionsLength-") + QLatin1String(value));
        // The selected chip is disabled, so a click on the current length sends no request.
        chip->setEnabled(ready && !selected);
        const QString v = QLatin1String(value);
        connect(chip, &QAbstractButton::clicked, this, [this, v] {
            detach(change({{QStringLiteral("explainLength"), v}}), this, "[TextActions] change");
        });
        lengthLine->addWidget(chip);
    }
    add(lengthRow);

    if (menu) {
        auto *help = new IconRow(SettingsIcon::help, false, look, _card);
        help->setObjectName(QStringLiteral("textActionsHelp"));
        auto *helpColumn = new QVBoxLayout(help);
        helpColumn->setContentsMargins(look.rtl ? 12 : 48, 10, look.rtl ? 48 : 12, 10);
        helpColumn->setSpacing(4);
        helpColumn->addWidget(optionLabel(l.textActionFindHint(), noteFont, look.roles->inkMuted, help));
        // Has no value and no note, so it shows no pencil and the label gets the full width. It
        // does not depend on the loaded settings and works before the first answer.
        auto *open = new ValueRow(SettingsIcon::openInNew, l.textActionManageServices(), {}, {}, look, help);
        open->setObjectName(QStringLiteral("textActionsManage"));
        // Overrides the 52 set by the constructor. This works because a row without a note centres
        // its label in whatever height it has.
        open->setFixedHeight(36);
        connect(open, &QAbstractButton::clicked, this,
                [this] { openKeyboardShortcuts(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), _launcher); });
        helpColumn->addWidget(open);
        add(help);
    }
}

// Serves both language rows; `key` names the setting to read and to write. Choosing "de" for
// "targetLang" sends a map with that one entry. The parameters are taken by value because they are
// needed again after the dialog closes.
QCoro::Task<void> TextActionsSettingsWidget::pickLanguage(QString title, QString key) {
    QPointer<TextActionsSettingsWidget> self(this);
    if (!_data) co_return;
    // The stored code, not the language shown in the row. If it is empty, no option is marked, and
    // picking the app's own language still counts as a change and is stored.
    const QString current = _data->value(key).toString();
    QList<std::pair<QString, QString>> options;
    for (const QString &code : LocaleProvider::appLocales())
        options << std::pair{code, LocaleProvider::getLanguageName(code)};
    const auto chosen = co_await pick(title, options, current);
    // Stops if the section was destroyed while the dialog was open, if the dialog was dismissed,
    // or if the choice is the one already stored. `self` comes first, as change() needs a living
    // widget.
    if (!self || !chosen || *chosen == current) co_return;
    QVariantMap changes;
    changes.insert(key, *chosen);
    co_await change(std::move(changes));
}

// Works like pickLanguage(), with the decks of the last answer as options. The row is disabled
// without decks, and the check here keeps an empty dialog from opening if it is called all the
// same.
QCoro::Task<void> TextActionsSettingsWidget::pickBox() {
    QPointer<TextActionsSettingsWidget> self(this);
    if (!_data) co_return;
    const auto boxes = boxesOf(*_data);
    if (boxes.isEmpty()) co_return;
    const QString current = _data->value(QStringLiteral("boxUgid")).toString();
    const auto chosen = co_await pick(settingsTexts().textActionSaveCardsTo(), boxes, current);
    if (!self || !chosen || *chosen == current) co_return;
    QVariantMap changes;
    changes.insert(QStringLiteral("boxUgid"), *chosen);
    co_await change(std::move(changes));
}

// Shows the options in a modal dialog and gives back the id of the one clicked, or nothing if it
// was dismissed. It touches no member after the wait, so the check that the section still exists
// is left to the callers.
QCoro::Task<std::optional<QString>> TextActionsSettingsWidget::pick(QString title,
                                                                    QList<std::pair<QString, QString>> options,
                                                                    QString current) {
    const ActionsLook look = lookOf(_context);
    auto *dialog = new SettingsSheetSurface(look.paper, SettingsSheetSurface::Frame{18});
    dialog->setObjectName(QStringLiteral("textActionsPicker"));
    dialog->setFixedWidth(420);
    dialog->setMaximumHeight(500);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(8);
    auto *heading = optionLabel(title, quillory::font(17, QFont::DemiBold, look.family), look.roles->ink, dialog);
    heading->setContentsMargins(8, 0, 8, 0);
    column->addWidget(heading);
    QVBoxLayout *rows = nullptr;
    auto *scroll = settingsScrollList(dialog, rows);
    QWidget *list = scroll->widget();
    for (const auto &[id, text] : options) {
        auto *row = new OptionRow(text, id == current, look, list);
        row->setObjectName(QStringLiteral("textActionsOption-") + id);
        const QString chosen = id;
        // The id travels as the dialog's result, which is how the wait at the end of this method
        // receives it.
        QObject::connect(row, &QAbstractButton::clicked, dialog, [dialog, chosen] { closeModal(dialog, chosen); });
        rows->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    // Reckons 46 for each option: five ask for 230, while ten would ask for 460 and are held at
    // 420. That leaves room for the heading within the dialog's 500, and longer lists scroll.
    scroll->setMinimumHeight(std::min(420, int(options.size()) * 46));
    column->addWidget(scroll);
    AppDirection::apply(dialog, _context.localeProvider());
    const QVariant result = co_await showModalDialog(this, dialog);
    // A click yields a string, even for an empty id; any other type means that no option was
    // chosen.
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

// The real system's pair of functions: `find` gives a program's full path or an empty string, and
// `start` tells whether the process could be started. A detached process keeps running when the
// app quits.
ProgramLauncher ProgramLauncher::system() {
    return {[](const QString &program) { return QStandardPaths::findExecutable(program); },
            [](const QString &path, const QStringList &arguments) { return QProcess::startDetached(path, arguments); }};
}

// Returns true once a program has started. The desktop name only sets the order of the search, so
// a desktop that is unknown or not set still gets the first program found in the table.
bool TextActionsSettingsWidget::openKeyboardShortcuts(const QString &desktop, const ProgramLauncher &launcher) {
    // Each desktop's own keyboard settings, by its program and fixed
    // arguments; the first one present is started, without a shell.
    struct Candidate {
        QString desktop;
        QString program;
        QStringList arguments;
    };
    const QList<Candidate> candidates = {
        {QStringLiteral("GNOME"), QStringLiteral("gnome-control-center"), QStringList{QStringLiteral("keyboard")}},
        {QStringLiteral("KDE"), QStringLiteral("systemsettings"), QStringList{QStringLiteral("kcm_keys")}},
        {QStringLiteral("XFCE"), QStringLiteral("xfce4-keyboard-settings"), QStringList()},
        {QStringLiteral("MATE"), QStringLiteral("mate-keybinding-properties"), QStringList()},
        {QStringLiteral("X-Cinnamon"), QStringLiteral("cinnamon-settings"), QStringList{QStringLiteral("keyboard")}},
    };
    // Holds pointers into `candidates`, which is const and outlives the list, so they stay valid.
    QList<const Candidate *> order;
    // The desktop variable may hold several names separated by colons, and whole names are
    // compared regardless of case. "ubuntu:GNOME" puts the GNOME entry first, and the loop below
    // adds the other four in table order.
    for (const Candidate &c : candidates)
        if (desktop.split(QLatin1Char(':')).contains(c.desktop, Qt::CaseInsensitive)) order << &c;
    for (const Candidate &c : candidates)
        if (!order.contains(&c)) order << &c;
    // Skips programs that are not installed. The first one found settles the result: if it does
    // not start, the search ends with false and the later candidates are not tried.
    for (const Candidate *c : order) {
        // A launcher without a `find` function counts as finding nothing, and one without `start`
        // as failing to start, so an empty launcher leads to false and not to a call of an empty
        // function.
        const QString program = launcher.find ? launcher.find(c->program) : QString();
        if (program.isEmpty()) continue;
        if (launcher.start && launcher.start(program, c->arguments)) return true;
        qDebug().noquote() << QStringLiteral("[TextActions] System Settings not opened: %1 did not start").arg(program);
        return false;
    }
    qDebug().noquote() << "[TextActions] System Settings not opened: no keyboard settings program found";
    return false;
}

}  // namespace quillory

/*
 * Offers a fixed set of actions on selected text, as menu entries or as a bar that fits its
 * buttons to the width at hand. Menu entries start the run coroutine themselves, which asks the
 * service to take the text and otherwise opens a sheet, while the bar only calls the callbacks it
 * was given. Both draw ids, order and labels from one static list. In the bar, rebuild creates the
 * buttons and records their natural widths, and relayout derives the sizes from those, so it needs
 * a finished build. New roles, language or font go through rebuild; a new width needs relayout
 * alone.
 */
#include "features/text_actions/ui/text_selection_actions.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "features/text_actions/text_actions.service.h"
#include "features/text_actions/text_actions_module.h"
#include "features/text_actions/ui/layout_clear.h"
#include "features/text_actions/ui/text_action_icons.h"
#include "features/text_actions/ui/text_action_sheet.h"
#include "l10n/texts/settings_texts.h"
#include "ui/haptics.h"
#include "ui/navigator.h"

namespace quillory {

namespace {

constexpr int kDesktopHeight = 36;
// The bar and its buttons add 12 to this on touch, so they stand 60 high.
constexpr int kTouchHeight = 48;
constexpr int kTouchIconOnly = 44;
constexpr qreal kDesktopLabelPx = 12.5;
constexpr qreal kTouchLabelPx = 11;

// One button of the bar: an icon, and its label beside it (desktop) or
// under it (touch). A button without label has its text as tooltip only.
class SelectionBarButton : public QAbstractButton {
public:
    SelectionBarButton(TextActionIcon icon, bool touch, QWidget *parent)
        : QAbstractButton(parent), _icon(icon), _touch(touch) {
        // A press must not take the keyboard focus away from the widget that holds the selection.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on enter and leave, which the underMouse() highlight in paintEvent
        // depends on.
        setAttribute(Qt::WA_Hover);
    }
    // Keeps the pointer and reads it at each paint, so it must not be null and the roles must
    // outlive the button.
    void setRoles(const ThemeRoles *roles) { _roles = roles; }
    void setLabelShown(bool shown) {
        _labelShown = shown;
        setToolTip(shown ? QString() : _name);
        setAccessibleName(_name);
        update();
    }
    // Goes through setLabelShown again because the tooltip and accessible name are derived from
    // the name and would otherwise keep the old text.
    void setName(const QString &name) {
        _name = name;
        setText(name);
        setLabelShown(_labelShown);
    }
    bool labelShown() const { return _labelShown; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            p.fillPath(rounded(QRectF(rect()).adjusted(2, 2, -2, -2), 8), Theme::alpha(_roles->ink, 0.08));
        const QColor ink = _roles->ink;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (_touch) {
            // With a label the icon moves up to 6, so in a button 60 high the text box starts at
            // 28 and has 32 left for wrapped lines. Without one the icon is centred, at 20.
            const qreal top = _labelShown ? 6 : (height() - 20) / 2.0;
            paintTextActionIcon(p, _icon, QRectF((width() - 20) / 2.0, top, 20, 20), ink);
            if (_labelShown) {
                p.setFont(font());
                p.setPen(ink);
                p.drawText(QRectF(2, top + 22, width() - 4, height() - top - 22),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _name);
            }
            return;
        }
        if (!_labelShown) {
            paintTextActionIcon(p, _icon, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), ink);
            return;
        }
        // Right to left mirrors the button: in one 91 wide the icon starts at 61 and the text box
        // spans 1 to 53, keeping the same gap of 8 between them.
        const qreal iconX = rtl ? width() - 12 - 18 : 12;
        paintTextActionIcon(p, _icon, QRectF(iconX, (height() - 18) / 2.0, 18, 18), ink);
        p.setFont(font());
        p.setPen(ink);
        // 12 before the icon, 8 after it, 2 after the label: the label's width plus 40.
        const QRectF textBox = rtl ? QRectF(1, 0, width() - 39, height()) : QRectF(38, 0, width() - 39, height());
        // relayout may have made the button narrower than its natural width, so the label is
        // elided to its box instead of running past it.
        p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   fontMetrics().elidedText(_name, Qt::ElideRight, int(std::ceil(textBox.width()))));
    }

private:
    static QPainterPath rounded(const QRectF &r, qreal radius) {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    TextActionIcon _icon;
    bool _touch;
    bool _labelShown = true;
    QString _name;
    const ThemeRoles *_roles = &Theme::roles(QStringLiteral("default"));
};

}  // namespace

// The order here is the order of the menu entries and of the bar's buttons. The ids also become
// part of the object names.
const QStringList &TextSelectionActions::actions() {
    static const QStringList all{QStringLiteral("explain"), QStringLiteral("translate"), QStringLiteral("makeCards"),
                                 QStringLiteral("makeCard")};
    return all;
}

// Any id not matched above the last line gets the single-card label, so a new action needs its own
// branch here.
QString TextSelectionActions::label(const SettingsTexts &l, const QString &action) {
    if (action == QLatin1String("explain")) return l.textActionExplain();
    if (action == QLatin1String("translate")) return l.textActionTranslate();
    if (action == QLatin1String("makeCards")) return l.textActionMakeCards();
    return l.textActionMakeCard();
}

// The actions belong to the menu, and so do their connections, which end with it. The module is
// captured by reference and must outlive the menu; the context may go earlier, as it is held by a
// QPointer.
QList<QAction *> TextSelectionActions::menuItems(QMenu *menu, QWidget *context, TextActionsModule &app,
                                                 std::function<void()> closeMenu,
                                                 std::function<QString()> selectedText) {
    const SettingsTexts &l = settingsTexts();
    QList<QAction *> items;
    QPointer<QWidget> target(context);
    for (const QString &action : actions()) {
        auto *item = new QAction(textActionQIcon(textActionIconOf(action), 18, menu->palette().color(QPalette::Text)),
                                 label(l, action), menu);
        item->setObjectName(QStringLiteral("textAction-") + action);
        QObject::connect(item, &QAction::triggered, menu, [target, &app, action, closeMenu, selectedText] {
            // The selection is read before closeMenu runs, since closing may change it. The target
            // is checked only afterwards, because closing may also destroy it.
            const QString text = selectedText ? selectedText() : QString();
            if (closeMenu) closeMenu();
            if (target) detach(run(target, app, action, text), target, "[TextActions] run");
        });
        items << item;
    }
    auto *settings = new QAction(textActionQIcon(TextActionIcon::settings, 18, menu->palette().color(QPalette::Text)),
                                 l.commonSettings(), menu);
    settings->setObjectName(QStringLiteral("textAction-settings"));
    QObject::connect(settings, &QAction::triggered, menu, [target, closeMenu] {
        if (closeMenu) closeMenu();
        openSettings(target);
    });
    items << settings;
    return items;
}

// Action and text are taken by value so that they live in the coroutine's frame across the
// suspension. The module is only a reference and must stay alive until the task ends.
QCoro::Task<void> TextSelectionActions::run(QWidget *context, TextActionsModule &app, QString action, QString text) {
    // The context can be destroyed while showPanel is awaited; the QPointer then turns null and no
    // sheet is opened.
    QPointer<QWidget> target(context);
    const QString trimmed = text.trimmed();
    Haptics::selectionClick();
    const bool taken = co_await app.textActions().showPanel(action, trimmed);
    // The runner's panel shows the work.
    if (taken || !target) co_return;
    co_await TextActionSheet::show(target, app, action, trimmed);
}

// A null context is fine as long as there is a root navigator. With neither navigator the call
// does nothing.
void TextSelectionActions::openSettings(QWidget *context) {
    Navigator *navigator = rootNavigator();
    if (!navigator && context) navigator = Navigator::of(context);
    if (navigator)
        navigator->pushNamed(QStringLiteral("/extension-settings"), QVariantMap{{QStringLiteral("reveal"), true}});
}

TextSelectionBar::TextSelectionBar(ActionCallback onAction, std::function<void()> onSettings,
                                   std::function<void()> onCopy, QWidget *parent)
    : QWidget(parent),
      _onAction(std::move(onAction)),
      _onSettings(std::move(onSettings)),
      _onCopy(std::move(onCopy)),
      _roles(&Theme::roles(QStringLiteral("default"))) {
    setObjectName(QStringLiteral("textSelectionBar"));
    // rebuild casts layout() to this row, so the row has to be installed first.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rebuild();
    if (parent) {
        _watched = parent;
        parent->installEventFilter(this);
    }
}

// Zero or more fixes the width to fit into; a negative value returns to following the parent's
// width.
void TextSelectionBar::setAvailableWidth(int width) {
    _availableWidth = width;
    relayout();
}

// Stores the address, so the roles must outlive their use here. The rebuild hands them on to the
// buttons.
void TextSelectionBar::setRoles(const ThemeRoles &roles) {
    _roles = &roles;
    rebuild();
}

// An explicit width wins. Otherwise a parent 300 wide gives 284, and one narrower than 16 gives 0.
// Without a parent there is practically no limit.
int TextSelectionBar::available() const {
    if (_availableWidth >= 0) return _availableWidth;
    return _watched ? std::max(0, _watched->width() - 16) : QWIDGETSIZE_MAX;
}

// Measures the label texts rather than the buttons, so the result is the same whether labels are
// currently shown or hidden and relayout can bring them back once there is room. The initial 36 is
// the settings button, which has no label.
int TextSelectionBar::fullWidth() const {
    const QFontMetricsF metrics(quillory::font(kDesktopLabelPx, QFont::Medium, font().family()));
    const SettingsTexts &l = settingsTexts();
    qreal width = 36;
    for (const QString &action : TextSelectionActions::actions())
        width += metrics.horizontalAdvance(TextSelectionActions::label(l, action)) + 40;
    return int(std::ceil(width));
}

// Labels wrap at spaces on touch, so the widest word decides: 70.2 gives 71 + 8 = 79, while 40 is
// raised to 64 and 90 is held at 88.
int TextSelectionBar::touchButtonWidth(const QString &label) const {
    if (label.isEmpty()) return kTouchIconOnly;
    const QFontMetricsF metrics(quillory::font(kTouchLabelPx, QFont::Medium, font().family()));
    qreal widest = 0;
    for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return std::clamp(int(std::ceil(widest)) + 8, 64, 88);
}

void TextSelectionBar::rebuild() {
    auto *row = static_cast<QHBoxLayout *>(layout());
    clearLayoutNow(row);
    // Both lists are refilled in step, as relayout looks up the natural width by the button's
    // index.
    _buttons.clear();
    _natural.clear();
    const SettingsTexts &l = settingsTexts();
    const bool touch = isTouch();
    const QFont labelFont = quillory::font(touch ? kTouchLabelPx : kDesktopLabelPx, QFont::Medium, font().family());
    const auto add = [&](TextActionIcon icon, const QString &name, bool labelled, std::function<void()> press) {
        auto *button = new SelectionBarButton(icon, touch, this);
        button->setRoles(_roles);
        button->setFont(labelFont);
        button->setName(name);
        button->setLabelShown(labelled);
        connect(button, &QAbstractButton::clicked, this, [press] {
            if (press) press();
        });
        _buttons << button;
        row->addWidget(button);
        return button;
    };
    if (touch) add(TextActionIcon::copy, l.commonCopy(), true, _onCopy);
    for (const QString &action : TextSelectionActions::actions()) {
        auto *button = add(textActionIconOf(action), TextSelectionActions::label(l, action), true, [this, action] {
            if (_onAction) _onAction(action);
        });
        button->setObjectName(QStringLiteral("textSelectionBar-") + action);
    }
    _divider = new QWidget(this);
    _divider->setFixedWidth(touch ? 9 : 1);
    row->addWidget(_divider);
    // Settings has to be added last: relayout skips the last button when it switches labels, which
    // keeps this one an icon.
    auto *settings = add(TextActionIcon::settings, l.commonSettings(), false, _onSettings);
    settings->setObjectName(QStringLiteral("textSelectionBar-settings"));
    for (QAbstractButton *b : _buttons) {
        const auto *button = static_cast<SelectionBarButton *>(b);
        // On desktop a label 50.3 wide gives 51 + 41 = 92. This labelled width is kept even while
        // labels are hidden, when relayout uses 36 instead.
        int width = kDesktopHeight;
        if (touch)
            width = button->labelShown() ? touchButtonWidth(button->text()) : kTouchIconOnly;
        else if (button->labelShown())
            width = int(std::ceil(QFontMetricsF(labelFont).horizontalAdvance(button->text()))) + 41;
        _natural << width;
    }
    relayout();
}

void TextSelectionBar::relayout() {
    const bool touch = isTouch();
    if (!touch) {
        // Labels only when every one of them fits.
        _labels = fullWidth() <= available();
        for (int i = 0; i + 1 < _buttons.size(); ++i)
            static_cast<SelectionBarButton *>(_buttons[i])->setLabelShown(_labels);
    }
    // Adds up the unscaled widths first. Five desktop icons and the divider make 5 * 36 + 1 = 181,
    // so with 150 available the scale is about 0.83.
    int natural = _divider->width();
    for (int i = 0; i < _buttons.size(); ++i) {
        const bool labelled = static_cast<SelectionBarButton *>(_buttons[i])->labelShown();
        natural += touch || labelled ? _natural[i] : kDesktopHeight;
    }
    // The bar shrinks to fit.
    const double scale = natural > available() && natural > 0 ? double(available()) / natural : 1.0;
    int total = _divider->width();
    for (int i = 0; i < _buttons.size(); ++i) {
        const bool labelled = static_cast<SelectionBarButton *>(_buttons[i])->labelShown();
        // Rounding down keeps the sum within the limit: 36 * 0.83 becomes 29, and the bar 5 * 29 +
        // 1 = 146. The minimum of 24 takes precedence over fitting, so a very small limit can be
        // exceeded.
        const int width = std::max(24, int(std::floor((touch || labelled ? _natural[i] : kDesktopHeight) * scale)));
        _buttons[i]->setFixedSize(width, touch ? kTouchHeight + 12 : kDesktopHeight);
        total += width;
    }
    setFixedSize(total, touch ? kTouchHeight + 12 : kDesktopHeight);
    updateGeometry();
    update();
}

// relayout has already fixed the size, so the hint just reports it to an enclosing layout.
QSize TextSelectionBar::sizeHint() const {
    return size();
}

// Only watches the resize and passes the event on, so the parent still handles it. With an
// explicit width the parent's size does not matter.
bool TextSelectionBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _watched && event->type() == QEvent::Resize && _availableWidth < 0) relayout();
    return QWidget::eventFilter(watched, event);
}

// Labels, fonts and natural widths are captured when the buttons are built, so a new language or
// font needs a full rebuild.
void TextSelectionBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) rebuild();
}

void TextSelectionBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1 px border on pixels and keeps it inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, _roles->dialog);
    p.setPen(QPen(_roles->menuBorder, 1));
    p.drawPath(path);
    if (_divider) {
        // The line runs through the middle of the divider: one 9 wide at x = 100 has its centre at
        // 104, so the line is drawn at 104.5, exactly on one pixel column.
        const qreal x = _divider->geometry().center().x() + 0.5;
        p.setPen(QPen(_roles->menuBorder, 1));
        p.drawLine(QPointF(x, 8), QPointF(x, height() - 8));
    }
}

}  // namespace quillory

/*
 * Builds the rail's buttons and keeps their look in step with the theme. A click does not move the
 * light: it reports the item through onSelect, and the owner answers with setSelectedItem. Items
 * and tabs are numbered differently, and one table translates both ways. restyle sets colours,
 * glyphs and tooltips together, once at construction and again on each theme change.
 */
#include "widgets/menu/tablet_navigation_rail.h"

#include "app_context.h"
#include "l10n/app_localizations.h"
#include "providers/theme.provider.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillory {

namespace {
// Indexed by rail item, holding the tab it opens; labels and icons in restyle follow the same item
// order.
constexpr int kTabOfItem[TabletNavigationRail::kItemCount] = {2, 5, 3, 1, 6};
}

// Tab 3 is found at item 2; tab 4 is not in the table and falls back to item 0.
int TabletNavigationRail::itemForTab(int tab) {
    for (int i = 0; i < kItemCount; ++i)
        if (kTabOfItem[i] == tab) return i;
    return 0;  // library and settings have no item of their own
}

// An item out of range gives 2, the tab of item 0, so the table is never read past its ends.
int TabletNavigationRail::tabForItem(int item) { return item >= 0 && item < kItemCount ? kTabOfItem[item] : 2; }

TabletNavigationRail::TabletNavigationRail(AppContext &context, std::function<void(int)> onSelect,
                                           std::function<void()> onSettings, QWidget *parent)
    : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(72);
    // Lets the style sheet's background be painted without a paintEvent here.
    setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(8);
    auto *logo = new QLabel(QStringLiteral("Q"), this);
    logo->setObjectName(QStringLiteral("railLogo"));
    logo->setFixedSize(48, 48);
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    for (int i = 0; i < kItemCount; ++i) {
        auto *item = new QToolButton(this);
        item->setObjectName(QStringLiteral("railItem%1").arg(i));
        item->setFixedSize(56, 56);
        // Qt toggles a checkable button before `clicked` is sent. With item 0 selected, a click on
        // item 2 lights it, the handler puts the light back on 0, and onSelect gets 2.
        item->setCheckable(true);
        connect(item, &QToolButton::clicked, this, [this, i, onSelect] {
            setSelectedItem(_selected);  // the home screen decides; keep the light until it does
            // Passes the item's index, not a tab; tabForItem translates it.
            if (onSelect) onSelect(i);
        });
        _items << item;
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // Not checkable, so it never shows as selected.
    _settings = new QToolButton(this);
    _settings->setObjectName(QStringLiteral("railSettings"));
    _settings->setFixedSize(56, 56);
    connect(_settings, &QToolButton::clicked, this, [onSettings] {
        if (onSettings) onSettings();
    });
    column->addWidget(_settings, 0, Qt::AlignHCenter);
    _offline = new QLabel(QString::fromUtf8("\u2298"), this);
    _offline->setObjectName(QStringLiteral("railOffline"));
    _offline->setAlignment(Qt::AlignCenter);
    _offline->setStyleSheet(QStringLiteral("color:#FF5252;font-size:16px;"));
    // Hidden until setOnline is called with false.
    _offline->hide();
    column->addWidget(_offline, 0, Qt::AlignHCenter);
    connect(&_context.themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    // Has to come after the items and _settings are made, since it styles them all.
    restyle();
    setSelectedItem(0);
}

// Checks one button and unchecks the rest; an index without a button, such as -1, leaves none lit
// but is still what selectedItem returns.
void TabletNavigationRail::setSelectedItem(int item) {
    _selected = item;
    for (int i = 0; i < _items.size(); ++i) _items[i]->setChecked(i == item);
}

void TabletNavigationRail::setOnline(bool online) { _offline->setVisible(!online); }

void TabletNavigationRail::restyle() {
    const QString theme = _context.themeProvider().themeName();
    const bool paper = theme == QLatin1String("papercraft");
    const bool fantasy = theme == QLatin1String("fantasy");
    // The fantasy theme shares the default base; only its selected background and settings glyph
    // differ.
    const QString base = paper ? QStringLiteral("rgba(245,240,225,245)")
                       : theme == QLatin1String("anime") ? QStringLiteral("rgba(36,16,58,245)")
                                                         : QStringLiteral("rgba(0,18,62,245)");
    const QString border = paper ? QStringLiteral("rgba(93,64,55,60)") : QStringLiteral("rgba(255,255,255,30)");
    setStyleSheet(QStringLiteral("#navigationRail{background:%1;border-right:1px solid %2;}"
                                 "#railLogo{color:%3;font-size:26px;font-weight:bold;}")
                      .arg(base, border, paper ? QStringLiteral("#D9B204") : QStringLiteral("#61E4DC")));
    // Pictures by item: house, open book, stacked cards, cloud, checklist.
    static const char *const icons[kItemCount] = {"\u2302", "\u270E", "\u2750", "\u2601", "\u2611"};
    // May be null, in which case the English labels below are used.
    const AppLocalizations *l = AppLocalizations::current();
    const QString labels[kItemCount] = {
        l ? l->navHome() : QStringLiteral("Home"), l ? l->navNotebooks() : QStringLiteral("Notebooks"),
        l ? l->navFlashcards() : QStringLiteral("Flashcards"), l ? l->navMyCloud() : QStringLiteral("Cloud"),
        l ? l->navTodos() : QStringLiteral("To-dos")};
    const QString fg = paper ? QStringLiteral("#4E342E") : QStringLiteral("rgba(255,255,255,153)");
    const QString selectedFg = paper ? QStringLiteral("#D9B204") : QStringLiteral("white");
    // Inserted after "background:" in the checked rule, so a value may carry further declarations:
    // the paper one expands to a transparent background followed by a border.
    const QString selectedBg = paper ? QStringLiteral("transparent;border:1px solid #D9B204")
                             : fantasy ? QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #FF7EB3,stop:1 #FFE66D);border-radius:28px")
                                       : QStringLiteral("rgba(255,255,255,30);border:1px solid rgba(255,255,255,80)");
    for (int i = 0; i < _items.size(); ++i) {
        _items[i]->setText(QString::fromUtf8(icons[i]));
        _items[i]->setToolTip(labels[i]);
        // Each single arg fills the lowest place left, so the colour and the size take %1 and %2
        // and the last call fills %3 and %4. Item 0 gets a larger glyph, 27px against 24px.
        _items[i]->setStyleSheet(
            QStringLiteral("QToolButton{background:transparent;border:none;border-radius:14px;color:%1;font-size:%2px;}"
                           "QToolButton:checked{background:%3;color:%4;}")
                .arg(fg)
                .arg(i == 0 ? 27 : 24)
                .arg(selectedBg, selectedFg));
    }
    _settings->setText(fantasy ? QString::fromUtf8("\U0001F3A8") : QString::fromUtf8("\u2699"));
    _settings->setToolTip(l ? l->commonSettings() : QStringLiteral("Settings"));
    _settings->setStyleSheet(
        QStringLiteral("QToolButton{background:transparent;border:none;color:%1;font-size:22px;}").arg(fg));
}

}  // namespace quillory

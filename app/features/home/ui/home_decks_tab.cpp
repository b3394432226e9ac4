/*
 * Shows the deck list panel and, beside it, one detail widget that is replaced rather than
 * updated. A selection travels from the panel's config callback to setSelectedBox, which stores
 * the deck, gives the panel a new config and calls rebuildDetail. That method compares the wanted
 * key with the last built one and keeps the widget when they match. An edit raises the revision
 * and a theme change clears the built key, so both force a new widget for the same deck. The deck
 * screen reports back through callbacks that refresh the panel or drop the selection.
 */
#include "features/home/ui/home_decks_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/ui/field.box.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/home/home_module.h"
#include "l10n/texts/home_texts.h"
#include "models/deck.model.h"
#include "providers/theme.provider.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

HomeDecksTab::HomeDecksTab(HomeModule &context, QWidget *parent, std::function<void()> onOpenLibrary)
    : QWidget(parent), _context(context), _onOpenLibrary(std::move(onOpenLibrary)) {
    setObjectName(QStringLiteral("decksTab"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // panelConfig runs here while _panel is still null, which is why its onBoxesChanged callback
    // tests the pointer.
    _panel = new TabletBoxListPanel(context, panelConfig(), this);
    row->addWidget(_panel);
    rebuildDetail();
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        // The key says nothing of the theme, so without this clearing rebuildDetail would return
        // early and keep the old colours.
        _builtKey.clear();
        rebuildDetail();
    });
}

TabletBoxListPanel::Config HomeDecksTab::panelConfig() {
    TabletBoxListPanel::Config config;
    config.selectedBox = _selectedBox;
    config.onBoxSelected = [this](std::optional<Json> deck) { setSelectedBox(std::move(deck)); };
    config.onBoxesChanged = [this] {
        if (_panel) _panel->refresh();
    };
    config.onOpenLibrary = _onOpenLibrary;
    config.onSelectedBoxEdited = [this] {
        ++_detailRevision;
        rebuildDetail();
    };
    return config;
}

QString HomeDecksTab::detailKey() const {
    if (!_selectedBox) return {};
    // Deck id "a1" at revision 2 gives "a1_2", so either a different deck or a higher revision
    // asks for a new screen.
    return deck::boxUgid(*_selectedBox) + QLatin1Char('_') + QString::number(_detailRevision);
}

void HomeDecksTab::refresh() {
    _panel->refresh();
    // With no deck selected the key stays "empty" whatever the revision is, so the empty view is
    // kept.
    ++_detailRevision;
    rebuildDetail();
}

void HomeDecksTab::setSelectedBox(std::optional<Json> deck) {
    // Stored first, because panelConfig and rebuildDetail both read it.
    _selectedBox = std::move(deck);
    _panel->setConfig(panelConfig());
    rebuildDetail();
}

void HomeDecksTab::rebuildDetail() {
    const QString key = _selectedBox ? detailKey() : QStringLiteral("empty");
    if (_detail && key == _builtKey) return;
    _builtKey = key;
    if (_detail) {
        _detail->hide();
        // Deletion waits for the event loop because the call can come from the old screen itself,
        // through onBoxRemoved. Hidden at once, it takes no room beside its successor meanwhile.
        _detail->deleteLater();
    }
    const bool paper = _context.core().themeProvider().themeName() == AppThemes::kPapercraft;
    _detail = _selectedBox ? buildDeckScreen(*_selectedBox) : buildEmptyDetailView(paper);
    _detail->setParent(this);
    layout()->addWidget(_detail);
    // The cast relies on the constructor's QHBoxLayout. The stretch of 1 gives the spare width to
    // the detail, not to the panel.
    static_cast<QHBoxLayout *>(layout())->setStretchFactor(_detail, 1);
    _detail->show();
}

QWidget *HomeDecksTab::buildEmptyDetailView(bool papercraft) {
    const QColor faint = papercraft ? QColor(0x6D, 0x4C, 0x41, 140) : QColor(255, 255, 255, 120);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("emptyDetailView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *sign = new QLabel(view);
    sign->setPixmap(MenuIcons::tinted(QStringLiteral(":/images/deck/touch.svg"), 64, faint, 2.0));
    sign->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(HomeTexts::texts().tabletSelectBoxToStart(), view);
    text->setObjectName(QStringLiteral("emptyDetailText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(quillory::font(16, QFont::Normal, DeckLook::of(_context.core()).fontFamily));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(faint)));
    column->addWidget(sign);
    column->addSpacing(12);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}

QWidget *HomeDecksTab::buildDeckScreen(const Json &deck) {
    FieldBox::Config config;
    config.boxData = deck;
    // The callbacks hold a guarded pointer, so a call that arrives after the tab is destroyed does
    // nothing.
    QPointer<HomeDecksTab> self = this;
    config.onBoxUpdated = [self] {
        if (self && self->_panel) self->_panel->refresh();
    };
    config.onBoxRemoved = [self] {
        if (!self) return;
        self->setSelectedBox(std::nullopt);
        self->_panel->refresh();
    };
    config.onBoxRefreshed = [self](const Json &fresh) {
        if (self && self->_panel) self->_panel->data().updateBox(fresh);
    };
    auto *screen = new FieldBox(_context, std::move(config));
    screen->setProperty("detailKey", detailKey());
    return screen;
}

}  // namespace quillory

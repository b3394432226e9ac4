#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/decks/ui/tablet_box_list_panel.h"

namespace quillory {

class HomeModule;

// The wide layout's decks tab: the deck panel and, beside it, the selected
// deck's screen or the empty view that asks for a deck.
class HomeDecksTab : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // `onOpenLibrary`: the add sheet's "Ready-made Decks".
    HomeDecksTab(HomeModule &context, QWidget *parent = nullptr, std::function<void()> onOpenLibrary = {});

    TabletBoxListPanel *panel() const { return _panel; }
    const std::optional<Json> &selectedBox() const { return _selectedBox; }
    int detailRevision() const { return _detailRevision; }
    QWidget *detailView() const { return _detail; }
    // The tab was shown again: the panel reloads and the deck screen is
    // built afresh.
    void refresh();
    // The key of the shown deck screen: its deck id, "_", the revision.
    QString detailKey() const;

private:
    TabletBoxListPanel::Config panelConfig();
    void setSelectedBox(std::optional<Json> deck);
    void rebuildDetail();
    QWidget *buildEmptyDetailView(bool papercraft);
    // The selected deck's screen, keyed by its id and the revision.
    QWidget *buildDeckScreen(const Json &deck);

    HomeModule &_context;
    std::function<void()> _onOpenLibrary;
    TabletBoxListPanel *_panel = nullptr;
    QWidget *_detail = nullptr;
    std::optional<Json> _selectedBox;
    int _detailRevision = 0;
    QString _builtKey;
};

}  // namespace quillory

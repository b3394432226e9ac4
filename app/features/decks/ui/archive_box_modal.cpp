/*
 * Asks for confirmation, archives the deck through the removal service and then calls onArchived.
 * Declining or dismissing the sheet ends it silently, and a failure shows a toast and skips the
 * callback.
 */
#include "features/decks/ui/archive_box_modal.h"

#include <QPointer>
#include <QWidget>

#include "features/decks/deck_removal.service.h"
#include "features/decks/ui/box_confirm_sheet.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "ui/toast.service.h"
#include "widgets/common/deck_look.h"

namespace quillory {

QCoro::Task<void> ArchiveBoxModal::show(nlohmann::ordered_json deck, nlohmann::ordered_json displayValues,
                                        QWidget *context, std::function<void()> onArchived, DeckRemovalService &removal,
                                        DeckLook look) {
    // The widget may be destroyed during either wait, so the toast checks it first. The callback
    // runs regardless.
    QPointer<QWidget> ctx = context;
    const std::optional<bool> confirmed =
        co_await showBoxConfirmSheet(context, BoxConfirmAction::Archive, deck::text(displayValues, "boxTitle"), look);
    if (!confirmed.value_or(false)) co_return;
    try {
        co_await removal.archiveBox(deck::boxUgid(deck));
    } catch (const std::exception &) {
        if (ctx) ToastService::showError(ctx, deckTexts().boxFailedToArchive());
        co_return;
    }
    if (onArchived) onArchived();
}

}  // namespace quillory

/*
 * Carries out delete, archive and unarchive for a deck in the list, from the question to the
 * refresh. Delete and archive first close an open sheet and ask through confirm, then pass to
 * their execute step; unarchive sends its request directly. Exceptions from the service are logged
 * and become an error toast, while success refreshes the list. The list may be destroyed during
 * any wait, so it is held in a QPointer and tested before use.
 */
#include "features/decks/ui/box_operations.h"

#include <QDebug>
#include <QPointer>

#include "core/core.h"
#include "features/decks/deck_removal.service.h"
#include "features/decks/ui/box_confirm_sheet.h"
#include "features/decks/ui/home_main_widget.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "widgets/common/deck_look.h"

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

// The sheet open over the list (the deck's options) goes before the
// confirmation; a slide action has none open.
void closeOpenSheet(HomeMainWidget *list) {
    // Both the host and its top modal may be absent, and then there is nothing to close.
    OverlayHost *host = OverlayHost::of(list);
    if (OverlayEntry *top = host ? host->topModal() : nullptr) top->close();
}

// The deck is a reference held across a wait. This works because the handlers keep the deck in
// their own frame and await this call; a caller that did not wait would leave it dangling.
QCoro::Task<bool> confirm(HomeMainWidget *list, BoxConfirmAction action, const Json &deck) {
    closeOpenSheet(list);
    const DeckLook look = DeckLook::of(list->context());
    // The confirmation may take the window's full height.
    const std::optional<bool> answer =
        co_await showBoxConfirmSheet(list, action, deck::text(deck, "box_title"), look, 1.0);
    // A dismissed sheet gives no answer and counts as a refusal, just like Cancel.
    co_return answer.value_or(false);
}

DeckRemovalService removalOf(HomeMainWidget *list) {
    return DeckRemovalService(DeckStore(list->context().core().database()));
}

}  // namespace

QCoro::Task<void> BoxOperations::handleDelete(HomeMainWidget *list, Json deck) {
    QPointer<HomeMainWidget> self = list;
    // Built before the question is asked, because it takes the database from the list, which may
    // no longer exist once the user has answered.
    DeckRemovalService removal = removalOf(list);
    const bool confirmed = co_await confirm(list, BoxConfirmAction::Delete, deck);
    // Once confirmed the request goes even when the list has gone meanwhile.
    if (confirmed) co_await _executeDelete(self.data(), removal, deck);
}

QCoro::Task<void> BoxOperations::handleArchive(HomeMainWidget *list, Json deck) {
    QPointer<HomeMainWidget> self = list;
    DeckRemovalService removal = removalOf(list);
    const bool confirmed = co_await confirm(list, BoxConfirmAction::Archive, deck);
    if (confirmed) co_await _executeArchive(self.data(), removal, deck);
}

// The list may already be null on entry, so it is only tested after the request. The service and
// deck are copies that live in this frame until the request ends.
QCoro::Task<void> BoxOperations::_executeDelete(HomeMainWidget *list, DeckRemovalService removal, Json deck) {
    QPointer<HomeMainWidget> self = list;
    bool failed = false;
    try {
        // A delete the server accepted counts as done even when the local
        // rows could not go (the next merge removes them).
        co_await removal.deleteBox(deck::boxUgid(deck));
    } catch (const std::exception &e) {
        qDebug().noquote() << "[BoxOperations] Error deleting box:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    if (failed)
        ToastService::showError(self, deckTexts().boxFailedToDelete());
    else
        self->onRefresh();
}

QCoro::Task<void> BoxOperations::_executeArchive(HomeMainWidget *list, DeckRemovalService removal, Json deck) {
    QPointer<HomeMainWidget> self = list;
    bool failed = false;
    try {
        co_await removal.archiveBox(deck::boxUgid(deck));
    } catch (const std::exception &e) {
        qDebug().noquote() << "[BoxOperations] Error archiving box:" << e.what();
        failed = true;
    }
    // With the list gone, only the toast or refresh is left out; the request itself has already
    // finished.
    if (!self) co_return;
    if (failed)
        ToastService::showError(self, deckTexts().boxFailedToArchive());
    else
        self->onRefresh();
}

// Needs only the deck's id and asks no question. The id is taken by value so that it outlasts the
// wait.
QCoro::Task<void> BoxOperations::handleUnarchive(HomeMainWidget *list, QString boxUgid) {
    QPointer<HomeMainWidget> self = list;
    DeckRemovalService removal = removalOf(list);
    bool failed = false;
    try {
        co_await removal.unarchiveBox(boxUgid);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[BoxOperations] Error unarchiving box:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    if (failed)
        ToastService::showError(self, deckTexts().boxFailedToUnarchive());
    else
        self->onRefresh();
}

}  // namespace quillory

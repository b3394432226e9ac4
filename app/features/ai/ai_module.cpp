/*
 * Starts card generation runs, all on one deck store that the first run creates and later runs
 * share; when no page is given there is no screen either, so null comes back.
 */
#include "features/ai/ai_module.h"

#include "core/core.h"
#include "features/ai/ui/ai_generation_page.h"
#include "services/stores/deck.store.h"
#include "utils/async.h"

namespace quillory {

AiModule::AiModule(Core &core) : _core(core) {}

// Defined here because the unique_ptr member needs the complete DeckStore type to destroy it.
AiModule::~AiModule() = default;

AiGenerationScreen *AiModule::generate(AiGenerationInput input, QWidget *page, std::function<void()> closePage) {
    if (!_decks) _decks = std::make_unique<DeckStore>(_core.database());
    auto *screen = page ? new AiGenerationPage(_core, page, std::move(closePage)) : nullptr;
    detach(FlashcardGenerationUtils::generateFlashcards(_core.clock(), *_decks, std::move(input), screen), &_core,
           "AI card generation");
    return screen;
}

}  // namespace quillory

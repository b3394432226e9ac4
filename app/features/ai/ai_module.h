#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "features/ai/generation/ai_generation.h"

namespace quillory {

class Core;
class DeckStore;

// The AI feature on the core: runs belong here, not to the wizard
// that starts them, so a run goes on when its page goes.
class AiModule {
public:
    explicit AiModule(Core &core);
    ~AiModule();
    AiModule(const AiModule &) = delete;
    AiModule &operator=(const AiModule &) = delete;

    Core &core() { return _core; }
    operator Core &() { return _core; }

    // Starts one run shown on `page`; `closePage` closes the page after a
    // success. Gives the run's screen (a child of the page).
    AiGenerationScreen *generate(AiGenerationInput input, QWidget *page, std::function<void()> closePage);

private:
    Core &_core;
    std::unique_ptr<DeckStore> _decks;
};

}  // namespace quillory

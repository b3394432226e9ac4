#pragma once

namespace quillory {

class Core;
class DecksModule;

// The cards of a deck: their editor and manager work on the decks.
class CardsModule {
public:
    CardsModule(Core &core, DecksModule &decks) : _core(core), _decks(decks) {}
    CardsModule(const CardsModule &) = delete;
    CardsModule &operator=(const CardsModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    operator DecksModule &() { return decks(); }
    DecksModule &decks() { return _decks; }

private:
    Core &_core;
    DecksModule &_decks;
};

}  // namespace quillory

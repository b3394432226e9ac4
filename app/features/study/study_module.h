#pragma once

namespace quillory {

class Core;
class DecksModule;

// The study sessions: they send their answers through the decks' queue.
class StudyModule {
public:
    StudyModule(Core &core, DecksModule &decks) : _core(core), _decks(decks) {}
    StudyModule(const StudyModule &) = delete;
    StudyModule &operator=(const StudyModule &) = delete;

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

#pragma once

#include <functional>
#include <memory>

namespace quillory {

class Core;
class DeckModules;
class FullSyncService;
class GoalModule;
class TestSyncService;

// The decks: the full sync, the queue of test answers and finishes, and the
// module views the deck host shows.
class DecksModule {
public:
    // `fillModules` adds the module views of the features above.
    DecksModule(Core &core, GoalModule &goal, std::function<void(DeckModules &)> fillModules);
    ~DecksModule();
    DecksModule(const DecksModule &) = delete;
    DecksModule &operator=(const DecksModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    FullSyncService &fullSync();
    // The queue of test answers and finishes, bound to the connection object,
    // the refresh ticks and both wipes.
    TestSyncService &testSync();
    // Filled on first use.
    DeckModules &deckModules();

private:
    Core &_core;
    std::function<void(DeckModules &)> _fillModules;
    // The store was replaced: the next deck step fetches every deck's cards.
    bool _storeReplaced = false;
    int _testSyncReset = 0;
    std::unique_ptr<FullSyncService> _fullSync;
    std::unique_ptr<TestSyncService> _testSync;
    std::unique_ptr<DeckModules> _deckModules;
};

}  // namespace quillory

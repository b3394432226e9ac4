#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace quillory {

class Core;
class TtsEngine;

// The deck library: ready-made decks by language, category and subject,
// their details, and copying one into the user's decks.
class LibraryModule {
public:
    using EngineFactory = std::function<std::unique_ptr<TtsEngine>()>;

    explicit LibraryModule(Core &core);
    LibraryModule(const LibraryModule &) = delete;
    LibraryModule &operator=(const LibraryModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core it stands on.
    operator Core &() { return _core; }

    // Where the library's speech engines come from (the platform's unless set).
    const EngineFactory &speechEngines() const { return _speechEngines; }
    void setSpeechEngines(EngineFactory factory) { _speechEngines = std::move(factory); }

    // The tab: `onDeckAdded` runs once a deck was copied into the user's decks.
    QWidget *createTab(std::function<void()> onDeckAdded, QWidget *parent);

private:
    Core &_core;
    EngineFactory _speechEngines;
};

}  // namespace quillory

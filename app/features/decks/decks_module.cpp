#include "features/decks/decks_module.h"

#include <QPointer>
#include <utility>

#include "core/core.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/full_sync.service.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/module_factory.h"
#include "features/goal/goal_module.h"
#include "providers/connection.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/session_cleanup.service.h"
#include "services/stores/deck.store.h"
#include "utils/async.h"
#include "utils/value_notifier.h"

namespace quillory {

namespace {

// Holds the store until the step ends, even past its core. After the store
// was replaced, deck rows that a pass in flight wrote into the new file carry
// stamps without their cards: they are forgotten first. The deck list is
// asked of the core's client, while the core is there.
QCoro::Task<void> syncDecks(QPointer<Core> core, std::shared_ptr<DatabaseService> database, bool storeReplaced,
                            FullSyncService::Progress progress) {
    if (storeReplaced) co_await DeckStore(*database).forgetStamps();
    if (!core) co_return;
    BoxSyncService sync{DeckStore(*database), core->api()};
    co_await sync.syncAll(std::move(progress));
}

}  // namespace

DecksModule::DecksModule(Core &core, GoalModule &goal, std::function<void(DeckModules &)> fillModules)
    : _core(core), _fillModules(std::move(fillModules)) {
    goal.setTestAnswers([this]() -> AnswerCountSource & { return testSync(); });
    core.whenConnectionMade([this](ConnectionProvider &) {
        _core.onlineServices().drainTestAnswers = [this] {
            detach(testSync().drain(), &_core, "Connection: test answers");
        };
    });
    // The decks come back from the service and the answers go out.
    core.whenStoreRepaired([this] {
        _storeReplaced = true;
        fullSync().runAgain();
        if (_testSync) detach(_testSync->drain(), &_core, "Store repaired: test answers");
    });
}

DecksModule::~DecksModule() {
    if (_testSync && _core.sessionCleanupIfMade()) _core.sessionCleanupIfMade()->unregisterReset(_testSyncReset);
    _testSync.reset();
    _fullSync.reset();
}

FullSyncService &DecksModule::fullSync() {
    if (!_fullSync) {
        _fullSync = std::make_unique<FullSyncService>();
        // The decks and their cards first; notes and cloud files follow as
        // they are built.
        _fullSync->registerStep(QStringLiteral("decks"), [this](FullSyncService::Progress progress) {
            return syncDecks(&_core, _core.sharedDatabase(), std::exchange(_storeReplaced, false), std::move(progress));
        });
    }
    return *_fullSync;
}

DeckModules &DecksModule::deckModules() {
    if (!_deckModules) {
        _deckModules = std::make_unique<DeckModules>();
        if (_fillModules) _fillModules(*_deckModules);
    }
    return *_deckModules;
}

TestSyncService &DecksModule::testSync() {
    if (!_testSync) {
        TestSyncService::Seams seams;
        seams.token = [] { return ApiService::token().value_or(QString()); };
        seams.isOwner = [this] { return _core.sessionCleanup().isLocalDataOwner(); };
        seams.ownerOf = [](const QString &token) { return SessionCleanupService::ownerOf(token); };
        _testSync =
            std::make_unique<TestSyncService>(_core.clock(), std::make_unique<ApiTestSyncTransport>(_core.api()),
                                              std::make_unique<DbTestActionStore>(_core.database()), std::move(seams));
        _testSync->isOnline = [this] {
            ConnectionProvider *connection = _core.connectionIfMade();
            return !connection || connection->isOnline();
        };
        _testSync->checkConnection = [this] {
            if (ConnectionProvider *connection = _core.connectionIfMade())
                detach(connection->checkNow(), &_core, "TestSync: connection check");
        };
        _testSync->onFinishResolved = [] {
            dashboardRefreshTick().bump();
            homeMainRefreshTick().bump();
        };
        // Before the wipes empty the table.
        _testSyncReset =
            _core.sessionCleanup().registerReset(ResetStage::Bridges, 30, QStringLiteral("test answers"),
                                                 SessionCleanup::SyncReset([this] { _testSync->reset(); }));
    }
    return *_testSync;
}

}  // namespace quillory

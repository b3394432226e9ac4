#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <stdexcept>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "channels/text_action_messages.h"
#include "features/common/subjects.data.h"
#include "features/text_actions/text_actions.service.h"
#include "utils/async.h"

namespace quillory::test {

// Decks the test sets; an answer whose number is in `held` waits until the
// test lets it go.
class FakeTextActionDecks : public TextActionDecks {
public:
    QCoro::Task<QList<TextActionDeck>> list() override {
        const int mine = ++asked;
        while (held.contains(mine)) co_await sleepWhileAlive(nullptr, std::chrono::milliseconds(5));
        if (fail) throw std::runtime_error("store closed");
        // A copy: co_return of a member moves it out.
        QList<TextActionDeck> out = decks;
        co_return out;
    }
    bool isSubject(const QString &theme) const override { return SubjectsData::indexOf(theme) >= 0; }
    void cardsAdded() override { ++added; }

    QList<TextActionDeck> decks;
    QSet<int> held;
    bool fail = false;
    int asked = 0;
    int added = 0;
};

// The runner's side of "quillory/text_actions" for tests: notes what the App
// sends, answers "start" and "capabilities" as told, and sends the text
// panel's calls to the App.
class FakeTextRunner {
public:
    explicit FakeTextRunner(bool acceptsStart = false, bool entryPoints = false)
        : acceptsStart(acceptsStart), entryPoints(entryPoints) {
        MethodChannel(channels::kTextActions, BinaryMessenger::instance())
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &call) {
                heard << call.method;
                if (call.method == QLatin1String("start")) {
                    started << call.argumentsMap();
                    return this->acceptsStart ? MethodResult::success() : MethodResult::notImplemented();
                }
                if (call.method == QLatin1String("capabilities"))
                    return MethodResult::success(TextActionCapabilities{this->entryPoints}.toMap());
                return MethodResult::success();
            }));
    }
    ~FakeTextRunner() { MethodChannel(channels::kTextActions, BinaryMessenger::instance()).clearMethodCallHandler(); }
    FakeTextRunner(const FakeTextRunner &) = delete;
    FakeTextRunner &operator=(const FakeTextRunner &) = delete;

    // A call of the text panel, answered by the App.
    static QCoro::Task<QVariant> call(QString method, QVariant arguments = {}) {
        return MethodChannel(channels::kTextActions, BinaryMessenger::appSide()).invokeMethod(method, arguments);
    }

    bool acceptsStart;
    bool entryPoints;
    QStringList heard;
    QList<QVariantMap> started;
};

}  // namespace quillory::test

/*
 * Stands in for the App on its end of the channel, so that a test decides what is answered and
 * when. Each incoming call is recorded and given its reply from the answers table. If its method
 * is in held, the call then waits on a gate until release() or the destructor opens it. Both
 * tables are read on arrival, so a test fills them before it triggers the call.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <memory>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "utils/async.h"

namespace quillory::test {

// The App's side of "quillory/text_actions" for the runner's tests: notes
// every call, answers it from a table, and keeps the answer of a held method
// until the test lets it go.
class FakeTextApp {
public:
    // Shared between the list, the test and the waiting coroutine. The gate is null unless the
    // call was held.
    struct Call {
        QString method;
        QVariantMap arguments;
        QVariant reply;
        std::shared_ptr<AsyncEvent> gate;
    };

    FakeTextApp() {
        MethodChannel(channels::kTextActions, BinaryMessenger::appSide())
            .setMethodCallHandler(
                MethodChannel::AsyncHandler([this](MethodCall call) { return serve(this, std::move(call)); }));
    }
    // Unregisters first, so no new call comes in, then lets held calls finish instead of waiting
    // on.
    ~FakeTextApp() {
        MethodChannel(channels::kTextActions, BinaryMessenger::appSide()).clearMethodCallHandler();
        for (const auto &c : calls)
            if (c->gate) c->gate->fire();
    }
    // The handler captures this, so a copy would not receive any calls.
    FakeTextApp(const FakeTextApp &) = delete;
    FakeTextApp &operator=(const FakeTextApp &) = delete;

    QStringList methods() const {
        QStringList out;
        for (const auto &c : calls) out << c->method;
        return out;
    }
    QList<std::shared_ptr<Call>> callsOf(const QString &method) const {
        QList<std::shared_ptr<Call>> out;
        for (const auto &c : calls)
            if (c->method == method) out << c;
        return out;
    }
    // Answers the oldest held call of `method` with `reply`.
    bool release(const QString &method, const QVariant &reply) {
        // Opened gates are skipped, so a second release() reaches the next call. False means none
        // was waiting.
        for (const auto &c : calls)
            if (c->method == method && c->gate && !c->gate->isFired()) {
                // Set before firing, because the resumed coroutine reads it.
                c->reply = reply;
                c->gate->fire();
                return true;
            }
        return false;
    }

    QHash<QString, QVariant> answers;
    QSet<QString> held;
    QList<std::shared_ptr<Call>> calls;

private:
    // Does not touch self after the wait, since the fake may be gone by then.
    static QCoro::Task<MethodResult> serve(FakeTextApp *self, MethodCall call) {
        auto c = std::make_shared<Call>(Call{call.method, call.argumentsMap(), self->answers.value(call.method), {}});
        self->calls << c;
        if (self->held.contains(call.method)) {
            c->gate = std::make_shared<AsyncEvent>();
            std::shared_ptr<AsyncEvent> gate = c->gate;
            // An event that has already fired would not signal again.
            if (!gate->isFired())
                co_await waitForSignal(gate.get(), &AsyncEvent::fired, nullptr, std::chrono::hours(1));
        }
        co_return MethodResult::success(c->reply);
    }
};

}  // namespace quillory::test

/*
 * Mirrors the running timers to the menu bar over a method channel and brings its button presses
 * back as timer actions. Outgoing state is built as Json, compared with the last text sent for the
 * same method, turned into a QVariant and sent without waiting. Incoming calls arrive on a
 * separate messenger, and only after ensureHandler has run.
 */
#include "services/menu_bar.service.h"

#include <QDebug>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <exception>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "utils/async.h"

namespace quillory {

// Converts recursively, testing integers before floats so that 3 stays a qint64 and 3.0 a double.
// Null becomes a QVariant holding nullptr, which is a valid variant, unlike a default-constructed
// one. What passes all the tests is treated as an object.
QVariant jsonToVariant(const Json &value) {
    if (value.is_null()) return QVariant::fromValue(nullptr);
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return QVariant::fromValue<qint64>(value.get<qint64>());
    if (value.is_number_float()) return value.get<double>();
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QVariantList list;
        for (const Json &item : value) list << jsonToVariant(item);
        return list;
    }
    QVariantMap map;
    for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
    return map;
}

// Null for either messenger selects the shared instance. The pointers are not owned, so messengers
// passed in must outlive this object and its pending calls.
MenuBarService::MenuBarService(BinaryMessenger *out, BinaryMessenger *in, QObject *parent)
    : QObject(parent), _out(out ? out : &BinaryMessenger::instance()), _in(in ? in : &BinaryMessenger::appSide()) {}

Json MenuBarService::payload(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels) {
    Json body = Json::object();
    Json list = Json::array();
    for (const MenuBarTimer &t : timers) list.push_back(t.toMap());
    body["timers"] = std::move(list);
    // Without labels the key is left out altogether: two empty lists give {"timers":[]}. A label
    // without a color still carries the key, with null.
    if (!labels.isEmpty()) {
        Json out = Json::array();
        for (const MenuBarLabel &l : labels)
            out.push_back({{"id", l.id.toStdString()},
                           {"name", l.name.toStdString()},
                           {"color", l.color ? Json(l.color->toStdString()) : Json(nullptr)}});
        body["labels"] = std::move(out);
    }
    return body;
}

void MenuBarService::setTimers(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels) {
    _send(QStringLiteral("setTimers"), payload(timers, labels));
}

// Drops a call whose arguments serialize to the same text as the last one for that method, so
// callers may report their state as often as they like.
void MenuBarService::_send(const QString &method, const Json &arguments) {
    const std::string text = arguments.dump();
    const auto last = _lastSent.constFind(method);
    if (last != _lastSent.constEnd() && *last == text) return;
    // Recorded before the call starts, so an equal one made while it is still under way is dropped
    // too.
    _lastSent.insert(method, text);
    // The coroutine takes all it needs as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone once _send returns while the call may still
    // be waiting.
    auto call = [](BinaryMessenger *messenger, QString method, QVariant args) -> QCoro::Task<void> {
        try {
            co_await MethodChannel(channels::kMenuBar, *messenger).invokeMethod(method, args);
        } catch (...) {
            qDebug().noquote() << "[MenuBar]" << method << "failed:" << errorText(std::current_exception());
        }
    };
    detach(call(_out, method, jsonToVariant(arguments)), this, "[MenuBar] send");
}

// Registers at most once per object, so repeated calls are harmless.
void MenuBarService::ensureHandler() {
    if (_handlerInstalled) return;
    _handlerInstalled = true;
    // The messenger may keep the handler longer than this object lives. The guarded pointer turns
    // null then, and the call is answered as not implemented.
    QPointer<MenuBarService> self = this;
    MethodChannel(channels::kMenuBar, *_in)
        .setMethodCallHandler(MethodChannel::SyncHandler([self](const MethodCall &call) {
            if (!self || call.method != QLatin1String("onAction")) return MethodResult::notImplemented();
            static const QHash<QString, MenuBarTimerAction> actions{
                {QStringLiteral("timerPause"), MenuBarTimerAction::pause},
                {QStringLiteral("timerResume"), MenuBarTimerAction::resume},
                {QStringLiteral("timerStop"), MenuBarTimerAction::stop},
                {QStringLiteral("timerStart"), MenuBarTimerAction::start},
                {QStringLiteral("timerSkip"), MenuBarTimerAction::skip}};
            const QString action = call.stringArg(QStringLiteral("action"));
            const QVariant id = call.argumentsMap().value(QStringLiteral("id"));
            const auto it = actions.constFind(action);
            // Needs a known action, a string id and a callback that is set: "timerPause" with id
            // "t1" calls it with pause and "t1", while a numeric id calls nothing. The reply is
            // success in both cases.
            if (it != actions.constEnd() && id.typeId() == QMetaType::QString && self->_onTimerAction)
                self->_onTimerAction(*it, id.toString());
            return MethodResult::success();
        }));
}

}  // namespace quillory

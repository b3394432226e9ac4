/*
 * Carries text actions from a request to an answer in the panel. start opens the panel, checks the
 * text and hands it to run, which sends it to the app side or parks it until "ready" comes; the
 * answer goes to the panel's model. _generation numbers the work: start, retry and cancel raise
 * it, and answers to older work are dropped. Settings and panel are made on first use, and their
 * callbacks hold a QPointer, so they do nothing to this object once it is gone.
 */
#include "text_actions/text_actions_controller.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/text_action_messages.h"
#include "menu_bar_controller.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"
#include "text_actions/text_actions_settings.h"
#include "utils/async.h"

namespace quillory::runner {

// The channel's calls both ways, off unless asked for (QUILLORY_DEBUG_LOG=1
// and QT_LOGGING_RULES="quillory.channel.text_actions.info=true").
Q_LOGGING_CATEGORY(textActionsTrace, "quillory.channel.text_actions", QtWarningMsg)

namespace {

// The log macro evaluates its arguments when the category is on, so this conversion costs nothing
// otherwise.
QString traced(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact));
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

// The type check keeps toString from turning a number into text; a missing key gives an empty
// string too.
QString textArgument(const QVariantMap &arguments, const char *key) {
    const QVariant v = arguments.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

}  // namespace

TextActionsController::TextActionsController(Clock &clock, QSettings &store, BinaryMessenger &runnerSide,
                                             BinaryMessenger &appSide, QObject *parent)
    : QObject(parent),
      _clock(clock),
      _store(store),
      _runnerSide(runnerSide),
      _appSide(appSide),
      _labels(MenuBarController::defaultLabels()) {
    pointer = [] { return currentPointer(); };
}

TextActionsController::~TextActionsController() {
    // The panel's model holds the settings: it goes first.
    _panel.reset();
}

const QStringList &TextActionsController::actions() {
    static const QStringList all{QStringLiteral("makeCard"), QStringLiteral("makeCards"), QStringLiteral("explain"),
                                 QStringLiteral("translate")};
    return all;
}

std::optional<QPoint> TextActionsController::currentPointer() {
    // Wayland does not tell a client where the pointer is outside its windows.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return std::nullopt;
    return QCursor::pos();
}

void TextActionsController::attach() {
    _attached = true;
    QPointer<TextActionsController> self = this;
    // A call that comes after this object is gone is answered with an empty success.
    MethodChannel(channels::kTextActions, _runnerSide)
        .setMethodCallHandler(MethodChannel::SyncHandler(
            [self](const MethodCall &call) { return self ? self->handle(call) : MethodResult::success(); }));
}

MethodResult TextActionsController::handle(const MethodCall &call) {
    qCInfo(textActionsTrace).noquote() << "<-" << call.method << traced(call.arguments);
    const QString &m = call.method;
    if (m == QLatin1String("ready")) {
        setReady();
    } else if (m == QLatin1String("clear")) {
        clear();
    } else if (m == QLatin1String("start")) {
        const QVariantMap arguments = call.argumentsMap();
        const QString action = textArgument(arguments, "action");
        // An unknown action is ignored but still answered with success. Text of nothing but spaces
        // is trimmed to empty, which start shows as "taEmpty".
        if (actions().contains(action))
            start(action, textArgument(arguments, "text").trimmed(), pointer ? pointer() : std::nullopt);
    } else if (m == QLatin1String("capabilities")) {
        return MethodResult::success(TextActionCapabilities{true}.toMap());
    } else {
        return MethodResult::notImplemented();
    }
    return MethodResult::success();
}

void TextActionsController::setLabels(const Labels &labels, bool rtl, const std::optional<QString> &lang) {
    _labels = labels;
    _rightToLeft = rtl;
    if (lang && !lang->isEmpty()) _lang = *lang;
    // Without a panel the values wait in the members; panel() hands them over when it builds the
    // model.
    if (_panel) _panel->model().setLabels(_labels, _rightToLeft, _lang);
}

QString TextActionsController::label(const QString &key) const {
    if (const auto it = _labels.constFind(key); it != _labels.constEnd()) return *it;
    const Labels &defaults = MenuBarController::defaultLabels();
    if (const auto it = defaults.constFind(key); it != defaults.constEnd()) return *it;
    return key;
}

TextActionsSettings &TextActionsController::settings() {
    if (_settings) return *_settings;
    _settings = std::make_unique<TextActionsSettings>();
    QPointer<TextActionsController> self = this;
    _settings->send = [self](const QString &method, const QVariantMap &arguments,
                             TextActionsSettings::Completion done) {
        if (self && self->_appReady) {
            self->invoke(method, arguments, std::move(done));
            return;
        }
        // Too early: one "getSettings" follows "ready".
        if (self) self->_settingsWanted = true;
        if (done) done(std::nullopt);
    };
    return *_settings;
}

TextActionsPanelController &TextActionsController::panel() {
    if (_panel) return *_panel;
    auto model = std::make_unique<TextActionsModel>(settings(), _clock, _store);
    // The panel takes over the model, and moving the unique_ptr leaves the object where it is, so
    // m stays valid for the wiring below.
    TextActionsModel *m = model.get();
    _panel = std::make_unique<TextActionsPanelController>(std::move(model));
    m->setLabels(_labels, _rightToLeft, _lang);
    QPointer<TextActionsController> self = this;
    QPointer<TextActionsPanelController> panel = _panel.get();
    m->onRetry = [self] {
        if (self) self->retry();
    };
    m->onSave = [self](const QString &boxUgid, const QVariantList &cards) {
        if (self) self->save(boxUgid, cards);
    };
    m->onOpenApp = [self](std::optional<QString> section) {
        if (self) self->openApp(section);
    };
    m->onClose = [panel] {
        if (panel) panel->hide();
    };
    // Hiding ends the work: cancel makes a late answer stale before the model is emptied, so it
    // cannot fill the hidden panel.
    _panel->onHide = [self, panel] {
        if (self) self->cancel();
        if (panel) panel->model().reset();
    };
    return *_panel;
}

void TextActionsController::start(const QString &action, const QString &text, const std::optional<QPoint> &at) {
    // Raised before the checks, so even an empty or too long text overtakes the work before it.
    ++_generation;
    TextActionsPanelController &p = panel();
    TextActionsModel &model = p.model();
    model.begin(action, text);
    p.show(at);
    if (text.isEmpty()) {
        model.fail(QStringLiteral("empty"), label(QStringLiteral("taEmpty")));
        return;
    }
    const int limit = limitOf(action);
    // size counts UTF-16 units, so a character outside the basic plane counts as two; a text of
    // exactly the limit passes.
    if (text.size() > limit) {
        model.fail(QStringLiteral("tooLong"),
                   label(QStringLiteral("taTooLong")).replace(QStringLiteral("{count}"), QString::number(limit)));
        return;
    }
    run(_generation, action, text);
}

void TextActionsController::run(qint64 id, const QString &action, const QString &text) {
    QPointer<TextActionsController> self = this;
    auto send = [self, id, action, text] {
        // Checked when a parked call finally runs: if run 3 is parked and a start with empty text
        // raises the number to 4, run 3 is not sent.
        if (!self || id != self->_generation) return;
        const QVariantMap arguments{
            {QStringLiteral("id"), id}, {QStringLiteral("action"), action}, {QStringLiteral("text"), text}};
        self->invoke(QStringLiteral("run"), arguments, [self, id](Reply reply) {
            // An answer to overtaken work is dropped.
            if (!self || id != self->_generation || !self->_panel) return;
            self->_panel->model().apply(reply, self->label(QStringLiteral("taError")));
        });
    };
    // There is one slot: a newer run replaces the parked one.
    if (_appReady)
        send();
    else
        _pending = std::move(send);
}

void TextActionsController::retry() {
    if (!_panel) return;
    TextActionsModel &model = _panel->model();
    if (model.sourceText().isEmpty()) return;
    ++_generation;
    const QString action = model.action();
    const QString text = model.sourceText();
    model.begin(action, text);
    run(_generation, action, text);
}

void TextActionsController::save(const QString &boxUgid, const QVariantList &cards) {
    // Saving does not raise the number, it notes the current one: hiding the panel or starting
    // anew while the save is under way drops its answer, though not the save itself.
    const qint64 at = _generation;
    QPointer<TextActionsController> self = this;
    invoke(QStringLiteral("save"), {{QStringLiteral("boxUgid"), boxUgid}, {QStringLiteral("cards"), cards}},
           [self, at](Reply reply) {
               if (!self || at != self->_generation || !self->_panel) return;
               self->_panel->model().applySave(reply, self->label(QStringLiteral("taError")));
               // The code "box" also loads the settings again, after the model has taken the
               // answer; an overtaken save does not get this far.
               if (reply && reply->value(QStringLiteral("code")).typeId() == QMetaType::QString &&
                   reply->value(QStringLiteral("code")).toString() == QLatin1String("box"))
                   self->settings().load();
           });
}

void TextActionsController::openApp(const std::optional<QString> &section) {
    // The hold is set before the main window is shown, so it is in place when that window appears.
    if (_panel && _panel->model().hasCards()) _panel->model().setHoldForApp(true);
    if (showMainWindow) showMainWindow();
    if (!section) return;
    if (!_appReady) {
        // One section is kept; a later one replaces it until setReady sends it.
        _pendingSection = section;
        return;
    }
    invoke(QStringLiteral("openApp"), {{QStringLiteral("section"), *section}}, {});
}

void TextActionsController::setReady() {
    _appReady = true;
    // The slot is emptied before the call, so a second "ready" does not send the run again.
    if (_pending) std::exchange(_pending, {})();
    if (_settingsWanted) {
        _settingsWanted = false;
        settings().load();
    }
    if (_pendingSection)
        invoke(QStringLiteral("openApp"), {{QStringLiteral("section"), *std::exchange(_pendingSection, std::nullopt)}},
               {});
}

void TextActionsController::cancel() {
    // The app side is not told; its answer just no longer matches.
    ++_generation;
    _pending = {};
}

// Drops work, waiting requests and settings but leaves _appReady and _attached as they are, so new
// calls go out without another "ready".
void TextActionsController::clear() {
    cancel();
    _settingsWanted = false;
    _pendingSection.reset();
    if (_panel) {
        _panel->hide();
        _panel->model().reset();
    }
    if (_settings) _settings->reset();
}

void TextActionsController::invoke(const QString &method, const QVariantMap &arguments, Completion completion) {
    if (!_attached) {
        if (completion) completion(std::nullopt);
        return;
    }
    qCInfo(textActionsTrace).noquote() << "->" << method << traced(arguments);
    // The parameters are taken by value and nothing is captured: the coroutine goes on after
    // co_await, when this function's locals and the lambda may be gone.
    auto call = [](BinaryMessenger *messenger, QString method, QVariantMap arguments,
                   Completion completion) -> QCoro::Task<void> {
        Reply reply;
        // A failed call and an answer that is not a map both leave reply empty, so completions see
        // one kind of failure.
        try {
            const QVariant value =
                co_await MethodChannel(channels::kTextActions, *messenger).invokeMethod(method, QVariant(arguments));
            if (value.typeId() == QMetaType::QVariantMap) reply = value.toMap();
        } catch (...) {
        }
        qCInfo(textActionsTrace).noquote()
            << "<-" << method << "reply" << (reply ? traced(QVariant(*reply)) : QStringLiteral("none"));
        // Outside the try, so an exception from the completion is not swallowed here.
        if (completion) completion(reply);
    };
    detach(call(&_appSide, method, arguments, std::move(completion)), this, "[TextActions] call");
}

}  // namespace quillory::runner

/*
 * Serves text actions that arrive over a method channel: it checks the text, posts it to the API
 * and answers with a map that holds either a result or an error code. bind() starts the service by
 * setting the locale, installing the handler and announcing "ready". The user's choices live as
 * one JSON record in the preferences, which run() and settings() read afresh. A generation
 * counter, raised by run() and by logout, lets an overtaken run give up before it posts.
 * Coroutines that touch the service again after a wait first check a QPointer, since it may have
 * been destroyed.
 */
#include "features/text_actions/text_actions.service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <exception>
#include <typeinfo>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "channels/text_action_messages.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

constexpr int kMaxBoxUgid = 100;
constexpr int kMaxSavedCards = 30;
// Lengths are QString sizes, that is UTF-16 units, so an emoji usually counts as two or more.
// kMaxSide bounds a saved card side as well as the input of the actions other than makeCards.
constexpr int kMaxSide = 5000;
constexpr int kMaxCardsText = 30000;

// `code` is for the receiving program to branch on, `message` is text already in the user's
// language.
QVariantMap failure(const QString &code, const QString &message) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

// Carries no message, because the answer belongs to a run that a newer one, a logout or the end of
// the service has overtaken.
QVariantMap stale() {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("stale")}};
}

// Takes strings only: QVariant would turn the number 12 into "12", and here it gives an empty
// string.
QString textIn(const QVariant &value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Any mismatch gives an empty string: no object, no such key or no string. The trim makes a value
// of blanks count as empty too, which callers rely on to detect missing content.
QString jsonText(const Json &object, const char *key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

QVariantMap card(const QString &front, const QString &back) {
    return {{QStringLiteral("front"), front}, {QStringLiteral("back"), back}};
}

// A POST without toasts; its time-out comes from the path table.
ApiRequestOptions postOf(Json body, const QObject *owner) {
    ApiRequestOptions options;
    options.method = QStringLiteral("POST");
    options.body = std::move(body);
    options.silent = true;
    options.owner = owner;
    return options;
}

// A stored valid language, else `fallback`.
QString languageIn(const QJsonObject &record, const char *key, const QString &fallback) {
    const QString stored = record.value(QLatin1String(key)).toString();
    // A missing key reads as an empty string, which is no known language and so also gives the
    // fallback.
    return TextActionsService::isLanguage(stored) ? stored : fallback;
}

// The catalogue of a language; English when it cannot be had.
std::unique_ptr<SettingsTexts> catalogueOf(const QString &code) {
    try {
        return SettingsTexts::lookup(code);
    } catch (...) {
        return SettingsTexts::lookup(QStringLiteral("en"));
    }
}

}  // namespace

// Only stores its collaborators. No call is accepted until bind() installs the handler.
TextActionsService::TextActionsService(Clock &clock, ApiClient &api, Preferences &prefs, TextActionDecks &decks,
                                       BinaryMessenger &out, BinaryMessenger &in, Hooks hooks, QObject *parent)
    : QObject(parent),
      _clock(clock),
      _api(api),
      _prefs(prefs),
      _decks(decks),
      _out(out),
      _in(in),
      _hooks(std::move(hooks)) {}

// run() and showPanel() refuse a name that is not in this list, so a new action must be added here
// as well as in the branches of run().
const QStringList &TextActionsService::actions() {
    static const QStringList all{QStringLiteral("makeCard"), QStringLiteral("makeCards"), QStringLiteral("explain"),
                                 QStringLiteral("translate")};
    return all;
}

// Each pair is the code that is stored and sent, and the name shown in the language itself.
// settings() passes them on in this order.
const QList<std::pair<QString, QString>> &TextActionsService::languages() {
    static const QList<std::pair<QString, QString>> all = {
        {"en", "English"},  {"de", "Deutsch"},    {"es", "Español"}, {"fr", "Français"},
        {"it", "Italiano"}, {"nl", "Nederlands"}, {"sv", "Svenska"}, {"no", "Norsk"},
        {"tr", "Türkçe"},   {"el", "Ελληνικά"},   {"ru", "Русский"}, {"zh", "中文"},
        {"ja", "日本語"},   {"ko", "한국어"},     {"ar", "العربية"}, {"fa", "فارسی"}};
    return all;
}

bool TextActionsService::isLanguage(const QString &code) {
    // The match is exact, so "EN" or "en-US" is refused; appLanguage() brings the locale into
    // canonical form before asking.
    for (const auto &[c, name] : languages())
        if (c == code) return true;
    return false;
}

// makeCards may take 30000 units of text, the others 5000. An unknown name also gets 5000, but
// run() has refused it by then.
int TextActionsService::maxLength(const QString &action) {
    return action == QLatin1String("makeCards") ? kMaxCardsText : kMaxSide;
}

// Before bind() there is no locale, and the app may run in a language outside the list; both cases
// give English.
QString TextActionsService::appLanguage() const {
    const QString code = _locale ? LocaleProvider::canonicalCode(_locale->languageCode()) : QString();
    return isLanguage(code) ? code : QStringLiteral("en");
}

QString TextActionsService::token() const {
    // Without a hook the user counts as signed out, since an empty token means just that
    // throughout this class.
    return _hooks.token ? _hooks.token() : QString();
}

// `locale` is kept as a pointer and must stay alive while the service uses it. A second call
// changes the locale but keeps the first bind time, so it does not lengthen the token wait.
void TextActionsService::bind(LocaleProvider &locale) {
    _locale = &locale;
    if (!_boundAt) _boundAt = _clock.nowMs();
    // The handler goes in before "ready" is sent, so that a call made in answer to it finds
    // someone listening.
    installHandler();
    detach(send(QStringLiteral("ready")), this, "[TextActions] ready");
    detach(askCapabilities(), this, "[TextActions] capabilities");
}

// The name is taken by value because the coroutine outlives the caller's temporary. Errors are
// logged and end here, so a failed message cannot stop a logout that awaits it.
QCoro::Task<void> TextActionsService::send(QString method) {
    BinaryMessenger *out = &_out;
    try {
        co_await MethodChannel(channels::kTextActions, *out).invokeMethod(method);
    } catch (...) {
        qDebug().noquote() << "[TextActions] " + method + " failed: " + errorText(std::current_exception());
    }
}

// Whether the runner has its text-action entry points outside the app.
QCoro::Task<void> TextActionsService::askCapabilities() {
    QPointer<TextActionsService> self(this);
    BinaryMessenger *out = &_out;
    // A failed or unanswered question leaves this false, which means no entry points.
    bool entryPoints = false;
    try {
        const QVariant reply =
            co_await MethodChannel(channels::kTextActions, *out).invokeMethod(QStringLiteral("capabilities"));
        entryPoints = TextActionCapabilities::fromMap(reply).entryPoints;
    } catch (...) {
        qDebug().noquote() << "[TextActions] capabilities failed: " + errorText(std::current_exception());
    }
    // The signal goes out only on a real change, so asking again with the same answer does not
    // disturb listeners.
    if (!self || self->_entryPoints == entryPoints) co_return;
    self->_entryPoints = entryPoints;
    Q_EMIT self->settingsVisibleChanged();
}

void TextActionsService::installHandler() {
    // bind() may be called more than once, while the handler needs to be set only once.
    if (_handlerInstalled) return;
    _handlerInstalled = true;
    QPointer<TextActionsService> self(this);
    MethodChannel(channels::kTextActions, _in)
        .setMethodCallHandler(MethodChannel::AsyncHandler([self](MethodCall call) -> QCoro::Task<MethodResult> {
            // The messenger can hold the handler longer than the service lives; a late call then
            // gets an empty success.
            if (!self) co_return MethodResult::success();
            const QVariantMap args = call.argumentsMap();
            if (call.method == QLatin1String("run")) {
                const TextActionRequest request = TextActionRequest::fromMap(args);
                co_return MethodResult::success(co_await self->run(request.action.trimmed(), request.text.trimmed()));
            }
            if (call.method == QLatin1String("save")) {
                const QVariant box = args.value(QStringLiteral("boxUgid"));
                // A boxUgid of another type is treated like a missing one, and save() answers both
                // with the "box" error.
                std::optional<QString> boxUgid;
                if (box.typeId() == QMetaType::QString) boxUgid = box.toString();
                co_return MethodResult::success(co_await self->save(boxUgid, args.value(QStringLiteral("cards"))));
            }
            if (call.method == QLatin1String("getSettings")) co_return MethodResult::success(co_await self->settings());
            if (call.method == QLatin1String("setSettings"))
                co_return MethodResult::success(co_await self->updateSettings(args));
            if (call.method == QLatin1String("openApp")) {
                const QVariant section = args.value(QStringLiteral("section"));
                self->openApp(section.typeId() == QMetaType::QString ? std::optional<QString>(section.toString())
                                                                     : std::nullopt);
                co_return MethodResult::success();
            }
            co_return MethodResult::notImplemented();
        }));
}

QCoro::Task<bool> TextActionsService::waitForToken() {
    QPointer<TextActionsService> self(this);
    // The wait is counted from binding, not from this call. With binding at 1000 and a call 200 ms
    // later, 200 ms of the wait are already used up. Once the time has passed, a call without a
    // token fails at the first check.
    const qint64 until = _boundAt.value_or(_clock.nowMs()) + kTokenWaitMs;
    Clock &clock = _clock;
    while (true) {
        if (!self) co_return false;
        // The token is tested before the deadline, so a signed-in user gets through however late
        // the call comes.
        if (!self->token().isEmpty()) co_return true;
        if (clock.nowMs() >= until) co_return false;
        // The service may vanish during the sleep, so the loop goes through the QPointer and uses
        // a local reference to the clock.
        if (!co_await sleepWhileAlive(self, std::chrono::milliseconds(kTokenPollMs), clock)) co_return false;
    }
}

QCoro::Task<QList<TextActionDeck>> TextActionsService::boxList() {
    QList<TextActionDeck> out;
    try {
        const QList<TextActionDeck> stored = co_await _decks.list();
        // A deck without an id cannot be saved to and one without a title cannot be shown, so both
        // are dropped while the order stays.
        for (const TextActionDeck &deck : stored)
            if (!deck.id.isEmpty() && !deck.title.isEmpty()) out << deck;
    } catch (...) {
        qDebug().noquote() << "[TextActions] decks not loaded: " + errorText(std::current_exception());
        // A failed load ends as an empty list, which callers treat like having no decks.
        out.clear();
    }
    co_return out;
}

// Missing, malformed or non-object JSON gives an empty record, so each reader falls back to its
// own default.
QJsonObject TextActionsService::readPrefs() const {
    const QString text = _prefs.getString(QString::fromLatin1(kPreferenceKey));
    if (text.isEmpty()) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// The order of the tests matters: the sign-in messages and the save case must come before the
// general tests on the same or wider status. What matches nothing ends as a general "failed".
QVariantMap TextActionsService::apiFailure(const ApiException &error, const QString &action,
                                           const SettingsTexts &l) const {
    const std::optional<int> status = error.status();
    const QString message = error.message();
    // A lost session arrives as status 400 and is told from bad input only by these exact
    // messages, so they must match the server's text letter for letter.
    if (status == 400 &&
        (message == QLatin1String("No token provided!") || message == QLatin1String("Provided token is not correct!") ||
         message == QLatin1String("Device is not active!")))
        return failure(QStringLiteral("signedOut"), l.textActionSignIn());
    if (status == 429) {
        const std::optional<Json> &data = error.data();
        const QString period = data ? jsonText(*data, "period") : QString();
        QString title, text;
        // A known period picks the title, and the hook words the waiting time. Without one the
        // action decides: makeCards is reported as a monthly quota, the others as a daily one.
        if (period == QLatin1String("day") || period == QLatin1String("week") || period == QLatin1String("month")) {
            title = period == QLatin1String("day")    ? l.dailyQuotaExhaustedTitle()
                    : period == QLatin1String("week") ? l.weeklyQuotaExhaustedTitle()
                                                      : l.monthlyQuotaExhaustedTitle();
            std::optional<Json> resetsAt;
            // A period was found, which proves that `data` is set and is an object, so it can be
            // read directly here.
            if (data->contains("resetsAt")) resetsAt = data->at("resetsAt");
            text = _hooks.quotaWaitText ? _hooks.quotaWaitText(resetsAt, l.localeName()) : QString();
        } else if (action == QLatin1String("makeCards")) {
            title = l.monthlyQuotaExhaustedTitle();
            text = l.monthlyQuotaExhaustedMessage();
        } else {
            title = l.dailyQuotaExhaustedTitle();
            text = l.dailyQuotaExhaustedMessage();
        }
        QVariantMap out = failure(QStringLiteral("quota"), text);
        out.insert(QStringLiteral("title"), title);
        return out;
    }
    // For a save, 403 and 404 concern the chosen deck, so the user is asked to pick another. For
    // other actions they fall through to the general failure.
    if (action == QLatin1String("save") && (status == 404 || status == 403))
        return failure(QStringLiteral("box"), l.textActionPickBox());
    if (status == 422) return failure(QStringLiteral("failed"), l.cardContentGenFailed());
    if (status == 400) return failure(QStringLiteral("invalid"), l.errorOccurred());
    // An error without a status had no HTTP answer, so only the client's own message tells offline
    // from timed out.
    if (!status && message == QLatin1String(api_messages::kNoInternet))
        return failure(QStringLiteral("offline"), l.loginNoInternet());
    if (!status && message == QLatin1String(api_messages::kTimedOut))
        return failure(QStringLiteral("failed"), l.apiTimeout());
    return failure(QStringLiteral("failed"), l.errorOccurred());
}

QCoro::Task<QVariantMap> TextActionsService::run(QString action, QString text) {
    QPointer<TextActionsService> self(this);
    // Taking a new number outdates the earlier runs. If run A holds 1 and run B then takes 2, A
    // finds 1 against 2 at its next check and returns stale.
    const int generation = ++_generation;
    // The catalogue is fetched once and owned by the coroutine, so messages stay in one language
    // and remain usable after the service is gone.
    const std::unique_ptr<SettingsTexts> l = catalogueOf(appLanguage());
    if (!actions().contains(action)) co_return failure(QStringLiteral("invalid"), l->errorOccurred());
    text = text.trimmed();
    if (text.isEmpty()) co_return failure(QStringLiteral("empty"), l->textActionEmpty());
    const int limit = maxLength(action);
    // The trimmed length is compared and the limit itself is allowed: an explain text of 5000
    // passes, one of 5001 is refused.
    if (text.size() > limit) co_return failure(QStringLiteral("tooLong"), l->textActionTooLong(QString::number(limit)));

    const bool signedIn = co_await waitForToken();
    // This check must come before any use of a member, because the wait may have outlived the
    // service.
    if (!self) co_return stale();
    if (!signedIn) co_return failure(QStringLiteral("signedOut"), l->textActionSignIn());

    const bool cardAction = action == QLatin1String("makeCard") || action == QLatin1String("makeCards");
    QList<TextActionDeck> decks;
    if (cardAction) {
        // Only the card actions need decks: the cards must have somewhere to go, and the deck's
        // theme goes with the request.
        decks = co_await self->boxList();
        if (!self) co_return stale();
        if (decks.isEmpty())
            co_return generation == _generation ? failure(QStringLiteral("noBoxes"), l->textActionNoBoxes()) : stale();
    }
    const QJsonObject record = readPrefs();
    // Only the stored value "minimal" counts, so an unset or unknown mode is sent as "normal".
    const QString mode = _prefs.getString(QStringLiteral("ai_mode")) == QLatin1String("minimal")
                             ? QStringLiteral("minimal")
                             : QStringLiteral("normal");
    // The last check before the request: an overtaken run stops here and posts nothing.
    if (generation != _generation) co_return stale();

    const QString target = languageIn(record, "targetLang", appLanguage());
    const QString locale = languageIn(record, "explainLang", appLanguage());
    QString theme;
    if (cardAction) {
        const QString storedBox = record.value(QStringLiteral("boxUgid")).toString();
        // Starts from the first deck and lets the stored one override it. With decks A and B and B
        // stored, B's theme is used; if the stored deck no longer exists, A's stays.
        theme = decks.first().theme;
        for (const TextActionDeck &d : decks)
            if (d.id == storedBox) theme = d.theme;
        // A theme that is not a known subject is cleared, and the body then leaves the key out.
        if (!_decks.isSubject(theme)) theme.clear();
    }

    Json body = Json::object();
    body["text"] = text.toStdString();
    QString path;
    if (action == QLatin1String("translate")) {
        path = QStringLiteral("/v1/text-actions/translate");
        body["targetLanguage"] = target.toStdString();
    } else if (action == QLatin1String("explain")) {
        path = QStringLiteral("/v1/text-actions/explain");
        body["locale"] = locale.toStdString();
        body["length"] =
            record.value(QStringLiteral("explainLength")).toString() == QLatin1String("long") ? "long" : "short";
    } else {
        path = action == QLatin1String("makeCard") ? QStringLiteral("/v1/text-actions/card")
                                                   : QStringLiteral("/v1/text-actions/cards");
        body["targetLanguage"] = target.toStdString();
        body["locale"] = locale.toStdString();
        if (!theme.isEmpty()) body["theme"] = theme.toStdString();
        // The mode applies to a single card, so makeCards is sent without it.
        if (action == QLatin1String("makeCard")) body["mode"] = mode.toStdString();
    }
    Json reply;
    try {
        // Despite its name, get() is used for a POST here, as postOf() sets the method in the
        // options.
        reply = co_await _api.get(path, postOf(std::move(body), this));
    } catch (const ApiException &e) {
        co_return self ? self->apiFailure(e, action, *l) : stale();
    } catch (const std::exception &e) {
        // Only the exception's type is logged, not its message.
        qDebug().noquote() << "[TextActions] " + action + " failed: " + QString::fromLatin1(typeid(e).name());
        co_return failure(QStringLiteral("failed"), l->errorOccurred());
    }
    // A reply without "data" becomes an empty object, so it ends in the same "failed" answers
    // below as missing content.
    const Json data = reply.is_object() && reply.contains("data") ? reply["data"] : Json::object();
    const QString failed = l->cardContentGenFailed();
    if (action == QLatin1String("makeCard")) {
        const Json one = data.is_object() && data.contains("card") ? data["card"] : Json::object();
        const QString front = jsonText(one, "front"), back = jsonText(one, "back");
        // One filled side is enough for a card to be returned, whereas save() later skips cards
        // with an empty side.
        if (front.isEmpty() && back.isEmpty()) co_return failure(QStringLiteral("failed"), failed);
        QVariantMap out = card(front, back);
        out.insert(QStringLiteral("ok"), true);
        out.insert(QStringLiteral("kind"), QStringLiteral("card"));
        co_return out;
    }
    if (action == QLatin1String("makeCards")) {
        QVariantList cards;
        const Json list = data.is_object() && data.contains("cards") ? data["cards"] : Json::array();
        if (list.is_array())
            for (const Json &entry : list) {
                // Bad entries are skipped one by one, so one of them does not cost the user the
                // rest. Only when none is left does the action fail.
                if (!entry.is_object()) continue;
                const QString front = jsonText(entry, "front"), back = jsonText(entry, "back");
                if (front.isEmpty() && back.isEmpty()) continue;
                cards << card(front, back);
            }
        if (cards.isEmpty()) co_return failure(QStringLiteral("failed"), failed);
        co_return QVariantMap{{QStringLiteral("ok"), true},
                              {QStringLiteral("kind"), QStringLiteral("cards")},
                              {QStringLiteral("cards"), cards}};
    }
    const bool explain = action == QLatin1String("explain");
    const QString result = jsonText(data, explain ? "explanation" : "translation");
    if (result.isEmpty()) co_return failure(QStringLiteral("failed"), failed);
    // "example" is present in both cases and is empty for a translation or when the server gave
    // none.
    co_return QVariantMap{{QStringLiteral("ok"), true},
                          {QStringLiteral("kind"), QStringLiteral("text")},
                          {QStringLiteral("text"), result},
                          {QStringLiteral("example"), explain ? jsonText(data, "example") : QString()}};
}

QCoro::Task<QVariantMap> TextActionsService::save(std::optional<QString> boxUgid, QVariant cards) {
    QPointer<TextActionsService> self(this);
    const std::unique_ptr<SettingsTexts> l = catalogueOf(appLanguage());
    // Unlike run(), saving does not wait for a token and fails at once without one.
    if (token().isEmpty()) co_return failure(QStringLiteral("signedOut"), l->textActionSignIn());
    if (!boxUgid || boxUgid->isEmpty()) co_return failure(QStringLiteral("box"), l->textActionNoBoxes());
    const QString box = *boxUgid;

    Json sent = Json::array();
    bool tooLong = false;
    // Anything but a list leaves `sent` empty and is then refused as invalid.
    if (cards.typeId() == QMetaType::QVariantList)
        for (const QVariant &entry : cards.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap map = entry.toMap();
            const QString front = textIn(map.value(QStringLiteral("front"))).trimmed();
            const QString back = textIn(map.value(QStringLiteral("back"))).trimmed();
            // Incomplete cards are left out before counting, so 32 entries of which 2 lack a side
            // still fit the limit of 30.
            if (front.isEmpty() || back.isEmpty()) continue;
            // Only noted here, so that the count is judged first: 31 cards with one overlong side
            // are reported as invalid, not as too long.
            tooLong = tooLong || front.size() > kMaxSide || back.size() > kMaxSide;
            sent.push_back({{"front", front.toStdString()}, {"back", back.toStdString()}});
        }
    if (sent.empty() || sent.size() > size_t(kMaxSavedCards))
        co_return failure(QStringLiteral("invalid"), l->errorOccurred());
    if (tooLong) co_return failure(QStringLiteral("tooLong"), l->textActionTooLong(QString::number(kMaxSide)));

    // Counted before `sent` is moved into the body, after which its size can no longer be relied
    // on.
    const int count = int(sent.size());
    Json body = Json::object();
    body["boxUgid"] = box.toStdString();
    body["cards"] = std::move(sent);
    Json reply;
    try {
        reply = co_await _api.get(QStringLiteral("/v1/text-actions/save"), postOf(std::move(body), this));
    } catch (const ApiException &e) {
        co_return self ? self->apiFailure(e, QStringLiteral("save"), *l)
                       : failure(QStringLiteral("failed"), l->errorOccurred());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[TextActions] save failed: " + QString::fromLatin1(typeid(e).name());
        co_return failure(QStringLiteral("failed"), l->errorOccurred());
    }
    // The number sent stands unless the server reports its own. Reading it as a double accepts
    // both 3 and 3.0.
    int saved = count;
    if (reply.is_object() && reply.contains("data") && reply["data"].is_object()) {
        const Json &data = reply["data"];
        if (data.contains("saved") && data["saved"].is_number()) saved = int(data["saved"].get<double>());
    }
    QString title;
    if (self) {
        const QList<TextActionDeck> decks = co_await self->boxList();
        // The title is looked up after saving and only words the message. It stays empty if the
        // deck is not found, and the save still counts as done.
        for (const TextActionDeck &d : decks)
            if (d.id == box) title = d.title;
        // Checked again because loading the decks was another wait.
        if (self) self->_decks.cardsAdded();
    }
    co_return QVariantMap{{QStringLiteral("ok"), true},
                          {QStringLiteral("saved"), saved},
                          {QStringLiteral("message"), l->textActionSavedTo(title)}};
}

QCoro::Task<QVariantMap> TextActionsService::settings() {
    QPointer<TextActionsService> self(this);
    const bool signedIn = !token().isEmpty();
    const QJsonObject record = readPrefs();
    QList<TextActionDeck> decks;
    // Decks are read only for a signed-in user; otherwise the lists of boxes and the selected id
    // are empty.
    if (signedIn) decks = co_await boxList();
    // The service may be gone after loading the decks, and English then stands in for the app's
    // language.
    const QString app = self ? self->appLanguage() : QStringLiteral("en");
    const QString storedBox = record.value(QStringLiteral("boxUgid")).toString();
    QString box;
    QVariantList boxes;
    for (const TextActionDeck &d : decks) {
        if (d.id == storedBox) box = d.id;
        boxes << QVariantMap{{QStringLiteral("id"), d.id}, {QStringLiteral("title"), d.title}};
    }
    // A stored deck that no longer exists gives way to the first one: with A and B present and C
    // stored, A is selected. The stored record is left unchanged.
    if (box.isEmpty() && !decks.isEmpty()) box = decks.first().id;
    QVariantList langs;
    for (const auto &[code, name] : languages())
        langs << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    co_return QVariantMap{
        {QStringLiteral("signedIn"), signedIn},
        {QStringLiteral("targetLang"), languageIn(record, "targetLang", app)},
        {QStringLiteral("explainLang"), languageIn(record, "explainLang", app)},
        {QStringLiteral("explainLength"),
         record.value(QStringLiteral("explainLength")).toString() == QLatin1String("long") ? QStringLiteral("long")
                                                                                           : QStringLiteral("short")},
        {QStringLiteral("boxUgid"), box},
        {QStringLiteral("boxes"), boxes},
        {QStringLiteral("languages"), langs},
    };
}

// Takes over the valid values and silently ignores the others. Starting from the stored record
// keeps what was not sent. Nothing is written without a token, and the answer in both cases is the
// full settings, from which the caller sees what was accepted.
QCoro::Task<QVariantMap> TextActionsService::updateSettings(QVariantMap changes) {
    if (!token().isEmpty()) {
        QJsonObject record = readPrefs();
        for (const char *key : {"targetLang", "explainLang"}) {
            const QVariant v = changes.value(QLatin1String(key));
            if (v.typeId() == QMetaType::QString && isLanguage(v.toString()))
                record.insert(QLatin1String(key), v.toString());
        }
        const QVariant length = changes.value(QStringLiteral("explainLength"));
        if (length.typeId() == QMetaType::QString &&
            (length.toString() == QLatin1String("short") || length.toString() == QLatin1String("long")))
            record.insert(QStringLiteral("explainLength"), length.toString());
        const QVariant box = changes.value(QStringLiteral("boxUgid"));
        // Only form and length are tested, not whether the deck exists, because settings() and
        // run() fall back to the first deck themselves.
        if (box.typeId() == QMetaType::QString && !box.toString().isEmpty() && box.toString().size() <= kMaxBoxUgid)
            record.insert(QStringLiteral("boxUgid"), box.toString());
        const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        if (!_prefs.setString(QString::fromLatin1(kPreferenceKey), text))
            qDebug().noquote() << "[TextActions] settings not saved: the preferences could not be written";
        _settingsRevision.bump();
    }
    co_return co_await settings();
}

void TextActionsService::openApp(std::optional<QString> section) {
    // A missing section differs from "settings" as well, so both it and unknown names end here.
    if (section != QStringLiteral("settings")) return;
    _pendingSection = *section;
    // A new request replaces the waiting one and starts its lifetime afresh.
    _pendingSince = _clock.nowMs();
    openPending();
}

// Opens the settings once the user is signed in and the home page is ready. Until then the request
// is kept, so this can be called again whenever one of these may have changed; after kPendingTtlMs
// it is dropped instead of opening a page unexpectedly late.
void TextActionsService::openPending() {
    if (!_pendingSection) return;
    if (_clock.nowMs() - _pendingSince >= kPendingTtlMs) {
        _pendingSection.reset();
        return;
    }
    // A missing homeReady hook counts as not ready, so the request goes on waiting.
    if (token().isEmpty() || !_hooks.homeReady || !_hooks.homeReady()) return;
    // Cleared before the hooks run, so a hook that leads back into this method finds nothing
    // pending and cannot open the page twice.
    _pendingSection.reset();
    const std::optional<QString> top = _hooks.topRoute ? _hooks.topRoute() : std::nullopt;
    if (!top) return;
    // The page is already on top, so it is brought to attention instead of being pushed a second
    // time.
    if (*top == QLatin1String("/extension-settings")) {
        _revealSettings.bump();
    } else if (_hooks.pushSettings) {
        _hooks.pushSettings();
    }
}

// True means that the other side accepted the call, not that the action gave a result.
QCoro::Task<bool> TextActionsService::showPanel(QString action, QString text) {
    if (!actions().contains(action)) co_return false;
    BinaryMessenger *out = &_out;
    const QVariantMap args = TextActionRequest{action, text}.toMap();
    try {
        co_await MethodChannel(channels::kTextActions, *out).invokeMethod(QStringLiteral("start"), args);
        co_return true;
    } catch (...) {
        qDebug().noquote() << "[TextActions] start failed: " + errorText(std::current_exception());
        co_return false;
    }
}

QCoro::Task<void> TextActionsService::onLogout() {
    _pendingSection.reset();
    // Raised before the wait below, so a run still waiting for its token or decks becomes stale at
    // once, even if "clear" is slow or fails.
    ++_generation;
    co_await send(QStringLiteral("clear"));
}

}  // namespace quillory

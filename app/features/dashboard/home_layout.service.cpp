/*
 * Holds the current layout in memory, mirrors it in the preferences and exchanges it with the
 * service. An edit is stored as dirty and sent after a delay; `sync` sends a dirty layout or
 * otherwise fetches one. Requests can outlast the state they began with, so after each wait the
 * code checks that the object still exists, that no logout raised `_generation`, and that no newer
 * edit has come in.
 */
#include "features/dashboard/home_layout.service.h"

#include <QDebug>
#include <QPointer>
#include <exception>

#include "services/api.service.h"
#include "services/preferences.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

void layoutLog(const char *what, const std::exception_ptr &error) {
    qDebug().noquote() << QStringLiteral("[HomeLayout] ") + QLatin1String(what) + errorText(error);
}

}  // namespace

QCoro::Task<Json> HomeLayoutApi::fetch() const {
    ApiRequestOptions options;
    options.silent = true;
    const Json reply = co_await _api.get(QStringLiteral("/v1/home/layout"), options);
    const auto data = reply.is_object() ? reply.find("data") : reply.end();
    // A null result makes `sync` keep the current layout, whereas `HomeLayout::fromJson` would
    // turn it into the default.
    if (data == reply.end() || !data->is_object()) co_return Json();
    const auto layout = data->find("layout");
    co_return layout == data->end() ? Json() : *layout;
}

QCoro::Task<void> HomeLayoutApi::save(Json layout) const {
    ApiRequestOptions options;
    options.method = QStringLiteral("POST");
    options.silent = true;
    Json body = Json::object();
    body["layout"] = std::move(layout);
    options.body = std::move(body);
    co_await _api.get(QStringLiteral("/v1/home/layout"), options);
}

HomeLayoutService::HomeLayoutService(Clock &clock, Preferences &preferences, ApiClient &api, QObject *parent)
    : QObject(parent), _clock(clock), _preferences(preferences), _api(api) {}

HomeLayoutService::~HomeLayoutService() {
    cancelPush();
}

void HomeLayoutService::load() {
    if (_loaded) return;
    // Set before reading, so a missing or unreadable copy is not tried again until `onLogout`
    // clears the flag.
    _loaded = true;
    if (!_preferences.contains(QLatin1String(kKey))) return;
    const std::string text = _preferences.getString(QLatin1String(kKey)).toStdString();
    const Json copy = Json::parse(text, nullptr, false);
    if (copy.is_discarded()) {
        qDebug().noquote() << QStringLiteral("[HomeLayout] local copy unreadable: not JSON");
        return;
    }
    if (!copy.is_object()) return;
    const auto layout = copy.find("layout");
    const auto dirty = copy.find("dirty");
    _layout = HomeLayout::fromJson(layout == copy.end() ? Json() : *layout);
    // A missing or non-boolean flag counts as confirmed, so the next `sync` pulls.
    _dirty = dirty != copy.end() && dirty->is_boolean() && dirty->get<bool>();
    emit changed();
}

QCoro::Task<void> HomeLayoutService::sync() {
    load();
    const int generation = _generation;
    if (_dirty) {
        // This branch ends without a pull, whether or not the push succeeds.
        QCoro::Task<void> push = send();
        co_await std::move(push);
        co_return;
    }
    QPointer<HomeLayoutService> self(this);
    Json remote;
    try {
        QCoro::Task<Json> fetch = _api.fetch();
        remote = co_await std::move(fetch);
    } catch (...) {
        if (self) layoutLog("pull failed: ", std::current_exception());
        co_return;
    }
    // `_dirty` is read again because an edit may arrive during the fetch; that edit wins over the
    // reply. The generation check drops a reply requested before a logout.
    if (!self || remote.is_null() || generation != _generation || _dirty) co_return;
    const HomeLayout pulled = HomeLayout::fromJson(remote);
    if (pulled == _layout) co_return;
    _layout = pulled;
    store();
    emit changed();
}

void HomeLayoutService::update(const HomeLayout &layout) {
    if (layout == _layout) return;
    _layout = layout;
    _dirty = true;
    emit changed();
    // Stored with the dirty flag before the push, so an edit survives a restart and the next
    // `sync` sends it.
    store();
    // Each edit restarts the delay: edits at 0 and 500 ms lead to one push at 1300 ms.
    cancelPush();
    _pushPending = true;
    QPointer<HomeLayoutService> self(this);
    _pushTimer = _clock.callLater(kPushDelayMs, [self] {
        if (!self) return;
        // The timer has fired, so its id must not be cancelled by the `cancelPush` in `send`.
        self->_pushPending = false;
        detach(self->send(), self, "[HomeLayout] push");
    });
}

QCoro::Task<void> HomeLayoutService::send() {
    // When `sync` gets here before the timer fires, this push already carries the edit and the
    // waiting one is dropped.
    cancelPush();
    const int generation = _generation;
    const HomeLayout snapshot = _layout;
    QPointer<HomeLayoutService> self(this);
    try {
        QCoro::Task<void> save = _api.save(snapshot.toJson());
        co_await std::move(save);
    } catch (...) {
        if (self) layoutLog("push failed (kept for later): ", std::current_exception());
        // `_dirty` stays set, so a later `sync` or edit sends the layout again.
        co_return;
    }
    // A newer edit has its own push; a logout has reset everything.
    if (!self || generation != _generation || !(snapshot == _layout)) co_return;
    _dirty = false;
    store();
}

void HomeLayoutService::store() {
    Json copy = Json::object();
    copy["layout"] = _layout.toJson();
    copy["dirty"] = _dirty;
    _preferences.setString(QLatin1String(kKey), QString::fromStdString(copy.dump()));
}

void HomeLayoutService::onLogout() {
    // Makes replies still under way fail their generation check, so they cannot bring back the old
    // layout.
    ++_generation;
    cancelPush();
    _layout = HomeLayout::defaults();
    _dirty = false;
    _loaded = false;
    emit changed();
}

void HomeLayoutService::cancelPush() {
    if (!_pushPending) return;
    _pushPending = false;
    _clock.cancel(_pushTimer);
}

}  // namespace quillory

/*
 * Sends deck removals to the server as requests that name the deck in a JSON body; a delete then
 * also removes the local rows.
 */
#include "features/decks/deck_removal.service.h"

#include <QDebug>

#include "services/api.service.h"

namespace quillory {

namespace {

std::optional<Json> deckBody(const QString &boxUgid) {
    Json body = Json::object();
    body["boxUgid"] = boxUgid.toStdString();
    return body;
}

}  // namespace

QCoro::Task<void> DeckRemovalService::deleteBox(QString boxUgid) {
    // The copy lives in the coroutine's frame, so the local delete below needs no member of this
    // object after the wait.
    DeckStore db = _db;  // the caller may go while the server answers
    co_await ApiService::get(QStringLiteral("/v1/box"), QStringLiteral("DELETE"), deckBody(boxUgid));
    // The request stays outside the try: when it throws, the local rows are left alone and the
    // caller gets the exception.
    try {
        co_await db.deleteBox(boxUgid);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Boxes] local delete failed after the server's delete:" << e.what();
    }
}

QCoro::Task<void> DeckRemovalService::archiveBox(QString boxUgid) {
    co_await ApiService::get(QStringLiteral("/v1/box/archive"), QStringLiteral("PUT"), deckBody(boxUgid));
}

QCoro::Task<void> DeckRemovalService::unarchiveBox(QString boxUgid) {
    co_await ApiService::get(QStringLiteral("/v1/box/unarchive"), QStringLiteral("PUT"), deckBody(boxUgid));
}

}  // namespace quillory

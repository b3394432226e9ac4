/*
 * Fetches the cards of a study or test session with retries, and sends a card's colour tags back.
 * A fetch builds its path, checks the shape of the reply and, on success, works out at which card
 * the session goes on. Its failures come back as an error string in the result, so callers test
 * failed() and need not catch. The colour update makes a single request and hands no outcome to
 * its caller. Nothing is kept between calls.
 */
#include "features/study/api_handler.h"

#include <QDebug>
#include <QPointer>

#include "services/api.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using nlohmann::ordered_json;

namespace {

bool isCardList(const ordered_json &reply) {
    if (!reply.is_object()) return false;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) return false;
    // all_of is true for an empty array, so a deck without cards is a valid reply and is not
    // retried.
    return std::all_of(data->begin(), data->end(), [](const ordered_json &card) { return card.is_object(); });
}

}  // namespace

QString ApiHandler::pathFor(const QString &boxUgid, const QString &mode) {
    return (mode == QLatin1String("Study") ? QStringLiteral("/v1/test/study/") : QStringLiteral("/v1/test/start/")) +
           boxUgid;
}

int ApiHandler::cardIndexFor(int currentIndex, int currentCount, int newCount) {
    // At index 8 of 10 cards, a new list of 5 gives 4, while index 3 stays 3. A list that did not
    // shrink keeps the index as it is.
    if (newCount >= currentCount) return currentIndex;
    // Without this case the last line would give -1 for an empty list.
    if (newCount == 0) return 0;
    return currentIndex < newCount ? currentIndex : newCount - 1;
}

QCoro::Task<FetchedCards> ApiHandler::fetchCards(QString boxUgid, QString mode, int currentIndex,
                                                 ordered_json currentCards, const QObject *owner, Clock &clock) {
    const QPointer<const QObject> alive(owner);
    const QString path = pathFor(boxUgid, mode);
    const int currentCount = currentCards.is_array() ? int(currentCards.size()) : 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // A null owner means there is no lifetime to watch. An owner that has gone ends the loop,
        // and the result carries the same error as after a failed last attempt.
        if (owner && !alive) break;
        try {
            ApiRequestOptions options;
            options.silent = true;
            options.owner = owner;
            const ordered_json reply = co_await ApiService::get(path, options);
            if (isCardList(reply)) {
                FetchedCards result;
                result.cards = reply["data"];
                result.cardIndex = cardIndexFor(currentIndex, currentCount, int(result.cards.size()));
                co_return result;
            }
            qDebug().noquote() << "[MainModule] cards reply without a card list, attempt" << attempt;
        } catch (...) {
            qDebug().noquote() << "[MainModule] cards fetch failed, attempt" << attempt << ":"
                               << errorText(std::current_exception());
        }
        // The owner may have gone while the request was out: never hand on a
        // dangling pointer.
        if (attempt == kAttempts || (owner && !alive)) break;
        if (!co_await sleepWhileAlive(alive.data(), std::chrono::seconds(attempt), clock)) break;
    }
    FetchedCards failed;
    failed.error = QStringLiteral("connection_failed");
    co_return failed;
}

QString ApiHandler::colorsJson(const QStringList &colors) {
    // Starting from an explicit array makes an empty list dump as "[]"; a default value would dump
    // as "null".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &color : colors) list.push_back(color.toStdString());
    return QString::fromStdString(list.dump());
}

QCoro::Task<void> ApiHandler::updateCardColor(QString boxUgid, QString cardBottom, QString cardTop, QString cardUgid,
                                              QStringList colors) {
    const QString colorText = colorsJson(colors);
    // cardColor goes out as a string that itself holds JSON, so the list is encoded twice.
    Json body = {{"boxUgid", boxUgid.toStdString()},
                 {"cardUgid", cardUgid.toStdString()},
                 {"cardTop", cardTop.toStdString()},
                 {"cardBottom", cardBottom.toStdString()},
                 {"cardColor", colorText.toStdString()}};
    qDebug().noquote() << "=== [updateCardColor] REQUEST → PUT /v1/card ===";
    qDebug().noquote() << "  cardUgid : " + cardUgid;
    qDebug().noquote() << "  cardColor: " + colorText;
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("PUT");
        options.body = std::move(body);
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/card"), std::move(options));
        qDebug().noquote() << "=== [updateCardColor] RESPONSE ===";
        qDebug().noquote() << "  " + QString::fromStdString(reply.dump());
    } catch (const std::exception &e) {
        qDebug().noquote() << "=== [updateCardColor] ERROR ===";
        qDebug().noquote() << "  " + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << "=== [updateCardColor] ERROR ===";
    }
}

}  // namespace quillory

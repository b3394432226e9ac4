#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

class QObject;

namespace quillory {

class Clock;

struct FetchedCards {
    nlohmann::ordered_json cards = nlohmann::ordered_json::array();
    int cardIndex = 0;
    // "connection_failed" after the last attempt failed; empty otherwise.
    QString error;

    bool failed() const { return !error.isEmpty(); }
};

class ApiHandler {
public:
    static constexpr int kAttempts = 3;

    // The deck's cards for a study ("Study") or a test (any other mode): up
    // to three attempts, 1 s after the first failure and 2 s after the
    // second. Never throws. Waits and requests end early when `owner` goes.
    static QCoro::Task<FetchedCards> fetchCards(QString boxUgid, QString mode, int currentIndex,
                                                nlohmann::ordered_json currentCards, const QObject *owner,
                                                Clock &clock);

    // The index to go on from: the current one, unless the new list is
    // shorter, then kept when still inside it, else the last card (0 for
    // none).
    // Sends a card's colour tags (the JSON text of the list; "[]" for none)
    // with PUT /v1/card. Not silent: a failure shows the client's toast and is
    // logged; it is not retried. Never throws.
    static QCoro::Task<void> updateCardColor(QString boxUgid, QString cardBottom, QString cardTop, QString cardUgid,
                                             QStringList colors);
    static QString colorsJson(const QStringList &colors);

    static int cardIndexFor(int currentIndex, int currentCount, int newCount);
    static QString pathFor(const QString &boxUgid, const QString &mode);
};

}  // namespace quillory

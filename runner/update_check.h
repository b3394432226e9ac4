#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <optional>

namespace quillory::runner {

// "Check for Updates…": asks the service which build is current and says
// whether it is newer than this one. It never downloads or runs anything.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool reached = false;
        bool newer = false;
        QString latest;
    };

    UpdateCheck(QString baseUrl, QString currentVersion, QObject *parent = nullptr);

    QCoro::Task<Result> check();
    // True when `latest` is a later version than `current` (dotted numbers).
    static bool isNewer(const QString &latest, const QString &current);
    // In the interface language, English while none is set.
    static QString menuTitle();
    static QString message(const Result &result, const QString &current);

private:
    QNetworkAccessManager _network;
    QString _baseUrl;
    QString _current;
};

}  // namespace quillory::runner

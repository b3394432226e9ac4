#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "features/notebooks/note_json.h"

namespace quillory {

// A notebook note as stored in the local `note` table.
struct Note {
    QString noteUgid;
    QString title;
    QString status = QStringLiteral("pending");
    std::optional<QString> noteTheme;
    QString outputLanguage = QStringLiteral("en");
    QString guideLength = QStringLiteral("full_review");
    std::optional<QString> folderUgid;
    std::optional<QString> iconUrl;
    std::optional<QString> studyGuide;
    std::optional<QString> errorMessage;
    QDateTime timeCreated;  // invalid when unknown
    QDateTime timeUpdated;

    // A server object: every value read through its text form; a guide
    // sent as an object or a list is kept as its JSON text.
    static Note fromJson(const note_json::Json &object);
    static Note fromDb(const QVariantMap &row);
    // Every column of `note` but id.
    QVariantMap toDb() const;

    // A value that is not given stays; none of these can be set back to none.
    Note copyWith(std::optional<QString> title = std::nullopt, std::optional<QString> folderUgid = std::nullopt,
                  std::optional<QString> studyGuide = std::nullopt, QDateTime timeUpdated = {}) const;

    bool isDone() const { return status == QLatin1String("complete") || status == QLatin1String("done"); }
    bool isError() const { return status == QLatin1String("error"); }
    bool isProcessing() const { return status == QLatin1String("pending") || status == QLatin1String("processing"); }
};

}  // namespace quillory

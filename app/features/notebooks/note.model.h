#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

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

    static Note fromDb(const QVariantMap &row);
    // Every column of `note` but id.
    QVariantMap toDb() const;
};

}  // namespace quillory

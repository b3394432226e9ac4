#include "services/stores/store_support.h"

#include <QDateTime>
#include <QDebug>

#include "utils/clock.h"

namespace quillory::store_detail {

void logLine(const QString &line) {
    qDebug().noquote() << line;
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

QString nowText(const Clock &clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

bool tableExists(sqlite::Connection &db, const char *table) {
    return db.scalar("SELECT name FROM sqlite_master WHERE type='table' AND name=?", {QString::fromLatin1(table)})
        .isValid();
}

void insertRows(sqlite::Connection &db, const char *verb, const char *table, const QStringList &columns,
                const QList<QVariantList> &rows) {
    if (rows.isEmpty()) return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                            .arg(QLatin1String(verb), QLatin1String(table), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    sqlite::Statement st = db.prepare(sql.toStdString());
    for (const QVariantList &row : rows) {
        st.bindAll(row);
        st.run();
        st.reset();
    }
}

QVariantList valuesOf(const QVariantMap &map, const QStringList &columns) {
    QVariantList values;
    values.reserve(columns.size());
    for (const QString &column : columns) values.append(map.value(column));
    return values;
}

void requireKnownColumns(const QVariantMap &map, const QStringList &known, const char *table) {
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!known.contains(it.key()))
            throw DatabaseException(sqlite::kError,
                                    QStringLiteral("no such column in %1: %2").arg(QLatin1String(table), it.key()));
    }
}

}  // namespace quillory::store_detail

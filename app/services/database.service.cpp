#include "services/database.service.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QStandardPaths>
#include <array>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app_context.h"
#include "models/db_fields.h"
#include "services/sqlite/pending_open.h"
#include "utils/async.h"

namespace quillory {

using nlohmann::ordered_json;
using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;

namespace {

constexpr int kMaxBusyRetries = 3;
constexpr std::chrono::milliseconds kFirstBusyDelay{200};
const QString kDbFileName = QStringLiteral("quillory.db");
const QString kLockFileName = QStringLiteral("quillory.db.lock");

void logLine(const QString &line) {
    qDebug().noquote() << line;
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// --- Schema ---------------------------------------------------------------------

#define QUILLORY_BOX_COLUMNS                                                                                     \
    "(id INTEGER PRIMARY KEY, box_ugid TEXT UNIQUE, ugid TEXT, box_title TEXT, box_theme TEXT, box_image TEXT, " \
    "time_created TEXT, time_last_finish TEXT, last_update TEXT, test_positions TEXT, test_time_interval TEXT, " \
    "position_one_cards_count INTEGER DEFAULT 0, total_cards_count INTEGER DEFAULT 0, sections TEXT, "           \
    "box_status TEXT, folder_ugid TEXT)"

const char *const kCreateBox = "CREATE TABLE box " QUILLORY_BOX_COLUMNS;
const char *const kCreateArchivedBox = "CREATE TABLE IF NOT EXISTS archived_box " QUILLORY_BOX_COLUMNS;
const char *const kCreateCard =
    "CREATE TABLE card (card_ugid TEXT PRIMARY KEY, box_ugid TEXT, card_top TEXT, card_bottom TEXT, "
    "card_position INTEGER, test_failed_counter INTEGER DEFAULT 0, last_seen TEXT, carry_temp INTEGER DEFAULT 0, "
    "is_removed INTEGER DEFAULT 0, last_update TEXT, card_color TEXT DEFAULT NULL, "
    "FOREIGN KEY (box_ugid) REFERENCES box(box_ugid))";
const char *const kCreateAppVersion =
    "CREATE TABLE IF NOT EXISTS app_version (id INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT NOT NULL, "
    "last_update TEXT NOT NULL)";
const char *const kCreateLibraryCategories =
    "CREATE TABLE IF NOT EXISTS library_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "language_code TEXT NOT NULL, category_name TEXT NOT NULL, subjects TEXT NOT NULL, last_update TEXT NOT NULL, "
    "UNIQUE(language_code, category_name))";
const char *const kCreateSharedBoxes =
    "CREATE TABLE IF NOT EXISTS shared_boxes (id INTEGER PRIMARY KEY AUTOINCREMENT, language_code TEXT NOT NULL, "
    "category TEXT NOT NULL, subject TEXT NOT NULL, box_data TEXT NOT NULL, last_update TEXT NOT NULL, "
    "UNIQUE(language_code, category, subject))";
const char *const kCreateFolder =
    "CREATE TABLE IF NOT EXISTS folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', boxes_count INTEGER DEFAULT 0, time_created TEXT)";
const char *const kCreateNote =
    "CREATE TABLE IF NOT EXISTS note (id INTEGER PRIMARY KEY AUTOINCREMENT, note_ugid TEXT UNIQUE, title TEXT, "
    "status TEXT, note_theme TEXT, output_language TEXT, guide_length TEXT, folder_ugid TEXT, icon_url TEXT, "
    "study_guide TEXT, error_message TEXT, time_created TEXT, time_updated TEXT)";
const char *const kCreateNoteFile =
    "CREATE TABLE IF NOT EXISTS note_file (id INTEGER PRIMARY KEY AUTOINCREMENT, file_ugid TEXT UNIQUE, "
    "note_ugid TEXT, original_filename TEXT, file_type TEXT, mime_type TEXT, file_size_bytes INTEGER DEFAULT 0, "
    "time_uploaded TEXT)";
const char *const kCreateNoteFolder =
    "CREATE TABLE IF NOT EXISTS note_folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', notes_count INTEGER DEFAULT 0, time_created TEXT)";
const char *const kCreateCloudFile =
    "CREATE TABLE IF NOT EXISTS cloud_file (id INTEGER PRIMARY KEY AUTOINCREMENT, file_ugid TEXT UNIQUE, "
    "original_filename TEXT, file_size_bytes INTEGER DEFAULT 0, file_type TEXT, mime_type TEXT, "
    "time_uploaded TEXT, source TEXT, folder_ugid TEXT, pending_op TEXT)";
const char *const kCreateFileFolder =
    "CREATE TABLE IF NOT EXISTS file_folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', parent_folder_ugid TEXT, "
    "files_count INTEGER DEFAULT 0, child_folder_count INTEGER DEFAULT 0, time_created TEXT, pending_op TEXT)";
const char *const kCreateOutbox =
    "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, op_type TEXT NOT NULL, "
    "payload TEXT NOT NULL, local_file_path TEXT, created_at INTEGER NOT NULL, retry_count INTEGER DEFAULT 0)";
const char *const kCreateTestAction =
    "CREATE TABLE IF NOT EXISTS test_action (id INTEGER PRIMARY KEY AUTOINCREMENT, op TEXT NOT NULL, "
    "action_id TEXT NOT NULL UNIQUE, session_id TEXT, box_ugid TEXT NOT NULL, card_ugid TEXT, "
    "is_night INTEGER DEFAULT 0, created_at INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'pending', "
    "attempts INTEGER DEFAULT 0, next_try_at INTEGER DEFAULT 0, uncertain_since INTEGER, meta TEXT)";

const std::array<const char *, 3> kArchivedBoxIndexes = {
    "CREATE INDEX IF NOT EXISTS idx_archived_box_ugid ON archived_box(box_ugid)",
    "CREATE INDEX IF NOT EXISTS idx_archived_last_update ON archived_box(last_update)",
    "CREATE INDEX IF NOT EXISTS idx_archived_box_theme ON archived_box(box_theme)",
};

void createNoteTables(Connection &db) {
    db.execute(kCreateNote);
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_ugid ON note(note_ugid)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_status ON note(status)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_folder ON note(folder_ugid)");
    db.execute(kCreateNoteFile);
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_file_note ON note_file(note_ugid)");
    db.execute(kCreateNoteFolder);
}

void createOutboxTable(Connection &db) {
    db.execute(kCreateOutbox);
}

void createCloudFileTables(Connection &db) {
    db.execute(kCreateCloudFile);
    db.execute("CREATE INDEX IF NOT EXISTS idx_cloud_file_ugid ON cloud_file(file_ugid)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_cloud_file_folder ON cloud_file(folder_ugid)");
    db.execute(kCreateFileFolder);
    db.execute("CREATE INDEX IF NOT EXISTS idx_file_folder_ugid ON file_folder(folder_ugid)");
    createOutboxTable(db);
}

void createTestActionTable(Connection &db) {
    db.execute(kCreateTestAction);
    db.execute("CREATE INDEX IF NOT EXISTS idx_test_action_box ON test_action(box_ugid, id)");
}

void createFreshSchema(Connection &db) {
    db.execute(kCreateBox);
    db.execute(kCreateAppVersion);
    db.execute("CREATE INDEX idx_box_ugid ON box(box_ugid)");
    db.execute("CREATE INDEX idx_last_update ON box(last_update)");
    db.execute("CREATE INDEX idx_box_theme ON box(box_theme)");
    db.execute(kCreateCard);
    db.execute("CREATE INDEX idx_card_box_position ON card(box_ugid, card_position)");
    db.execute(kCreateLibraryCategories);
    db.execute(kCreateSharedBoxes);
    db.execute(kCreateArchivedBox);
    db.execute(kCreateFolder);
    for (const char *sql : kArchivedBoxIndexes) db.execute(sql);
    createNoteTables(db);
    createCloudFileTables(db);
    createTestActionTable(db);
}

// Runs a step whose failure is expected on some files (a column that is
// already there); logs it with `prefix` and goes on.
void tolerated(Connection &db, const char *sql, const QString &prefix) {
    try {
        db.execute(sql);
    } catch (const DatabaseException &e) {
        if (!prefix.isEmpty()) logLine(prefix + errorText(e));
    }
}

void upgradeSchema(Connection &db, qint64 from) {
    if (from < 2) db.execute(kCreateAppVersion);
    if (from < 3) {
        db.execute(kCreateFolder);
        tolerated(db, "ALTER TABLE box ADD COLUMN folder_ugid TEXT",
                  QStringLiteral("[DatabaseService] folder_ugid column may already exist: "));
        tolerated(db, "ALTER TABLE archived_box ADD COLUMN folder_ugid TEXT",
                  QStringLiteral("[DatabaseService] folder_ugid column may already exist in archived_box: "));
    }
    if (from < 4)
        tolerated(db, "ALTER TABLE card ADD COLUMN card_color TEXT DEFAULT NULL",
                  QStringLiteral("[DatabaseService] card_color column may already exist: "));
    if (from < 5) createNoteTables(db);
    if (from < 6) createCloudFileTables(db);
    if (from < 7) {
        createOutboxTable(db);
        tolerated(db, "ALTER TABLE cloud_file ADD COLUMN pending_op TEXT",
                  QStringLiteral("[DatabaseService] pending_op may already exist in cloud_file: "));
        tolerated(db, "ALTER TABLE file_folder ADD COLUMN pending_op TEXT",
                  QStringLiteral("[DatabaseService] pending_op may already exist in file_folder: "));
    }
    if (from < 8) {
        db.execute(kCreateArchivedBox);
        tolerated(db, "ALTER TABLE archived_box ADD COLUMN folder_ugid TEXT", QString());
        for (const char *sql : kArchivedBoxIndexes)
            tolerated(db, sql, QStringLiteral("[DatabaseService] archived_box index skipped: "));
    }
    if (from < 9) {
        try {
            createTestActionTable(db);
        } catch (const DatabaseException &e) {
            logLine(QStringLiteral("[DatabaseService] test_action table skipped: ") + errorText(e));
        }
    }
    // The tables other code creates on first use, so an upgraded file ends
    // with the same tables as a new one.
    db.execute(kCreateLibraryCategories);
    db.execute(kCreateSharedBoxes);
}

// Opens the file and brings it to the current version. Throws on a file that
// cannot be read or upgraded.
std::shared_ptr<Connection> openAndMigrate(const QString &path) {
    auto db = Connection::open(path);
    const qint64 version = db->scalar("PRAGMA user_version").toLongLong();
    if (version == DatabaseService::kSchemaVersion) return db;
    if (version > DatabaseService::kSchemaVersion) {
        // Written by a newer build; there is no downgrade, the file is used as is.
        logLine(QStringLiteral("[DB] schema version %1 is newer than %2; opened as is")
                    .arg(version)
                    .arg(DatabaseService::kSchemaVersion));
        return db;
    }
    Transaction tx(*db);
    if (version == 0)
        createFreshSchema(*db);
    else
        upgradeSchema(*db, version);
    db->execute("PRAGMA user_version = 9");
    tx.commit();
    return db;
}

QString moveDbAside(const QString &path, const QString &tag) {
    const QString target =
        path + QLatin1Char('.') + tag + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString from = path + QLatin1String(suffix);
        if (!QFileInfo::exists(from)) continue;
        QFile file(from);
        if (!file.rename(target + QLatin1String(suffix)))
            logLine(QStringLiteral("[DB] could not move ") + from + QStringLiteral(" aside: ") + file.errorString());
    }
    return target;
}

QStringList tableColumns(Connection &db, const QString &schema, const QString &table) {
    // Schema and table names are our own constants.
    Statement st = db.prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table).toStdString());
    QStringList names;
    while (st.step()) names.append(st.columnText(1));
    return names;
}

// Copies the queued work out of a set-aside file: the outbox, the cloud rows
// with a pending local change and the test answers. Each table on its own, so
// one unreadable table does not cost the others.
void salvageQueues(Connection &db, const QString &asidePath) {
    if (!QFileInfo::exists(asidePath)) return;
    try {
        db.execute("ATTACH DATABASE ? AS old", {asidePath});
    } catch (const DatabaseException &e) {
        logLine(QStringLiteral("[DB] outbox salvage skipped: ") + errorText(e));
        return;
    }
    const std::array<std::pair<const char *, const char *>, 4> sources = {{
        {"outbox", ""},
        {"cloud_file", " WHERE pending_op IS NOT NULL"},
        {"file_folder", " WHERE pending_op IS NOT NULL"},
        {"test_action", ""},
    }};
    for (const auto &[table, filter] : sources) {
        try {
            const QString name = QString::fromLatin1(table);
            const QStringList oldColumns = tableColumns(db, QStringLiteral("old"), name);
            QStringList columns;
            for (const QString &column : tableColumns(db, QStringLiteral("main"), name))
                if (oldColumns.contains(column)) columns.append(QLatin1Char('"') + column + QLatin1Char('"'));
            if (columns.isEmpty()) {
                logLine(QStringLiteral("[DB] outbox salvage incomplete: no table ") + name);
                continue;
            }
            const QString list = columns.join(QStringLiteral(", "));
            db.execute(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %2 FROM old.%1%3")
                           .arg(name, list, QString::fromLatin1(filter))
                           .toStdString());
        } catch (const DatabaseException &e) {
            logLine(QStringLiteral("[DB] outbox salvage incomplete: ") + errorText(e));
        }
    }
    try {
        db.execute("DETACH DATABASE old");
    } catch (const DatabaseException &) {
    }
}

bool tableExists(Connection &db, const char *table) {
    return db.scalar("SELECT name FROM sqlite_master WHERE type='table' AND name=?", {QString::fromLatin1(table)})
        .isValid();
}

// One prepared INSERT for many rows; the caller holds the transaction.
void insertRows(Connection &db, const char *verb, const char *table, const QStringList &columns,
                const QList<QVariantList> &rows) {
    if (rows.isEmpty()) return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                            .arg(QLatin1String(verb), QLatin1String(table), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    Statement st = db.prepare(sql.toStdString());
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

// --- Value conversions for deck and card maps --------------------------------------

// Local time as ISO-8601 without a zone, with milliseconds (and microseconds
// when they are not zero).
QString nowText() {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    QString text = QDateTime::fromMSecsSinceEpoch(micros / 1000).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (const auto rest = micros % 1000) text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

const ordered_json *field(const ordered_json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The value's text: a text as it is, anything else as its JSON.
QVariant textForm(const ordered_json &object, const char *key, const QVariant &missing) {
    const ordered_json *value = field(object, key);
    if (!value || value->is_null()) return missing;
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

std::optional<qint64> integerFromText(const QString &text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> integralDouble(double number) {
    if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15) return qint64(number);
    return std::nullopt;
}

// An integer as it is, a decimal text parsed. Beyond that, a real number with
// no fraction and a boolean keep their meaning; anything else gives nullopt.
std::optional<qint64> integerReading(const ordered_json *value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<qint64>();
    if (value->is_number_float()) return integralDouble(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return integerFromText(QString::fromStdString(value->get<std::string>()));
    return std::nullopt;
}

qint64 integerOf(const ordered_json &object, const char *key) {
    return integerReading(field(object, key)).value_or(0);
}

QString jsonTextOf(const ordered_json &object, const char *key, const char *fallback) {
    const ordered_json *value = field(object, key);
    if (!value || value->is_null()) return QString::fromLatin1(fallback);
    return QString::fromStdString(value->dump());
}

const ordered_json &requireArray(const ordered_json &list, const char *what) {
    if (!list.is_array() && !list.is_null()) throw std::invalid_argument(std::string(what) + " must be a JSON list");
    return list;
}

const ordered_json &requireObject(const ordered_json &item, const char *what) {
    if (!item.is_object()) throw std::invalid_argument(std::string(what) + " must be a JSON object");
    return item;
}

const QStringList kBoxColumns = {
    QStringLiteral("id"),
    QStringLiteral("box_ugid"),
    QStringLiteral("ugid"),
    QStringLiteral("box_title"),
    QStringLiteral("box_theme"),
    QStringLiteral("box_image"),
    QStringLiteral("time_created"),
    QStringLiteral("time_last_finish"),
    QStringLiteral("last_update"),
    QStringLiteral("test_positions"),
    QStringLiteral("test_time_interval"),
    QStringLiteral("position_one_cards_count"),
    QStringLiteral("total_cards_count"),
    QStringLiteral("sections"),
    QStringLiteral("box_status"),
    QStringLiteral("folder_ugid"),
};

QVariantList boxRow(const ordered_json &deck) {
    requireObject(deck, "a deck");
    const QString empty = QStringLiteral("");
    // Without a usable id SQLite assigns one; a shared 0 would make decks of
    // one save replace each other.
    const std::optional<qint64> id = integerReading(field(deck, "id"));
    return {
        id ? QVariant(*id) : QVariant(),
        textForm(deck, "box_ugid", empty),
        textForm(deck, "ugid", empty),
        textForm(deck, "box_title", empty),
        textForm(deck, "box_theme", empty),
        textForm(deck, "box_image", empty),
        textForm(deck, "time_created", empty),
        textForm(deck, "time_last_finish", empty),
        textForm(deck, "last_update", empty),
        jsonTextOf(deck, "test_positions", "[]"),
        textForm(deck, "test_time_interval", empty),
        integerOf(deck, "position_one_cards_count"),
        integerOf(deck, "total_cards_count"),
        jsonTextOf(deck, "sections", "{}"),
        jsonTextOf(deck, "boxStatus", "{}"),
        textForm(deck, "folder_ugid", QVariant()),
    };
}

QList<QVariantList> boxRows(const ordered_json &decks) {
    QList<QVariantList> rows;
    for (const ordered_json &deck : requireArray(decks, "decks")) rows.append(boxRow(deck));
    return rows;
}

const QStringList kCardColumns = {
    QStringLiteral("card_ugid"),   QStringLiteral("box_ugid"),      QStringLiteral("card_top"),
    QStringLiteral("card_bottom"), QStringLiteral("card_position"), QStringLiteral("test_failed_counter"),
    QStringLiteral("last_seen"),   QStringLiteral("carry_temp"),    QStringLiteral("is_removed"),
    QStringLiteral("last_update"), QStringLiteral("card_color"),
};

QVariant colorsColumn(const ordered_json *colors) {
    if (!colors || !colors->is_array() || colors->empty()) return {};
    return QString::fromStdString(colors->dump());
}

QList<QVariantList> cardRows(const QString &boxUgid, const ordered_json &cards) {
    QList<QVariantList> rows;
    const QString empty = QStringLiteral("");
    const QString now = nowText();
    for (const ordered_json &card : requireArray(cards, "cards")) {
        requireObject(card, "a card");
        rows.append({
            textForm(card, "card_ugid", empty),
            boxUgid,
            textForm(card, "card_top", empty),
            textForm(card, "card_bottom", empty),
            integerOf(card, "card_position"),
            integerOf(card, "test_failed_counter"),
            textForm(card, "last_seen", now),
            integerOf(card, "carry_temp"),
            integerOf(card, "is_removed"),
            now,
            colorsColumn(field(card, "cardColor")),
        });
    }
    return rows;
}

// Readers of stored values.
std::string textOfColumn(const Statement &st, int i) {
    return st.isNull(i) ? std::string() : st.columnText(i).toStdString();
}

qint64 integerOfColumn(const Statement &st, int i) {
    const QVariant value = st.column(i);
    switch (value.metaType().id()) {
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return integralDouble(value.toDouble()).value_or(0);
        case QMetaType::QString:
            return integerFromText(value.toString()).value_or(0);
        default:
            return 0;
    }
}

ordered_json jsonOfColumn(const Statement &st, int i, const ordered_json &fallback) {
    const QVariant value = st.column(i);
    switch (value.metaType().id()) {
        case QMetaType::QString: {
            ordered_json parsed = ordered_json::parse(value.toString().toStdString(), nullptr, false);
            return parsed.is_discarded() ? fallback : parsed;
        }
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QByteArray:
            return value.toByteArray().toStdString();
        default:
            return fallback;
    }
}

const char *const kSelectBoxColumns =
    "id, box_ugid, ugid, box_title, box_theme, box_image, time_created, time_last_finish, last_update, "
    "test_time_interval, position_one_cards_count, total_cards_count, test_positions, sections, box_status, "
    "folder_ugid";

ordered_json readBoxes(Connection &db, const char *table) {
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY time_created DESC")
                                  .arg(QLatin1String(kSelectBoxColumns), QLatin1String(table))
                                  .toStdString());
    ordered_json decks = ordered_json::array();
    while (st.step()) {
        ordered_json deck = ordered_json::object();
        deck["id"] = st.isNull(0) ? ordered_json() : ordered_json(st.columnInt(0));
        static const char *const textKeys[] = {"box_ugid",         "ugid",        "box_title",
                                               "box_theme",        "box_image",   "time_created",
                                               "time_last_finish", "last_update", "test_time_interval"};
        int i = 1;
        for (const char *key : textKeys) deck[key] = textOfColumn(st, i++);
        deck["position_one_cards_count"] = integerOfColumn(st, 10);
        deck["total_cards_count"] = integerOfColumn(st, 11);
        deck["test_positions"] = jsonOfColumn(st, 12, ordered_json::array());
        deck["sections"] = jsonOfColumn(st, 13, ordered_json::object());
        deck["boxStatus"] = jsonOfColumn(st, 14, ordered_json::object());
        deck["folder_ugid"] = st.isNull(15) ? ordered_json() : ordered_json(st.columnText(15).toStdString());
        decks.push_back(std::move(deck));
    }
    return decks;
}

ordered_json colorsOfColumn(const Statement &st, int i) {
    ordered_json colors = ordered_json::array();
    if (st.isNull(i)) return colors;
    const ordered_json parsed = ordered_json::parse(st.columnText(i).toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return colors;
    for (const ordered_json &item : parsed)
        if (!item.is_string()) return colors;
    return parsed;
}

QList<QVariantMap> readRows(Connection &db, std::string_view sql, const QVariantList &params = {}) {
    return db.query(sql, params);
}

template <typename Record>
QList<Record> recordsOf(const QList<QVariantMap> &rows) {
    QList<Record> records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows) records.append(Record::fromDb(row));
    return records;
}

const QStringList kNoteColumns = {
    QStringLiteral("note_ugid"),     QStringLiteral("title"),           QStringLiteral("status"),
    QStringLiteral("note_theme"),    QStringLiteral("output_language"), QStringLiteral("guide_length"),
    QStringLiteral("folder_ugid"),   QStringLiteral("icon_url"),        QStringLiteral("study_guide"),
    QStringLiteral("error_message"), QStringLiteral("time_created"),    QStringLiteral("time_updated"),
};
const QStringList kNoteFolderColumns = {QStringLiteral("folder_ugid"), QStringLiteral("folder_name"),
                                        QStringLiteral("folder_color"), QStringLiteral("notes_count"),
                                        QStringLiteral("time_created")};
const QStringList kNoteFileColumns = {QStringLiteral("file_ugid"),         QStringLiteral("note_ugid"),
                                      QStringLiteral("original_filename"), QStringLiteral("file_type"),
                                      QStringLiteral("mime_type"),         QStringLiteral("file_size_bytes"),
                                      QStringLiteral("time_uploaded")};
const QStringList kCloudFileColumns = {
    QStringLiteral("file_ugid"), QStringLiteral("original_filename"), QStringLiteral("file_size_bytes"),
    QStringLiteral("file_type"), QStringLiteral("mime_type"),         QStringLiteral("time_uploaded"),
    QStringLiteral("source"),    QStringLiteral("folder_ugid"),       QStringLiteral("pending_op"),
};
const QStringList kFileFolderColumns = {
    QStringLiteral("folder_ugid"),        QStringLiteral("folder_name"), QStringLiteral("folder_color"),
    QStringLiteral("parent_folder_ugid"), QStringLiteral("files_count"), QStringLiteral("child_folder_count"),
    QStringLiteral("time_created"),       QStringLiteral("pending_op"),
};
const QStringList kTestActionColumns = {
    QStringLiteral("id"),         QStringLiteral("op"),          QStringLiteral("action_id"),
    QStringLiteral("session_id"), QStringLiteral("box_ugid"),    QStringLiteral("card_ugid"),
    QStringLiteral("is_night"),   QStringLiteral("created_at"),  QStringLiteral("state"),
    QStringLiteral("attempts"),   QStringLiteral("next_try_at"), QStringLiteral("uncertain_since"),
    QStringLiteral("meta"),
};

template <typename Record>
QList<QVariantList> rowsOf(const QList<Record> &records, const QStringList &columns) {
    QList<QVariantList> rows;
    rows.reserve(records.size());
    for (const Record &record : records) rows.append(valuesOf(record.toDb(), columns));
    return rows;
}

// Column names in a caller's map are checked against the table's own, so a
// key can never change the statement.
void requireKnownColumns(const QVariantMap &map, const QStringList &known, const char *table) {
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!known.contains(it.key()))
            throw DatabaseException(sqlite::kError,
                                    QStringLiteral("no such column in %1: %2").arg(QLatin1String(table), it.key()));
    }
}

template <typename F>
QCoro::Task<void> runWrite(DatabaseService &service, F work) {
    auto db = co_await service.database();
    work(*db);
}

}  // namespace

// --- Lifecycle ---------------------------------------------------------------------

DatabaseService &DatabaseService::instance() {
    return AppContext::current().database();
}

DatabaseService::DatabaseService(Clock &clock) : _clock(clock) {}

DatabaseService::~DatabaseService() {
    if (_handle) _handle->close();
}

QString DatabaseService::fileName() {
    return kDbFileName;
}

QString DatabaseService::databasePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(kDbFileName);
}

QCoro::Task<void> DatabaseService::sleep(std::chrono::milliseconds delay) {
    const std::weak_ptr<int> alive = _lifetime;
    co_await sleepWhileAlive(nullptr, delay, _clock);
    if (alive.expired()) throw DatabaseException(sqlite::kAbort, QStringLiteral("the local store was closed"));
}

void DatabaseService::acquireLock(const QString &dir) {
    const QString path = QDir(dir).filePath(kLockFileName);
    if (_lock && _lock->isLocked() && _lock->fileName() == path) return;
    // The lock keeps other processes out; stores of this process share it.
    static QHash<QString, std::weak_ptr<QLockFile>> held;
    if (auto shared = held.value(path).lock(); shared && shared->isLocked()) {
        _lock = std::move(shared);
        return;
    }
    auto lock = std::make_shared<QLockFile>(path);
    // Never stale by age; a lock left by a process that is gone is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        throw DatabaseException(sqlite::kBusy, QStringLiteral("the local database is in use by another instance"));
    held.insert(path, lock);
    _lock = std::move(lock);
}

void DatabaseService::releaseLock() {
    // The last store of the process to let go unlocks the file.
    _lock.reset();
}

QCoro::Task<std::shared_ptr<Connection>> DatabaseService::database() {
    if (_handle) {
        // A copy: QCoro moves out of an lvalue given to co_return.
        std::shared_ptr<Connection> handle = _handle;
        co_return handle;
    }
    if (_pending) {
        logLine(QStringLiteral("[DB] getter: waiting on existing init completer"));
        auto pending = _pending;
        co_return co_await PendingOpen::wait(pending);
    }
    logLine(QStringLiteral("[DB] getter: starting _initDB"));
    auto pending = std::make_shared<PendingOpen>();
    _pending = pending;
    QElapsedTimer timer;
    timer.start();
    std::exception_ptr error;
    std::shared_ptr<Connection> handle;
    try {
        handle = co_await initDb();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (_pending == pending) {
            _pending.reset();
            if (!_handle) releaseLock();
        }
        pending->fail(error);
        std::rethrow_exception(error);
    }
    _handle = handle;
    if (_pending == pending) _pending.reset();
    logLine(QStringLiteral("[DB] _initDB completed in %1ms").arg(timer.elapsed()));
    pending->complete(handle);
    co_return handle;
}

QCoro::Task<std::shared_ptr<Connection>> DatabaseService::initDb() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(kDbFileName);
    const quint64 generation = _generation;
    int retries = 0;
    QString failure;
    for (;;) {
        bool transient = false;
        std::exception_ptr error;
        try {
            acquireLock(dir);
            co_return openAndMigrate(path);
        } catch (const DatabaseException &e) {
            transient = e.isTransient();
            failure = errorText(e);
            error = std::current_exception();
        }
        // Busy, locked or an I/O error says nothing about the file itself:
        // wait and try again, and never set the file aside for it.
        if (!transient) break;
        if (retries >= kMaxBusyRetries) std::rethrow_exception(error);
        const auto delay = kFirstBusyDelay * (1 << retries);
        ++retries;
        logLine(QStringLiteral("[DB] open busy (%1), retry %2 in %3ms").arg(failure).arg(retries).arg(delay.count()));
        co_await sleep(delay);
        if (generation != _generation)
            throw DatabaseException(sqlite::kAbort, QStringLiteral("the database was reset while opening"));
    }
    logLine(QStringLiteral("[DB] open/upgrade failed, moving file aside: ") + failure);
    const QString aside = moveDbAside(path, QStringLiteral("broken"));
    auto handle = openAndMigrate(path);
    salvageQueues(*handle, aside);
    co_return handle;
}

QCoro::Task<void> DatabaseService::recoverCorruptDb() {
    auto old = std::move(_handle);
    auto pending = std::make_shared<PendingOpen>();
    _pending = pending;
    const quint64 generation = _generation;
    const QString path = old ? old->path() : databasePath();
    if (old) old->close();
    std::exception_ptr error;
    try {
        const QString aside = moveDbAside(path, QStringLiteral("corrupt"));
        auto handle = co_await initDb();
        salvageQueues(*handle, aside);
        if (generation != _generation)
            throw DatabaseException(sqlite::kAbort, QStringLiteral("the database was reset while repairing"));
        _handle = handle;
        if (_pending == pending) _pending.reset();
        pending->complete(handle);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (_pending == pending) {
        _pending.reset();
        if (!_handle) releaseLock();
    }
    pending->fail(error);
    std::rethrow_exception(error);
}

QCoro::Task<void> DatabaseService::withRecovery(const char *label, std::function<void(Connection &)> action) {
    int busyRetries = 0;
    bool recovered = false;
    for (;;) {
        auto db = co_await database();
        std::exception_ptr error;
        int code = -1;
        try {
            action(*db);
            co_return;
        } catch (const DatabaseException &e) {
            error = std::current_exception();
            code = e.code();
        }
        if ((code == sqlite::kBusy || code == sqlite::kLocked) && busyRetries < kMaxBusyRetries) {
            const auto delay = kFirstBusyDelay * (1 << busyRetries);
            ++busyRetries;
            logLine(QStringLiteral("[DB] %1 busy (%2), retry %3 in %4ms")
                        .arg(QLatin1String(label))
                        .arg(code)
                        .arg(busyRetries)
                        .arg(delay.count()));
            co_await sleep(delay);
            continue;
        }
        if ((code == sqlite::kCorrupt || code == sqlite::kNotADb) && !recovered) {
            logLine(QStringLiteral("[DB] %1 hit a corrupt database (%2)").arg(QLatin1String(label)).arg(code));
            // Only the caller whose handle is still current repairs; others
            // find the new file on their next turn.
            if (db == _handle) co_await recoverCorruptDb();
            recovered = true;
            continue;
        }
        std::rethrow_exception(error);
    }
}

void DatabaseService::closeAndReset() {
    ++_generation;
    if (_handle) _handle->close();
    _handle.reset();
    _pending.reset();
    releaseLock();
    logLine(QStringLiteral("[DB] closeAndReset: handle released"));
}

QCoro::Task<void> DatabaseService::ensureCategoriesTableExists() {
    auto db = co_await database();
    db->execute(kCreateLibraryCategories);
    db->execute(kCreateSharedBoxes);
}

QCoro::Task<void> DatabaseService::clearAllTables() {
    auto db = co_await database();
    db->execute("DELETE FROM card");
    db->execute("DELETE FROM box");
    const auto ignoring = [&](std::initializer_list<const char *> statements) {
        // The first failure skips the rest of the group.
        try {
            for (const char *sql : statements) db->execute(sql);
        } catch (const DatabaseException &) {
        }
    };
    ignoring({"DELETE FROM archived_box"});
    ignoring({"DELETE FROM folder"});
    ignoring({"DELETE FROM note_file", "DELETE FROM note", "DELETE FROM note_folder"});
    ignoring({"DELETE FROM cloud_file", "DELETE FROM file_folder"});
    ignoring({"DELETE FROM outbox"});
    ignoring({"DELETE FROM test_action"});

    const QDir dir(QFileInfo(db->path()).absolutePath());
    const QStringList prefixes = {kDbFileName + QStringLiteral(".corrupt-"), kDbFileName + QStringLiteral(".broken-")};
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink()) continue;
        const QString name = entry.fileName();
        if (!name.startsWith(prefixes[0]) && !name.startsWith(prefixes[1])) continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            logLine(QStringLiteral("[DB] set-aside cleanup failed: ") + file.errorString());
            break;
        }
    }
}

// --- Decks and cards ---------------------------------------------------------------------

QCoro::Task<ordered_json> DatabaseService::getBoxes() {
    auto db = co_await database();
    co_return readBoxes(*db, "box");
}

QCoro::Task<ordered_json> DatabaseService::getArchivedBoxes() {
    try {
        auto db = co_await database();
        co_return readBoxes(*db, "archived_box");
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getArchivedBoxes failed: ") + errorText(e));
    }
    co_return ordered_json::array();
}

QCoro::Task<void> DatabaseService::saveBoxes(ordered_json decks) {
    const QList<QVariantList> rows = boxRows(decks);
    co_await withRecovery("saveBoxes", [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "box", kBoxColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::updateBox(ordered_json deck) {
    const QVariantList row = boxRow(deck);
    auto db = co_await database();
    // id, ugid, time_created and folder_ugid keep their stored values.
    db->execute(
        "UPDATE box SET box_title = ?, box_theme = ?, box_image = ?, time_last_finish = ?, last_update = ?, "
        "test_positions = ?, test_time_interval = ?, position_one_cards_count = ?, total_cards_count = ?, "
        "sections = ?, box_status = ? WHERE box_ugid = ?",
        {row[3], row[4], row[5], row[7], row[8], row[9], row[10], row[11], row[12], row[13], row[14], row[1]});
}

QCoro::Task<void> DatabaseService::replaceArchivedBoxes(ordered_json decks) {
    const QList<QVariantList> rows = boxRows(decks);
    co_await withRecovery("replaceArchivedBoxes", [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM archived_box");
        insertRows(db, "INSERT OR REPLACE", "archived_box", kBoxColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::deleteBox(QString boxUgid) {
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM card WHERE box_ugid = ?", {boxUgid});
        db.execute("DELETE FROM box WHERE box_ugid = ?", {boxUgid});
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::replaceCardsForBox(QString boxUgid, ordered_json cards) {
    const QList<QVariantList> rows = cardRows(boxUgid, cards);
    co_await withRecovery("replaceCardsForBox", [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM card WHERE box_ugid = ?", {boxUgid});
        insertRows(db, "INSERT OR REPLACE", "card", kCardColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::saveCards(QString boxUgid, ordered_json cards) {
    const QList<QVariantList> rows = cardRows(boxUgid, cards);
    co_await withRecovery("saveCards", [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "card", kCardColumns, rows);
        tx.commit();
    });
}

QCoro::Task<ordered_json> DatabaseService::getCardsForBox(QString boxUgid) {
    auto db = co_await database();
    Statement st = db->prepare(
        "SELECT card_ugid, box_ugid, card_top, card_bottom, card_position, test_failed_counter, last_seen, "
        "carry_temp, is_removed, last_update, card_color FROM card WHERE box_ugid = ? ORDER BY card_position ASC");
    st.bind(1, boxUgid);
    ordered_json cards = ordered_json::array();
    while (st.step()) {
        ordered_json card = ordered_json::object();
        card["card_ugid"] = textOfColumn(st, 0);
        card["box_ugid"] = textOfColumn(st, 1);
        card["card_top"] = textOfColumn(st, 2);
        card["card_bottom"] = textOfColumn(st, 3);
        card["card_position"] = integerOfColumn(st, 4);
        card["test_failed_counter"] = integerOfColumn(st, 5);
        card["last_seen"] = textOfColumn(st, 6);
        card["carry_temp"] = integerOfColumn(st, 7);
        card["is_removed"] = integerOfColumn(st, 8);
        card["last_update"] = textOfColumn(st, 9);
        card["cardColor"] = colorsOfColumn(st, 10);
        cards.push_back(std::move(card));
    }
    co_return cards;
}

QCoro::Task<void> DatabaseService::deleteCard(QString cardUgid) {
    auto db = co_await database();
    db->execute("DELETE FROM card WHERE card_ugid = ?", {cardUgid});
}

QCoro::Task<void> DatabaseService::updateCardColor(QString cardUgid, QStringList colors) {
    ordered_json list = ordered_json::array();
    for (const QString &color : colors) list.push_back(color.toStdString());
    const QVariant column = colorsColumn(&list);
    auto db = co_await database();
    db->execute("UPDATE card SET card_color = ?, last_update = ? WHERE card_ugid = ?", {column, nowText(), cardUgid});
}

QCoro::Task<void> DatabaseService::updateCardContent(QString cardUgid, QString front, QString back) {
    auto db = co_await database();
    db->execute("UPDATE card SET card_top = ?, card_bottom = ?, last_update = ? WHERE card_ugid = ?",
                {front, back, nowText(), cardUgid});
}

QCoro::Task<qint64> DatabaseService::countCardsWithPositionGreaterThanOne() {
    try {
        auto db = co_await database();
        const QVariant count = db->scalar("SELECT COUNT(*) as count FROM card WHERE card_position > 1");
        co_return count.isValid() ? count.toLongLong() : 0;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] counting cards failed: ") + errorText(e));
    }
    co_return 0;
}

QCoro::Task<void> DatabaseService::saveSharedBoxes(QString languageCode, QString category, QString subject,
                                                   ordered_json decks) {
    const QString data = QString::fromStdString(requireArray(decks, "library decks").dump());
    auto db = co_await database();
    db->execute(
        "INSERT OR REPLACE INTO shared_boxes (language_code, category, subject, box_data, last_update) "
        "VALUES (?, ?, ?, ?, ?)",
        {languageCode, category, subject, decks.is_null() ? QStringLiteral("[]") : data, nowText()});
}

QCoro::Task<std::optional<ordered_json>> DatabaseService::getSharedBoxes(QString languageCode, QString category,
                                                                         QString subject) {
    auto db = co_await database();
    const QVariant data =
        db->scalar("SELECT box_data FROM shared_boxes WHERE language_code = ? AND category = ? AND subject = ? LIMIT 1",
                   {languageCode, category, subject});
    if (!data.isValid()) co_return std::nullopt;
    ordered_json list = ordered_json::parse(data.toString().toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array())
        throw DatabaseException(sqlite::kError, QStringLiteral("cached library decks are not a JSON list"));
    co_return list;
}

// --- Notebooks ------------------------------------------------------------------------

QCoro::Task<QList<Note>> DatabaseService::getNotes() {
    try {
        auto db = co_await database();
        if (!tableExists(*db, "note")) co_return QList<Note>();
        co_return recordsOf<Note>(readRows(*db, "SELECT * FROM note ORDER BY time_created DESC"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getNotes failed: ") + errorText(e));
    }
    co_return QList<Note>();
}

QCoro::Task<std::optional<Note>> DatabaseService::getNote(QString noteUgid) {
    try {
        auto db = co_await database();
        const auto rows = readRows(*db, "SELECT * FROM note WHERE note_ugid = ? LIMIT 1", {noteUgid});
        if (rows.isEmpty()) co_return std::nullopt;
        co_return Note::fromDb(rows.first());
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getNote failed: ") + errorText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> DatabaseService::insertNote(Note note) {
    QList<Note> notes;
    notes.append(std::move(note));
    co_await insertNotes(std::move(notes));
}

QCoro::Task<void> DatabaseService::insertNotes(QList<Note> notes) {
    const auto rows = rowsOf(notes, kNoteColumns);
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "note", kNoteColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::updateNote(Note note) {
    const QVariantMap map = note.toDb();
    QStringList sets;
    for (const QString &column : kNoteColumns) sets.append(column + QStringLiteral(" = ?"));
    QVariantList values = valuesOf(map, kNoteColumns);
    values.append(note.noteUgid);
    auto db = co_await database();
    db->execute(
        QStringLiteral("UPDATE note SET %1 WHERE note_ugid = ?").arg(sets.join(QStringLiteral(", "))).toStdString(),
        values);
}

QCoro::Task<void> DatabaseService::updateNoteFolderUgid(QString noteUgid, std::optional<QString> folderUgid) {
    auto db = co_await database();
    db->execute("UPDATE note SET folder_ugid = ? WHERE note_ugid = ?", {dbfields::textOrNull(folderUgid), noteUgid});
}

QCoro::Task<void> DatabaseService::deleteNote(QString noteUgid) {
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM note_file WHERE note_ugid = ?", {noteUgid});
        db.execute("DELETE FROM note WHERE note_ugid = ?", {noteUgid});
        tx.commit();
    });
}

QCoro::Task<QList<NoteFolder>> DatabaseService::getNoteFolders() {
    try {
        auto db = co_await database();
        if (!tableExists(*db, "note_folder")) co_return QList<NoteFolder>();
        co_return recordsOf<NoteFolder>(readRows(*db, "SELECT * FROM note_folder ORDER BY time_created DESC"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getNoteFolders failed: ") + errorText(e));
    }
    co_return QList<NoteFolder>();
}

QCoro::Task<void> DatabaseService::insertNoteFolders(QList<NoteFolder> folders) {
    const auto rows = rowsOf(folders, kNoteFolderColumns);
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "note_folder", kNoteFolderColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::deleteNoteFolder(QString folderUgid) {
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM note_folder WHERE folder_ugid = ?", {folderUgid});
        db.execute("UPDATE note SET folder_ugid = NULL WHERE folder_ugid = ?", {folderUgid});
        tx.commit();
    });
}

QCoro::Task<QList<NoteFile>> DatabaseService::getNoteFiles(QString noteUgid) {
    try {
        auto db = co_await database();
        if (!tableExists(*db, "note_file")) co_return QList<NoteFile>();
        co_return recordsOf<NoteFile>(
            readRows(*db, "SELECT * FROM note_file WHERE note_ugid = ? ORDER BY time_uploaded DESC", {noteUgid}));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getNoteFiles failed: ") + errorText(e));
    }
    co_return QList<NoteFile>();
}

QCoro::Task<void> DatabaseService::insertNoteFiles(QList<NoteFile> files) {
    const auto rows = rowsOf(files, kNoteFileColumns);
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "note_file", kNoteFileColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::deleteNoteFile(QString fileUgid) {
    auto db = co_await database();
    db->execute("DELETE FROM note_file WHERE file_ugid = ?", {fileUgid});
}

// --- Cloud files ---------------------------------------------------------------------------

QCoro::Task<QList<CloudFile>> DatabaseService::getCloudFiles(std::optional<QString> folderUgid, bool rethrowErrors) {
    std::exception_ptr error;
    try {
        auto db = co_await database();
        if (!tableExists(*db, "cloud_file")) co_return QList<CloudFile>();
        const auto rows =
            folderUgid ? readRows(*db, "SELECT * FROM cloud_file WHERE folder_ugid = ? ORDER BY time_uploaded DESC",
                                  {*folderUgid})
                       : readRows(*db, "SELECT * FROM cloud_file ORDER BY time_uploaded DESC");
        co_return recordsOf<CloudFile>(rows);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getCloudFiles failed: ") + errorText(e));
        error = std::current_exception();
    }
    if (rethrowErrors) std::rethrow_exception(error);
    co_return QList<CloudFile>();
}

QCoro::Task<void> DatabaseService::insertCloudFiles(QList<CloudFile> files) {
    const auto rows = rowsOf(files, kCloudFileColumns);
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "cloud_file", kCloudFileColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::deleteCloudFile(QString fileUgid) {
    auto db = co_await database();
    db->execute("DELETE FROM cloud_file WHERE file_ugid = ?", {fileUgid});
}

QCoro::Task<void> DatabaseService::updateCloudFileSize(QString fileUgid, qint64 sizeBytes) {
    auto db = co_await database();
    db->execute("UPDATE cloud_file SET file_size_bytes = ? WHERE file_ugid = ?", {sizeBytes, fileUgid});
}

QCoro::Task<QList<FileFolder>> DatabaseService::getFileFolders() {
    try {
        auto db = co_await database();
        if (!tableExists(*db, "file_folder")) co_return QList<FileFolder>();
        co_return recordsOf<FileFolder>(readRows(*db, "SELECT * FROM file_folder ORDER BY time_created DESC"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getFileFolders failed: ") + errorText(e));
    }
    co_return QList<FileFolder>();
}

QCoro::Task<void> DatabaseService::insertFileFolders(QList<FileFolder> folders) {
    const auto rows = rowsOf(folders, kFileFolderColumns);
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        insertRows(db, "INSERT OR REPLACE", "file_folder", kFileFolderColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DatabaseService::deleteFileFolder(QString folderUgid) {
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM file_folder WHERE folder_ugid = ?", {folderUgid});
        db.execute("UPDATE cloud_file SET folder_ugid = NULL WHERE folder_ugid = ?", {folderUgid});
        tx.commit();
    });
}

// --- Outbox ------------------------------------------------------------------------------------

QCoro::Task<qint64> DatabaseService::insertOutboxOp(QString opType, QString payloadJson,
                                                    std::optional<QString> localFilePath) {
    auto db = co_await database();
    db->execute(
        "INSERT INTO outbox (op_type, payload, local_file_path, created_at, retry_count) VALUES (?, ?, ?, ?, 0)",
        {opType, payloadJson, dbfields::textOrNull(localFilePath), QDateTime::currentMSecsSinceEpoch()});
    co_return db->lastInsertRowId();
}

QCoro::Task<QList<QVariantMap>> DatabaseService::getOutboxOps() {
    try {
        auto db = co_await database();
        co_return readRows(*db, "SELECT * FROM outbox ORDER BY id ASC");
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Outbox] reading the queue failed: ") + errorText(e));
    }
    co_return QList<QVariantMap>();
}

QCoro::Task<void> DatabaseService::updateOutboxOp(qint64 id, std::optional<QString> payload,
                                                  std::optional<qint64> retryCount,
                                                  std::optional<QString> localFilePath) {
    QStringList sets;
    QVariantList values;
    if (payload) {
        sets.append(QStringLiteral("payload = ?"));
        values.append(*payload);
    }
    if (retryCount) {
        sets.append(QStringLiteral("retry_count = ?"));
        values.append(*retryCount);
    }
    if (localFilePath) {
        sets.append(QStringLiteral("local_file_path = ?"));
        values.append(*localFilePath);
    }
    if (sets.isEmpty()) co_return;
    values.append(id);
    auto db = co_await database();
    db->execute(QStringLiteral("UPDATE outbox SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))).toStdString(),
                values);
}

QCoro::Task<void> DatabaseService::deleteOutboxOp(qint64 id) {
    auto db = co_await database();
    db->execute("DELETE FROM outbox WHERE id = ?", {id});
}

// --- Test answers ---------------------------------------------------------------------------------

QCoro::Task<void> DatabaseService::insertTestAction(QVariantMap row) {
    requireKnownColumns(row, kTestActionColumns, "test_action");
    const QStringList columns = row.keys();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO test_action (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    auto db = co_await database();
    db->execute(sql.toStdString(), row.values());
}

QCoro::Task<void> DatabaseService::updateTestAction(QString actionId, QVariantMap columns) {
    requireKnownColumns(columns, kTestActionColumns, "test_action");
    if (columns.isEmpty()) co_return;
    QStringList sets;
    for (const QString &column : columns.keys()) sets.append(column + QStringLiteral(" = ?"));
    QVariantList values = columns.values();
    values.append(actionId);
    auto db = co_await database();
    db->execute(QStringLiteral("UPDATE test_action SET %1 WHERE action_id = ?")
                    .arg(sets.join(QStringLiteral(", ")))
                    .toStdString(),
                values);
}

QCoro::Task<void> DatabaseService::deleteTestAction(QString actionId) {
    auto db = co_await database();
    db->execute("DELETE FROM test_action WHERE action_id = ?", {actionId});
}

QCoro::Task<QList<QVariantMap>> DatabaseService::getTestActions() {
    try {
        auto db = co_await database();
        co_return readRows(*db, "SELECT * FROM test_action ORDER BY id ASC");
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getTestActions failed: ") + errorText(e));
    }
    co_return QList<QVariantMap>();
}

// --- Caches ---------------------------------------------------------------------------------------

QCoro::Task<void> DatabaseService::saveAppVersion(QString version) {
    co_await runWrite(*this, [&](Connection &db) {
        db.execute(kCreateAppVersion);
        Transaction tx(db);
        db.execute("DELETE FROM app_version");
        db.execute("INSERT INTO app_version (version, last_update) VALUES (?, ?)", {version, nowText()});
        tx.commit();
    });
}

QCoro::Task<std::optional<QString>> DatabaseService::getAppVersion() {
    auto db = co_await database();
    db->execute(kCreateAppVersion);
    const QVariant version = db->scalar("SELECT version FROM app_version LIMIT 1");
    if (!version.isValid()) co_return std::nullopt;
    co_return version.toString();
}

QCoro::Task<void> DatabaseService::saveLibraryCategories(QString languageCode, ordered_json categories) {
    if (!categories.is_object() && !categories.is_null())
        throw std::invalid_argument("library categories must be a JSON object");
    QList<QVariantList> rows;
    const QString now = nowText();
    if (categories.is_object()) {
        for (auto it = categories.begin(); it != categories.end(); ++it)
            rows.append(
                {languageCode, QString::fromStdString(it.key()), QString::fromStdString(it.value().dump()), now});
    }
    co_await runWrite(*this, [&](Connection &db) {
        Transaction tx(db);
        db.execute("DELETE FROM library_categories WHERE language_code = ?", {languageCode});
        insertRows(db, "INSERT", "library_categories",
                   {QStringLiteral("language_code"), QStringLiteral("category_name"), QStringLiteral("subjects"),
                    QStringLiteral("last_update")},
                   rows);
        tx.commit();
    });
}

QCoro::Task<ordered_json> DatabaseService::getLibraryCategories(QString languageCode) {
    auto db = co_await database();
    Statement st =
        db->prepare("SELECT category_name, subjects FROM library_categories WHERE language_code = ? ORDER BY id");
    st.bind(1, languageCode);
    ordered_json categories = ordered_json::object();
    while (st.step()) {
        ordered_json subjects = ordered_json::parse(st.columnText(1).toStdString(), nullptr, false);
        if (subjects.is_discarded() || !subjects.is_array())
            throw DatabaseException(sqlite::kError, QStringLiteral("subjects of a library category are not a list"));
        categories[st.columnText(0).toStdString()] = std::move(subjects);
    }
    co_return categories;
}

}  // namespace quillory

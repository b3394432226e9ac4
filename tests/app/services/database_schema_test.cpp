// The store's file layout: a new file and every older layout end up with the
// same tables, columns and indexes at the current version.
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using sqlite::Connection;

// Tables, columns (with type, NOT NULL, default, key), indexes with their
// columns and uniqueness, and foreign keys: everything but the stored SQL
// text, which ALTER TABLE rewrites.
QStringList schemaOf(Connection &db) {
    // Returns one flat list of lines, so two files have the same layout when their lists are
    // equal, and a failed comparison shows the lines that differ.
    QStringList out;
    // Sorting by type and name makes the order in which objects were created irrelevant. The
    // filter drops SQLite's own objects, such as the sequence table behind AUTOINCREMENT.
    const auto objects =
        db.query("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
    for (const QVariantMap &object : objects) {
        const QString name = object.value("name").toString();
        out << object.value("type").toString() + " " + name + " on " + object.value("tbl_name").toString();
        // Indexes in this list get only their heading line; their columns are written under the
        // table they belong to.
        if (object.value("type") == "table") {
            for (const QVariantMap &c : db.query(("PRAGMA table_info(" + name + ")").toStdString()))
                out << QStringLiteral("  %1 %2 %3 notnull=%4 default=%5 pk=%6")
                           .arg(c.value("cid").toString(), c.value("name").toString(), c.value("type").toString(),
                                c.value("notnull").toString(),
                                c.value("dflt_value").isValid() ? c.value("dflt_value").toString() : "-",
                                c.value("pk").toString());
            // This also reports the automatic indexes behind UNIQUE and PRIMARY KEY, which the
            // query above filters out, so a lost UNIQUE shows up here. The rows stay in the order
            // SQLite gives them.
            for (const QVariantMap &i : db.query(("PRAGMA index_list(" + name + ")").toStdString())) {
                QStringList columns;
                for (const QVariantMap &ic :
                     db.query(("PRAGMA index_info('" + i.value("name").toString() + "')").toStdString()))
                    columns << ic.value("name").toString();
                out << "  index " + i.value("name").toString() + " unique=" + i.value("unique").toString() + " (" +
                           columns.join(",") + ")";
            }
            for (const QVariantMap &fk : db.query(("PRAGMA foreign_key_list(" + name + ")").toStdString()))
                out << "  fk " + fk.value("from").toString() + " -> " + fk.value("table").toString() + "." +
                           fk.value("to").toString();
        }
    }
    return out;
}

// Gives the names for "table" or "index" in alphabetical order, so the expected lists in the tests
// must be sorted as well. Automatic indexes have names that start with sqlite_ and are left out.
QStringList namesOf(Connection &db, const char *type) {
    QStringList names;
    for (const QVariantMap &row :
         db.query("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name",
                  {QString::fromLatin1(type)}))
        names << row.value("name").toString();
    return names;
}

// A file as the build of `version` left it. `earlyArchive`: the archived
// table existed before it gained its folder column.
void writeOldFile(const QString &path, int version, bool earlyArchive) {
    // Uses a bare connection, not the service, so that nothing upgrades the file while it is
    // written. The version checks below add up: version 6 gets everything from 1 to 6, with
    // cloud_file but without pending_op or an outbox.
    auto db = Connection::open(path);
    // Shared by box and archived_box, so both have the same columns at a given version.
    // folder_ugid is there from version 3 on, and each branch supplies the closing bracket.
    const QString boxColumns =
        "(id INTEGER PRIMARY KEY, box_ugid TEXT UNIQUE, ugid TEXT, box_title TEXT, box_theme TEXT, box_image TEXT, "
        "time_created TEXT, time_last_finish TEXT, last_update TEXT, test_positions TEXT, test_time_interval TEXT, "
        "position_one_cards_count INTEGER DEFAULT 0, total_cards_count INTEGER DEFAULT 0, sections TEXT, "
        "box_status TEXT" +
        QString(version >= 3 ? ", folder_ugid TEXT)" : ")");
    db->execute(("CREATE TABLE box " + boxColumns).toStdString());
    db->execute("CREATE INDEX idx_box_ugid ON box(box_ugid)");
    db->execute("CREATE INDEX idx_last_update ON box(last_update)");
    db->execute("CREATE INDEX idx_box_theme ON box(box_theme)");
    // card_color comes last among the columns, from version 4 on; a file of version 3 or older has
    // to gain it in the upgrade.
    db->execute(("CREATE TABLE card (card_ugid TEXT PRIMARY KEY, box_ugid TEXT, card_top TEXT, card_bottom TEXT, "
                 "card_position INTEGER, test_failed_counter INTEGER DEFAULT 0, last_seen TEXT, "
                 "carry_temp INTEGER DEFAULT 0, is_removed INTEGER DEFAULT 0, last_update TEXT" +
                 QString(version >= 4 ? ", card_color TEXT DEFAULT NULL" : "") +
                 ", FOREIGN KEY (box_ugid) REFERENCES box(box_ugid))")
                    .toStdString());
    db->execute("CREATE INDEX idx_card_box_position ON card(box_ugid, card_position)");
    // With version 2 and earlyArchive the table exists but lacks folder_ugid. A CREATE TABLE IF
    // NOT EXISTS would leave such a table as it is, so this layout checks that the missing column
    // is added by itself.
    if (version >= 8 || earlyArchive) db->execute(("CREATE TABLE archived_box " + boxColumns).toStdString());
    if (version >= 2)
        db->execute(
            "CREATE TABLE app_version (id INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT NOT NULL, "
            "last_update TEXT NOT NULL)");
    if (version >= 3)
        db->execute(
            "CREATE TABLE folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
            "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', boxes_count INTEGER DEFAULT 0, "
            "time_created TEXT)");
    if (version >= 5) {
        db->execute(
            "CREATE TABLE note (id INTEGER PRIMARY KEY AUTOINCREMENT, note_ugid TEXT UNIQUE, title TEXT, "
            "status TEXT, note_theme TEXT, output_language TEXT, guide_length TEXT, folder_ugid TEXT, "
            "icon_url TEXT, study_guide TEXT, error_message TEXT, time_created TEXT, time_updated TEXT)");
        db->execute("CREATE INDEX idx_note_ugid ON note(note_ugid)");
        db->execute("CREATE INDEX idx_note_status ON note(status)");
        db->execute("CREATE INDEX idx_note_folder ON note(folder_ugid)");
        db->execute(
            "CREATE TABLE note_file (id INTEGER PRIMARY KEY AUTOINCREMENT, file_ugid TEXT UNIQUE, "
            "note_ugid TEXT, original_filename TEXT, file_type TEXT, mime_type TEXT, "
            "file_size_bytes INTEGER DEFAULT 0, time_uploaded TEXT)");
        db->execute("CREATE INDEX idx_note_file_note ON note_file(note_ugid)");
        db->execute(
            "CREATE TABLE note_folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
            "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', notes_count INTEGER DEFAULT 0, "
            "time_created TEXT)");
    }
    if (version >= 6) {
        // Holds the end of both statements below: version 6 gets only the closing bracket, version
        // 7 and later get the pending_op column before it.
        const QString pending = version >= 7 ? ", pending_op TEXT)" : ")";
        db->execute(("CREATE TABLE cloud_file (id INTEGER PRIMARY KEY AUTOINCREMENT, file_ugid TEXT UNIQUE, "
                     "original_filename TEXT, file_size_bytes INTEGER DEFAULT 0, file_type TEXT, mime_type TEXT, "
                     "time_uploaded TEXT, source TEXT, folder_ugid TEXT" +
                     pending)
                        .toStdString());
        db->execute("CREATE INDEX idx_cloud_file_ugid ON cloud_file(file_ugid)");
        db->execute("CREATE INDEX idx_cloud_file_folder ON cloud_file(folder_ugid)");
        db->execute(("CREATE TABLE file_folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
                     "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', parent_folder_ugid TEXT, "
                     "files_count INTEGER DEFAULT 0, child_folder_count INTEGER DEFAULT 0, time_created TEXT" +
                     pending)
                        .toStdString());
        db->execute("CREATE INDEX idx_file_folder_ugid ON file_folder(folder_ugid)");
    }
    // This table has no idempotency_key column, so the upgrade has to add the column and also fill
    // it for rows already queued.
    if (version >= 7)
        db->execute(
            "CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, op_type TEXT NOT NULL, "
            "payload TEXT NOT NULL, local_file_path TEXT, created_at INTEGER NOT NULL, "
            "retry_count INTEGER DEFAULT 0)");
    if (version >= 9) {
        db->execute(
            "CREATE TABLE test_action (id INTEGER PRIMARY KEY AUTOINCREMENT, op TEXT NOT NULL, "
            "action_id TEXT NOT NULL UNIQUE, session_id TEXT, box_ugid TEXT NOT NULL, card_ugid TEXT, "
            "is_night INTEGER DEFAULT 0, created_at INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'pending', "
            "attempts INTEGER DEFAULT 0, next_try_at INTEGER DEFAULT 0, uncertain_since INTEGER, meta TEXT)");
        db->execute("CREATE INDEX idx_test_action_box ON test_action(box_ugid, id)");
    }
    // Two entries with the same payload and time, differing only in id and op_type, so the upgrade
    // test can check that each gets a key of its own.
    if (version >= 7) {
        for (const char *kind : {"createFolder", "upload"})
            db->execute("INSERT INTO outbox (op_type, payload, created_at) VALUES (?, '{}', 1)", {QString(kind)});
    }
    // Tied to the version alone: an early archive table gets no indexes here, and the upgrade must
    // create them.
    if (version >= 8) {
        db->execute("CREATE INDEX idx_archived_box_ugid ON archived_box(box_ugid)");
        db->execute("CREATE INDEX idx_archived_last_update ON archived_box(last_update)");
        db->execute("CREATE INDEX idx_archived_box_theme ON archived_box(box_theme)");
    }
    // Names only columns that exist in every version, so the same two inserts work for all
    // layouts. The box goes in before the card that refers to it.
    db->execute("INSERT INTO box (id, box_ugid, box_title, time_created) VALUES (7, 'b-old', 'Old deck', '2020')");
    db->execute("INSERT INTO card (card_ugid, box_ugid, card_top, card_position) VALUES ('c-old', 'b-old', 'Q', 2)");
    db->execute(("PRAGMA user_version = " + QString::number(version)).toStdString());
}

using SchemaTest = DatabaseTest;

TEST_F(SchemaTest, NewFileHasEveryTableAndIndexAtTheCurrentVersion) {
    auto handle = await(db().database());
    // Compared with the constant, so this line needs no change when the version is raised, unlike
    // the lists of names below.
    EXPECT_EQ(handle->scalar("PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    EXPECT_EQ(namesOf(*handle, "table"),
              QStringList({"app_version", "archived_box", "box", "card", "cloud_file", "file_folder", "folder",
                           "library_categories", "note", "note_file", "note_folder", "outbox", "shared_boxes",
                           "test_action"}));
    EXPECT_EQ(namesOf(*handle, "index"),
              QStringList({"idx_archived_box_theme", "idx_archived_box_ugid", "idx_archived_last_update",
                           "idx_box_theme", "idx_box_ugid", "idx_card_box_position", "idx_cloud_file_folder",
                           "idx_cloud_file_ugid", "idx_file_folder_ugid", "idx_last_update", "idx_note_file_note",
                           "idx_note_folder", "idx_note_status", "idx_note_ugid", "idx_test_action_box"}));
    // Spot checks of what the comparison below cannot catch on its own.
    const QStringList schema = schemaOf(*handle);
    // The upgrade test compares old files with a new one, so an error present in both would go
    // unseen; these lines pin the new layout itself. They must match the text of schemaOf exactly,
    // with its two leading spaces.
    EXPECT_TRUE(schema.contains("  index idx_test_action_box unique=0 (box_ugid,id)"));
    // Column numbers start at 0, so 12 is the thirteenth column of test_action.
    EXPECT_TRUE(schema.contains("  12 meta TEXT notnull=0 default=- pk=0"));
    EXPECT_TRUE(schema.contains("  8 state TEXT notnull=1 default='pending' pk=0"));
    EXPECT_TRUE(schema.contains("  fk box_ugid -> box.box_ugid"));
    // Number 6 puts the key right after the six columns of the older outbox, numbered 0 to 5,
    // which is where ALTER TABLE places it in an upgraded file.
    EXPECT_TRUE(schema.contains("  6 idempotency_key TEXT notnull=0 default=- pk=0"));
}

// One starting point for the upgrade test. earlyArchive makes a difference only below version 8,
// since from there on writeOldFile creates the archive table anyway.
struct OldLayout {
    int version;
    bool earlyArchive;
};

class UpgradeTest : public DatabaseTest, public ::testing::WithParamInterface<OldLayout> {};

TEST_P(UpgradeTest, OlderFileUpgradesToTheNewSchemaAndKeepsItsRows) {
    // The reference layout is taken from a store created in this same test, so it follows the
    // current schema with no list to maintain.
    const QStringList fresh = schemaOf(*await(db().database()));
    db().closeAndReset();
    // The file must be gone before the old one is written to the same path; otherwise its CREATE
    // TABLE statements would meet tables that already exist.
    ASSERT_TRUE(QFile::remove(dbPath()));

    writeOldFile(dbPath(), GetParam().version, GetParam().earlyArchive);
    auto handle = await(db().database());
    EXPECT_EQ(handle->scalar("PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    // The heart of the test: whatever the starting version, no column, index or foreign key may
    // differ from a new file, the order of columns included.
    EXPECT_EQ(schemaOf(*handle), fresh);
    EXPECT_TRUE(QDir(dataDir()).entryList({"quillory.db.broken-*"}).isEmpty()) << "upgraded in place";

    const auto boxes = await(decks().getBoxes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["box_title"], "Old deck");
    // The old row was written without a folder, and in versions 1 and 2 the column did not even
    // exist; both cases must read as null.
    EXPECT_TRUE(boxes[0]["folder_ugid"].is_null());
    const auto cards = await(decks().getCardsForBox("b-old"));
    ASSERT_EQ(cards.size(), 1u);
    // The old card has no stored colour, and the accessor gives an empty array for it, not null.
    EXPECT_EQ(cards[0]["cardColor"], nlohmann::ordered_json::array());

    // Operations queued before the keys existed get one each, distinct.
    if (GetParam().version >= 7) {
        const auto queued = await(outbox().getOutboxOps());
        // An ASSERT, since the lines below index both entries.
        ASSERT_EQ(queued.size(), 2);
        EXPECT_EQ(queued[0].value("idempotency_key").toString().size(), 32);
        EXPECT_EQ(queued[1].value("idempotency_key").toString().size(), 32);
        EXPECT_NE(queued[0].value("idempotency_key"), queued[1].value("idempotency_key"));
    }
}

// Version 2 appears twice, with and without the early archive table. A step added to writeOldFile
// for a further version is tested only once that version is listed here as well.
INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeTest,
                         ::testing::Values(OldLayout{1, false}, OldLayout{2, false}, OldLayout{2, true},
                                           OldLayout{3, false}, OldLayout{4, false}, OldLayout{5, false},
                                           OldLayout{6, false}, OldLayout{7, false}, OldLayout{8, false},
                                           OldLayout{9, false}),
                         [](const auto &info) {
                             // Test names must be unique and made of letters, digits or
                             // underscores: the two layouts of version 2 become v2 and
                             // v2WithArchive.
                             return "v" + std::to_string(info.param.version) +
                                    (info.param.earlyArchive ? "WithArchive" : "");
                         });

TEST_F(SchemaTest, FileOfANewerBuildIsOpenedAsIs) {
    QDir().mkpath(dataDir());
    {
        auto raw = Connection::open(dbPath());
        // A box table with just three columns and nothing else: had the service created tables or
        // upgraded this file, the list of tables below would hold more than box.
        raw->execute("CREATE TABLE box (id INTEGER PRIMARY KEY, box_ugid TEXT UNIQUE, future TEXT)");
        // The number has to stay above kSchemaVersion; once the schema reaches it, the file no
        // longer counts as newer and this test loses its meaning.
        raw->execute("PRAGMA user_version = 12");
    }
    auto handle = await(db().database());
    EXPECT_EQ(handle->scalar("PRAGMA user_version").toInt(), 12);
    EXPECT_EQ(namesOf(*handle, "table"), QStringList({"box"}));
}

}  // namespace
}  // namespace quillory::test

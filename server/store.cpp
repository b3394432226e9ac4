/*
 * Opens the SQLite connection, moves its schema to the latest version and runs parameterised
 * statements whose results come back as plain rows of variants. Opening sets the connection up
 * first and migrates second, so a constructed store has a current schema. Statements from callers
 * and from the transaction code meet in one function that prepares, binds, steps and finalizes;
 * only the migration scripts take another way in. The connection and the depth counter are shared
 * between threads under one recursive lock, which lets a locked method call another. The header's
 * transaction template takes that lock, raises the depth, and leaves the lowering of it to the
 * commit and rollback here. SQLite errors become std::runtime_error, except inside a rollback.
 */
#include "store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace qserver {

namespace {

// Each entry moves the schema one version up; never edit a shipped entry,
// append a new one.
const std::vector<std::string> kMigrations = {
    R"sql(
    CREATE TABLE accounts (
        ugid TEXT PRIMARY KEY,
        email TEXT NOT NULL DEFAULT '',
        username TEXT NOT NULL DEFAULT '',
        location TEXT NOT NULL DEFAULT '',
        active INTEGER NOT NULL DEFAULT 1,
        stars INTEGER NOT NULL DEFAULT 0,
        profile_theme TEXT,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE identities (
        provider TEXT NOT NULL,
        subject TEXT NOT NULL,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        PRIMARY KEY (provider, subject)
    );
    CREATE TABLE devices (
        device_id TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        label TEXT NOT NULL DEFAULT '',
        active INTEGER NOT NULL DEFAULT 1,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE idp_users (
        subject TEXT PRIMARY KEY,
        email TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL
    );
    CREATE TABLE idp_requests (
        id TEXT PRIMARY KEY,
        client_id TEXT NOT NULL,
        redirect_uri TEXT NOT NULL,
        state TEXT,
        nonce TEXT,
        code_challenge TEXT,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE idp_codes (
        code TEXT PRIMARY KEY,
        client_id TEXT NOT NULL,
        redirect_uri TEXT NOT NULL,
        code_challenge TEXT,
        nonce TEXT,
        subject TEXT NOT NULL,
        expires_at INTEGER NOT NULL,
        used INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE link_states (
        state TEXT PRIMARY KEY,
        created_at INTEGER NOT NULL,
        used INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE link_codes (
        code TEXT PRIMARY KEY,
        subject TEXT NOT NULL,
        expires_at INTEGER NOT NULL,
        used INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE ai_usage (
        id INTEGER PRIMARY KEY,
        account_ugid TEXT NOT NULL,
        at INTEGER NOT NULL,
        units INTEGER NOT NULL
    );
    CREATE INDEX ai_usage_account_at ON ai_usage(account_ugid, at);
    CREATE TABLE files (
        id TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL,
        name TEXT NOT NULL,
        size INTEGER NOT NULL,
        created_at INTEGER NOT NULL
    );
    )sql",
    R"sql(
    CREATE TABLE cloud_folders (
        ugid TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL,
        name TEXT NOT NULL,
        color TEXT NOT NULL,
        parent_ugid TEXT,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE cloud_files (
        ugid TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL,
        folder_ugid TEXT,
        name TEXT NOT NULL,
        size INTEGER NOT NULL,
        source TEXT NOT NULL DEFAULT '',
        annotations TEXT,
        created_at INTEGER NOT NULL
    );
    )sql",
    R"sql(
    CREATE TABLE idempotency_keys (
        account_ugid TEXT NOT NULL,
        method TEXT NOT NULL,
        path TEXT NOT NULL,
        key TEXT NOT NULL,
        status INTEGER NOT NULL,
        body TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        PRIMARY KEY (account_ugid, method, path, key)
    );
    )sql",
    // Decks, their cards and deck folders. Values that the app takes as they
    // come (titles, times, the interval) are kept as given; counts, sections
    // and the level are worked out from the cards when a deck is read.
    R"sql(
    CREATE TABLE decks (
        id INTEGER PRIMARY KEY,
        box_ugid TEXT NOT NULL UNIQUE,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        ugid TEXT NOT NULL DEFAULT '',
        box_title TEXT NOT NULL DEFAULT '',
        box_theme TEXT NOT NULL DEFAULT '',
        box_image TEXT NOT NULL DEFAULT '',
        time_created TEXT NOT NULL DEFAULT '',
        time_last_finish TEXT NOT NULL DEFAULT '',
        test_time_interval TEXT NOT NULL DEFAULT '24',
        test_positions TEXT NOT NULL DEFAULT '[]',
        folder_ugid TEXT,
        archived INTEGER NOT NULL DEFAULT 0,
        level TEXT,
        due_at INTEGER,
        balance_cards INTEGER,
        stamp_ms INTEGER NOT NULL DEFAULT 0,
        stamp_text TEXT
    );
    CREATE INDEX decks_account ON decks(account_ugid, archived);
    CREATE TABLE deck_cards (
        seq INTEGER PRIMARY KEY,
        card_ugid TEXT NOT NULL UNIQUE,
        box_ugid TEXT NOT NULL REFERENCES decks(box_ugid) ON DELETE CASCADE,
        card_top TEXT NOT NULL DEFAULT '',
        card_bottom TEXT NOT NULL DEFAULT '',
        card_position INTEGER NOT NULL DEFAULT 0,
        test_failed_counter INTEGER NOT NULL DEFAULT 0,
        last_seen TEXT,
        carry_temp INTEGER NOT NULL DEFAULT 0,
        is_removed INTEGER NOT NULL DEFAULT 0,
        card_color TEXT
    );
    CREATE INDEX deck_cards_box ON deck_cards(box_ugid, card_position);
    CREATE TABLE deck_folders (
        folder_ugid TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        folder_name TEXT NOT NULL,
        folder_color TEXT NOT NULL DEFAULT '#6366f1',
        time_created TEXT NOT NULL
    );
    )sql",
    // A deck's open test: the cards it asks, in order, and their answers
    // (NULL until answered) until the finish closes it.
    R"sql(
    CREATE TABLE deck_tests (
        box_ugid TEXT PRIMARY KEY REFERENCES decks(box_ugid) ON DELETE CASCADE,
        opened_at INTEGER NOT NULL
    );
    CREATE TABLE deck_test_cards (
        box_ugid TEXT NOT NULL REFERENCES deck_tests(box_ugid) ON DELETE CASCADE,
        card_ugid TEXT NOT NULL,
        seq INTEGER NOT NULL,
        answer TEXT,
        is_night INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (box_ugid, card_ugid)
    );
    )sql",
    // Pictures uploaded for a deck's cards; the blob is in the file store.
    R"sql(
    CREATE TABLE card_images (
        id TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL,
        box_ugid TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    )sql",
    // Focus timers and labels as the app sends them (body), last writer by
    // its stamp; a delete keeps a row with deleted = 1 stamped by the
    // server. Sessions once per id; the account's clear marks.
    R"sql(
    CREATE TABLE focus_timers (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        timer_ugid TEXT NOT NULL,
        body TEXT NOT NULL,
        sort_order INTEGER NOT NULL DEFAULT 0,
        stamp_ms INTEGER NOT NULL,
        deleted INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account_ugid, timer_ugid)
    );
    CREATE TABLE focus_labels (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        label_ugid TEXT NOT NULL,
        body TEXT NOT NULL,
        sort_order INTEGER NOT NULL DEFAULT 0,
        stamp_ms INTEGER NOT NULL,
        deleted INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account_ugid, label_ugid)
    );
    CREATE TABLE focus_sessions (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        session_ugid TEXT NOT NULL,
        timer_ugid TEXT NOT NULL,
        label_ugid TEXT,
        todo_ugid TEXT,
        kind TEXT NOT NULL,
        phase TEXT NOT NULL,
        started_at_ms INTEGER NOT NULL,
        ended_at_ms INTEGER NOT NULL,
        elapsed_seconds INTEGER NOT NULL,
        planned_seconds INTEGER NOT NULL,
        completed INTEGER NOT NULL,
        local_date TEXT NOT NULL,
        body TEXT NOT NULL,
        PRIMARY KEY (account_ugid, session_ugid)
    );
    CREATE INDEX focus_sessions_by_date ON focus_sessions (account_ugid, local_date);
    CREATE TABLE focus_history_marks (
        account_ugid TEXT PRIMARY KEY REFERENCES accounts(ugid) ON DELETE CASCADE,
        cleared_before_ms INTEGER NOT NULL
    );
    CREATE TABLE focus_scope_marks (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        scope TEXT NOT NULL,
        scope_ugid TEXT NOT NULL,
        cleared_before_ms INTEGER NOT NULL,
        PRIMARY KEY (account_ugid, scope, scope_ugid)
    );
    )sql",
    // Todos and todo lists as the app sends them (body), last writer by the
    // client's stamp; a delete keeps a row with deleted = 1 stamped by the
    // server.
    R"sql(
    CREATE TABLE todos (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        todo_ugid TEXT NOT NULL,
        body TEXT NOT NULL,
        sort_order INTEGER NOT NULL DEFAULT 0,
        stamp_ms INTEGER NOT NULL,
        deleted INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account_ugid, todo_ugid)
    );
    CREATE TABLE todo_lists (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        list_ugid TEXT NOT NULL,
        body TEXT NOT NULL,
        sort_order INTEGER NOT NULL DEFAULT 0,
        stamp_ms INTEGER NOT NULL,
        deleted INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account_ugid, list_ugid)
    );
    )sql",
    // Outside calendars: the feeds the service holds (it fetches none), each
    // account's subscriptions with the text last read, the private link of
    // its dated todos, and the weekly decisions.
    R"sql(
    CREATE TABLE calendar_held_feeds (
        url TEXT PRIMARY KEY,
        file TEXT NOT NULL
    );
    CREATE TABLE calendar_subscriptions (
        sub_ugid TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        seq INTEGER NOT NULL,
        url TEXT NOT NULL,
        url_host TEXT NOT NULL,
        name TEXT NOT NULL,
        color TEXT NOT NULL,
        is_enabled INTEGER NOT NULL DEFAULT 1,
        last_status TEXT,
        body TEXT NOT NULL
    );
    CREATE INDEX calendar_subscriptions_account ON calendar_subscriptions (account_ugid, seq);
    CREATE TABLE calendar_feed_links (
        account_ugid TEXT PRIMARY KEY REFERENCES accounts(ugid) ON DELETE CASCADE,
        token TEXT NOT NULL UNIQUE
    );
    CREATE TABLE week_decisions (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        week_start TEXT NOT NULL,
        text TEXT,
        hidden INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account_ugid, week_start)
    );
    )sql",
    // The daily goal: the account's goals (null until saved or seeded) and
    // last UTC offset, each reached day once with its island part, and the
    // time of every test answer.
    R"sql(
    CREATE TABLE goal_accounts (
        account_ugid TEXT PRIMARY KEY REFERENCES accounts(ugid) ON DELETE CASCADE,
        goals TEXT,
        source TEXT,
        tz INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE goal_days (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        date TEXT NOT NULL,
        reached INTEGER NOT NULL,
        part INTEGER,
        reached_at TEXT,
        PRIMARY KEY (account_ugid, date)
    );
    CREATE TABLE goal_answers (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        answered_at_ms INTEGER NOT NULL
    );
    CREATE INDEX goal_answers_by_time ON goal_answers (account_ugid, answered_at_ms);
    )sql",
    // The weekly review: each week's notes and the coach's answer (the
    // decision stays in week_decisions), and every use of the review's AI.
    R"sql(
    CREATE TABLE week_reviews (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        week_start TEXT NOT NULL,
        positives TEXT NOT NULL DEFAULT '[]',
        negatives TEXT NOT NULL DEFAULT '[]',
        feedback TEXT,
        feedback_lang TEXT,
        feedback_at_ms INTEGER,
        PRIMARY KEY (account_ugid, week_start)
    );
    CREATE TABLE review_usage (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        at_ms INTEGER NOT NULL
    );
    CREATE INDEX review_usage_by_time ON review_usage (account_ugid, kind, at_ms);
    )sql",
    // The library of ready-made decks; rows keep the catalogue's order.
    R"sql(
    CREATE TABLE library_categories (
        seq INTEGER PRIMARY KEY,
        language TEXT NOT NULL,
        name TEXT NOT NULL
    );
    CREATE TABLE library_subjects (
        seq INTEGER PRIMARY KEY,
        language TEXT NOT NULL,
        category TEXT NOT NULL,
        name TEXT NOT NULL
    );
    CREATE TABLE library_decks (
        seq INTEGER PRIMARY KEY,
        box_ugid TEXT NOT NULL UNIQUE,
        language TEXT NOT NULL,
        category TEXT NOT NULL,
        subject TEXT NOT NULL,
        box_title TEXT NOT NULL DEFAULT '',
        box_theme TEXT NOT NULL DEFAULT '',
        download_number INTEGER NOT NULL DEFAULT 0,
        note TEXT,
        download_status INTEGER
    );
    CREATE INDEX library_decks_subject ON library_decks (language, category, subject);
    CREATE TABLE library_cards (
        seq INTEGER PRIMARY KEY,
        box_ugid TEXT NOT NULL REFERENCES library_decks(box_ugid) ON DELETE CASCADE,
        card_top TEXT NOT NULL DEFAULT '',
        card_bottom TEXT NOT NULL DEFAULT ''
    );
    CREATE INDEX library_cards_deck ON library_cards (box_ugid, seq);
    )sql",
    // Cloud files keep their content type and upload time in milliseconds.
    R"sql(
    ALTER TABLE cloud_files ADD COLUMN mime_type TEXT NOT NULL DEFAULT '';
    ALTER TABLE cloud_files ADD COLUMN created_ms INTEGER NOT NULL DEFAULT 0;
    UPDATE cloud_files SET created_ms = created_at * 1000;
    )sql",
    // Notes, their sources and their folders.
    R"sql(
    CREATE TABLE note_folders (
        ugid TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        name TEXT NOT NULL,
        color TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE notes (
        ugid TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        title TEXT NOT NULL,
        status TEXT NOT NULL,
        note_theme TEXT,
        output_language TEXT NOT NULL,
        guide_length TEXT NOT NULL,
        folder_ugid TEXT,
        icon_url TEXT,
        study_guide TEXT,
        error_message TEXT,
        processing_at_ms INTEGER,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL
    );
    CREATE INDEX notes_by_account ON notes (account_ugid, created_at);
    CREATE TABLE note_files (
        ugid TEXT PRIMARY KEY,
        note_ugid TEXT NOT NULL REFERENCES notes(ugid) ON DELETE CASCADE,
        blob_id TEXT,
        original_filename TEXT NOT NULL,
        file_type TEXT NOT NULL,
        mime_type TEXT NOT NULL,
        size INTEGER NOT NULL,
        source_text TEXT NOT NULL,
        uploaded_at INTEGER NOT NULL
    );
    CREATE INDEX note_files_by_note ON note_files (note_ugid);
    )sql",
    // AI card jobs from files: each job with the cards it will add and its
    // outcome once ended, and the files allowance charged per job.
    R"sql(
    CREATE TABLE ai_file_jobs (
        id TEXT PRIMARY KEY,
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        box_ugid TEXT NOT NULL,
        running INTEGER NOT NULL,
        parts_total INTEGER NOT NULL,
        parts_done INTEGER NOT NULL DEFAULT 0,
        started_ms INTEGER NOT NULL,
        part_ms INTEGER NOT NULL,
        cards TEXT NOT NULL,
        outcome TEXT NOT NULL,
        fault TEXT NOT NULL DEFAULT '',
        polls INTEGER NOT NULL DEFAULT 0,
        result TEXT
    );
    CREATE INDEX ai_file_jobs_running ON ai_file_jobs (running);
    CREATE TABLE ai_file_usage (
        account_ugid TEXT NOT NULL REFERENCES accounts(ugid) ON DELETE CASCADE,
        at INTEGER NOT NULL,
        units INTEGER NOT NULL,
        job_id TEXT
    );
    CREATE INDEX ai_file_usage_by_time ON ai_file_usage (account_ugid, at);
    )sql",
    // The home tile arrangement of each account, as it was posted.
    R"sql(
    CREATE TABLE home_layouts (
        account_ugid TEXT PRIMARY KEY REFERENCES accounts(ugid) ON DELETE CASCADE,
        layout TEXT NOT NULL,
        updated_ms INTEGER NOT NULL
    );
    )sql",
};

// Reads the connection's latest error text, so it has to be called while the store's lock is held
// and before another SQLite call on the same connection replaces that text. The message is copied
// into the exception before unwinding finalizes the statement. A null handle gives a fixed text
// instead.
[[noreturn]] void fail(sqlite3 *db, const std::string &what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Ties a prepared statement to a scope, so that every way out of query(), including a throw from
// binding or stepping, finalizes it. A statement left unfinalized would make sqlite3_close()
// refuse to close the connection.
struct Statement {
    // Filled in by sqlite3_prepare_v2(). It stays null when preparing fails, and
    // sqlite3_finalize() accepts null.
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Binds the parameters by position. A surplus parameter makes SQLite report a range error, which
// throws here; a placeholder left without a parameter is not reported, because SQLite treats an
// unbound one as NULL. With one value too few, a WHERE comparison therefore matches nothing
// instead of failing.
void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const std::vector<Value> &params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers placeholders from 1 while the vector starts at 0: params[0] goes to the
        // first placeholder, params[2] to the third.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const Value &value = params[i];
        if (std::holds_alternative<std::nullptr_t>(value))
            rc = sqlite3_bind_null(stmt, index);
        else if (const auto *n = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else if (const auto *d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(stmt, index, *d);
        else {
            const auto &s = std::get<std::string>(value);
            // The length is passed explicitly, so text with embedded zero bytes is bound whole.
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // how long the caller's string lives.
            rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        // One check serves all four branches; the partly bound statement is finalized by its owner
        // in query() as the exception passes through.
        if (rc != SQLITE_OK) fail(db, "bind");
    }
}

}  // namespace

// Integers are written in decimal, so 24 gives "24". A double falls through to the empty text,
// just as null does, so the result alone cannot tell those from a stored empty string; use
// isNull() where the difference matters.
std::string asText(const Value &value) {
    if (const auto *s = std::get_if<std::string>(&value)) return *s;
    if (const auto *n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    return {};
}

// Converts numbers only and does not parse text. The decks column test_time_interval is TEXT with
// the default '24': read back it is a string, so asInt() gives 0 for it while asText() gives "24".
// A double is cut toward zero (2.9 gives 2, -2.9 gives -2) and has to fit in 64 bits, since the
// language leaves the cast undefined otherwise.
std::int64_t asInt(const Value &value) {
    if (const auto *n = std::get_if<std::int64_t>(&value)) return *n;
    if (const auto *d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
    return 0;
}

// Tells SQL NULL apart from 0 and from empty text, which asInt() and asText() cannot do. Nullable
// columns such as deck_test_cards.answer, where NULL means not yet answered, need this test first.
bool isNull(const Value &value) {
    return std::holds_alternative<std::nullptr_t>(value);
}

// Leaves either a fully migrated store or an exception with the connection closed. SQLite creates
// a missing file but not a missing directory, so the parent directory must already exist.
Store::Store(const std::filesystem::path &file) {
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle carries the
        // reason. The text is copied before the close, which invalidates it; a null handle means
        // that not even the handle could be allocated.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    // Milliseconds to keep retrying when another connection holds the file's lock. It is set ahead
    // of the first statement because switching the journal mode and BEGIN IMMEDIATE may both have
    // to wait for a lock.
    sqlite3_busy_timeout(_db, 5000);
    try {
        // SQLite keeps this setting per connection, not in the file, and ignores a change made
        // inside a transaction. It therefore has to run on every open and outside the migrations'
        // transactions. Without it the REFERENCES clauses would not be enforced, and deleting an
        // account would leave its decks, notes and timers behind in place of cascading.
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA journal_mode = WAL");
        migrate();
    } catch (...) {
        // The destructor does not run for a failed constructor.
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

// sqlite3_close() succeeds only when no statement is outstanding, which holds because query()
// finalizes its own before returning. A transaction still open at this point is rolled back by
// SQLite.
Store::~Store() {
    sqlite3_close(_db);
}

// The version equals the number of entries, so appending an entry raises it with no second
// constant to keep in step. Removing or reordering entries would break the link between a file's
// recorded version and the scripts it has had.
int Store::latestSchemaVersion() {
    return static_cast<int>(kMigrations.size());
}

int Store::schemaVersion() {
    return static_cast<int>(asInt(queryOne("PRAGMA user_version")->at(0)));
}

// Runs the missing entries one by one, each in its own transaction together with its version
// number. When an entry fails, the ones before it stay committed and the next open resumes at the
// failed one. It issues BEGIN and COMMIT itself and leaves _depth at 0, so code called from here
// must not use transaction(), which would take itself for the outermost one and issue a second
// BEGIN.
void Store::migrate() {
    std::lock_guard lock(_mutex);
    const int current = schemaVersion();
    // Refused before anything is written: a higher number means tables or columns this code does
    // not know.
    if (current > latestSchemaVersion())
        throw std::runtime_error("the data directory was written by a newer server (schema " + std::to_string(current) +
                                 ")");
    // The version doubles as the index of the next entry. A file at version 12 has had entries 0
    // to 11, so the loop starts with kMigrations[12], which adds the new cloud_files columns, and
    // then records 13. A file already at the latest version skips the loop.
    for (int version = current; version < latestSchemaVersion(); ++version) {
        // Takes the write lock at once, so waiting for another writer happens here and not halfway
        // through a script.
        exec("BEGIN IMMEDIATE");
        char *message = nullptr;
        // Each entry holds several statements, and sqlite3_exec() runs them all. Going through
        // exec() would not do, because query() prepares only the first statement of its text and
        // ignores the rest.
        if (sqlite3_exec(_db, kMigrations[version].c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message belongs to SQLite, so it is copied before being freed, and the copy
            // outlives the rollback that follows.
            const std::string text = message ? message : "unknown";
            sqlite3_free(message);
            exec("ROLLBACK");
            throw std::runtime_error("migration to schema " + std::to_string(version + 1) + " failed: " + text);
        }
        exec("PRAGMA user_version = " + std::to_string(version + 1));
        exec("COMMIT");
    }
}

// Runs the statement to its end and drops whatever rows it yields. Like query(), it takes a single
// statement per call.
void Store::exec(const std::string &sql, const std::vector<Value> &params) {
    query(sql, params);
}

// The common path for statements with parameters. The result is read completely into memory before
// returning, so the rows stay valid after the statement is gone and the lock is released; a large
// table needs a LIMIT or a narrower WHERE.
std::vector<Row> Store::query(const std::string &sql, const std::vector<Value> &params) {
    // Recursive, since transaction() and migrate() already hold the lock when they get here. Other
    // threads wait until the whole transaction ends, not just the current statement. The lock is
    // declared before the statement, so the statement is finalized while the lock is still held.
    std::lock_guard lock(_mutex);
    Statement st;
    if (sqlite3_prepare_v2(_db, sql.c_str(), static_cast<int>(sql.size()), &st.stmt, nullptr) != SQLITE_OK)
        fail(_db, "prepare");
    bindAll(_db, st.stmt, params);
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE) break;
        // Covers constraint violations and a file still locked after the timeout. Rows collected
        // so far are lost with the exception, so a caller never sees a partial result.
        if (rc != SQLITE_ROW) fail(_db, "step");
        Row row;
        const int columns = sqlite3_column_count(st.stmt);
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // The switch follows the type of the stored value, not the declared column type, so
            // one column can give different variants from row to row.
            switch (sqlite3_column_type(st.stmt, c)) {
                case SQLITE_NULL:
                    row.emplace_back(nullptr);
                    break;
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st.stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(st.stmt, c));
                    break;
                default: {
                    // The text is fetched before its byte count, so that the count refers to the
                    // UTF-8 form just produced. Blobs also land in this branch and come back as
                    // strings of raw bytes. SQLite may return a null pointer for an empty blob,
                    // which becomes an empty string.
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, c));
                    row.emplace_back(
                        std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, c))));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// No row gives nullopt, which is different from a row holding NULL. The whole query still runs and
// the rows after the first are thrown away, so a query that can match many should carry LIMIT 1.
std::optional<Row> Store::queryOne(const std::string &sql, const std::vector<Value> &params) {
    auto rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Called by transaction() with the lock held, after its own undo has been disarmed, so a failing
// commit has to clean up here. A COMMIT that fails, for example because the file is busy, can
// leave the transaction open.
void Store::commit(bool nested) {
    --_depth;
    try {
        exec(nested ? "RELEASE nested" : "COMMIT");
    } catch (...) {
        // Restores the count because rollback() lowers it again. For an outermost transaction the
        // depth goes 1, 0 on entry, back to 1 here, and to 0 in rollback(); without this step it
        // would end at -1 and the next nested call would take itself for an outermost one.
        ++_depth;
        rollback(nested);
        throw;
    }
}

// Runs from a destructor while an exception from the caller's work may be in flight; a second
// exception leaving it would end the process, so failures are swallowed. One expected failure is
// that SQLite has already rolled back by itself after an error such as a full disk, which leaves
// no transaction for ROLLBACK to act on.
void Store::rollback(bool nested) noexcept {
    --_depth;
    try {
        if (nested) {
            // Every level uses the same savepoint name, and SQLite picks the most recent match, so
            // this undoes the innermost level only.
            exec("ROLLBACK TO nested");
            // ROLLBACK TO undoes the writes but keeps the savepoint on the stack. Without the
            // release, the enclosing level's own RELEASE would hit this leftover instead of its
            // own savepoint.
            exec("RELEASE nested");
        } else {
            exec("ROLLBACK");
        }
    } catch (...) {
        // Nothing more can be done; the connection ends the transaction when it closes.
    }
}

// Counts rows from the latest INSERT, UPDATE or DELETE; a SELECT in between does not reset it, and
// rows removed by a cascade are not included. The lock covers this call alone, so another thread
// may write between a caller's statement and its count. Run both inside one transaction() to be
// sure the number belongs to that statement.
std::int64_t Store::changes() {
    std::lock_guard lock(_mutex);
    return sqlite3_changes64(_db);
}

}  // namespace qserver

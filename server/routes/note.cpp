// Notes: study guides built from uploaded files, cloud files or a video
// link, and the folders they are kept in. Everything is per account.
#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "crypto.h"
#include "file_store.h"
#include "note_guide.h"
#include "quota.h"
#include "request_body.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace note_routes {

// One capture group: 1 to 64 letters, digits, underscores or hyphens. Each use in a route pattern
// adds a capture that pathId reads by position, and since a slash can't match, an id never runs
// into the next path segment.
const std::string kId = "([A-Za-z0-9_-]{1,64})";
constexpr std::size_t kMaxColorLength = 32;
const std::string kDefaultColor = "#6366f1";
// The order is a contract: advance and noteJson read these columns by position, for example 2 for
// the status, 5 for guide_length and 12 for processing_at_ms. Moving or inserting a column means
// renumbering both of them; a new one is easiest at the end.
const char *kNoteColumns =
    "ugid, title, status, note_theme, output_language, guide_length, folder_ugid, icon_url, study_guide, "
    "error_message, created_at, updated_at, processing_at_ms";

// Match 0 is the whole path, so the first id of a route is match 1. The route that deletes a file
// has two ids and asks for index 2 to get the file.
std::string pathId(const Call &call, int index = 1) {
    return call.request.matches[index].str();
}

// Keeps SQL NULL apart from an empty text: the app gets JSON null for a column that was never set.
nlohmann::json textOrNull(const Value &v) {
    return isNull(v) ? nlohmann::json(nullptr) : nlohmann::json(asText(v));
}

// Another account's note gives the same 404 as one that doesn't exist. The handlers' later updates
// and deletes filter by ugid alone, so this check has to come before them: it is what ties them to
// the account.
void requireNote(Call &call, const std::string &ugid) {
    if (!call.services.store->queryOne("SELECT 1 FROM notes WHERE ugid = ? AND account_ugid = ?",
                                       {ugid, call.account().ugid}))
        throw ApiError(404, "Note not found");
}

// Same rule as requireNote, for folders: call it before a statement that names a folder by ugid
// alone or stores its id in a note.
void requireFolder(Call &call, const std::string &ugid) {
    if (!call.services.store->queryOne("SELECT 1 FROM note_folders WHERE ugid = ? AND account_ugid = ?",
                                       {ugid, call.account().ugid}))
        throw ApiError(404, "Folder not found");
}

// A note whose time has come gets its guide (or its failure) when read.
void advance(Services &s, const Row &row) {
    // The row must have been selected with kNoteColumns, as the indexes below follow that order.
    const std::string ugid = asText(row[0]);
    // Pending, complete and failed notes are left alone, so calling this on each read costs
    // nothing more than the check once a note is finished.
    if (asText(row[2]) != "processing" || isNull(row[12])) return;
    // The delay runs from processing_at_ms: with a start of 10000 and a delayMs of 5000, a read at
    // 14999 changes nothing and a read at 15000 finishes the note.
    if (s.nowMs() < asInt(row[12]) + s.options.notes.delayMs) return;
    const std::string title = asText(row[1]);
    const std::string &fail = s.options.notes.failText;
    // An empty failText turns the failure off. The test for it is needed because find with an
    // empty text matches at position 0 of every title.
    if (!fail.empty() && title.find(fail) != std::string::npos) {
        s.store->exec("UPDATE notes SET status = 'error', error_message = ?, updated_at = ? WHERE ugid = ?",
                      {"The stand-in was told to fail notes titled with \"" + fail + "\"", s.now(), ugid});
        // The note is now in error and no guide is built. The status has left "processing", so
        // later reads skip it until new sources are attached.
        return;
    }
    // Sources go in from oldest to newest, with rowid settling equal upload times, so files sent
    // in one request keep their order in the guide's input.
    std::vector<note_guide::Source> sources;
    for (const auto &f :
         s.store->query("SELECT original_filename, file_type, source_text FROM note_files WHERE note_ugid = ? ORDER BY "
                        "uploaded_at, rowid",
                        {ugid}))
        sources.push_back({asText(f[0]), asText(f[1]), asText(f[2])});
    // Title, guide_length and note_theme are taken from the row as it stands now, so a rename made
    // while the note was processing counts here.
    const std::string guide = note_guide::build(title, asText(row[5]), asText(row[3]), sources);
    s.store->exec("UPDATE notes SET status = 'complete', study_guide = ?, updated_at = ? WHERE ugid = ?",
                  {guide, s.now(), ugid});
}

// Reads the row twice on purpose: the first copy tells advance whether the note is due, the second
// picks up what advance wrote. Returning the first copy would show "processing" once more. The
// result is empty when the account has no such note.
std::optional<Row> noteRow(Call &call, const std::string &ugid) {
    const std::string sql = std::string("SELECT ") + kNoteColumns + " FROM notes WHERE ugid = ? AND account_ugid = ?";
    auto row = call.services.store->queryOne(sql, {ugid, call.account().ugid});
    if (!row) return row;
    advance(call.services, *row);
    return call.services.store->queryOne(sql, {ugid, call.account().ugid});
}

// Expects a row in kNoteColumns order. The last column, processing_at_ms, serves advance alone and
// isn't sent.
nlohmann::json noteJson(const Row &r) {
    return {{"note_ugid", asText(r[0])},
            {"title", asText(r[1])},
            {"status", asText(r[2])},
            {"note_theme", textOrNull(r[3])},
            {"output_language", asText(r[4])},
            {"guide_length", asText(r[5])},
            {"folder_ugid", textOrNull(r[6])},
            {"icon_url", textOrNull(r[7])},
            {"study_guide", textOrNull(r[8])},
            {"error_message", textOrNull(r[9])},
            {"time_created", isoUtc(asInt(r[10]))},
            {"time_updated", isoUtc(asInt(r[11]))}};
}

// Takes six values in fixed order: id, name, kind, MIME type, size, upload time. Both the SELECT
// in filesOf and the row attach builds by hand must keep that order.
nlohmann::json fileJson(const Row &f) {
    return {{"file_ugid", asText(f[0])}, {"original_filename", asText(f[1])}, {"file_type", asText(f[2])},
            {"mime_type", asText(f[3])}, {"file_size_bytes", asInt(f[4])},    {"time_uploaded", isoUtc(asInt(f[5]))}};
}

// Filters by note alone, so the caller must first have shown that the note is the account's.
// Newest files come first here, the reverse of the order advance uses.
nlohmann::json filesOf(Call &call, const std::string &note) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto &f : call.services.store->query("SELECT ugid, original_filename, file_type, mime_type, size, "
                                                    "uploaded_at FROM note_files WHERE note_ugid = ? ORDER BY "
                                                    "uploaded_at DESC, rowid DESC",
                                                    {note}))
        list.push_back(fileJson(f));
    return list;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes outside ASCII have where char is signed.
std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The kind of a source by its name's extension; empty when not taken.
std::string kindOf(const std::string &name) {
    // The last dot decides: "week.1.PDF" gives "pdf". A name with no dot, or one ending in a dot,
    // gives an empty extension and so an empty kind.
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
    if (ext == "pdf") return "pdf";
    if (ext == "txt") return "text";
    if (ext == "docx" || ext == "pptx") return "document";
    if (ext == "mp3" || ext == "wav" || ext == "m4a" || ext == "ogg" || ext == "flac") return "audio";
    if (ext == "mp4" || ext == "mov" || ext == "avi" || ext == "mkv" || ext == "webm") return "video";
    if (ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "gif" || ext == "webp") return "image";
    return {};
}

// The name a part header carried: the client escapes quotes and backslashes.
std::string unescapedName(const std::string &name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Skips the backslash and keeps the character after it: a\"b becomes a"b, and two
        // backslashes become one. A lone backslash at the very end has nothing to escape and is
        // kept.
        if (name[i] == '\\' && i + 1 < name.size()) ++i;
        out += name[i];
    }
    return out;
}

// A source as received. The bytes are borrowed, not copied: they belong to the request, to a
// vector in copyCloudFiles or to a static string, and the owner must outlive the call to attach.
struct Incoming {
    std::string name;
    std::string mime;
    const std::string *bytes;
};

// A source that may be stored, now with its kind and the text the guide can use. The pointer is
// the one from Incoming, so the same lifetime rule holds.
struct Checked {
    std::string name, kind, mime, text;
    const std::string *bytes;
};

// Every source is checked before anything is kept.
std::vector<Checked> checkSources(Services &s, const std::vector<Incoming> &incoming) {
    std::vector<Checked> out;
    // Widened before multiplying, so the product is computed in size_t and not in the option's own
    // type. A maxFileMb of 10 gives 10485760 bytes, and a file of exactly that size passes.
    const auto limit = static_cast<std::size_t>(s.options.notes.maxFileMb) * 1024 * 1024;
    for (const Incoming &in : incoming) {
        Checked c{in.name, kindOf(in.name), in.mime, "", in.bytes};
        // One source that fails ends the whole request. At this point no unit has been charged and
        // no file stored, so there is nothing to undo.
        if (c.kind.empty()) throw ApiError(400, "\"" + in.name + "\" has an unsupported file type");
        if (in.bytes->size() > limit)
            throw ApiError(413, "\"" + in.name + "\" exceeds the " + std::to_string(s.options.notes.maxFileMb) +
                                    " MB file size limit");
        // Text is taken from PDF and plain text sources. Documents, audio, video and images keep
        // an empty text, so for these the guide gets no more than the name and the kind.
        if (c.kind == "pdf") {
            int pages = 0;
            std::string error;
            if (!note_guide::readPdf(*in.bytes, c.text, pages, error))
                throw ApiError(400, "\"" + in.name + "\" could not be read: " + error);
            // The limit is inclusive: with a maxPages of 50, a file of 50 pages passes and one of
            // 51 is refused.
            if (pages > s.options.notes.maxPages)
                throw ApiError(400, "\"" + in.name + "\" has " + std::to_string(pages) + " pages. Maximum allowed is " +
                                        std::to_string(s.options.notes.maxPages));
        } else if (c.kind == "text") {
            c.text = *in.bytes;
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Attaches the sources: one AI unit each, the note moves to "processing".
nlohmann::json attach(Call &call, const std::string &note, const std::vector<Incoming> &incoming,
                      const std::string &fileType = {}) {
    Services &s = call.services;
    // The stored status decides here. It changes from "processing" when a route that reads notes
    // runs advance, not in this function.
    const auto status = s.store->queryOne("SELECT status FROM notes WHERE ugid = ?", {note});
    if (status && asText((*status)[0]) == "processing")
        throw ApiError(409, "Note is currently processing. Please wait until it is finished.");
    std::vector<Checked> checked;
    // A caller that names the type itself skips checkSources. The video link needs this, since a
    // URL is not a file name and kindOf would judge it by whatever follows its last dot.
    if (fileType.empty())
        checked = checkSources(s, incoming);
    else
        for (const Incoming &in : incoming) checked.push_back({in.name, fileType, in.mime, "", in.bytes});
    // Charged after the checks and before any storing: a refused file costs nothing, and an
    // account without units left stores nothing. Three sources cost three units.
    if (const auto refusal = chargeAi(s, call.account().ugid, static_cast<std::int64_t>(checked.size())))
        throw quotaError(*refusal);
    // Declared outside the try so that the catch block can still see which blobs were written.
    std::vector<std::string> blobs;
    try {
        return s.store->transaction([&] {
            nlohmann::json files = nlohmann::json::array();
            for (const Checked &c : checked) {
                // A video link has no stored file: its blob_id stays NULL and its size 0. Code
                // that removes blobs has to leave such rows out.
                Value blob = nullptr;
                if (c.kind != "youtube") {
                    // The id is noted as soon as the file is written, before its row is inserted,
                    // so a failing INSERT still leaves it on the list to clean up.
                    blobs.push_back(s.files->put(call.account().ugid, c.name, *c.bytes, s.now()));
                    blob = blobs.back();
                }
                const std::string ugid = crypto::randomHex();
                const auto size = c.kind == "youtube" ? std::int64_t(0) : static_cast<std::int64_t>(c.bytes->size());
                s.store->exec(
                    "INSERT INTO note_files (ugid, note_ugid, blob_id, original_filename, file_type, mime_type, size, "
                    "source_text, uploaded_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {ugid, note, blob, c.name, c.kind, c.mime, size, c.text, s.now()});
                // Built from the same values as the INSERT, in fileJson's order, which saves
                // reading the row back.
                files.push_back(fileJson({ugid, c.name, c.kind, c.mime, size, s.now()}));
            }
            // Runs in the same transaction as the file rows, so a note isn't marked without its
            // sources. COALESCE keeps the first start time: when sources are added to a note that
            // is already finished, its delay has long passed and the next read builds the guide.
            s.store->exec(
                "UPDATE notes SET status = 'processing', processing_at_ms = COALESCE(processing_at_ms, ?), "
                "updated_at = ? WHERE ugid = ?",
                {s.nowMs(), s.now(), note});
            return files;
        });
    } catch (...) {
        // The file store is not part of the database transaction, so blobs already written are
        // removed by hand before the error goes on to the caller.
        for (const auto &b : blobs) s.files->remove(call.account().ugid, b);
        throw;
    }
}

// Blob ids are collected first, because they are gone once the rows are deleted. The blobs
// themselves go last, after the transaction: if that fails, the rows remain and their files are
// still there. The caller must have checked that the note belongs to the account.
void removeNote(Services &s, const std::string &account, const std::string &note) {
    std::vector<std::string> blobs;
    for (const auto &f :
         s.store->query("SELECT blob_id FROM note_files WHERE note_ugid = ? AND blob_id IS NOT NULL", {note}))
        blobs.push_back(asText(f[0]));
    s.store->transaction([&] {
        s.store->exec("DELETE FROM note_files WHERE note_ugid = ?", {note});
        s.store->exec("DELETE FROM notes WHERE ugid = ?", {note});
    });
    for (const auto &b : blobs) s.files->remove(account, b);
}

// A new note has no sources and stays "pending", which advance ignores. Attaching the first source
// is what starts the processing.
nlohmann::json createNote(Call &call) {
    const std::string title = call.requireString("title");
    const std::string language = call.optionalString("outputLanguage", "en", 16);
    const std::string length = call.optionalString("guideLength", "full_review", 32);
    // A fixed set, unlike the theme and the language, whose values are not compared with a list
    // here.
    if (length != "full_review" && length != "treemap" && length != "example_learning")
        throw ApiError(400, "guideLength must be full_review, treemap or example_learning");
    const std::string theme = call.optionalString("noteTheme", "", 64);
    const std::string ugid = crypto::randomHex();
    Services &s = call.services;
    // An empty theme is stored as NULL, so noteJson reports null for it and not an empty text.
    s.store->exec(
        "INSERT INTO notes (ugid, account_ugid, title, status, note_theme, output_language, guide_length, created_at, "
        "updated_at) VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?)",
        {ugid, call.account().ugid, title, theme.empty() ? Value(nullptr) : Value(theme), language, length, s.now(),
         s.now()});
    return {{"message", "Note created successfully"}, {"data", {{"note_ugid", ugid}, {"status", "pending"}}}};
}

// Ownership is checked before the parts are looked at, so a foreign note gives 404 whatever was
// sent with it. The names are all prepared before attach charges or stores anything.
nlohmann::json uploadFiles(Call &call) {
    const std::string note = pathId(call);
    requireNote(call, note);
    const auto parts = call.parts("files");
    if (parts.empty()) throw ApiError(400, "No files provided");
    std::vector<Incoming> incoming;
    for (const auto *p : parts) {
        // Unescaped before anything else, so the length check, the extension test and the stored
        // name all see the name the user gave.
        std::string name = unescapedName(p->filename);
        // The substitute has no extension, so checkSources refuses it as unsupported; it gives
        // that message a name to show.
        if (name.empty()) name = "file";
        if (request::characterCount(name) > kMaxNameLength) throw ApiError(400, "File name too long");
        // Points at the part's content inside the request, which stays alive until the handler
        // returns.
        incoming.push_back({name, p->content_type.empty() ? "application/octet-stream" : p->content_type, &p->content});
    }
    return {{"message", "Files uploaded successfully"}, {"data", {{"files", attach(call, note, incoming)}}}};
}

// Copies by value: the note gets blobs of its own through attach, so it doesn't refer to the cloud
// files afterwards. All files are read first, and one unknown id fails the whole copy before a
// unit is charged.
nlohmann::json copyCloudFiles(Call &call) {
    const std::string note = pathId(call);
    requireNote(call, note);
    // value() returns a temporary, which the const reference keeps alive to the end of the
    // function. A missing key gives JSON null, which the array test below refuses.
    const auto &ids = call.object().value("file_ugids", nlohmann::json());
    if (!ids.is_array() || ids.empty()) throw ApiError(400, "No files provided");
    std::vector<std::string> contents;
    std::vector<std::string> names;
    contents.reserve(ids.size());
    for (const auto &id : ids) {
        if (!id.is_string()) throw ApiError(400, "file_ugids must be a list of ids");
        const auto row =
            call.services.store->queryOne("SELECT name FROM cloud_files WHERE ugid = ? AND account_ugid = ?",
                                          {id.get<std::string>(), call.account().ugid});
        // The file is read just when the account has a row for the id. A missing row and missing
        // bytes end in the same 404, and past that check the row is known to exist.
        auto bytes = row ? call.services.files->read(call.account().ugid, id.get<std::string>()) : std::nullopt;
        if (!bytes) throw ApiError(404, "File not found");
        names.push_back(asText((*row)[0]));
        contents.push_back(std::move(*bytes));
    }
    // Pointers into contents are taken in this second loop, when the vector no longer grows;
    // growing it could move the strings and leave the pointers dangling.
    std::vector<Incoming> incoming;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string kind = kindOf(names[i]);
        incoming.push_back({names[i], kind == "pdf" ? "application/pdf" : "application/octet-stream", &contents[i]});
    }
    return {{"message", "Files copied successfully"}, {"data", {{"files", attach(call, note, incoming)}}}};
}

nlohmann::json addYoutube(Call &call) {
    const std::string note = pathId(call);
    requireNote(call, note);
    // The link is kept as given and never fetched.
    const std::string url = call.requireString("youtubeUrl", 2048);
    // Fills the bytes pointer, which the "youtube" branch of attach doesn't read. Being static, it
    // outlives the call.
    static const std::string kNoBytes;
    const auto files = attach(call, note, {{url, "video/youtube", &kNoBytes}}, "youtube");
    // One source went in, so one file comes back. The answer holds that file itself, not a list as
    // in the two file routes.
    return {{"message", "Video added successfully"}, {"data", files.at(0)}};
}

// The count comes from a subquery per folder, so an empty folder is still listed, with 0. Note
// that the count is column 4 and the creation time column 3, while the answer names them the other
// way round.
nlohmann::json listFolders(Call &call) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto &r : call.services.store->query(
             "SELECT f.ugid, f.name, f.color, f.created_at, (SELECT COUNT(*) FROM notes n WHERE n.folder_ugid = "
             "f.ugid) FROM note_folders f WHERE f.account_ugid = ? ORDER BY f.created_at DESC, f.rowid DESC",
             {call.account().ugid}))
        list.push_back({{"folder_ugid", asText(r[0])},
                        {"folder_name", asText(r[1])},
                        {"folder_color", asText(r[2])},
                        {"notes_count", asInt(r[4])},
                        {"time_created", isoUtc(asInt(r[3]))}});
    return {{"data", {{"folders", list}}}};
}

}  // namespace note_routes

void addNoteRoutes(Router &router) {
    router.get("/v1/note", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string sql = std::string("SELECT ") + note_routes::kNoteColumns +
                                " FROM notes WHERE account_ugid = ? ORDER BY created_at DESC, rowid DESC";
        // The first pass finishes the notes that are due, the second query reads the result. With
        // a single pass, a note finished by this very request would still be listed as processing.
        for (const auto &r : call.services.store->query(sql, {call.account().ugid}))
            note_routes::advance(call.services, r);
        nlohmann::json list = nlohmann::json::array();
        for (const auto &r : call.services.store->query(sql, {call.account().ugid}))
            list.push_back(note_routes::noteJson(r));
        return {{"data", {{"notes", list}}}};
    });
    // The two routes that create a note or a folder are wrapped in idempotent; the others are
    // registered as they are.
    router.post("/v1/note", Access::Account, idempotent(note_routes::createNote));
    router.get("/v1/note/" + note_routes::kId, Access::Account, [](Call &call) -> nlohmann::json {
        const auto row = note_routes::noteRow(call, note_routes::pathId(call));
        // noteRow filters by account, so this also covers notes of other accounts, and filesOf
        // below may rely on it.
        if (!row) throw ApiError(404, "Note not found");
        nlohmann::json note = note_routes::noteJson(*row);
        note["files"] = note_routes::filesOf(call, note_routes::pathId(call));
        return {{"data", note}};
    });
    router.postForm("/v1/note/" + note_routes::kId + "/files", Access::Account, note_routes::uploadFiles);
    router.post("/v1/note/" + note_routes::kId + "/files/copy", Access::Account, note_routes::copyCloudFiles);
    router.post("/v1/note/" + note_routes::kId + "/youtube", Access::Account, note_routes::addYoutube);
    router.put("/v1/note/" + note_routes::kId + "/rename", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string note = note_routes::pathId(call);
        note_routes::requireNote(call, note);
        const std::string title = call.requireString("title");
        // Changes the title alone. A guide that has already been built is not built again.
        call.services.store->exec("UPDATE notes SET title = ?, updated_at = ? WHERE ugid = ?",
                                  {title, call.services.now(), note});
        return {{"message", "Note renamed successfully"}};
    });
    router.put("/v1/note/" + note_routes::kId + "/guide", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string note = note_routes::pathId(call);
        note_routes::requireNote(call, note);
        const auto &guide = call.object().value("study_guide", nlohmann::json());
        if (!guide.is_string()) throw ApiError(400, "study_guide must be JSON text");
        // With exceptions turned off, broken JSON gives a discarded value and ends in the 400
        // below, not in an exception from the parser.
        const auto parsed = nlohmann::json::parse(guide.get<std::string>(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) throw ApiError(400, "study_guide must be JSON text");
        // Stores the text exactly as sent, not a new dump of the parsed value, so key order and
        // spacing survive. The status stays as it was.
        call.services.store->exec("UPDATE notes SET study_guide = ?, updated_at = ? WHERE ugid = ?",
                                  {guide.get<std::string>(), call.services.now(), note});
        return {{"message", "Guide updated successfully"}};
    });
    router.del("/v1/note/" + note_routes::kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string note = note_routes::pathId(call);
        note_routes::requireNote(call, note);
        note_routes::removeNote(call.services, call.account().ugid, note);
        return {{"message", "Note deleted successfully"}};
    });
    // Two captures: the note is match 1 and the file match 2.
    router.del("/v1/note/" + note_routes::kId + "/files/" + note_routes::kId, Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string note = note_routes::pathId(call);
                   note_routes::requireNote(call, note);
                   const std::string file = note_routes::pathId(call, 2);
                   // The file must belong to this note, and requireNote has tied the note to the
                   // account; together they cover the file, which the query doesn't check against
                   // the account itself.
                   const auto row = call.services.store->queryOne(
                       "SELECT blob_id FROM note_files WHERE ugid = ? AND note_ugid = ?", {file, note});
                   if (!row) throw ApiError(404, "File not found");
                   call.services.store->exec("DELETE FROM note_files WHERE ugid = ?", {file});
                   // The row goes first and its blob after it, so no row points to a removed file.
                   // Video links have a NULL blob_id and nothing to remove.
                   if (!isNull((*row)[0])) call.services.files->remove(call.account().ugid, asText((*row)[0]));
                   return {{"message", "File deleted successfully"}};
               });

    router.get("/v1/note-folder", Access::Account, note_routes::listFolders);
    router.post("/v1/note-folder", Access::Account, idempotent([](Call &call) -> nlohmann::json {
                    const std::string name = call.requireString("folderName");
                    const std::string color =
                        call.optionalString("folderColor", note_routes::kDefaultColor, note_routes::kMaxColorLength);
                    const std::string ugid = crypto::randomHex();
                    call.services.store->exec(
                        "INSERT INTO note_folders (ugid, account_ugid, name, color, created_at) VALUES (?, ?, ?, ?, ?)",
                        {ugid, call.account().ugid, name, color, call.services.now()});
                    return {{"message", "Folder created successfully"},
                            {"data", {{"folder_ugid", ugid}, {"folder_name", name}, {"folder_color", color}}}};
                }));
    router.put("/v1/note-folder/" + note_routes::kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = note_routes::pathId(call);
        note_routes::requireFolder(call, ugid);
        const std::string name = call.requireString("folderName");
        // An update replaces both name and color, so leaving out folderColor writes the default
        // color over the one stored.
        const std::string color =
            call.optionalString("folderColor", note_routes::kDefaultColor, note_routes::kMaxColorLength);
        call.services.store->exec("UPDATE note_folders SET name = ?, color = ? WHERE ugid = ?", {name, color, ugid});
        return {{"message", "Folder updated successfully"}};
    });
    router.del("/v1/note-folder/" + note_routes::kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = note_routes::pathId(call);
        note_routes::requireFolder(call, ugid);
        Store &store = *call.services.store;
        // The notes stay, in no folder.
        store.transaction([&] {
            // Notes are released and the folder deleted in one transaction, so no note is left
            // pointing to a folder that is gone.
            store.exec("UPDATE notes SET folder_ugid = NULL WHERE folder_ugid = ? AND account_ugid = ?",
                       {ugid, call.account().ugid});
            store.exec("DELETE FROM note_folders WHERE ugid = ?", {ugid});
        });
        return {{"message", "Folder deleted successfully"}};
    });
    router.put("/v1/note-folder/note/" + note_routes::kId + "/move", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string note = note_routes::pathId(call);
        note_routes::requireNote(call, note);
        // A missing folderUgid and an explicit null mean the same: the note leaves its folder.
        const auto &folder = call.object().value("folderUgid", nlohmann::json());
        Value target = nullptr;
        if (!folder.is_null()) {
            if (!folder.is_string()) throw ApiError(400, "folderUgid must be text or null");
            // The target must be the account's own folder; without this check a note could be put
            // into a folder of another account.
            note_routes::requireFolder(call, folder.get<std::string>());
            target = folder.get<std::string>();
        }
        call.services.store->exec("UPDATE notes SET folder_ugid = ?, updated_at = ? WHERE ugid = ?",
                                  {target, call.services.now(), note});
        return {{"message", "Note moved successfully"}};
    });
}

}  // namespace qserver

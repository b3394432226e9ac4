// Cards from a file or typed text, made by a job the app follows. The cards
// are the material's own sentences with a word blanked: a deterministic
// stand-in, no model.
#include <httplib.h>

#include <set>
#include <string>

#include "ai_file_jobs.h"
#include "ai_material.h"
#include "crypto.h"
#include "decks.h"
#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

constexpr const char *kFilePath = "/v1/card/ai/file";
// A plan with more parts than this ends in TOO_MANY_PARTS, and the total reported for a planned
// failure is held to it too.
constexpr int kMaxParts = 20;
constexpr int kMaxFiles = 10;
constexpr std::size_t kMiB = 1024 * 1024;

// Cards marked removed are left out, so a front taken off the deck can be made again. acceptJob
// plans against this set, and finish asks for it anew.
std::set<std::string> frontsOf(Store &store, const std::string &boxUgid) {
    std::set<std::string> fronts;
    for (const auto &row :
         store.query("SELECT card_top FROM deck_cards WHERE box_ugid = ? AND is_removed = 0", {boxUgid}))
        fronts.insert(asText(row[0]));
    return fronts;
}

// Takes one to four digits and nothing else, so a sign, a space or an empty field is refused. With
// max 250, "0250" passes as 250 and "251" gets the 400 reply, which names the field and its range.
int intField(Call &call, const char *name, int min, int max) {
    const std::string text = call.partText(name);
    int value = 0;
    bool ok = !text.empty() && text.size() <= 4;
    for (char c : text) {
        if (c < '0' || c > '9') ok = false;
        value = value * 10 + (c - '0');
    }
    if (!ok || value < min || value > max)
        throw ApiError(400,
                       std::string("Invalid ") + name + ": from " + std::to_string(min) + " to " + std::to_string(max));
    return value;
}

// Rounds up: 15,001 words over 15,000 give 2. Zero gives 0, which is why the callers wrap the
// result in max(1, ...). b must not be zero.
int ceilDiv(std::size_t a, std::size_t b) {
    return int((a + b - 1) / b);
}

// What a job will end with, worked out when it is accepted.
struct Plan {
    // The steps that progress is counted in; advance turns elapsed time into this many parts, so
    // it stays at least 1.
    int parts = 1;
    // What chargeFiles takes from the account's quota. Photos keep the default of 1, however many
    // are sent.
    std::int64_t units = 1;
    // Objects with card_top and card_bottom. They may be filled even when failure is set, since
    // finish reads them only for a job that ends in 200.
    nlohmann::json cards = nlohmann::json::array();
    nlohmann::json failure;  // {"code", …} when the job ends in a code
};

// Adds the numbers that failureMessage later reads back for the two codes that speak of a limit;
// other codes carry the code alone.
nlohmann::json codeData(const std::string &code, const ServerOptions &options, int pages = 0) {
    nlohmann::json data = {{"code", code}};
    if (code == "PDF_TOO_MANY_PAGES") {
        // A forced failure has no real document behind it, so a page count is made up that is over
        // the limit: with maxPages 100 it says 120.
        data["pages"] = pages > 0 ? pages : options.aiFiles.maxPages + 20;
        data["maxPages"] = options.aiFiles.maxPages;
    } else if (code == "DOCUMENT_TOO_LONG") {
        data["maxWords"] = options.aiFiles.maxWords;
    }
    return data;
}

// Sets the charge, the part count and either the cards or a failure. A bad document is not thrown
// as an error: the job is still accepted and charged, then ends in the code, and finish gives the
// charge back.
void planDocument(Plan &plan, const ai_material::Document &doc, bool pdf, Call &call, int cardCount, int level,
                  const std::string &boxUgid) {
    const auto &options = call.services.options.aiFiles;
    const std::size_t words = ai_material::wordCount(doc);
    // One unit for each started 15,000 words: 15,000 words cost 1, 15,001 cost 2, and an empty
    // document still costs 1.
    plan.units = std::max(1, ceilDiv(words, 15000));
    // A PDF's part is 10 pages, typed text's 2,000 words.
    plan.parts = std::max(1, pdf ? ceilDiv(std::size_t(doc.pageCount), 10) : ceilDiv(words, 2000));
    // The first test that matches names the failure, so an unreadable file is not reported as one
    // without words. A readable PDF of 25 pages makes 3 parts; typed text of 40,001 words makes 21
    // and, if maxWords lets it through, ends in TOO_MANY_PARTS.
    if (!doc.readable) {
        plan.failure = {{"code", "FILE_UNREADABLE"}};
    } else if (doc.pageCount > options.maxPages) {
        plan.failure = codeData("PDF_TOO_MANY_PAGES", call.services.options, doc.pageCount);
    } else if (words == 0) {
        plan.failure = {{"code", "NO_CONTENT"}};
    } else if (words > std::size_t(options.maxWords)) {
        plan.failure = codeData("DOCUMENT_TOO_LONG", call.services.options);
    } else if (plan.parts > kMaxParts) {
        plan.failure = {{"code", "TOO_MANY_PARTS"}};
    } else {
        const auto made = ai_material::makeCards(doc, cardCount, level, frontsOf(*call.services.store, boxUgid));
        if (!made.code.empty()) plan.failure = {{"code", made.code}};
        for (const auto &card : made.cards)
            plan.cards.push_back({{"card_top", card.front}, {"card_bottom", card.back}});
    }
    if (!plan.failure.is_null()) plan.parts = std::min(plan.parts, kMaxParts);
}

std::string failureMessage(const nlohmann::json &data) {
    const std::string code = data.value("code", "");
    if (code == "PDF_TOO_MANY_PAGES")
        return "The PDF has " + std::to_string(data.value("pages", 0)) + " pages, over the limit of " +
               std::to_string(data.value("maxPages", 0));
    if (code == "DOCUMENT_TOO_LONG")
        return "The document is over the limit of " + std::to_string(data.value("maxWords", 0)) + " words";
    return "The cards could not be made (" + code + ")";
}

// Mistakes in the form are thrown at once, before any charge or row exists. What is wrong with the
// material itself goes into the plan and is told when the job ends. The reply carries just the job
// id, to be used with the status route.
nlohmann::json acceptJob(Call &call) {
    Services &services = call.services;
    const std::string &account = call.account().ugid;
    const std::string fileType = call.partText("fileType");
    if (fileType != "pdf" && fileType != "audio" && fileType != "image" && fileType != "text")
        throw ApiError(400, "Invalid fileType: pdf, audio, image or text");
    const int cardCount = intField(call, "cardCount", 1, 250);
    const int level = intField(call, "level", 1, 10);
    if (call.partText("async") != "1") throw ApiError(400, "Only async jobs are served: async must be 1");
    const std::string boxUgid = call.partText("boxUgid");
    const std::string text = call.partText("textContent");
    const auto file = call.parts("file");
    const auto files = call.parts("files");
    if (fileType == "text" && text.empty()) throw ApiError(400, "Missing field: textContent");
    if (fileType != "text" && file.empty() && files.empty()) throw ApiError(400, "Missing file part");
    if (files.size() > std::size_t(kMaxFiles))
        throw ApiError(400, "At most " + std::to_string(kMaxFiles) + " files at once");
    // The deck is checked before the material is read, so no work is done for a deck the account
    // does not own.
    if (boxUgid.empty() || !decks::owns(*services.store, account, boxUgid)) throw ApiError(404, "Box not found!");

    Plan plan;
    if (fileType == "text") {
        planDocument(plan, ai_material::fromText(text), false, call, cardCount, level, boxUgid);
    } else if (fileType == "pdf") {
        planDocument(plan, ai_material::fromPdf(file.front()->content), true, call, cardCount, level, boxUgid);
    } else if (fileType == "image") {
        std::vector<const httplib::MultipartFormData *> photos = files.empty() ? file : files;
        // Each photo is one part, but cards stop at cardCount: 8 photos with cardCount 5 make 8
        // parts and 5 cards. The loop still runs to the end, because one unreadable photo fails
        // the whole job.
        plan.parts = int(photos.size());
        int n = 0;
        for (const auto *photo : photos) {
            ++n;
            if (!ai_material::looksLikeImage(photo->content)) plan.failure = {{"code", "FILE_UNREADABLE"}};
            if (n > cardCount) continue;
            plan.cards.push_back({{"card_top", "[stand-in] Photo " + std::to_string(n) + " of " +
                                                   std::to_string(photos.size()) + ": " + photo->filename},
                                  {"card_bottom", "(stand-in placeholder for the photo's text)"}});
        }
    } else {
        // A part is a started MiB and a unit a started 10 MiB, so a 12 MiB recording has 12 parts
        // and costs 2 units, while one of 21 MiB is over the part limit.
        const std::string &bytes = file.front()->content;
        plan.parts = std::max(1, ceilDiv(bytes.size(), kMiB));
        plan.units = std::max(1, ceilDiv(bytes.size(), 10 * kMiB));
        if (!ai_material::looksLikeAudio(bytes))
            plan.failure = {{"code", "MEDIA_UNREADABLE"}};
        else if (plan.parts > kMaxParts)
            plan.failure = {{"code", "TOO_MANY_PARTS"}};
        const int count = std::min(5, cardCount);
        for (int n = 1; n <= count; ++n)
            plan.cards.push_back({{"card_top", "[stand-in] Recording " + file.front()->filename + ", point " +
                                                   std::to_string(n) + " of " + std::to_string(count)},
                                  {"card_bottom", "(stand-in placeholder for what was said)"}});
    }
    // A job that would end well with nothing to add is turned into a failure, so it is refunded
    // like the others.
    if (plan.failure.is_null() && plan.cards.empty()) plan.failure = {{"code", "NO_CARDS"}};
    // planDocument has capped its own failures; this covers recordings and photos, so 25 parts are
    // shown as 20.
    if (!plan.failure.is_null()) plan.parts = std::min(plan.parts, kMaxParts);

    std::string fault;
    // A fault rule set for this route decides how the job ends. "lost" and "stuck" are kept in the
    // row for advance and jobStatus to act on; another name becomes the failure code and replaces
    // what was planned.
    if (const auto rule = services.faults.find("POST", kFilePath); rule && rule->outcome == FaultRule::Outcome::Job) {
        fault = rule->job;
        if (fault != "lost" && fault != "stuck") plan.failure = codeData(fault, services.options);
    }

    const std::string id = crypto::randomHex(16);
    // The charge is made under the job's id, which is how refundFiles finds it later. A refusal
    // throws here, before the row is written, so no job runs uncharged.
    if (const auto refusal = chargeFiles(services, account, plan.units, id)) throw quotaError(*refusal);
    // The ending is fixed now and stored; finish can still change a 200 if the deck has gone in
    // the meantime.
    nlohmann::json outcome;
    if (plan.failure.is_null())
        outcome = {{"status", 200}, {"message", "Flashcards created successfully"}};
    else
        outcome = {{"status", 422}, {"message", failureMessage(plan.failure)}, {"data", plan.failure}};
    // The start time and the length of a part are stored with the job, so its progress can be
    // worked out from the row alone and a changed partMs option does not touch jobs already
    // running.
    services.store->exec(
        "INSERT INTO ai_file_jobs (id, account_ugid, box_ugid, running, parts_total, started_ms, part_ms, cards, "
        "outcome, fault) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
        {id, account, boxUgid, std::int64_t(plan.parts), services.nowMs(), services.options.aiFiles.partMs,
         plan.cards.dump(), outcome.dump(), fault});
    return {{"message", "Job started"}, {"data", {{"job_id", id}}}};
}

nlohmann::json jobStatus(Call &call) {
    Services &services = call.services;
    const std::string id = call.request.matches[1].str();
    // Brings the jobs up to the present first, so the answer does not depend on when the runner
    // thread last had its turn.
    ai_file_jobs::advance(services);
    // The row holds the poll count from before the update, and the account in the WHERE clause
    // makes another account's job look like an unknown one.
    const auto row = services.store->transaction([&]() -> std::optional<Row> {
        auto found = services.store->queryOne(
            "SELECT running, parts_done, parts_total, result, fault, polls FROM ai_file_jobs WHERE id = ? AND "
            "account_ugid = ?",
            {id, call.account().ugid});
        if (found) services.store->exec("UPDATE ai_file_jobs SET polls = polls + 1 WHERE id = ?", {id});
        return found;
    });
    // A lost job answers its first poll, when polls is still 0, and is gone from the second on.
    if (!row || (asText((*row)[4]) == "lost" && asInt((*row)[5]) >= 1)) throw ApiError(404, "Job not found");
    nlohmann::json data = {{"status", asInt((*row)[0]) ? "running" : "done"},
                           {"parts_done", asInt((*row)[1])},
                           {"parts_total", asInt((*row)[2])}};
    // The result is sent only once the job has ended.
    if (!asInt((*row)[0])) data["result"] = nlohmann::json::parse(asText((*row)[3]), nullptr, false);
    return {{"data", data}};
}

// Runs inside advance's transaction, so the cards, the refund and the end of the job are written
// together. It reads the first four columns of advance's query by position: id, box_ugid, cards,
// outcome. Keep the two in step.
void finish(Services &services, const Row &job) {
    Store &store = *services.store;
    const std::string id = asText(job[0]);
    const std::string boxUgid = asText(job[1]);
    nlohmann::json result = nlohmann::json::parse(asText(job[3]), nullptr, false);
    if (result.value("status", 0) == 200) {
        // The deck may have been deleted since the job was accepted. The 200 then becomes a 404,
        // which also leads to the refund below.
        if (!store.queryOne("SELECT 1 FROM decks WHERE box_ugid = ?", {boxUgid})) {
            result = {{"status", 404}, {"message", "Box not found!"}, {"data", {{"code", "NO_CARDS"}}}};
        } else {
            // Fronts the deck came to hold while the job ran are left out too.
            const auto fronts = frontsOf(store, boxUgid);
            int added = 0;
            for (const auto &card : nlohmann::json::parse(asText(job[2]), nullptr, false)) {
                if (fronts.count(card.value("card_top", ""))) continue;
                nlohmann::json fresh = card;
                fresh["card_position"] = 1;
                decks::insertCard(store, boxUgid, fresh);
                ++added;
            }
            // A deck that gained nothing is not marked as changed. The job still ends in 200 with
            // cards_created 0 and keeps its charge.
            if (added > 0) decks::touch(services, boxUgid);
            result["data"] = {{"cards_created", added}};
        }
    }
    // This tests the result as it stands now, so it covers planned failures and a vanished deck
    // alike.
    if (result.value("status", 0) != 200) refundFiles(store, id);
    store.exec("UPDATE ai_file_jobs SET running = 0, parts_done = parts_total, result = ? WHERE id = ?",
               {result.dump(), id});
}

}  // namespace

namespace ai_file_jobs {

// Progress is reckoned from the clock, not from work done, so it may be called at any moment and
// by both the runner thread and a status request.
void advance(Services &services) {
    Store &store = *services.store;
    store.transaction([&] {
        const std::int64_t now = services.nowMs();
        for (const auto &job : store.query("SELECT id, box_ugid, cards, outcome, parts_total, started_ms, part_ms, "
                                           "fault, parts_done FROM ai_file_jobs WHERE running = 1")) {
            // A lost job is never seen to end; a stuck one runs for ever.
            if (asText(job[7]) == "stuck" || asText(job[7]) == "lost") continue;
            const std::int64_t total = asInt(job[4]);
            const std::int64_t partMs = asInt(job[6]);
            // With part_ms 2000 and 5000 ms gone by, 2 parts are due. A part length of zero or
            // less finishes the job at once and avoids dividing by zero; the max keeps a clock
            // that was set back from giving a negative count.
            const std::int64_t due = partMs <= 0 ? total : std::max<std::int64_t>(0, now - asInt(job[5])) / partMs;
            const std::int64_t done = std::min(total, due);
            if (done >= total)
                finish(services, job);
            else if (done != asInt(job[8]))
                store.exec("UPDATE ai_file_jobs SET parts_done = ? WHERE id = ?", {done, asText(job[0])});
        }
    });
}

// Ends every job still marked running, stuck and lost ones included, and gives back its charge. It
// is meant for start-up: called while jobs are being served, it would cut those off as well.
// parts_done stays where it was.
void interruptLeftovers(Services &services) {
    Store &store = *services.store;
    const nlohmann::json result = {{"status", 503},
                                   {"message", "The service restarted while the job ran"},
                                   {"data", {{"code", "JOB_INTERRUPTED"}}}};
    store.transaction([&] {
        for (const auto &row : store.query("SELECT id FROM ai_file_jobs WHERE running = 1")) {
            refundFiles(store, asText(row[0]));
            store.exec("UPDATE ai_file_jobs SET running = 0, result = ? WHERE id = ?", {result.dump(), asText(row[0])});
        }
    });
}

}  // namespace ai_file_jobs

// The thread uses this object and the services by reference, so both must outlive it; stop() joins
// it before the object goes.
AiFileJobRunner::AiFileJobRunner(Services &services) : _services(services) {
    _thread = std::thread([this] {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            _wake.wait_for(lock, std::chrono::milliseconds(20));
            if (_stopping) break;
            // The lock is dropped for the store work, so stop() can set its flag without waiting
            // for a turn to end. It is taken again before the flag is read.
            lock.unlock();
            try {
                ai_file_jobs::advance(_services);
            } catch (const std::exception &) {
                // A busy store: the next turn tries again.
            }
            lock.lock();
        }
    });
}

AiFileJobRunner::~AiFileJobRunner() {
    stop();
}

// Returns after the thread has ended, which may mean waiting for the turn in progress. A second
// call, such as the destructor's after an explicit stop, finds nothing to join.
void AiFileJobRunner::stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void addCardAiFileRoutes(Router &router) {
    router.postForm(kFilePath, Access::Account, acceptJob);
    router.get("/v1/card/ai/file/jobs/([0-9a-f]{1,64})", Access::Account, jobStatus);
}

}  // namespace qserver

// The AI tutor: card threads and their questions, and one conversation per
// PDF file. The replies are deterministic stand-ins made from the question
// and the card (or page), and say so; each costs one AI unit.
#include <httplib.h>

#include <sstream>
#include <string>
#include <vector>

#include "crypto.h"
#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

// Named: the unity build joins route files.
namespace tutor_routes {

// These limits are compared with std::string::size(), so they count bytes: a question in a script
// of two-byte letters reaches the limit after 2000 of them.
constexpr std::size_t kMaxQuestion = 4000;
constexpr std::size_t kMaxSide = 20000;
constexpr std::size_t kMaxPage = 20 * 1024 * 1024;

// Absent and null both give an empty string, so callers that need a value must test for empty
// themselves. A value of another type is an error and is not converted.
std::string stringMember(const nlohmann::json &body, const char *key, std::size_t max) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return {};
    if (!it->is_string()) throw ApiError(400, std::string("Invalid field: ") + key);
    std::string value = it->get<std::string>();
    if (value.size() > max) throw ApiError(400, std::string("Field too long: ") + key);
    return value;
}

// A message of nothing but blanks counts as missing. The text that passes is returned as sent,
// with its outer blanks kept.
std::string question(const nlohmann::json &body) {
    const auto it = body.find("message");
    if (it == body.end() || !it->is_string() ||
        it->get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos)
        throw ApiError(400, "Missing or invalid field: message");
    if (it->get<std::string>().size() > kMaxQuestion) throw ApiError(400, "Field too long: message");
    return it->get<std::string>();
}

// The formulas of a text, as written: $$…$$, \[…\], \(…\) and $…$ (one
// line). A scan, not a pattern: sides may be long.
std::vector<std::string> formulasOf(const std::string &text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // Tries to take one formula that starts at `from`. On success it stores the text with its
    // delimiters and moves `at` past the closing one; on failure it changes nothing, so the next
    // form can be tried at the same place. In "a $x$ b" it starts at 2, finds the close at 4,
    // stores "$x$" and sets `at` to 5.
    const auto closeAt = [&](std::size_t from, const std::string &open, const std::string &close, bool oneLine) {
        const std::size_t end = text.find(close, from + open.size());
        if (end == std::string::npos) return false;
        // A single $ is often just a currency sign, so a pair that spans a line break is not taken
        // as a formula.
        if (oneLine && text.find('\n', from) < end) return false;
        // Delimiters with nothing between them are no formula.
        if (end == from + open.size()) return false;
        out.push_back(text.substr(from, end + close.size() - from));
        at = end + close.size();
        return true;
    };
    while (at < text.size()) {
        // The double form is tried before the single one; otherwise the opening $$ would be read
        // as an empty $…$ pair. Each pass either jumps past a formula or advances by one, so the
        // loop ends.
        if (text.compare(at, 2, "$$") == 0 && closeAt(at, "$$", "$$", false)) continue;
        if (text.compare(at, 2, "\\[") == 0 && closeAt(at, "\\[", "\\]", false)) continue;
        if (text.compare(at, 2, "\\(") == 0 && closeAt(at, "\\(", "\\)", false)) continue;
        if (text[at] == '$' && text.compare(at, 2, "$$") != 0 && closeAt(at, "$", "$", true)) continue;
        ++at;
    }
    return out;
}

// A card side's text: the "text" member of a side object, else the side.
std::string sideText(const std::string &side) {
    // Parsed without exceptions, because a side may be plain text. Text that is not JSON, or is
    // JSON but no object, such as 42, is returned as it stands. An object without a string "text"
    // gives an empty string, so its raw JSON never shows up in a reply.
    const auto decoded = nlohmann::json::parse(side, nullptr, false);
    if (decoded.is_object()) {
        const auto it = decoded.find("text");
        return it != decoded.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
    return side;
}

// Keeps a quoted question or card side on its own line of the reply, where a line break would
// split the list item.
std::string oneLine(std::string text) {
    for (char &c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The wording of a reply in one language. The members point at string literals, so a Frame owns
// nothing and can be shared freely.
struct Frame {
    const char *intro;  // "{n}" is the question's number in its thread
    const char *asked;
    const char *front;
    const char *back;
    const char *subject;
    const char *formula;
    const char *outro;
    const char *suggestions[3];
};

// Returns a reference to a static Frame, which stays valid after the call.
const Frame &frameOf(const std::string &locale) {
    static const Frame english = {
        "**Stand-in tutor** (not a real AI): answer to question {n} of this thread.",
        "You asked",
        "Front",
        "Back",
        "Subject",
        "Formula of the card",
        "Compare the two sides once more and say the answer aloud.",
        {"Explain the front in other words", "Give me an example sentence", "How can I remember this?"}};
    static const Frame arabic = {"**معلم تجريبي** (ليس ذكاءً حقيقياً): جواب السؤال {n} في هذه المحادثة.",
                                 "سألت",
                                 "الوجه",
                                 "الظهر",
                                 "الموضوع",
                                 "صيغة البطاقة",
                                 "قارن الوجهين مرة أخرى وقل الجواب بصوت عالٍ.",
                                 {"اشرح الوجه بكلمات أخرى", "أعطني جملة مثال", "كيف أتذكر هذا؟"}};
    static const Frame persian = {"**معلم آزمایشی** (هوش مصنوعی واقعی نیست): پاسخ پرسش {n} این گفتگو.",
                                  "پرسیدی",
                                  "رو",
                                  "پشت",
                                  "موضوع",
                                  "فرمول کارت",
                                  "دو طرف را دوباره مقایسه کن و پاسخ را بلند بگو.",
                                  {"رو را با کلمات دیگر توضیح بده", "یک جمله مثال بزن", "چطور این را به خاطر بسپارم؟"}};
    // Matches the start of the tag, so "ar-EG" gives Arabic and "fa-IR" Persian. Case matters, and
    // an empty or other locale falls through to English.
    if (locale.rfind("ar", 0) == 0) return arabic;
    if (locale.rfind("fa", 0) == 0) return persian;
    return english;
}

// The search resumes after the inserted text, so a replacement that contains `what` cannot loop
// for ever. `what` must not be empty.
std::string replace(std::string text, const std::string &what, const std::string &with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Counts runs of text between whitespace. The chat replies report this number as tokensUsed.
int wordCount(const std::string &text) {
    std::istringstream words(text);
    int n = 0;
    for (std::string w; words >> w;) ++n;
    return n;
}

std::string cardReply(int turn, const std::string &asked, const std::string &front, const std::string &back,
                      const std::string &theme, const std::string &locale) {
    const Frame &f = frameOf(locale);
    std::string out = replace(f.intro, "{n}", std::to_string(turn)) + "\n\n";
    out += std::string(f.asked) + ": \"" + oneLine(asked) + "\"\n\n";
    // An empty side is shown as "-" so that the list item does not look cut off.
    out += std::string("- ") + f.front + ": " + oneLine(front.empty() ? "-" : front) + "\n";
    out += std::string("- ") + f.back + ": " + oneLine(back.empty() ? "-" : back) + "\n";
    out += std::string("- ") + f.subject + ": " + (theme.empty() ? "general" : theme) + "\n";
    // Taken from the sides before their line breaks are flattened, so formulas keep their layout.
    // The newline between the sides stops a lone $ on the front from pairing with one on the back.
    const std::vector<std::string> formulas = formulasOf(front + "\n" + back);
    if (!formulas.empty()) {
        out += "\n" + std::string(f.formula) + ":\n\n";
        for (const std::string &formula : formulas) out += formula + "\n\n";
    } else {
        out += "\n";
    }
    out += f.outro;
    // The suggestions stand between two fixed marker lines that are the same in every language, so
    // keep their spelling and the numbering from 1 stable.
    out += "\n\n---SUGGESTIONS---\n";
    for (int i = 0; i < 3; ++i) out += std::to_string(i + 1) + ". " + f.suggestions[i] + "\n";
    out += "---END---";
    return out;
}

// The thread is stored with its account, and cardChat() looks it up by both.
std::string newThread(Call &call) {
    const std::string id = "thr_" + crypto::randomHex(12);
    call.services.store->exec("INSERT INTO tutor_threads (id, account_ugid, created_at) VALUES (?, ?, ?)",
                              {id, call.account().ugid, call.services.now()});
    return id;
}

// Throws when the quota refuses, so it belongs after the checks on the request and before the
// first write.
void charge(Call &call) {
    if (const auto refusal = chargeAi(call.services, call.account().ugid, 1)) throw quotaError(*refusal);
}

nlohmann::json cardChat(Call &call, const nlohmann::json &body) {
    const std::string asked = question(body);
    const std::string front = sideText(stringMember(body, "cardFront", kMaxSide));
    const std::string back = sideText(stringMember(body, "cardBack", kMaxSide));
    const std::string theme = stringMember(body, "boxTheme", 255);
    const std::string locale = stringMember(body, "locale", 35);
    std::string thread = stringMember(body, "threadId", 255);
    // All fields have been read by now, so a malformed request fails with 400 before it costs a
    // unit.
    charge(call);
    Store &store = *call.services.store;
    // The turn number is read and then used in an insert, and the transaction keeps the two
    // together. The lambda spells out its return type because a braced list in a return statement
    // gives the compiler none to deduce.
    return store.transaction([&]() -> nlohmann::json {
        // Another account's thread is as unknown as none.
        if (thread.empty() || !store.queryOne("SELECT 1 FROM tutor_threads WHERE id = ? AND account_ugid = ?",
                                              {thread, call.account().ugid}))
            thread = newThread(call);
        // MAX over no rows is NULL, which COALESCE makes 0, so the first question of a thread gets
        // turn 1. The aggregate gives a row either way, hence the unchecked dereference.
        const auto last =
            store.queryOne("SELECT COALESCE(MAX(turn), 0) FROM tutor_turns WHERE thread_id = ?", {thread});
        const int turn = int(asInt((*last)[0])) + 1;
        const std::string reply = cardReply(turn, asked, front, back, theme, locale);
        store.exec("INSERT INTO tutor_turns (thread_id, turn, question, reply) VALUES (?, ?, ?, ?)",
                   {thread, std::int64_t(turn), asked, reply});
        return {{"data", {{"threadId", thread}, {"reply", reply}, {"tokensUsed", wordCount(reply)}}}};
    });
}

nlohmann::json pdfChat(Call &call, const nlohmann::json &body) {
    const std::string file = stringMember(body, "fileUgid", 255);
    if (file.empty()) throw ApiError(400, "Missing or invalid field: fileUgid");
    // Pages count from 1. A number written as 2.0 is a float to the JSON library and is refused,
    // as is 0.
    const auto page = body.find("pageNumber");
    if (page == body.end() || !page->is_number_integer() || page->get<std::int64_t>() < 1)
        throw ApiError(400, "Missing or invalid field: pageNumber");
    const std::string pdf = stringMember(body, "pdfPage", kMaxPage);
    const std::string asked = question(body);
    const std::string locale = stringMember(body, "locale", 35);
    // As in cardChat(), charged only once the whole request has been checked.
    charge(call);
    const std::int64_t number = page->get<std::int64_t>();
    const Frame &f = frameOf(locale);
    // The page content serves only for its size, given as three quarters of the string's length:
    // 1000 characters are reported as 750 bytes. It is not stored with the conversation.
    std::string reply = "**Stand-in tutor** (not a real AI), page " + std::to_string(number) + " (" +
                        std::to_string(pdf.size() * 3 / 4) + " bytes of PDF).\n\n" + f.asked + ": \"" + oneLine(asked) +
                        "\"\n\n- " + f.outro + "\n\n---SUGGESTIONS---\n";
    for (int i = 0; i < 3; ++i) reply += std::to_string(i + 1) + ". " + f.suggestions[i] + "\n";
    reply += "---END---";
    Store &store = *call.services.store;
    // Question and reply are written in one transaction, so the conversation is not left with a
    // question that has no answer.
    store.transaction([&] {
        const auto last = store.queryOne(
            "SELECT COALESCE(MAX(seq), 0) FROM pdf_tutor_messages WHERE account_ugid = ? AND file_ugid = ?",
            {call.account().ugid, file});
        // seq runs per account and file, and each exchange takes two numbers: 1 and 2 for the
        // first, 3 and 4 for the next. Reading back by seq therefore puts each question before its
        // reply.
        const std::int64_t seq = asInt((*last)[0]);
        const std::string insert =
            "INSERT INTO pdf_tutor_messages (account_ugid, file_ugid, seq, role, content, page_number) VALUES (?, ?, "
            "?, ?, ?, ?)";
        store.exec(insert, {call.account().ugid, file, seq + 1, std::string("user"), asked, number});
        store.exec(insert, {call.account().ugid, file, seq + 2, std::string("model"), reply, number});
    });
    return {{"data", {{"reply", reply}, {"tokensUsed", wordCount(reply)}}}};
}

}  // namespace tutor_routes

void addTutorRoutes(Router &router) {
    router.post("/v1/aitutor/thread", Access::Account, [](Call &call) -> nlohmann::json {
        return {{"data", {{"threadId", tutor_routes::newThread(call)}}}};
    });
    router.post("/v1/aitutor/chat", Access::Account, [](Call &call) -> nlohmann::json {
        const nlohmann::json &body = call.object();
        // The mere presence of fileUgid selects the PDF conversation. A null one goes there as
        // well and is then refused as missing, so it does not turn into a card question.
        if (body.contains("fileUgid")) return tutor_routes::pdfChat(call, body);
        return tutor_routes::cardChat(call, body);
    });
    router.get("/v1/aitutor/pdf-chat/(.{1,255})", Access::Account, [](Call &call) -> nlohmann::json {
        // The account is part of the condition, so a file id from the path reaches only the
        // caller's own messages.
        const auto rows = call.services.store->query(
            "SELECT role, content, page_number FROM pdf_tutor_messages WHERE account_ugid = ? AND file_ugid = ? "
            "ORDER BY seq",
            {call.account().ugid, call.request.matches[1].str()});
        // Made an array explicitly: a default json value is null, and a file without messages
        // should give [].
        nlohmann::json messages = nlohmann::json::array();
        for (const Row &row : rows)
            messages.push_back({{"role", asText(row[0])},
                                {"content", asText(row[1])},
                                {"page_number", isNull(row[2]) ? nlohmann::json() : nlohmann::json(asInt(row[2]))}});
        return {{"data", {{"messages", messages}}}};
    });
    // Clearing removes the rows themselves, so the next question about the file starts again at
    // seq 1. A file without messages gets the same answer.
    router.del("/v1/aitutor/pdf-chat/(.{1,255})", Access::Account, [](Call &call) -> nlohmann::json {
        call.services.store->exec("DELETE FROM pdf_tutor_messages WHERE account_ugid = ? AND file_ugid = ?",
                                  {call.account().ugid, call.request.matches[1].str()});
        return {{"message", "Conversation cleared"}};
    });
}

}  // namespace qserver

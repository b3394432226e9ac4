/*
 * Turns the command line into ServerOptions, runs one server on a loopback address and blocks
 * until it ends. Options are checked while they are read, so a bad one exits with status 2 before
 * a server exists; a failed construction or bind gives 1. After that the order matters: signals
 * are blocked, the server is built and bound, a thread starts waiting for SIGINT or SIGTERM, and
 * the main thread listens. That waiting thread calls stop and is joined before the server is
 * destroyed.
 */
#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "server.h"

namespace {

// Writes to stderr even for --help, which leaves stdout to the lines about listening and stopping.
// The defaults and limits in this text are typed by hand, so a change to an option's default or
// range has to be repeated here.
void usage() {
    std::fprintf(
        stderr,
        "usage: quillory-server [options]\n"
        "  --host ADDR              loopback address to listen on (default 127.0.0.1)\n"
        "  --port N                 port (default 8787; 0 picks a free one, printed on stdout)\n"
        "  --data-dir DIR           where accounts, keys and files are kept\n"
        "  --token-lifetime SECS    lifetime of issued session tokens (default 2592000)\n"
        "  --google-client-id ID    client id of the desktop app at the development sign-in\n"
        "  --web-client-id ID       client id of the web sign-in at the development sign-in\n"
        "  --ai-daily-limit N       AI units per account per UTC day (0 = unlimited)\n"
        "  --ai-weekly-limit N      ... per week from Monday (0 = unlimited)\n"
        "  --ai-monthly-limit N     ... per calendar month (0 = unlimited)\n"
        "  --note-delay-ms N        a note's guide is ready N ms after its first source (8000)\n"
        "  --note-max-pages N       PDFs with more pages are refused (300)\n"
        "  --note-fail TEXT         notes whose title holds TEXT end in \"error\"\n"
        "  --ai-files-daily-limit N AI file units (15,000 words or 10 minutes each) per UTC day\n"
        "  --ai-files-weekly-limit N, --ai-files-monthly-limit N   ... per week, per month\n"
        "  --ai-part-ms N           milliseconds between two parts of an AI file job (default 1000)\n"
        "  --ai-max-pages N         pages an AI file job takes from a PDF (default 100)\n"
        "  --ai-max-words N         words an AI file job takes from a document (default 30000)\n"
        "  --ai-image-slow          card picture requests of POST /v1/card/ai fail with IMAGE_TOO_SLOW\n"
        "  --review-bare-limit      a weekly-review AI request over its quota gets only resets_at\n"
        "  --review-ai-delay MS     hold each weekly-review AI answer this long\n"
        "  --image-proxy-base64     GET /v1/card/image-proxy answers {\"data\":\"<base64>\"}\n"
        "  --storage-limit BYTES    the cloud's storage quota per account (default 5 GiB)\n"
        "  --transcode-ms N         videos and office files stay \"processing\" for N ms (default 0)\n"
        "  --release-version V      version reported by /v1/version\n"
        "  --release-message TEXT   a release message of that version (repeatable)\n"
        "  --fail \"METHOD PATH OUTCOME\"\n"
        "                           fail matching requests on purpose (repeatable; the first\n"
        "                           matching rule applies). PATH is exact, or a prefix when it\n"
        "                           ends in '*'; the query is not part of it. OUTCOME is\n"
        "                             an HTTP status (400-599): that status with a JSON error body,\n"
        "                               the request is not handled; STATUS-bare: an empty body\n"
        "                             hang: no reply until the client closes the connection\n"
        "                             drop: the connection is closed without a reply\n"
        "                             drop-reply: the request is handled, then the connection is\n"
        "                               closed instead of sending the reply\n"
        "                             badjson: status 200 with a body that is not JSON, the\n"
        "                               request is not handled\n"
        "                             error200: status 200 with an \"error\" in the JSON body, the\n"
        "                               request is not handled\n"
        "                             stall: status 200 with half the body it announces, then\n"
        "                               nothing until the client closes the connection\n"
        "                             job:CODE (POST /v1/card/ai/file): the job is accepted and ends\n"
        "                               with that error code; job:lost: unknown from its second status\n"
        "                               request on; job:stuck: running for ever\n"
        "                           e.g. --fail \"POST /v1/file-folder 500\" --fail \"GET /v1/* hang\"\n"
        "  --seed FILE              accounts with folders, decks and cards to put in place at start:\n"
        "                           {\"accounts\":[{\"email\",\"username\"?,\"ai_usage\":[{\"at\",\"units\"}],\n"
        "                           \"folders\":[...],\"decks\":[{deck keys,\n"
        "                           \"time_created\"?,\"archived\"?,\"level\"?,\"cards\":[...] or\n"
        "                           \"card_count\":N,\"open_test\"?:[card id or {\"card_ugid\",\n"
        "                           \"answer\"}]}]}]}; values as given; each account is the one a\n"
        "                           development sign-in with that e-mail reaches; the cloud's\n"
        "                           \"cloud_folders\":[{\"folder_ugid\"?,\"folder_name\",\"parent_folder_ugid\"?}]\n"
        "                           and \"cloud_files\":[{\"original_filename\",\"folder_ugid\"?,\"mime_type\"?,\n"
        "                           \"content\" or \"content_file\",\"annotations\"?}]; \"library\":[...]\n"
        "                           replaces the library's catalogue (its shape: library/catalogue.json)\n"
        "  --library-copy-pause-ms N  a library deck's copy waits N ms inside its transaction after\n"
        "                           half of its cards\n"
        "  --request-log FILE       append a JSON line per request: method, path, body (no headers)\n");
}

// Callers rely on this not returning: number would otherwise hand back a refused value, and main
// would dereference an empty rule. std::exit does not unwind main's locals, which is fine because
// it is called only before the server and its thread exist.
[[noreturn]] void badUsage(const std::string &why) {
    std::fprintf(stderr, "quillory-server: %s\n", why.c_str());
    usage();
    std::exit(2);
}

// Reads `text` as one whole decimal number within min and max, both included, or ends the program
// through badUsage.
std::int64_t number(const std::string &flag, const std::string &text, std::int64_t min, std::int64_t max) {
    // stoll stores here how many characters it took. "80x" yields the value 80 but `used` 2
    // against a size of 3, so trailing text is refused.
    std::size_t used = 0;
    std::int64_t value = 0;
    // stoll throws both for text without a number and for one too large for 64 bits. Either way
    // `used` becomes 0, which differs from the size of a non-empty text; an empty text would match
    // it, hence the separate empty test below.
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != text.size() || text.empty() || value < min || value > max)
        badUsage(flag + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return value;
}

}  // namespace

int main(int argc, char **argv) {
    // Request bodies and whole-set replies are large and short-lived: blocks
    // this big go back to the system when freed instead of staying in one of
    // the workers' heaps, so a burst of them leaves no lasting footprint.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Caps the number of malloc arenas, so many threads share a few heaps instead of each holding
    // on to freed memory in its own. Like the threshold above, it is set before the server exists,
    // so the server's own allocations fall under it.
    mallopt(M_ARENA_MAX, 4);
    // Starts with the defaults of ServerOptions, and each flag overwrites its field. A flag given
    // twice keeps the last value, except --release-message and --fail, which add to a list.
    qserver::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the option's value and moves `i` past it, so the loop
        // does not read it as a flag; call it once per option that has a value. The value is not
        // inspected here: "--data-dir --port" makes "--port" the directory name.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) badUsage(arg + " needs a value");
            return argv[++i];
        };
        // Flags must match exactly, so "--port=80" falls through to the unknown option at the end.
        // Where a number is narrowed to int, the upper bound given to number keeps it in range:
        // the largest is 100,000,000 for --ai-max-words.
        if (arg == "--host")
            options.host = next();
        else if (arg == "--port")
            options.port = static_cast<int>(number(arg, next(), 0, 65535));
        else if (arg == "--data-dir")
            options.dataDir = next();
        else if (arg == "--token-lifetime")
            options.tokenLifetimeSeconds = number(arg, next(), 1, 10LL * 365 * 24 * 3600);
        else if (arg == "--google-client-id")
            options.googleClientId = next();
        else if (arg == "--web-client-id")
            options.webClientId = next();
        else if (arg == "--ai-daily-limit")
            options.ai.daily = number(arg, next(), 0, 1'000'000'000);
        else if (arg == "--ai-weekly-limit")
            options.ai.weekly = number(arg, next(), 0, 1'000'000'000);
        else if (arg == "--ai-monthly-limit")
            options.ai.monthly = number(arg, next(), 0, 1'000'000'000);
        else if (arg == "--note-delay-ms")
            options.notes.delayMs = number(arg, next(), 0, 24LL * 3600 * 1000);
        else if (arg == "--note-max-pages")
            options.notes.maxPages = number(arg, next(), 1, 100000);
        else if (arg == "--note-fail")
            options.notes.failText = next();
        else if (arg == "--ai-files-daily-limit")
            options.aiFiles.files.daily = number(arg, next(), 0, 1'000'000'000);
        else if (arg == "--ai-files-weekly-limit")
            options.aiFiles.files.weekly = number(arg, next(), 0, 1'000'000'000);
        else if (arg == "--ai-files-monthly-limit")
            options.aiFiles.files.monthly = number(arg, next(), 0, 1'000'000'000);
        else if (arg == "--ai-part-ms")
            options.aiFiles.partMs = number(arg, next(), 0, 3'600'000);
        else if (arg == "--ai-max-pages")
            options.aiFiles.maxPages = int(number(arg, next(), 1, 100'000));
        else if (arg == "--ai-max-words")
            options.aiFiles.maxWords = int(number(arg, next(), 1, 100'000'000));
        else if (arg == "--ai-image-slow")
            options.aiImageSlow = true;
        else if (arg == "--review-bare-limit")
            options.reviewBareLimit = true;
        else if (arg == "--review-ai-delay")
            options.reviewAiDelayMs = number(arg, next(), 0, 600'000);
        else if (arg == "--image-proxy-base64")
            options.imageProxyBase64 = true;
        else if (arg == "--release-version")
            options.releaseVersion = next();
        else if (arg == "--release-message")
            options.releaseMessages.push_back(next());
        else if (arg == "--storage-limit")
            options.storageLimitBytes = number(arg, next(), 0, 1LL << 50);
        else if (arg == "--transcode-ms")
            options.transcodeMs = number(arg, next(), 0, 24LL * 3600 * 1000);
        else if (arg == "--seed")
            options.seedFile = next();
        else if (arg == "--request-log")
            options.requestLogFile = next();
        else if (arg == "--library-copy-pause-ms")
            options.libraryCopyPauseMs = number(arg, next(), 0, 600000);
        else if (arg == "--fail") {
            // `why` receives the parser's reason for the message. Rules are kept in command-line
            // order, which the promise in the help text that the first matching rule applies
            // depends on.
            std::string why;
            const auto rule = qserver::parseFaultRule(next(), &why);
            if (!rule) badUsage("--fail: " + why);
            options.failures.push_back(*rule);
        } else if (arg == "--help" || arg == "-h") {
            // Ends at once without looking at later arguments; a bad argument before it has
            // already ended the program with status 2.
            usage();
            return 0;
        } else
            badUsage("unknown option " + arg);
    }
    if (!qserver::isLoopbackHost(options.host)) {
        std::fprintf(stderr, "quillory-server: only loopback addresses are served (got %s)\n", options.host.c_str());
        return 2;
    }
    // next accepts an empty argument, so a client id given as "" is caught here.
    if (options.googleClientId.empty() || options.webClientId.empty()) badUsage("client ids cannot be empty");
    // The fallback has a fixed name, so runs without --data-dir that share a temp directory also
    // share their data. It must be filled in before the server is built from the options.
    if (options.dataDir.empty())
        options.dataDir = (std::filesystem::temp_directory_path() / "quillory-server").string();

    // Signals are taken by a waiting thread, not a handler, so stopping the
    // server never runs inside signal context.
    sigset_t signals;
    // New threads inherit the signal mask of the thread that creates them, so blocking comes
    // before the server and the stopper are made. Otherwise a SIGTERM could reach a thread that
    // has it unblocked and end the process by default action, without stop being called.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Declared outside the try block so that it outlives it, and before the stopper, which uses it
    // through a plain pointer.
    std::unique_ptr<qserver::Server> server;
    try {
        server = std::make_unique<qserver::Server>(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quillory-server: cannot use the data directory %s: %s\n", options.dataDir.c_str(),
                     e.what());
        return 1;
    }
    // Bound before the stopper starts, so this failure can simply return: leaving main with a
    // thread still joinable would call std::terminate. It also comes before the address is
    // printed, which for --port 0 has to show the port that was picked.
    if (server->bind() < 0) {
        std::fprintf(stderr, "quillory-server: cannot bind %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    // The signal's stop runs on a thread of its own, which ends before the
    // server goes: a stop still running while the server is destroyed would
    // join its threads a second time at once (a hang).
    std::thread stopper([s = server.get(), signals] {
        // sigwait takes one pending signal of the set, whichever it is, and the thread ends after
        // a single stop. It also gets here when listen has ended by itself, through the signal
        // sent further down, so stop has to cope with a server that no longer listens.
        int sig = 0;
        sigwait(&signals, &sig);
        s->stop();
    });
    std::printf("quillory-server listening on %s\n", server->baseUrl().c_str());
    // A stdout that is a pipe or a file is buffered in full, so without the flush a program
    // waiting for the address would not see it while the server runs.
    std::fflush(stdout);
    // Blocks the main thread until the stopper calls stop or listening ends by itself.
    server->listen();
    // Ended without a signal: the stopper is woken by one of its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The wake-up has to come before this join, or a stopper still in sigwait would never finish.
    // The stopper inherited the blocked mask, so that SIGTERM stays pending for sigwait instead of
    // killing the process.
    stopper.join();
    std::printf("quillory-server stopped\n");
    return 0;
}

#include "server.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <pthread.h>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: quillory-server [--host 127.0.0.1] [--port 8787] [--data-dir DIR]\n"
                 "  --port 0 picks a free port; the bound address is printed on stdout.\n");
}

}  // namespace

int main(int argc, char **argv) {
    qserver::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--host")
            options.host = next();
        else if (arg == "--port")
            options.port = std::stoi(next());
        else if (arg == "--data-dir")
            options.dataDir = next();
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (!qserver::isLoopbackHost(options.host)) {
        std::fprintf(stderr, "quillory-server: only loopback addresses are served (got %s)\n", options.host.c_str());
        return 2;
    }
    if (options.dataDir.empty()) options.dataDir = (std::filesystem::temp_directory_path() / "quillory-server").string();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);

    // Signals are taken by a waiting thread, not a handler, so stopping the
    // server never runs inside signal context.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    qserver::Server server(options);
    if (server.bind() < 0) {
        std::fprintf(stderr, "quillory-server: cannot bind %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::thread([&server, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    }).detach();
    std::printf("quillory-server listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    server.listen();
    std::printf("quillory-server stopped\n");
    return 0;
}

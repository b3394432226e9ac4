#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server.h"
#include "services.h"

namespace qserver::test {

// A private temporary directory, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qserver-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path &path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A plain TCP connection to the service, for requests no HTTP client would
// send and for watching what the service does with the connection.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool isOpen() const { return _fd >= 0; }
    bool send(const std::string &bytes);
    // Everything received until the service closes the connection (or
    // resets it).
    std::string readUntilClosed();
    // Reads until `marker` has arrived, or the connection closes; gives
    // what arrived.
    std::string readUntil(const std::string &marker);
    // Whether bytes have arrived that were not read yet (does not wait).
    bool hasUnread() const;
    // Ends both directions but keeps the descriptor (safe while another
    // thread still sends on it).
    void shutdown();
    void close();

private:
    int _fd = -1;
    std::string _pending;
};

// A minimal request with the given extra header lines (each ending "\r\n").
std::string rawRequest(const std::string &method, const std::string &path, const std::string &headers = "",
                       const std::string &body = "");

struct SignedIn {
    std::string token;
    std::string deviceId;
    std::string ugid;
};

// The service in-process on a free port with its own data directory and a
// clock the test moves.
class ServerTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kStart = 1'780'000'000;  // a Thursday in 2026

    void SetUp() override { start(); }
    void TearDown() override { server.reset(); }

    virtual void adjust(ServerOptions &) {}

    void start() {
        ServerOptions options;
        options.host = "127.0.0.1";
        options.port = 0;
        options.dataDir = dir.path().string();
        options.clock = [this] { return now.load(); };
        adjust(options);
        server = std::make_unique<Server>(options);
        ASSERT_GT(server->startInBackground(), 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_follow_location(false);
    }
    void restart() {
        client.reset();
        server.reset();
        start();
    }

    static nlohmann::json json(const httplib::Result &res) { return nlohmann::json::parse(res->body, nullptr, false); }

    httplib::Headers credentials(const SignedIn &who) const {
        return {{"Authorization", "Bearer " + who.token},
                {"Cache-Control", "deviceid=" + who.deviceId},
                {"Accept", "application/json"}};
    }

    // The desktop app's Google sign-in against the development provider:
    // authorize with PKCE, name the account, take the code, redeem it.
    std::string googleIdToken(const std::string &email, const std::string &name = "Ada");
    // Exchanges that id token for a session token as the app does.
    SignedIn signInWithGoogle(const std::string &email, const std::string &name = "Ada");

    // A JSON request as the signed-in app makes it; expects `expected` and
    // gives the decoded reply (null when there was none).
    nlohmann::json call(const SignedIn &who, const std::string &method, const std::string &path,
                        const nlohmann::json &body = nullptr, int expected = 200);

    // The client id the development provider expects: the in-process
    // service's, else the default a child service starts with.
    std::string googleClientId() const {
        return server ? server->services().options.googleClientId : ServerOptions{}.googleClientId;
    }

    // Posts the sign-in form of an authorize page; gives the redirect target.
    std::string submitForm(const std::string &pageBody, const std::string &email, const std::string &name,
                           const std::string &action = "allow");

    TempDir dir;
    std::atomic<std::int64_t> now{kStart};
    std::unique_ptr<Server> server;
    std::unique_ptr<httplib::Client> client;
};

inline constexpr const char *kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk.verifier~0123";
std::string challengeOf(const std::string &verifier);
std::string queryParam(const std::string &url, const std::string &key);
std::string pathAndQuery(const std::string &url);
nlohmann::json tokenClaims(const std::string &token);

}  // namespace qserver::test
